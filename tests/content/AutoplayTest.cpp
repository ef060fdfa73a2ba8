// Autoplay: the real program plays the game's own Data headless from a plan (tools/autoplan) in a
// folder of its own, with a prepared player; a run passes when it ends by its frame budget with
// exit 0 and its log holds no line of a missing or unreadable file or an error. The plan reader
// is checked first on small plans.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cPlan.h"
#include "stb_image.h"

namespace {

namespace fs = std::filesystem;

const fs::path BUILD = QUILLIMET_BUILD_DIR;
const fs::path PLANS = QUILLIMET_PLAN_DIR;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(AutoplanTest, StepsBecomeInputLinesAndCaptures) {
    struct Case {
        const char* plan;
        const char* input;
        const char* captures;
        int frames;
    };
    const Case cases[] = {
        // An interface point: pixels of a 600-high window, the press after a 2.5 s rest.
        {"screen 800 600\n1 point 800 600\n", "20 move 400 300\n70 buttondown left\n71 buttonup left\n", "",
         1200},
        // An entity click keeps its offset for the game to aim; keys are pressed and released.
        {"dt 0.1\nbudget 10\n2 click bed_1 0 0 -1.5\n2.5 rightclick jar_1\n3 key Return\n",
         "20 click bed_1 0 0 -1.5\n25 rightclick jar_1\n30 keydown Return\n31 keyup Return\n", "", 100},
        {"# typed lines and pictures\n\n0 console\n0.05 text LoadLevel level_1_01\n4 capture a.png\n5 "
         "capture b.png\n",
         "0 console\n1 text LoadLevel level_1_01\n", "80:out/a.png,100:out/b.png", 1200},
    };
    for (const Case& c : cases) {
        cPlan plan;
        std::string error;
        ASSERT_TRUE(plan.Read(c.plan, error)) << error;
        EXPECT_EQ(plan.GetInput(), c.input) << c.plan;
        EXPECT_EQ(plan.GetCaptures("out"), c.captures) << c.plan;
        EXPECT_EQ(plan.GetFrameBudget(), c.frames) << c.plan;
    }
}

TEST(AutoplanTest, BadStepsAreRefusedWithTheirLine) {
    const char* const cases[][2] = {
        {"2 key Return\n1 key Escape\n", "line 2: the step goes back in time"},
        {"1 point 100 100\n2 click bed_1\n", "line 2: the step goes back in time"},  // inside the rest
        {"1 click bed_1 0 1\n", "line 1: an offset has three numbers"},
        {"1 point 2000 100\n", "line 1: the point lies outside the screen"},
        {"dt 0\n", "line 1: dt needs seconds above 0"},
        {"soon key Return\n", "line 1: a step starts with its time in seconds"},
        {"1 jump\n", "line 1: unknown step 'jump'"},
        {"1 capture a,b.png\n", "line 1: capture needs a file name without ',' or ':'"},
    };
    for (const auto& c : cases) {
        cPlan plan;
        std::string error;
        EXPECT_FALSE(plan.Read(c[0], error)) << c[0];
        EXPECT_EQ(error, c[1]) << c[0];
    }
}

// One headless run of build/quillimet on build/Data in a fresh folder.
struct PlayedRun {
    int status = -1;
    std::string log;
    fs::path folder;
};

const char* const BAD_LINES[] = {"not found", "Cannot find", "Cannot read", "Error:"};

std::string BadLines(const std::string& log) {
    std::string bad;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) {
            end = log.size();
        }
        const std::string line = log.substr(at, end - at);
        for (const char* part : BAD_LINES) {
            if (line.find(part) != std::string::npos) {
                bad += line + "\n";
                break;
            }
        }
        at = end + 1;
    }
    return bad;
}

// Plays a plan with a player "Tester" whose profile holds the given lines.
PlayedRun Play(const std::string& name, const std::string& planText, const std::string& profileLines) {
    PlayedRun run;
    run.folder =
        fs::temp_directory_path() / ("quillimet-autoplay-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(run.folder);
    fs::create_directories(run.folder / "rt");
    fs::permissions(run.folder / "rt", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(BUILD / "Data", run.folder / "Data");
    const fs::path user = run.folder / "user/TrevinorGames/Quillimet";
    WriteFile(user / "config.osc", "screensize 800 600\r\nfullscreen 0\r\n");
    WriteFile(user / "profile0.osc", "sp PlayerName Tester\r\n" + profileLines);
    cPlan plan;
    std::string error;
    if (!plan.Read(planText, error)) {
        ADD_FAILURE() << name << ": " << error;
        return run;
    }
    WriteFile(run.folder / "input.txt", plan.GetInput());
    std::ostringstream dt;
    dt << plan.GetFrameTime();
    const std::string command =
        "cd '" + run.folder.string() +
        "' && env QUILLIMET_HEADLESS=1 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe" + " XDG_DATA_HOME='" +
        (run.folder / "user").string() + "' QUILLIMET_RUNTIME_DIR='" + (run.folder / "rt").string() +
        "' QUILLIMET_DESKTOP=1920x1200 QUILLIMET_FIXED_DT=" + dt.str() +
        " QUILLIMET_TICK0=100000 QUILLIMET_INPUT=input.txt QUILLIMET_QUIT_AFTER=" +
        std::to_string(plan.GetFrameBudget()) + " QUILLIMET_CAPTURE='" +
        plan.GetCaptures(run.folder.string()) + "' timeout 900 '" + (BUILD / "quillimet").string() +
        "' > log.txt 2>&1";
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log = ReadFile(run.folder / "log.txt");
    return run;
}

// The console lines that make the prepared player current and load a level.
std::string LoadByConsole(const std::string& level) {
    return "1 console\n1.1 text LastProfile profile0\n1.2 key Return\n1.4 text LoadLevel " + level +
           "\n1.5 key Return\n1.7 key Escape\n";
}

bool PictureOf(const fs::path& file, int width, int height) {
    int w = 0;
    int h = 0;
    int n = 0;
    return stbi_info(file.c_str(), &w, &h, &n) == 1 && w == width && h == height;
}

// The first level with the play cycle (tests/game/autoplay/level_1_01.plan): the species-1 box and
// the eight beds, each clicked from the play camera, with pictures of the intro and the field.
TEST(Autoplay, TheFirstLevelPlaysByConsoleAndEveryBedIsReached) {
    const std::string plan = ReadFile(PLANS / "level_1_01.plan");
    ASSERT_FALSE(plan.empty());
    const PlayedRun run = Play("level_1_01", plan, "");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(BadLines(run.log), "");
    EXPECT_EQ(run.log.find("not reached"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Setting profile to 'profile0'"), std::string::npos);
    EXPECT_TRUE(PictureOf(run.folder / "intro.png", 800, 600));
    EXPECT_TRUE(PictureOf(run.folder / "field.png", 800, 600));
    if (!HasFailure()) {
        fs::remove_all(run.folder);
    }
}

// The share of pixels of a window rectangle that differ between two pictures of the same size.
double ChangedShare(const fs::path& a, const fs::path& b, int x0, int y0, int x1, int y1) {
    int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
    unsigned char* first = stbi_load(a.c_str(), &w, &h, &n, 3);
    unsigned char* second = stbi_load(b.c_str(), &w2, &h2, &n, 3);
    double share = -1.0;
    if (first && second && w == w2 && h == h2 && x1 <= w && y1 <= h) {
        int changed = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = first + 3 * (y * w + x);
                const unsigned char* q = second + 3 * (y * w + x);
                changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
            }
        }
        share = double(changed) / double((x1 - x0) * (y1 - y0));
    }
    stbi_image_free(first);
    stbi_image_free(second);
    return share;
}

// The second level (tests/game/autoplay/level_1_02.plan): the shop before the day, its Start
// button pressed at its interface point, then the cycle with species 0 and 1.
TEST(Autoplay, TheShopsStartButtonBeginsTheDay) {
    const std::string plan = ReadFile(PLANS / "level_1_02.plan");
    ASSERT_FALSE(plan.empty());
    const PlayedRun run = Play("level_1_02", plan,
                               "sp TotalMoney 180\r\nSetLevelState \"level_1_01\" 2\r\n"
                               "SetLevelState \"level_1_02\" 1\r\nSetItemState \"seed_w1_0\" 3\r\n"
                               "SetItemState \"seed_w1_2\" 2\r\nSetItemState \"bin_w2\" 2\r\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(BadLines(run.log), "");
    EXPECT_EQ(run.log.find("not reached"), std::string::npos) << run.log;
    // The bar with the Start button (800 x 600: x 320 to 490, y 545 to 595) gives way to play.
    EXPECT_GT(ChangedShare(run.folder / "shop.png", run.folder / "started.png", 320, 545, 490, 595), 0.5);
    EXPECT_TRUE(PictureOf(run.folder / "cycle.png", 800, 600));
    if (!HasFailure()) {
        fs::remove_all(run.folder);
    }
}

// Idle runs: a level loaded by console with a player who may play it (and the menus' backdrop),
// then two minutes of game time without a click; nothing the level or its world asks for is
// missing.
struct IdleLevel {
    const char* level;
    const char* profile;  // the prepared player's lines
};

class IdleAutoplay : public ::testing::TestWithParam<IdleLevel> {};

TEST_P(IdleAutoplay, FindsEverythingItAsksFor) {
    const IdleLevel& c = GetParam();
    const PlayedRun run =
        Play(c.level, "dt 0.2\nscreen 800 600\nbudget 120\n" + LoadByConsole(c.level), c.profile);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(BadLines(run.log), "");
    if (!HasFailure()) {
        fs::remove_all(run.folder);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, IdleAutoplay,
    ::testing::Values(
        IdleLevel{"level_1_03", "SetLevelState \"level_1_02\" 2\r\nSetLevelState \"level_1_03\" 1\r\n"},
        IdleLevel{"level_1_04", "SetLevelState \"level_1_03\" 2\r\nSetLevelState \"level_1_04\" 1\r\n"},
        IdleLevel{"level_1_05", "SetLevelState \"level_1_04\" 2\r\nSetLevelState \"level_1_05\" 1\r\n"},
        IdleLevel{"challenge_01", ""}, IdleLevel{"mainmenu_01", ""}),
    [](const ::testing::TestParamInfo<IdleLevel>& info) { return std::string(info.param.level); });

}  // namespace
