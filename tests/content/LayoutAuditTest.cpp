// The layout audit on the game's own Data: the real program, headless, walks a new player's road
// through every menu page and into play at the screen shapes of 4:3, 5:4, 16:10 and 16:9, and on
// each settled page types "widgets" into the console. Every listing must keep the layout rules of
// WidgetAuditRules.h; each page also leaves a picture in the run's folder.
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
#include <utility>
#include <vector>

#include "WidgetAuditRules.h"

namespace {

namespace fs = std::filesystem;

const fs::path BUILD = QUILLIMET_BUILD_DIR;
constexpr float DT = 0.2f;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Shape {
    const char* name;
    int width, height;
};

// The walk as input lines at their frames, in window pixels, and the pages it audits in order.
class Walk {
public:
    explicit Walk(const Shape& shape) : shape(shape), guiWidth(1200 * shape.width / shape.height) {}

    int W() const { return guiWidth; }
    int Half() const { return guiWidth / 2; }
    // The middle of a level's mission button on the map (MapX and MapY are pixels of the 1024-high
    // map, shown 1200 high; a screen narrower than 4:3 shows the map smaller by W / 1600).
    float MapScale() const { return guiWidth < 1600 ? guiWidth / 1600.0f : 1.0f; }
    float MissionX(const char* level) const {
        return Half() - 1066.40625f * MapScale() + MapNumber(level, "MapX") * 1.171875f * MapScale() + 52;
    }
    float MissionY(const char* level) const { return MapNumber(level, "MapY") * 1.171875f * MapScale() + 52; }
    static float MapNumber(const char* level, const std::string& key) {
        std::istringstream script(ReadFile(BUILD / "Data/Scripts/Levels" / (std::string(level) + ".osc")));
        std::string word, name;
        float value = 0.0f;
        while (script >> word) {
            if (word == "sp" && script >> name && name == key) {
                script >> value;
            }
        }
        return value;
    }

    void Line(float seconds, const std::string& line) {
        input << static_cast<int>(std::lround(seconds / DT)) << " " << line << "\n";
    }
    // The pointer to interface units (x, y), then a click 0.6 s later.
    void Click(float seconds, float x, float y) {
        Move(seconds, x, y);
        Line(seconds + 0.6f, "buttondown left");
        Line(seconds + 0.8f, "buttonup left");
    }
    void Move(float seconds, float x, float y) {
        const int px = static_cast<int>(x * shape.width / guiWidth);
        const int py = static_cast<int>(y * shape.height / 1200.0f);
        Line(seconds, "move " + std::to_string(px) + " " + std::to_string(py));
    }
    void Key(float seconds, const std::string& name) {
        Line(seconds, "keydown " + name);
        Line(seconds + DT, "keyup " + name);
    }
    // The listing of the page shown, typed into the console, and its picture.
    void Audit(float seconds, const std::string& page) {
        Line(seconds, "console");
        Line(seconds + 0.2f, "text widgets");
        Key(seconds + 0.4f, "Return");
        Key(seconds + 0.8f, "Escape");
        const int frame = static_cast<int>(std::lround((seconds + 1.4f) / DT));
        if (!captures.empty()) {
            captures += ',';
        }
        captures += std::to_string(frame) + ":" + page + ".png";
        pages.push_back(page);
    }

    // Where the player sees each entity, typed into the console ("Locate <name> <x> <y> <hovered>").
    void Locate(float seconds, const std::vector<std::string>& entities) {
        Line(seconds, "console");
        float at = seconds + 0.2f;
        for (const std::string& entity : entities) {
            Line(at, "text locate " + entity);
            Key(at + 0.2f, "Return");
            at += 0.6f;
        }
        Key(at, "Escape");
    }

    const Shape& shape;
    const int guiWidth;
    std::ostringstream input;
    std::string captures;
    std::vector<std::string> pages;
};

// A new player's road: the name page (first a blank name, which is refused), the main menu, the
// options, the trophies, the map and a locked mission under the pointer, level 1's cut-scene and
// its skip, play with a seed planted, the pause page, Save and quit, the question whether to go on
// with the saved mission, the choose-player page and the question whether to delete the player.
Walk NewPlayersRoad(const Shape& shape) {
    Walk walk(shape);
    const float W = static_cast<float>(walk.W());
    const float half = static_cast<float>(walk.Half());
    walk.Line(8.0f, "text  ");
    walk.Audit(9.0f, "create_blank");
    walk.Key(11.0f, "Backspace");
    walk.Line(11.6f, "text Tester");
    walk.Audit(12.0f, "create");
    walk.Key(14.0f, "Return");
    walk.Audit(20.0f, "main");
    walk.Click(22.0f, W - 423 + 128, 697 + 128);  // Options
    walk.Audit(26.0f, "options");
    walk.Click(28.0f, W - 800 + 220 + 128, 250 + 528 + 48);  // OK
    walk.Click(32.0f, W - 803 + 128, 697 + 128);             // Trophies
    walk.Audit(36.0f, "trophies");
    walk.Click(38.0f, 96, 32);                    // the map's Menu button
    walk.Click(42.0f, W - 733 + 128, 482 + 128);  // Play
    walk.Audit(47.0f, "map");
    // Level 2's button, locked for a new player, then level 1's, which starts the level.
    walk.Move(49.0f, walk.MissionX("level_1_02"), walk.MissionY("level_1_02"));
    walk.Audit(50.0f, "map_locked");
    walk.Move(52.0f, walk.MissionX("level_1_01"), walk.MissionY("level_1_01"));
    walk.Audit(53.0f, "map_open");
    walk.Click(55.0f, walk.MissionX("level_1_01"), walk.MissionY("level_1_01"));
    walk.Audit(64.0f, "cutscene");
    walk.Click(66.0f, W - 208, 1124);  // Skip
    walk.Audit(70.0f, "play");
    walk.Line(72.0f, "click seed_w1_1");
    walk.Line(72.2f, "click bed_1");
    walk.Audit(78.0f, "planted");
    walk.Key(80.0f, "Escape");
    walk.Audit(82.0f, "pause");
    walk.Click(84.0f, half - 4, 840);  // Save and quit
    walk.Audit(90.0f, "main_again");
    walk.Click(92.0f, W - 733 + 128, 482 + 128);  // Play: the saved mission waits
    walk.Audit(96.0f, "continue");
    walk.Click(98.0f, half + 85, 256 + 296 + 48);  // No: the map
    walk.Click(102.0f, 96, 32);                    // the map's Menu button
    walk.Click(106.0f, W - 272, 1075 + 48 + 48);   // Change player
    walk.Audit(110.0f, "choose");
    walk.Click(112.0f, W - 800 + 140 + 412 + 32, 250 + 166 + 6 + 32);  // Tester's delete button
    walk.Audit(116.0f, "delete");
    return walk;
}

struct KnownFault {
    const char* page;   // where it shows
    const char* fault;  // a part of the fault's line
};

// Faults the walk meets that are not mended yet ("*" on every page); each is taken out with its mend.
const KnownFault KNOWN[] = {
    {"", ""},
};

bool Known(const std::string& page, const std::string& fault) {
    for (const KnownFault& known : KNOWN) {
        const bool here = std::string(known.page) == "*" || page == known.page;
        if (here && known.fault[0] != 0 && fault.find(known.fault) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Plays the walk headless in a folder of its own, with the user files given (config.osc names the
// shape's window), and checks every listing against the layout rules; returns the listings. The
// folder stays for a look when something failed.
std::vector<audit::Listing> PlayWalk(const Shape& shape, const Walk& walk, const std::string& tag,
                                     float seconds,
                                     const std::vector<std::pair<std::string, std::string>>& userFiles,
                                     std::string* log = nullptr) {
    const fs::path folder = fs::temp_directory_path() / ("quillimet-" + tag + "-" + std::string(shape.name) +
                                                         "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "rt");
    fs::permissions(folder / "rt", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(BUILD / "Data", folder / "Data");
    const fs::path user = folder / "user/TrevinorGames/Quillimet";
    std::string config = "screensize " + std::to_string(shape.width) + " " + std::to_string(shape.height) +
                         "\r\nfullscreen 0\r\n";
    for (const auto& [name, bytes] : userFiles) {
        if (name == "config.osc") {
            config += bytes;
        } else {
            WriteFile(user / name, bytes);
        }
    }
    WriteFile(user / "config.osc", config);
    WriteFile(folder / "input.txt", walk.input.str());
    // The budget counts the frames of loads too, which the input's frames leave out.
    const int frames = static_cast<int>(std::lround(seconds / DT));
    const std::string command =
        "cd '" + folder.string() +
        "' && env QUILLIMET_HEADLESS=1 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe XDG_DATA_HOME='" +
        (folder / "user").string() + "' QUILLIMET_RUNTIME_DIR='" + (folder / "rt").string() +
        "' QUILLIMET_DESKTOP=2560x1600 QUILLIMET_FIXED_DT=0.2 QUILLIMET_TICK0=100000 "
        "QUILLIMET_INPUT=input.txt"
        " QUILLIMET_QUIT_AFTER=" +
        std::to_string(frames) + " QUILLIMET_CAPTURE='" + walk.captures + "' timeout 900 '" +
        (BUILD / "quillimet").string() + "' > log.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string text = ReadFile(folder / "log.txt");
    if (log) {
        *log = text;
    }
    const std::vector<audit::Listing> listings = audit::Parse(text);
    EXPECT_EQ(listings.size(), walk.pages.size()) << "every page audited";
    for (size_t i = 0; i < listings.size() && i < walk.pages.size(); ++i) {
        const std::string& page = walk.pages[i];
        EXPECT_EQ(listings[i].width, shape.width) << page;
        EXPECT_EQ(listings[i].height, shape.height) << page;
        EXPECT_FALSE(listings[i].entries.empty()) << page;
        for (const std::string& fault : audit::Faults(listings[i])) {
            if (!Known(page, fault)) {
                ADD_FAILURE() << shape.name << " " << page << ": " << fault;
            }
        }
    }
    if (!::testing::Test::HasFailure() && !std::getenv("QUILLIMET_AUTOPLAY_KEEP")) {
        fs::remove_all(folder);
    } else {
        std::printf("The pages' pictures and the log are in %s\n", folder.c_str());
    }
    return listings;
}

class LayoutAudit : public ::testing::TestWithParam<Shape> {};

TEST_P(LayoutAudit, EveryPageOfANewPlayersRoadKeepsItsWidgetsInsideAndItsTextsReadable) {
    PlayWalk(GetParam(), NewPlayersRoad(GetParam()), "layout", 240.0f, {});
}

// A player who has played level 1 opens level 2, whose queen says a line as its shop opens: the line
// shows whole and uncovered soon after the shop opens and still half a minute later, the page
// keeps the layout rules, and the bubble leaves every flower bed in sight, where the player buys
// for; Start then begins the day.
TEST_P(LayoutAudit, TheQueensLineBeforeTheShopReadsUntilTheDayStarts) {
    const Shape& shape = GetParam();
    Walk walk(shape);
    walk.Line(8.0f, "console");
    walk.Line(8.0f, "text LoadLevel level_1_02");
    walk.Key(8.2f, "Return");
    walk.Key(8.6f, "Escape");
    walk.Audit(20.0f, "shop");
    const std::vector<std::string> beds{"bed_1", "bed_2", "bed_3", "bed_4",
                                        "bed_5", "bed_6", "bed_7", "bed_8"};
    walk.Locate(22.0f, beds);
    walk.Audit(50.0f, "shop_later");
    const std::string profile =
        "MissionInProgress 0\r\nSetLevelState \"level_1_01\" 2\r\nSetLevelState \"level_1_02\" 1\r\n"
        "sp PlayerName Tester\r\nsp TotalMoney 300\r\n";
    std::string log;
    const std::vector<audit::Listing> listings =
        PlayWalk(shape, walk, "shop", 70.0f,
                 {{"config.osc", "LastProfile profile0\r\n"}, {"profile0.osc", profile}}, &log);
    for (size_t i = 0; i < listings.size() && i < walk.pages.size(); ++i) {
        bool said = false;
        for (const audit::Entry& e : listings[i].entries) {
            said |= e.path.find("queenText") != std::string::npos && e.opacity > 0.9f &&
                    e.shown.rfind("You have earned some money.", 0) == 0;
        }
        EXPECT_TRUE(said) << shape.name << " " << walk.pages[i] << ": the queen's line is not shown";
    }
    ASSERT_FALSE(listings.empty());
    const audit::Entry* bubble = nullptr;
    for (const audit::Entry& e : listings[0].entries) {
        const std::string tail = "/queenTextPanel";
        if (e.path.size() >= tail.size() &&
            e.path.compare(e.path.size() - tail.size(), tail.size(), tail) == 0) {
            bubble = &e;
        }
    }
    ASSERT_NE(bubble, nullptr) << "the queen's bubble in the shop";
    // Each bed at a point of it that no widget covers where there is one: none under the bubble.
    for (const std::string& bed : beds) {
        const size_t at = log.find("Locate " + bed + " ");
        int x = 0, y = 0, hovered = 0;
        ASSERT_TRUE(at != std::string::npos &&
                    std::sscanf(log.c_str() + at + 8 + bed.size(), "%d %d %d", &x, &y, &hovered) == 3)
            << shape.name << " " << bed << " not located";
        const bool under = x >= bubble->x0 && x < bubble->x1 && y >= bubble->y0 && y < bubble->y1;
        EXPECT_FALSE(under) << shape.name << ": " << bed << " at " << x << " " << y
                            << " lies under the queen's bubble " << bubble->x0 << " " << bubble->y0 << " "
                            << bubble->x1 << " " << bubble->y1;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutAudit,
                         ::testing::Values(Shape{"4x3_800x600", 800, 600}, Shape{"5x4_1280x1024", 1280, 1024},
                                           Shape{"16x10_1440x900", 1440, 900},
                                           Shape{"16x9_1920x1080", 1920, 1080}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
