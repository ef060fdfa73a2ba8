// The built Data folder's scripts: every name they give is there, the field holds what the levels
// rely on, and the levels keep their rules of fairness. The last test breaks copies of the data to
// see each rule name its cause.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "DataChecks.h"

namespace {

namespace fs = std::filesystem;

// Both roots come in as macros from the build, so this test needs them defined to compile. DATA is
// the folder the build wrote and the one under test. SOURCE is the source tree, used only for two
// inputs that are read there: the resource manager's code and the map recipe.
const fs::path DATA = QUILLIMET_BUILD_DATA;
const fs::path SOURCE = QUILLIMET_SOURCE_ROOT;

// The folder and the map recipe are read once and shared by the tests of this suite, which treat
// them as read-only. The pointers do not enforce that: a test that wrote through them would change
// what later tests see. To break something, take a copy, through WithLine or by copying *data or
// *map.
class GameScripts : public ::testing::Test {
protected:
    // GoogleTest calls this once before the suite's first test, so the reading is not repeated for
    // each one. The folder has to exist first, because the language table and the built-in
    // material names are then filled into it.
    static void SetUpTestSuite() {
        data = new DataFolder(ReadDataFolder(DATA.string()));
        Problems problems;
        // The texts go in by emplace, so if an id came up twice the first text would stay and the
        // later one would be dropped.
        for (const TextEntry& entry : ReadLanguagePairs(ReadFile(DATA / "Scripts/lang0.oln"), problems)) {
            data->texts.emplace(entry.id, entry.text);
        }
        // Materials named "SYSTEM/..." are made in code and have no file in the Data folder. Their
        // names are therefore collected from the resource manager's source text, which gives
        // CheckNames something to hold a script's material names against.
        data->builtInMaterials = FindBuiltInMaterials(ReadFile(SOURCE / "src/render/cResourceManager.cpp"));
        map = new MapRecipe(ReadMap(ReadFile(SOURCE / "data/art/map_stations.txt")));
    }
    // Runs once after the suite's last test and releases what SetUpTestSuite allocated. The
    // pointers keep their old values, so nothing may use them until the next set-up assigns them
    // again.
    static void TearDownTestSuite() {
        delete data;
        delete map;
    }

    // A copy of the data with one script's line replaced (or, with an empty replacement, removed).
    static DataFolder WithLine(const std::string& script, const std::string& line,
                               const std::string& replacement) {
        // The whole folder is copied, so the shared one stays whole and breakages cannot add up
        // from one case to the next.
        DataFolder copy = *data;
        for (auto& [path, bytes] : copy.scripts) {
            // The script is named without ".osc" and must otherwise equal its key exactly, case
            // included. A name that matches no key gives back an unchanged copy, and the case that
            // asked for it then fails for want of its cause.
            if (path == script + ".osc") {
                // The search is tied to the line's end but not to its start. "sp MapX 250" cannot
                // match "sp MapX 2500", yet blanks or words in front of the text are allowed and
                // stay where they are. Only the first match is changed, so for a line that occurs
                // several times, such as a wait, the order in the script decides which one it is.
                const size_t at = bytes.find(line + "\r\n");
                // An ASSERT would not compile here, since it returns without a value and this
                // function returns a DataFolder. The failure is recorded and the function goes on,
                // hence the test below: replace() at npos would throw.
                EXPECT_NE(at, std::string::npos) << script << " has no line " << line;
                if (at != std::string::npos) {
                    // The 2 takes in the "\r\n" that the search included. A replacement gets its
                    // line end back, while an empty one removes the line together with its end,
                    // leaving no blank line behind.
                    bytes.replace(at, line.size() + 2, replacement.empty() ? "" : replacement + "\r\n");
                }
            }
        }
        return copy;
    }

    // These are static because the suite's set-up and tear-down are static and run outside any one
    // test object.
    static DataFolder* data;
    static MapRecipe* map;
};

DataFolder* GameScripts::data = nullptr;
MapRecipe* GameScripts::map = nullptr;

// The counts are exact, so adding or removing a script means changing them here. They also guard
// the tests below: a folder that was read only in part could leave a rule with little to look at
// and so nothing to report.
TEST_F(GameScripts, TheDataHoldsTheGamesScripts) {
    EXPECT_EQ(data->ScriptsIn("Scripts/Levels").size(), 49u);
    EXPECT_EQ(data->ScriptsIn("Scripts/Items").size(), 65u);
    EXPECT_EQ(data->ScriptsIn("Scripts/Flowers").size(), 9u);
    EXPECT_EQ(data->ScriptsIn("Scripts/Bugs").size(), 7u);
    for (const char* world : {"Worlds/field_01", "Worlds/field_02", "Worlds/field_03", "Worlds/field_04"}) {
        // Script() gives "" for a missing script, so this one test catches a world that is absent
        // as well as one that is empty.
        EXPECT_FALSE(data->Script(world).empty()) << world;
    }
    EXPECT_FALSE(data->Script("Scripts/initeditor").empty());
    // A lower bound is enough here: it shows that the scan of the source still finds the names,
    // without tying the test to the exact number of materials.
    EXPECT_GT(data->builtInMaterials.size(), 20u);
}

TEST_F(GameScripts, EveryNameTheScriptsGiveIsThere) {
    // The problems are compared as one text with "", so a failure prints what was found and not
    // merely that something was.
    EXPECT_EQ(Joined(CheckNames(*data)), "");
}

TEST_F(GameScripts, TheFieldsHoldWhatTheLevelsNeed) {
    // CheckWorld takes the bare world name, whereas Script() above wants it with its "Worlds/"
    // folder.
    for (const char* world : {"field_01", "field_02", "field_03", "field_04"}) {
        EXPECT_EQ(Joined(CheckWorld(*data, world)), "") << world;
    }
}

TEST_F(GameScripts, LevelsKeepTheirRulesOfFairness) {
    EXPECT_EQ(Joined(CheckLevels(*data, *map)), "");
}

// A player who cannot act yet gets no order: the first comes after the opening cut-scene.
TEST_F(GameScripts, NoFirstOrderComesDuringAnOpeningCutScene) {
    EXPECT_EQ(Joined(CheckFirstOrders(*data)), "");
}

// The end of the game: the closing cut-scene ends by itself after a result it cannot fail, and the
// shower levels' everlasting showers start while their days run.
TEST_F(GameScripts, TheClosingLevelAndTheShowerLevelsKeepTheirRules) {
    EXPECT_EQ(Joined(CheckClosingLevel(*data)), "");
    EXPECT_EQ(Joined(CheckShowerLevels(*data)), "");
}

// No level can be planted into a stand-still: a field of plants waiting for compost, and none to come.
TEST_F(GameScripts, NoFieldCanBePlantedIntoAStandStill) {
    EXPECT_EQ(Joined(CheckCompostAtTheStart(*data)), "");
}

// Every trophy's gold can be earned over the whole campaign, played once.
TEST_F(GameScripts, EveryTrophysGoldIsWithinTheCampaignsReach) {
    const CampaignMost most = MostOverTheCampaign(*data);
    // Printed before the check and whether or not it passes, so the log shows how much room each
    // trophy's gold value has when levels or trophies are retuned. The check below takes the
    // folder itself and does not use this result.
    std::printf(
        "campaign at most: %d challenges and %d levels at expert, %.0f jars, $%.0f, %d kinds in a jar, "
        "%.0f instant blooms, %.0f pests, %.0f power-up pieces\n",
        most.challengesAtExpert, most.levelsAtExpert, most.jars, most.money, most.kindsInAJar,
        most.instantBlooms, most.pests, most.powerUpFinds);
    EXPECT_EQ(Joined(CheckTrophiesReachable(*data)), "");
}

// Plain TEST under a suite name of its own, as this needs none of the loaded data and GoogleTest
// does not allow TEST and TEST_F to share one suite name.
TEST(GameScriptWords, QuotedWordsStayWhole) {
    // The sample covers the quoted word whose blanks stay and whose quotes go, a double blank and
    // a tab as separators, and "\r\n" line ends. The two lines must give exactly two lists, so the
    // last line end may not add an empty third.
    EXPECT_EQ(ReadScriptWords("Script \"actor say queen TALK_A 6 6\"\r\nsp  Model\tWorld/tree\r\n"),
              (std::vector<std::vector<std::string>>{{"Script", "actor say queen TALK_A 6 6"},
                                                     {"sp", "Model", "World/tree"}}));
}

// Each rule, given a copy of the data broken one way, names what is wrong.
TEST_F(GameScripts, EachRuleNamesTheCause) {
    // Script paths are given without ".osc", which WithLine adds. L is only the start of a path
    // and is completed in each case, as in L + "2_03".
    const std::string L1 = "Scripts/Levels/level_1_01";
    const std::string L2 = "Scripts/Levels/level_1_02";
    const std::string L = "Scripts/Levels/level_";
    const std::string C2 = "Scripts/Levels/challenge_02";
    const std::string W = "Worlds/field_01";
    // breakage is the description printed when the case fails, run breaks a copy and returns what
    // one check says of it, and cause is a piece of text that must occur in that answer.
    struct Case {
        const char* breakage;
        std::function<Problems()> run;
        const char* cause;
    };
    const auto names = [](const DataFolder& d) { return CheckNames(d); };
    const auto world = [](const DataFolder& d) { return CheckWorld(d, "field_01"); };
    // This uses the unbroken map recipe. The two cases that move a station call CheckLevels
    // directly with their own copy of it.
    const auto levels = [&](const DataFolder& d) { return CheckLevels(d, *map); };
    const auto closing = [](const DataFolder& d) { return CheckClosingLevel(d); };
    const auto showers = [](const DataFolder& d) { return CheckShowerLevels(d); };
    const auto trophies = [](const DataFolder& d) { return CheckTrophiesReachable(d); };
    const auto compost = [](const DataFolder& d) { return CheckCompostAtTheStart(d); };
    // The closing level's day lasts 8 s and its "wait 10" holds "movie 1" back until 10 s after
    // the clock starts. With "wait 5" it comes at 5 s, inside the day.
    const std::string END = "Scripts/Levels/level_4_11";
    // The shower starts 300 s after the clock in a day of 400 s, leaving 100 s under it, within
    // the 120 s allowed. Cutting "wait 240" to 40 starts it at 100 s and leaves 300 s, which is
    // too much.
    const std::string STORM = "Scripts/Levels/level_3_04";
    // Lines and numbers here are quoted from the scripts, so retuning a level means updating its
    // cases too. Most numbers follow from a rule: level_1_09's goal may not drop below 450, a
    // tenth less than the 500 before it, so 470 passes and 400 does not. The lambdas run only in
    // the loop below, so the folder copies are made one case at a time.
    const Case cases[] = {
        {"a species' name id removed from the texts",
         [&] {
             // The language table is not a script, so WithLine cannot reach it and the copy is
             // edited directly.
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
        {"an item's shadow left in the ground's material",
         [&] { return names(WithLine("Scripts/Items/meter_w1", "SetMaterial shadow SYSTEM/xblended", "")); },
         "Scripts/Items/meter_w1: its shadow's material 'SYSTEM/blendedlighted' draws before the ground"},
        {"the belt's shadow given the ground's material back",
         [&] {
             // The line stays but names the ground's material. In the case above it is removed
             // altogether, and the same material must be reported, so the check also has to cover
             // a shadow whose material the script does not set.
             return names(WithLine("Scripts/Items/belt_w1", "SetMaterial shadow SYSTEM/xblended",
                                   "SetMaterial shadow SYSTEM/blendedlighted"));
         },
         "Scripts/Items/belt_w1: its shadow's material 'SYSTEM/blendedlighted' draws before the ground"},
        {"an upgrade to nothing",
         [&] { return names(WithLine("Scripts/Items/hive_w1", "sp Upgrade hive_w2", "sp Upgrade hive_w9")); },
         "Scripts/Items/hive_w1: Upgrade 'hive_w9' is no item of the same world"},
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
             // A normal day must outlast each order by 40 s. The day of 420 s leaves 330 s beyond
             // an order of 90 s, but only 20 s beyond one of 400 s.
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
             // Only the last value, 700, is dropped. The leading 0 counts as one of the ten.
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
        {"a level off the map's stations", [&] { return levels(WithLine(L1, "sp MapX 250", "sp MapX 251")); },
         "MapX 251 MapY 790 is no station"},
        {"a level that nothing before it opens",
         [&] { return levels(WithLine(L2, "UnlockLevel level_1_01", "")); },
         "Scripts/Levels/level_1_02: no \"UnlockLevel\" names the level before it"},
        {"a level opened by one further back",
         [&] { return levels(WithLine(L + "2_03", "UnlockLevel level_2_02", "UnlockLevel level_2_01")); },
         "Scripts/Levels/level_2_03: no \"UnlockLevel\" names the level before it, 'level_2_02'"},
        {"a level that unlocks nothing at its end",
         [&] { return levels(WithLine(L + "1_07", "UnlockLevel level_1_06", "UnlockLevel level_1_05")); },
         "Scripts/Levels/level_1_06: no level names it in \"UnlockLevel\", so its end unlocks nothing"},
        {"a challenge unlocked by none", [&] { return levels(WithLine(C2, "UnlockLevel level_2_05", "")); },
         "Scripts/Levels/challenge_02: no \"UnlockLevel\" names a level of the game, so nothing unlocks it"},
        {"a night as bright as its day",
         [&] {
             // The replacement is the daylight line that level_1_01 uses. The expected text stops
             // at "(light" so that the computed brightness figures after it are not pinned.
             return levels(WithLine(L + "1_09", "setlight 0 ff101a30 ff141c30 ff8ca0d8 0.35 60 0 210 120 520",
                                    "setlight 0 ff6f98b4 ff303030 fffff0d8 0.6 60 0 30 200 700"));
         },
         "Scripts/Levels/level_1_09: a night level whose light is brighter than its day level's, "
         "'level_1_08' "
         "(light"},
        {"a station off its world",
         [&] {
             // The station and the level's MapX move together. If only the level moved, it would
             // be off every station and a different rule would answer. Index 4 is the fifth
             // station of world 2, counted from 0.
             MapRecipe moved = *map;
             moved.stations[2][4] = {1560, 730};
             return CheckLevels(WithLine(L + "2_05", "sp MapX 1370", "sp MapX 1560"), moved);
         },
         "Scripts/Levels/level_2_05: the button at MapX 1560 MapY 730 is not wholly on the island of world "
         "2"},
        {"a station under the bottom bar",
         [&] {
             // Again both move, this time downwards: the second station of world 2 and
             // level_2_02's MapY go to 850 while MapX stays at 1040.
             MapRecipe moved = *map;
             moved.stations[2][1] = {1040, 850};
             return CheckLevels(WithLine(L + "2_02", "sp MapY 800", "sp MapY 850"), moved);
         },
         "Scripts/Levels/level_2_02: the button at MapX 1040 MapY 850 reaches under the map's bottom bar"},
        {"a level on a station of another world",
         [&] { return levels(WithLine(L + "2_01", "sp MapX 930", "sp MapX 250")); },
         "Scripts/Levels/level_2_01: MapX 250 MapY 760 is no station of world 2"},
        {"a goal falling a fifth",
         [&] { return levels(WithLine(L + "1_09", "sp MoneyGoal 470", "sp MoneyGoal 400")); },
         "Scripts/Levels/level_1_09: MoneyGoal 400 falls more than a tenth below the level before (500)"},
        {"a world begun harder than the last one ended",
         [&] { return levels(WithLine(L + "2_01", "sp MoneyGoal 410", "sp MoneyGoal 540")); },
         "Scripts/Levels/level_2_01: MoneyGoal 540 is not below the last goal of the world before (540)"},
        {"a world that asks less than the one before",
         [&] { return levels(WithLine(L + "4_10", "sp MoneyGoal 880", "sp MoneyGoal 740")); },
         "world 4's goals (mean 716, last 740) are not above world 3's (mean 615, last 750)"},
        {"a first order during the opening cut-scene",
         [&] { return CheckFirstOrders(WithLine(L1, "setorderwait 25 35", "setorderwait 15 25")); },
         "Scripts/Levels/level_1_01: the first order can come 15 s into the level, while its opening "
         "cut-scene runs (to 22 s)"},
        {"a first order queued inside the opening cut-scene",
         [&] {
             // The first "wait 2" gives way to a queued order wait. The expected 1 s is the lower
             // of its two values with no queued wait counted before it, just as "15 25" gives 15 s
             // in the case above.
             return CheckFirstOrders(
                 WithLine(L + "2_01", "Script \"wait 2\"", "Script \"setorderwait 1 2\""));
         },
         "Scripts/Levels/level_2_01: the first order can come 1 s into the level"},
        {"a day of ten minutes",
         [&] { return levels(WithLine(L + "2_06", "sp DayTime 420", "sp DayTime 600")); },
         "Scripts/Levels/level_2_06: DayTime 600 is outside 300 to 480 s"},
        {"a talk line never written",
         [&] {
             return names(
                 WithLine(L + "1_06", "Script \"talk 0 TALK_1_06_01\"", "Script \"talk 0 TALK_1_06_99\""));
         },
         "Scripts/Levels/level_1_06: TextID 'TALK_1_06_99' is not in Scripts/lang0.oln"},
        {"a night's loop never made",
         [&] {
             return names(WithLine(L + "1_09", "Script \"*/GameWorld/sp AmbientSfx sfx/ambient_night\"",
                                   "Script \"*/GameWorld/sp AmbientSfx sfx/ambient_nite\""));
         },
         "Scripts/Levels/level_1_09: sound 'sfx/ambient_nite' is not in Audio"},
        {"a night's music never made",
         [&] { return names(WithLine(L + "2_04", "sp Music field_night", "sp Music field_nite")); },
         "Scripts/Levels/level_2_04: sound 'music/field_nite' is not in Audio"},
        {"a world item of no world",
         [&] {
             return names(WithLine("Scripts/Items/faucet_w2", "sp WorldID field_02", "sp WorldID field_2"));
         },
         "Scripts/Items/faucet_w2: WorldID 'field_2' names no world script"},
        {"a closing level with a goal its seeds cannot pay",
         [&] { return closing(WithLine(END, "sp MoneyGoal 0", "sp MoneyGoal 50")); },
         "Scripts/Levels/level_4_11: the closing level can be failed: its MoneyGoal 50 is more than the 10 "
         "its seeds pay"},
        {"a closing level that waits for a click",
         [&] { return closing(WithLine(END, "Script \"wait 3\"", "Script \"waituntilinteraction\"")); },
         "the closing level's script never ends by itself: \"waituntilinteraction\" waits for the player"},
        {"a closing level that holds its queue forever",
         [&] { return closing(WithLine(END, "Script \"wait 3\"", "Script \"wait 0\"")); },
         "the closing level's script never ends by itself: \"wait 0\" waits for the player"},
        {"a closing level whose clock never starts",
         [&] { return closing(WithLine(END, "Script \"starttimer\"", "")); },
         "the closing level's clock never starts"},
        {"a closing level whose script ends before its day",
         [&] { return closing(WithLine(END, "sp DayTime 8", "sp DayTime 90")); },
         "s after its clock starts, before its day of 90 s: the menus would return before the result is "
         "recorded"},
        {"a closing level whose letterbox comes back within its day",
         [&] { return closing(WithLine(END, "Script \"wait 10\"", "Script \"wait 5\"")); },
         "Scripts/Levels/level_4_11: \"movie 1\" 5 s after the clock starts clears the started flag within "
         "the day of 8 s, which then ends without a result"},
        {"a shower level whose rain comes after its day",
         [&] { return showers(WithLine(STORM, "sp DayTime 400", "sp DayTime 15")); },
         "Scripts/Levels/level_3_04: the shower starts 300 s after the clock, after the day of 15 s has "
         "ended"},
        {"a shower level whose storm holds most of the day",
         [&] { return showers(WithLine(STORM, "Script \"wait 240\"", "Script \"wait 40\"")); },
         "Scripts/Levels/level_3_04: the shower's 300 s to the day's end are more than the 120 s the field "
         "can "
         "be played through under it"},
        {"a shower level without its shower", [&] { return showers(WithLine(STORM, "Script \"rain\"", "")); },
         "Scripts/Levels/level_3_04: a shower level whose shower does not start after its clock"},
        {"orders of roses and no rose seeds",
         [&] { return levels(WithLine(L + "2_05", "Script \"addseed 7 4\"", "")); },
         "Scripts/Levels/level_2_05: orders of species 7 and no \"addseed\" of it, so no order of it can be "
         "filled"},
        {"the orchard's bin starting empty",
         [&] { return compost(WithLine("Worlds/field_02", "sp Save_CompostStock 3", "")); },
         "Scripts/Levels/challenge_02: its 8 seeds of kinds that need compost can fill all 6 beds of "
         "'field_02' while the bin starts empty and no weed comes"},
        {"a trophy's gold out of the campaign's reach",
         [&] {
             // This breakage spans every level and challenge, while WithLine changes one line of
             // one script, so the copy is edited by hand.
             DataFolder copy = *data;
             for (auto& [path, bytes] : copy.scripts) {
                 // rfind with position 0 can match only at the start, which makes this a prefix
                 // test. Challenges lie in the same folder and are changed as well.
                 if (path.rfind("Scripts/Levels/", 0) == 0) {
                     // No pests by the clock nor sent in.
                     for (size_t at = bytes.find("spawnpest"); at != std::string::npos;
                          at = bytes.find("spawnpest", at + 1)) {
                         // Both words have nine letters, so the script keeps its length and the
                         // search can go on from at + 1. The new word does not contain the old
                         // one, so the loop ends.
                         bytes.replace(at, 9, "spawnnone");
                     }
                 }
             }
             return trophies(copy);
         },
         "TROPHY_NAME_07 (pests chased away): gold needs 1000, and the whole campaign gives at most 0"},
    };
    // EXPECT lets the loop carry on after a failure, so one run reports every case that misses its
    // cause.
    for (const Case& c : cases) {
        const std::string problems = Joined(c.run());
        // The cause need only occur somewhere in the answer, because one breakage may upset
        // several rules at once. The full answer is printed on failure, which shows how a message
        // has changed its wording.
        EXPECT_NE(problems.find(c.cause), std::string::npos) << c.breakage << ": got\n" << problems;
    }
}

}  // namespace
