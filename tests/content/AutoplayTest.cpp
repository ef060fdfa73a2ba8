// Autoplay through the menus: the real program plays the game's own Data headless from a hand-made
// plan (tools/autoplan) in a folder of its own, from an empty user folder; the run passes when it
// ends by its frame budget with exit 0 and its log holds no line of a missing or unreadable file or
// an error. The plan reader is checked first on small plans. Each level's own runs are in
// LevelAutoplayTest.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AutoplayRun.h"
#include "cPlan.h"
#include "stb_image.h"

namespace {

namespace fs = std::filesystem;

const fs::path BUILD = QUILLIMET_BUILD_DIR;
const fs::path PLANS = QUILLIMET_PLAN_DIR;

using autoplay::ReadFile;
using autoplay::WriteFile;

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
        {"dt 0.1\nbudget 10\n2 click bed_1 0 0 -1.5\n2.5 rightclick jar_1\n3 key Return\n3 press "
         "startButton\n",
         "20 click bed_1 0 0 -1.5\n25 rightclick jar_1\n30 keydown Return\n31 keyup Return\n30 press "
         "startButton\n",
         "", 100},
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
        {"1 press\n", "line 1: press needs one widget name"},
        {"1 press start button\n", "line 1: press needs one widget name"},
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
    fs::path user;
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

// The wall-clock guard on one run, in seconds: 900 unless QUILLIMET_AUTOPLAY_TIMEOUT says more (a run
// pinned to one core draws every frame in software on that core and takes longer).
int RunTimeout() {
    const char* value = std::getenv("QUILLIMET_AUTOPLAY_TIMEOUT");
    const int seconds = value ? std::atoi(value) : 0;
    return seconds > 0 ? seconds : 900;
}

// Plays a plan. Without profile lines the user folder holds the configuration alone (a first
// start); with them, a player "Tester" holding those lines is the last one, so the intro ends in
// the main menu.
PlayedRun Play(const std::string& name, const std::string& planText, const std::string& profileLines) {
    PlayedRun run;
    run.folder =
        fs::temp_directory_path() / ("quillimet-autoplay-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(run.folder);
    fs::create_directories(run.folder / "rt");
    fs::permissions(run.folder / "rt", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(BUILD / "Data", run.folder / "Data");
    run.user = run.folder / "user/TrevinorGames/Quillimet";
    std::string config = "screensize 800 600\r\nfullscreen 0\r\n";
    if (!profileLines.empty()) {
        WriteFile(run.user / "profile0.osc", "sp PlayerName Tester\r\n" + profileLines);
        config += "LastProfile profile0\r\n";
    }
    WriteFile(run.user / "config.osc", config);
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
        " QUILLIMET_TICK0=100000 QUILLIMET_DRAW=captures QUILLIMET_INPUT=input.txt QUILLIMET_QUIT_AFTER=" +
        std::to_string(plan.GetFrameBudget()) + " QUILLIMET_CAPTURE='" +
        plan.GetCaptures(run.folder.string()) + "' timeout " + std::to_string(RunTimeout()) + " '" +
        (BUILD / "quillimet").string() + "' > log.txt 2>&1";
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log = ReadFile(run.folder / "log.txt");
    return run;
}

// A passed run's folder is removed, unless QUILLIMET_AUTOPLAY_KEEP is set (to look at its captures
// and log); a failed one's stays.
void Tidy(const PlayedRun& run) {
    if (!::testing::Test::HasFailure() && !std::getenv("QUILLIMET_AUTOPLAY_KEEP")) {
        fs::remove_all(run.folder);
    }
}

bool PictureOf(const fs::path& file, int width, int height) {
    int w = 0;
    int h = 0;
    int n = 0;
    return stbi_info(file.c_str(), &w, &h, &n) == 1 && w == width && h == height;
}

// The number a profile line "<key> <number>" holds, -1 without the line.
double ProfileNumber(const std::string& profile, const std::string& key) {
    const size_t at = profile.find(key + " ");
    return at == std::string::npos ? -1.0 : std::atof(profile.c_str() + at + key.size() + 1);
}

// The money a day's end logs for the level ("Day over in 'level_1_01': $674 earned ..."), -1 when
// no such line is there.
double DayMoney(const std::string& log, const std::string& level) {
    const std::string key = "Day over in '" + level + "': $";
    const size_t at = log.find(key);
    return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + key.size());
}

// What a level's day can pay at most, from its own numbers (data/Scripts/Levels, Flowers):
// every order (at most one each wait) with its bonuses and full jars, every portion the beds can
// make (at most one a bed each NectarMidTime) in a mixed jar at the dearest species' Value, the
// money power-up each time the day draws one, and the seed boxes paid out at the end (the seeds
// the script gives and two a planting). Far above a good day; a payout repeated each frame or a
// seed counted again each step runs past it within seconds.
struct LevelPay {
    const char* name;
    double day;          // DayTime, seconds
    double orderWait;    // the shortest wait between orders
    double orderPay;     // the highest order bonus plus time bonus
    double orderJars;    // jars of the largest order
    double value;        // the dearest species' Value: a full jar of five portions pays it
    double nectarTime;   // the quickest species' NectarMidTime
    double growTime;     // the quickest species' GrowTime
    double seeds;        // seeds the script gives
    double powerUpWait;  // the shortest wait between power-ups drawn by the day, 0 none
    double goal;         // MoneyGoal: the money power-up pays a tenth of it
};

double MostPaid(const LevelPay& l) {
    const double beds = 8.0;
    const double orders = std::floor(l.day / l.orderWait) + 1.0;
    const double jars = beds * l.day / l.nectarTime / 5.0;
    const double seeds = l.seeds + 2.0 * beds * l.day / l.growTime;
    const double powerUps = l.powerUpWait > 0.0 ? std::floor(l.day / l.powerUpWait) + 1.0 : 0.0;
    return orders * (l.orderPay + l.orderJars * l.value) + jars * l.value + seeds * 5.0 +
           powerUps * l.goal / 10.0;
}

const LevelPay FIRST_LEVELS[] = {
    {"level_1_01", 420, 25, 30 + 20, 1, 50, 4, 12, 8, 0, 120},
    {"level_1_02", 300, 15, 60 + 30, 2, 50, 4, 10, 12, 40, 200},
};

// From an empty user folder through the menus (tests/game/autoplay/first_levels.plan): a new
// player wins level_1_01 and level_1_02 with the play cycle alone, without buying anything, with a
// fifth of the two goals to spare, and quits from the main menu.
TEST(Autoplay, ANewPlayerWinsTheFirstTwoLevelsThroughTheMenus) {
    const std::string plan = ReadFile(PLANS / "first_levels.plan");
    ASSERT_FALSE(plan.empty());
    const PlayedRun run = Play("first_levels", plan, "");
    EXPECT_EQ(run.status, 0) << run.log;
    // A click given up while a slow load still holds the queen's talk is harmless: the levels'
    // states and the money below show what the cycle reached.
    EXPECT_EQ(BadLines(run.log), "");
    const std::string profile = ReadFile(run.user / "profile0.osc");
    EXPECT_NE(profile.find("sp \"PlayerName\" \"Tester\""), std::string::npos) << profile;
    for (const char* level : {"\"level_1_01\"", "\"level_1_02\""}) {
        const double state = ProfileNumber(profile, std::string("SetLevelState ") + level);
        EXPECT_TRUE(state == 2 || state == 3) << level << " " << state;
    }
    EXPECT_EQ(ProfileNumber(profile, "SetLevelState \"level_1_03\""), 1);
    EXPECT_GE(ProfileNumber(profile, "sp \"TotalMoney\""), 1.2 * (120 + 200)) << profile;
    for (const LevelPay& level : FIRST_LEVELS) {
        const double money = DayMoney(run.log, level.name);
        std::printf("%s: $%.0f earned (at most $%.0f)\n", level.name, money, MostPaid(level));
        EXPECT_GE(money, level.goal) << level.name;
        EXPECT_LE(money, MostPaid(level)) << level.name;
    }
    for (const char* picture : {"newplayer.png", "options.png", "trophies.png", "challenges.png",
                                "planting.png", "jar.png", "results1.png", "shop.png", "cycle.png",
                                "results2.png", "start1.png", "powerup.png", "start2.png"}) {
        EXPECT_TRUE(PictureOf(run.folder / picture, 800, 600)) << picture;
    }
    Tidy(run);
}

}  // namespace

namespace {

// The closing level, opened by its mission button on the map, plays its cut-scene through by itself:
// its day ends with its result (the level completed at expert), and when its script has ended the
// menus are back in the main menu, whose Quit ends the run before the picture planned for later.
// The button's middle: its station (1100, 175) of the map picture and 44 pixels, less the 228 pixels
// a 4:3 screen leaves off on the left, at 1200 units to the picture's 1024 pixels.
TEST(Autoplay, TheClosingLevelEndsByItselfInTheMainMenu) {
    const PlayedRun run = Play("closing_level",
                               "dt 0.1\nscreen 800 600\nbudget 300\n6 point 980 606\n13 point 1073 257\n"
                               "150 point 1114 968\n200 capture late.png\n",
                               "SetLevelState \"level_4_10\" 2\r\nSetLevelState \"level_4_11\" 1\r\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(BadLines(run.log), "");
    EXPECT_GE(DayMoney(run.log, "level_4_11"), 0.0) << run.log;
    const std::string profile = ReadFile(run.user / "profile0.osc");
    EXPECT_EQ(ProfileNumber(profile, "SetLevelState \"level_4_11\""), 3) << profile;
    EXPECT_FALSE(fs::exists(run.folder / "late.png")) << "the main menu's Quit did not end the run";
    Tidy(run);
}

}  // namespace
