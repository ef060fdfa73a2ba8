// The built Data folder's scripts: every name they give is there, the field holds what the levels
// rely on, and the levels keep their rules of fairness. The last test breaks copies of the data to
// see each rule name its cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "DataChecks.h"

namespace {

namespace fs = std::filesystem;

const fs::path DATA = QUILLIMET_BUILD_DATA;
const fs::path SOURCE = QUILLIMET_SOURCE_ROOT;

class GameScripts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data = new DataFolder(ReadDataFolder(DATA.string()));
        Problems problems;
        for (const TextEntry& entry : ReadLanguagePairs(ReadFile(DATA / "Scripts/lang0.oln"), problems)) {
            data->texts.emplace(entry.id, entry.text);
        }
        data->builtInMaterials = FindBuiltInMaterials(ReadFile(SOURCE / "src/render/cResourceManager.cpp"));
        stations = new std::vector<std::pair<int, int>>(
            ReadStations(ReadFile(SOURCE / "data/art/map_stations.txt")));
    }
    static void TearDownTestSuite() {
        delete data;
        delete stations;
    }

    // A copy of the data with one script's line replaced (or, with an empty replacement, removed).
    static DataFolder WithLine(const std::string& script, const std::string& line,
                               const std::string& replacement) {
        DataFolder copy = *data;
        for (auto& [path, bytes] : copy.scripts) {
            if (path == script + ".osc") {
                const size_t at = bytes.find(line + "\r\n");
                EXPECT_NE(at, std::string::npos) << script << " has no line " << line;
                if (at != std::string::npos) {
                    bytes.replace(at, line.size() + 2, replacement.empty() ? "" : replacement + "\r\n");
                }
            }
        }
        return copy;
    }

    static DataFolder* data;
    static std::vector<std::pair<int, int>>* stations;
};

DataFolder* GameScripts::data = nullptr;
std::vector<std::pair<int, int>>* GameScripts::stations = nullptr;

TEST_F(GameScripts, TheDataHoldsTheGamesScripts) {
    EXPECT_EQ(data->ScriptsIn("Scripts/Levels").size(), 7u);
    EXPECT_EQ(data->ScriptsIn("Scripts/Items").size(), 17u);
    EXPECT_EQ(data->ScriptsIn("Scripts/Flowers").size(), 9u);
    EXPECT_EQ(data->ScriptsIn("Scripts/Bugs").size(), 7u);
    EXPECT_FALSE(data->Script("Worlds/field_01").empty());
    EXPECT_FALSE(data->Script("Scripts/initeditor").empty());
    EXPECT_GT(data->builtInMaterials.size(), 20u);
}

TEST_F(GameScripts, EveryNameTheScriptsGiveIsThere) {
    EXPECT_EQ(Joined(CheckNames(*data)), "");
}

TEST_F(GameScripts, TheFieldHoldsWhatTheLevelsNeed) {
    EXPECT_EQ(Joined(CheckWorld(*data, "field_01")), "");
}

TEST_F(GameScripts, LevelsKeepTheirRulesOfFairness) {
    EXPECT_EQ(Joined(CheckLevels(*data, *stations)), "");
}

TEST(GameScriptWords, QuotedWordsStayWhole) {
    EXPECT_EQ(ReadScriptWords("Script \"actor say queen TALK_A 6 6\"\r\nsp  Model\tWorld/tree\r\n"),
              (std::vector<std::vector<std::string>>{{"Script", "actor say queen TALK_A 6 6"},
                                                     {"sp", "Model", "World/tree"}}));
}

// Each rule, given a copy of the data broken one way, names what is wrong.
TEST_F(GameScripts, EachRuleNamesTheCause) {
    const std::string L1 = "Scripts/Levels/level_1_01";
    const std::string L2 = "Scripts/Levels/level_1_02";
    const std::string W = "Worlds/field_01";
    struct Case {
        const char* breakage;
        std::function<Problems()> run;
        const char* cause;
    };
    const auto names = [](const DataFolder& d) { return CheckNames(d); };
    const auto world = [](const DataFolder& d) { return CheckWorld(d, "field_01"); };
    const auto levels = [&](const DataFolder& d) { return CheckLevels(d, *stations); };
    const Case cases[] = {
        {"a species' name id removed from the texts",
         [&] {
             DataFolder copy = *data;
             copy.texts.erase("FLOWER_02_NAME");
             return names(copy);
         },
         "Scripts/Flowers/flower_02: TextID 'FLOWER_02_NAME' is not in Scripts/lang0.oln"},
        {"a model misspelt",
         [&] {
             return names(WithLine("Scripts/Items/hive_w1", "sp Model Items/hive", "sp Model Items/hiv"));
         },
         "Scripts/Items/hive_w1: model 'Items/hiv' is not in Models"},
        {"music that was never made",
         [&] {
             return names(
                 WithLine(L1, "Script \"changemusic field_day 2\"", "Script \"changemusic jazz 2\""));
         },
         "Scripts/Levels/level_1_01: sound 'music/jazz' is not in Audio"},
        {"an upgrade to nothing",
         [&] {
             return names(
                 WithLine("Scripts/Items/faucet_w1", "sp Upgrade faucet_w2", "sp Upgrade faucet_w9"));
         },
         "Scripts/Items/faucet_w1: Upgrade 'faucet_w9' is no item of the same world"},
        {"an actor flying to a place the world lacks",
         [&] {
             return names(WithLine(L1, "Script \"actor flyto queen queen_exit 25\"",
                                   "Script \"actor flyto queen nowhere 25\""));
         },
         "the actor's goal 'nowhere' is no entity of the world 'field_01'"},
        {"the light removed", [&] { return world(WithLine(W, "SpawnEntity light LIGHT", "")); },
         "no LIGHT entity named 'light'"},
        {"a stop without its station", [&] { return world(WithLine(W, "sp JarWaypointID 5", "")); },
         "no waypoint has JarWaypointID 5"},
        {"the chain ending at a stop", [&] { return world(WithLine(W, "ConnectTo conv_end_1", "")); },
         "the chain stops at JarWaypointID 4; jars riding off need it to run on"},
        {"a goal below the idle money",
         [&] { return levels(WithLine(L1, "sp MoneyGoal 120", "sp MoneyGoal 30")); },
         "Scripts/Levels/level_1_01: idle play ends with 40 (5 a seed left in the boxes), not below "
         "MoneyGoal 30"},
        {"a normal day of 0 s", [&] { return levels(WithLine(L2, "sp DayTime 300", "sp DayTime 0")); },
         "Scripts/Levels/level_1_02: a normal level with DayTime 0 ends at once"},
        {"an order too long for the day",
         [&] {
             return levels(
                 WithLine(L1, "OrderSetup 0 -1 -1 1 90 100 30 20", "OrderSetup 0 -1 -1 1 400 100 30 20"));
         },
         "an order of 400 s in a day of 420 s"},
        {"a set without its weight", [&] { return levels(WithLine(L2, "setorder 1 30", "")); },
         "Scripts/Levels/level_1_02: order set 1 has no \"setorder\" weight, so it never orders"},
        {"an unlock that runs at start-up",
         [&] { return levels(WithLine(L2, "Script \"unlockitem bin_w2\"", "unlockitem bin_w2")); },
         "Scripts/Levels/level_1_02: 'unlockitem' runs while the file is read"},
        {"the shop first in the queue", [&] { return levels(WithLine(L2, "Script \"waitforload\"", "")); },
         "Scripts/Levels/level_1_02: the first queued line is not \"waitforload\""},
        {"a light of nine values",
         [&] {
             return levels(WithLine(L1, "setlight 0 ff6f98b4 ff303030 fffff0d8 0.6 60 0 30 200 700",
                                    "setlight 0 ff6f98b4 ff303030 fffff0d8 0.6 60 0 30 200"));
         },
         "\"setlight\" with 9 values; it takes all ten"},
        {"an order of a species without a box",
         [&] {
             return levels(
                 WithLine(L1, "OrderSetup 0 -1 -1 1 90 100 30 20", "OrderSetup 0 -1 -1 7 90 100 30 20"));
         },
         "orders of species 7 and no seed box of it owned or offered there"},
        {"a level off the map's stations", [&] { return levels(WithLine(L1, "sp MapX 256", "sp MapX 257")); },
         "MapX 257 MapY 806 is no station"},
        {"a level that nothing before it opens",
         [&] { return levels(WithLine(L2, "UnlockLevel level_1_01", "")); },
         "Scripts/Levels/level_1_02: no \"UnlockLevel\" names the level before it"},
    };
    for (const Case& c : cases) {
        const std::string problems = Joined(c.run());
        EXPECT_NE(problems.find(c.cause), std::string::npos) << c.breakage << ": got\n" << problems;
    }
}

}  // namespace
