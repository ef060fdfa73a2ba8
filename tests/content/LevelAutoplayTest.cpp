// Level autoplay: the plans autoplan makes from a level's data, the verdict on a run, and the runs
// themselves. LevelAutoplay.Run plays the level QUILLIMET_AUTOPLAY_LEVEL as QUILLIMET_AUTOPLAY_KIND
// ("play", "idle" or "menu"); ctest runs it once per level and kind of data/Scripts/Levels, and
// LevelAutoplay.Table writes build/autoplay/levels.md from their results after them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AutoplayRun.h"
#include "cCampaign.h"
#include "cLevelPlanner.h"
#include "cPlan.h"
#include "platform/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using autoplay::Kind;

// Both paths come from build definitions that must be string literals: the second is joined to
// "/levels" by the preprocessor's neighbour, literal concatenation, before a path is made of it.
const fs::path BUILD = QUILLIMET_BUILD_DIR;
const fs::path HANDS = QUILLIMET_PLAN_DIR "/levels";

using autoplay::WriteFile;

// Joins lines with CRLF, the ending used both for the data files written here and for the profile
// text expected from the planner. Plans are compared with a plain \n instead, so a profile line
// checked with \n alone would not match.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Plain substring search. The expected parts therefore carry their line ending where a longer name
// could match: "click hidden\n" does not match "click hidden3\n", and "sp TotalMoney 90\r\n" does
// not match a sum of 900.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A small campaign of its own: two levels in a row on a field of two beds, a seed box given free,
// one bought in the shop, a bin whose upgrade is bought from it, a flower container and a gym.
class AutoplanLevels : public ::testing::Test {
protected:
    // Writes the whole campaign before the one Read at the end, so each test starts from the same
    // data. Times, prices and goals are chosen so that the expected figures in the tests can be
    // worked out by hand; changing one here moves several of them.
    void SetUp() override {
        // The script unlocks seed_b, which is why the player of the second level finds it on
        // offer. It has no shop step, and its 10 s wait delays the start of the day.
        WriteFile(data / "Scripts/Levels/first.osc",
                  Lines({"sp World field", "sp Type normal", "sp DayTime 100", "sp MoneyGoal 50",
                         "sp MoneyExpert 80", "Script \"waitforload\"", "Script \"unlockitem seed_b\"",
                         "Script \"wait 10\"", "Script \"start\"", "Script \"addseed 0 4\"",
                         "Script \"starttimer\""}));
        // UnlockLevel names the level that has to come before this one. The order is for kind 1
        // alone, bin_b is unlocked by this level's own script, and the shop step stands before the
        // start.
        WriteFile(data / "Scripts/Levels/second.osc",
                  Lines({"sp World field", "sp Type normal", "sp DayTime 200", "sp MoneyGoal 90",
                         "UnlockLevel first", "OrderSetup 0 1 -1 -1 60 100 10 10", "setorder 0 100",
                         "Script \"waitforload\"", "Script \"unlockitem bin_b\"", "Script \"shop\"",
                         "Script \"start\"", "Script \"addseed 0 4\"", "Script \"addseed 1 4\"",
                         "Script \"starttimer\"", "Script \"wait 30\"", "Script \"initpowerup 3\"",
                         "Script \"autospawnpests 20 30 0 0 100\""}));
        // It has no script and no goal: it is here for the chain of prerequisites and for the
        // profile left by the two levels before it.
        WriteFile(data / "Scripts/Levels/third.osc",
                  Lines({"sp World field", "sp Type normal", "sp DayTime 60", "UnlockLevel second"}));
        // A challenge has no DayTime, so the planner has to take the length of its day from
        // elsewhere. It names no earlier level either.
        WriteFile(data / "Scripts/Levels/race.osc",
                  Lines({"sp World field", "sp Type challenge", "sp MoneyGoal 300", "Script \"start\"",
                         "Script \"starttimer\""}));
        WriteFile(
            data / "Scripts/Items/seed_a.osc",
            Lines({"sp ItemClass seed", "sp ItemLevel 0", "sp WorldID field", "sp Locked 0", "sp Price 0"}));
        WriteFile(
            data / "Scripts/Items/seed_b.osc",
            Lines({"sp ItemClass seed", "sp ItemLevel 1", "sp WorldID field", "sp Locked 1", "sp Price 40"}));
        // Upgrade links the two bins: buying bin_b means a click on bin_a, and afterwards bin_a no
        // longer counts as owned.
        WriteFile(data / "Scripts/Items/bin_a.osc",
                  Lines({"sp ItemClass bin", "sp ItemLevel 0", "sp WorldID field", "sp Locked 0",
                         "sp Price 0", "sp Upgrade bin_b"}));
        WriteFile(
            data / "Scripts/Items/bin_b.osc",
            Lines({"sp ItemClass bin", "sp ItemLevel 1", "sp WorldID field", "sp Locked 1", "sp Price 10"}));
        // An item of another world, which must stay out of this field's items and out of the
        // profile.
        WriteFile(data / "Scripts/Items/other.osc", Lines({"sp ItemClass seed", "sp WorldID elsewhere"}));
        // WorldID all makes the gym belong to the field too, without naming it.
        WriteFile(data / "Scripts/Items/gym_a.osc",
                  Lines({"sp ItemClass gym", "sp WorldID all", "sp Locked 0", "sp Price 0"}));
        WriteFile(data / "Scripts/Items/pots.osc",
                  Lines({"sp ItemClass container", "sp WorldID field", "sp Locked 0", "sp Price 0"}));
        WriteFile(data / "Scripts/Flowers/flower_02.osc", Lines({"sp CompostNeed 1", "sp Value 50"}));
        // Only the two FLOWER entities are beds; the rock and the waypoint must not be taken for
        // one. The block after "> spot" gives the waypoint its hiding place of sort 2.
        WriteFile(data / "Worlds/field.osc",
                  Lines({"SpawnEntity bed_a FLOWER", "SpawnEntity rock STATIC", "SpawnEntity bed_b FLOWER",
                         "SpawnEntity spot WAYPOINT", "> spot", "sp IsHidden 2", "<"}));
        std::string error;
        // ASSERT stops here, since with a campaign that was not read the failures in the test body
        // would say nothing useful.
        ASSERT_TRUE(campaign.Read(data.Path(), error)) << error;
    }

    // Makes the plan and returns its text. The profile and the facts stay in the planner and
    // belong to the latest plan, so a test reads them before it calls Plan again. The check is an
    // EXPECT because an ASSERT can only be used in a function returning void.
    std::string Plan(const std::string& level, const std::string& hand = "",
                     cLevelPlanner::Kind kind = cLevelPlanner::PLAY) {
        std::string error;
        EXPECT_TRUE(planner.Make(campaign, level, hand, kind, error)) << error;
        return planner.GetPlan();
    }

    TempFolder data;
    cCampaign campaign;
    cLevelPlanner planner;
};

TEST_F(AutoplanLevels, TheCampaignIsReadAsTheGameReadsIt) {
    EXPECT_EQ(campaign.GetLevels().size(), 4u);
    // Prerequisites follows the chain to its start and lists the earliest level first, while
    // OpenedBy gives only the next step: first opens second, not third.
    EXPECT_EQ(campaign.Prerequisites("third"), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(campaign.OpenedBy("first"), (std::vector<std::string>{"second"}));
    EXPECT_TRUE(campaign.OpenedBy("third").empty());
    EXPECT_EQ(campaign.GetWorld("field").beds, (std::vector<std::string>{"bed_a", "bed_b"}));
    EXPECT_EQ(campaign.GetWorld("field").hidingPlaces[2], 1);
    // Two seeds, two bins and the pots name the field, and the gym is for all worlds, which makes
    // six; other.osc is left out.
    EXPECT_EQ(campaign.ItemsOf("field").size(), 6u);
    EXPECT_EQ(campaign.FindLevel("second")->OrderKinds(), (std::vector<int>{1}));
    // A quoted part is one word without its quotes, even with spaces inside, and a run of spaces
    // separates like a single one.
    EXPECT_EQ(cCampaign::Words("Script \"actor say queen T 6 6\"  x"),
              (std::vector<std::string>{"Script", "actor say queen T 6 6", "x"}));
}

// The player of the second level has the first completed, its goal's money and its offered seed
// box; the shop buys that box and the bin's upgrade (clicked on the owned bin), then Start; the day
// starts after it and the cycles plant the ordered kind first.
TEST_F(AutoplanLevels, TheShopBuysWhatTheLevelNeedsAndTheDayIsPlayedInCycles) {
    const std::string plan = Plan("second");
    // The whole text is compared, so the order counts too: levels first, then items by name. State
    // 3 is an owned item and 2 one on offer. bin_b is absent because only the second level's own
    // script unlocks it.
    EXPECT_EQ(planner.GetProfile(),
              Lines({"MissionInProgress 0", "SetLevelState \"first\" 2", "SetLevelState \"second\" 1",
                     "SetItemState \"bin_a\" 3", "SetItemState \"gym_a\" 3", "SetItemState \"pots\" 3",
                     "SetItemState \"seed_a\" 3", "SetItemState \"seed_b\" 2", "sp PlayerName Tester",
                     "sp TotalMoney 50"}));
    const cLevelPlanner::cFacts& facts = planner.GetFacts();
    EXPECT_EQ(facts.bought, (std::vector<std::string>{"seed_b", "bin_b"}));
    EXPECT_EQ(facts.opened, (std::vector<std::string>{"third"}));
    // Typed at 8 s; the shop opens at 11.7 s and settles for 2 s.
    EXPECT_TRUE(Has(plan, "8.00 text LoadLevel second\n")) << plan;
    // The shop's clicks are 0.5 s apart, beginning at 11.7 + 2 = 13.7 s. Two purchases put Start
    // at 14.7 s, so each purchase more or less moves the whole day by half a second.
    EXPECT_TRUE(Has(plan, "13.70 click seed_b\n14.20 click bin_a\n14.70 press startButton\n")) << plan;
    // The day starts 0.15 s after the press on Start and lasts the level's DayTime of 200 s.
    EXPECT_FLOAT_EQ(facts.dayStart, 14.85f);
    EXPECT_FLOAT_EQ(facts.dayEnd, 214.85f);
    // The world's beds, then those the owned container puts in its slots; the owned gym trains.
    EXPECT_TRUE(Has(plan, "15.35 click seed_b\n15.35 click bed_a\n15.35 click bed_b\n15.35 click flower\n"))
        << plan;
    EXPECT_TRUE(Has(plan, "15.35 click flower5\n")) << plan;
    EXPECT_TRUE(Has(plan, "15.35 click gym_a\n")) << plan;
    // The first cycle comes 0.5 s into the day and the next 8 s later, at 15.35 + 8 = 23.35 s. The
    // ordered kind 1 went first, so now it is the turn of kind 0.
    EXPECT_TRUE(Has(plan, "23.35 click seed_a\n")) << "the kinds in turn\n" << plan;
    EXPECT_TRUE(Has(plan, "15.35 click caterpillar\n")) << plan;
    EXPECT_FALSE(Has(plan, "15.35 click hidden\n")) << "the power-up comes 30 s into the day\n" << plan;
    // The power-up is due at 14.85 + 30 = 44.85 s. Cycles fall at 39.35 and 47.35 s, so the later
    // one is the first that can collect it.
    EXPECT_TRUE(Has(plan, "47.35 click hidden3\n47.35 press powerUpSlot\n")) << plan;
    // A quarter of the 200 s day: 14.85 + 50 s.
    EXPECT_TRUE(Has(plan, "64.85 capture day25.png\n")) << plan;
    EXPECT_TRUE(Has(plan, "217.85 capture result.png\n")) << plan;
    // The result is captured 3 s after the day's end and the program is told to quit 2 s after
    // that, so the capture comes before the quit.
    EXPECT_TRUE(Has(plan, "219.85 console\n219.85 text quit\n219.85 key Return\n")) << plan;
    // 2 x 219.85 + 300 = 739.70 s.
    EXPECT_TRUE(Has(plan, "budget 739.70\n")) << "twice the run and 300 s against a hang\n" << plan;
    // The text is read back by the plan reader, so a step written in a form that it refuses fails
    // here and not first in a run.
    cPlan readable;
    std::string error;
    EXPECT_TRUE(readable.Read(plan, error)) << error;
}

// The third level's player has played the second as its plan does: what its shop bought is owned,
// the bin it upgraded replaced, and the money is the two goals less the prices.
TEST_F(AutoplanLevels, ThePlayerOwnsWhatTheEarlierLevelsBought) {
    Plan("third");
    const std::string profile = planner.GetProfile();
    // The money is 50 + 90 from the goals, less 40 for seed_b and 10 for bin_b, which leaves 90.
    // bin_a falls back to state 1 because its upgrade took its place.
    for (const char* line :
         {"SetLevelState \"second\" 2\r\n", "SetItemState \"seed_b\" 3\r\n", "SetItemState \"bin_b\" 3\r\n",
          "SetItemState \"bin_a\" 1\r\n", "sp TotalMoney 90\r\n"}) {
        EXPECT_TRUE(Has(profile, line)) << line << profile;
    }
}

// The hand lines given here ask for a purchase and a click. An idle plan must drop both, or idle
// play would no longer show what a level pays with nobody playing.
TEST_F(AutoplanLevels, IdlePlayOnlyOpensTheLevelAndStartsTheDay) {
    const std::string plan = Plan("second", "buy bin_b\n30 click bed_a\n", cLevelPlanner::IDLE);
    // With nothing bought, Start is pressed as soon as the shop has settled, at 13.7 s, and once
    // more 2 s later.
    EXPECT_TRUE(Has(plan, "13.70 press startButton\n15.70 press startButton\n")) << plan;
    EXPECT_FALSE(Has(plan, "click")) << plan;
    EXPECT_TRUE(planner.GetFacts().bought.empty());
}

// Each hand line changes one thing: what is bought, the kind sown, the beds used, an extra click
// in every cycle, the cycle's length or the wait at the end. A line that begins with a number is a
// step at that many seconds from the day's start.
TEST_F(AutoplanLevels, HandLinesSteerThePlan) {
    const std::string plan = Plan("second", "# by hand\nnobuy bin_b\nspecies 0\nbeds bed_b\nclick boss\n"
                                            "cycle 20\nafter 10\n-1 click rock\n30 press skipButton\n");
    // One click less in the shop: the day starts at 14.35 s.
    EXPECT_EQ(planner.GetFacts().bought, (std::vector<std::string>{"seed_b"}));
    // A negative time lies before the day: 14.35 - 1 = 13.35 s.
    EXPECT_TRUE(Has(plan, "13.35 click rock\n")) << plan;
    EXPECT_TRUE(Has(plan, "14.85 click seed_a\n14.85 click bed_b\n")) << plan;
    EXPECT_FALSE(Has(plan, "click bed_a")) << plan;
    // The first cycle is at 14.35 + 0.5 s and the next one 20 s later, again with kind 0, since
    // only that kind was named.
    EXPECT_TRUE(Has(plan, "34.85 click seed_a\n")) << plan;
    EXPECT_TRUE(Has(plan, "14.85 click boss\n")) << plan;
    EXPECT_TRUE(Has(plan, "44.35 press skipButton\n")) << plan;
    // The day ends at 214.35 s; the usual 5 s and the 10 s of "after" give 229.35 s.
    EXPECT_TRUE(Has(plan, "229.35 text quit\n")) << plan;
    // The owned gym: every cycle unless "train" spaces its clicks out.
    EXPECT_TRUE(Has(plan, "34.85 click gym_a\n")) << plan;
    // Training happens in the first cycle that is at least 20 s after the last training. From
    // 15.35 s that is due at 35.35 s, so the cycle at 39.35 s takes it, and the next is the one at
    // 63.35 s.
    const std::string spaced = Plan("second", "train 20\n");
    for (const char* at : {"15.35", "39.35", "63.35"}) {
        EXPECT_TRUE(Has(spaced, std::string(at) + " click gym_a\n")) << at << "\n" << spaced;
    }
    for (const char* at : {"23.35", "31.35", "47.35"}) {
        EXPECT_FALSE(Has(spaced, std::string(at) + " click gym_a\n")) << at << "\n" << spaced;
    }
}

TEST_F(AutoplanLevels, AChallengeIsGivenItsWindowAndAFirstLevelNoShop) {
    Plan("race");
    // Has to come before the plan for "first", which replaces these facts.
    EXPECT_FLOAT_EQ(planner.GetFacts().dayEnd - planner.GetFacts().dayStart, cLevelPlanner::CHALLENGE_WINDOW);
    const std::string plan = Plan("first");
    EXPECT_FALSE(Has(plan, "startButton")) << plan;
    EXPECT_FLOAT_EQ(planner.GetFacts().dayStart, 21.7f);  // 8 + 3.7 + the 10 s wait
    // No level comes before the first one, so no goal's money has been earned yet.
    EXPECT_TRUE(Has(planner.GetProfile(), "sp TotalMoney 0\r\n"));
}

TEST_F(AutoplanLevels, BadHandLinesAndUnknownLevelsAreRefused) {
    const char* const cases[][2] = {
        {"buy\n", "hand line 1: buy needs a name"},
        {"\nspecies 9\n", "hand line 2: species takes seed kinds 0 to 7"},
        {"cycle 0\n", "hand line 1: cycle needs seconds, at least 1"},
        {"after soon\n", "hand line 1: after needs seconds"},
        {"train -5\n", "hand line 1: train needs seconds"},
        {"30\n", "hand line 1: a timed line needs a step"},
        {"jump bed_a\n", "hand line 1: unknown line 'jump'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(planner.Make(campaign, "second", c[0], cLevelPlanner::PLAY, error)) << c[0];
        EXPECT_EQ(error, c[1]);
    }
    std::string error;
    EXPECT_FALSE(planner.Make(campaign, "fourth", "", cLevelPlanner::PLAY, error));
    EXPECT_EQ(error, "no level 'fourth'");
}

// The verdict names the level and the reason; a good run has none.
TEST(AutoplayJudge, EachFaultNamesTheLevelAndItsReason) {
    // The facts are filled in by hand, without a planner or a campaign, so that Judge is tested on
    // its own. Only the normal level opens another one.
    cLevelPlanner::cFacts normal;
    normal.type = "normal";
    normal.goal = 100;
    normal.opened = {"lvl_b"};
    cLevelPlanner::cFacts challenge;
    challenge.type = "challenge";
    challenge.goal = 300;
    // A profile that passes for play: the level completed and the one after it opened.
    const std::string won = "SetLevelState \"lvl\" 3\r\nSetLevelState \"lvl_b\" 1\r\n";
    // One run as Judge sees it: the level's facts, how the program ended, its log and the profile
    // it left, with the fault expected from them.
    struct Case {
        const cLevelPlanner::cFacts* facts;
        Kind kind;
        int status;
        const char* log;
        std::string profile;
        const char* fault;  // "" for a pass
    };
    // The pairs sit on either side of a limit. With a goal of $100, play passes at $120 and fails
    // at $119, while idle passes at $99 and fails at $100. A challenge has no 1.2 margin: $310 for
    // a goal of $300 passes, as long as it took no more than 300 s. A menu run passes even with an
    // unreached click in its log.
    const Case cases[] = {
        {&normal, Kind::PLAY, 0, "Day over in 'lvl': $120 earned against a goal of $100.\n", won, ""},
        {&normal, Kind::PLAY, 0, "Day over in 'lvl': $119 earned\n", won,
         "lvl: the autoplay earned $119, below 1.2 times the goal of $100: the level cannot be won with a "
         "margin"},
        {&normal, Kind::PLAY, 0, "no end\n", won, "lvl: the day did not end within the run"},
        {&normal, Kind::PLAY, 0, "Day over in 'lvl': $500\n",
         "SetLevelState \"lvl\" 1\r\nSetLevelState \"lvl_b\" 1\r\n",
         "lvl: the profile holds the level in state 1, not completed (2 or 3)"},
        {&normal, Kind::PLAY, 0, "Day over in 'lvl': $500\n", "SetLevelState \"lvl\" 2\r\n",
         "lvl: the profile has not opened lvl_b"},
        {&normal, Kind::PLAY, 3, "Day over in 'lvl': $500\n", won, "lvl: the program ended with status 3"},
        {&normal, Kind::PLAY, 0, "Day over in 'lvl': $500\nModels: Cannot find model 'x'.\n", won,
         "lvl: the log names what is missing or wrong:\nModels: Cannot find model 'x'.\n"},
        {&normal, Kind::IDLE, 0, "Day over in 'lvl': $99\n", "SetLevelState \"lvl\" 1\r\n", ""},
        {&normal, Kind::IDLE, 0, "Day over in 'lvl': $100\n", "SetLevelState \"lvl\" 1\r\n",
         "lvl: idle play earned $100, not below the goal of $100: the level is too easy"},
        {&challenge, Kind::PLAY, 0,
         "Challenge done in 'lvl': $310 earned in 4:59.50 against a goal of $300.\n", won, ""},
        {&challenge, Kind::PLAY, 0, "Challenge done in 'lvl': $310 earned in 5:00.50\n", won,
         "lvl: the autoplay did not complete the challenge within 300 s"},
        {&challenge, Kind::IDLE, 0, "", "", ""},
        {&challenge, Kind::IDLE, 0, "Challenge done in 'lvl': $300 earned in 1:00.00\n", "",
         "lvl: idle play completed the challenge: the level is too easy"},
        {&normal, Kind::MENU, 0, "Warning: Input: click 'x' not reached.\n", "", ""},
    };
    for (const Case& c : cases) {
        autoplay::Result result;
        result.level = "lvl";
        result.kind = c.kind;
        autoplay::Judge(*c.facts, c.status, c.log, c.profile, result);
        std::string faults;
        // All faults are joined, so a second one that was not expected fails the comparison as
        // well.
        for (const std::string& fault : result.faults) {
            faults += (faults.empty() ? "" : " | ") + fault;
        }
        EXPECT_EQ(faults, c.fault) << c.log;
    }
}

// The results of the runs, written and read back, make the table; a second run of the same money
// says so, another names the money before.
TEST(AutoplayTable, ShowsEveryLevelFromTheResults) {
    TempFolder data;
    TempFolder work;
    // Three levels for three outcomes: one that was run and fails, a menu that passes, and one
    // that has no results at all.
    WriteFile(data / "Scripts/Levels/lvl.osc",
              Lines({"sp Type normal", "sp MoneyGoal 100", "sp MoneyExpert 150"}));
    WriteFile(data / "Scripts/Levels/menu.osc", Lines({"sp Type menu"}));
    WriteFile(data / "Scripts/Levels/other.osc", Lines({"sp Type normal", "sp MoneyGoal 10"}));
    autoplay::Result play;
    play.level = "lvl";
    play.money = 180;
    play.wall = 20;
    play.cpu = 15;
    autoplay::WriteResult(work.Path(), play);
    // The second writing finds the first one's $180 and so has "same" to report for play.
    autoplay::WriteResult(work.Path(), play);
    // The copy keeps the wall and cpu times, hence "20 / 20" and "15 / 15" in the row, play first
    // and idle second.
    autoplay::Result idle = play;
    idle.kind = Kind::IDLE;
    idle.money = 40;
    autoplay::WriteResult(work.Path(), idle);
    // Written over the idle result of $40, which the table then names as the money before.
    idle.money = 120;
    idle.faults = {"lvl: idle play earned $120, not below the goal of $100: the level is too easy"};
    autoplay::WriteResult(work.Path(), idle);
    autoplay::Result menu;
    menu.level = "menu";
    menu.kind = Kind::MENU;
    autoplay::WriteResult(work.Path(), menu);
    const std::string table = autoplay::Table(data.Path(), work.Path());
    // Only the menu passes: lvl has a fault in its idle run, and a level that was not run does not
    // count as passed.
    EXPECT_TRUE(Has(table, "1 of 3 levels pass.")) << table;
    EXPECT_TRUE(Has(
        table, "| lvl | normal | $100 | $150 | $180 | $120 | same, idle was 40 | 20 / 20 | 15 / 15 | FAIL |"))
        << table;
    EXPECT_TRUE(Has(table, "| menu | menu |  |  | idles |  |  | 0 | 0 | pass |")) << table;
    // No MoneyExpert in the data is shown as $0, and missing runs as times of 0.
    EXPECT_TRUE(Has(table, "| other | normal | $10 | $0 | not run | not run |  | 0 / 0 | 0 / 0 | not run |"))
        << table;
    EXPECT_TRUE(Has(table, "- lvl: idle play earned $120")) << table;
}

// ---- the runs (normal build only) ----------------------------------------------------------------

bool Keep() {
    // Only the presence of the variable counts, so a value of 0 also asks to keep the folder.
    return std::getenv("QUILLIMET_AUTOPLAY_KEEP") != nullptr;
}

// The message for a failed run: one fault per line, then where to look, if the run left a folder
// behind.
std::string Faults(const autoplay::Result& result) {
    std::string text;
    for (const std::string& fault : result.faults) {
        text += fault + "\n";
    }
    if (!result.folder.empty()) {
        text += result.level + ": the run's folder (captures, input, log) is kept in " +
                result.folder.string() + "\n";
    }
    return text;
}

TEST(LevelAutoplay, Run) {
    const char* level = std::getenv("QUILLIMET_AUTOPLAY_LEVEL");
    const char* kindName = std::getenv("QUILLIMET_AUTOPLAY_KIND");
    // Without both variables there is no run to make, so starting the test program by hand skips
    // this test instead of failing it.
    if (!level || !kindName) {
        GTEST_SKIP() << "QUILLIMET_AUTOPLAY_LEVEL and QUILLIMET_AUTOPLAY_KIND name the run";
    }
    const std::string k = kindName;
    // Any name other than "idle" and "menu" plays the level.
    const Kind kind = k == "idle" ? Kind::IDLE : k == "menu" ? Kind::MENU : Kind::PLAY;
    const autoplay::Result result =
        autoplay::Run(BUILD / "Data", HANDS, BUILD / "autoplay", level, kind, Keep());
    // Written before the check below, so that a failed run also has its row in the table.
    autoplay::WriteResult(BUILD / "autoplay", result);
    // Negative money or seconds mean that the run gave no such figure. The casts cut off the
    // fraction. The strings made here live until the call ends, which is long enough for their
    // c_str().
    std::printf(
        "%s (%s): %s%s, %.0f s\n", level, k.c_str(),
        result.money >= 0.0f ? ("$" + std::to_string(static_cast<int>(result.money))).c_str() : "no money",
        result.seconds >= 0.0f ? (" in " + std::to_string(static_cast<int>(result.seconds)) + " s").c_str()
                               : "",
        result.wall);
    EXPECT_TRUE(result.Passed()) << Faults(result);
}

// Checks nothing: it puts together whatever results are in the folder, and levels without one show
// as not run.
TEST(LevelAutoplay, Table) {
    const std::string table = autoplay::Table(BUILD / "Data", BUILD / "autoplay");
    WriteFile(BUILD / "autoplay/levels.md", table);
    std::printf("%s\n(build/autoplay/levels.md)\n", table.c_str());
}

// Fixtures on the game's own Data: a level whose goal is above what the field can pay in its
// day fails its autoplay, and one whose goal the boxes' seeds pay at the day's end fails its idle
// run, each naming the level.
class AutoplayFixtures : public ::testing::Test {
protected:
    // Builds a data folder out of links to the game's own, with a real Scripts and a real
    // Scripts/Levels inside it. Were either of those a link, WriteLevel would put its levels into
    // the build's data.
    void SetUp() override {
        fs::create_directories(data / "Scripts/Levels");
        for (const auto& entry : fs::directory_iterator(BUILD / "Data")) {
            if (entry.path().filename() != "Scripts") {
                // The link's target begins with BUILD, which has to be an absolute path, because a
                // relative one would be looked up from the temporary folder.
                fs::create_symlink(entry.path(), data / entry.path().filename().string());
            }
        }
        for (const auto& entry : fs::directory_iterator(BUILD / "Data/Scripts")) {
            if (entry.path().filename() != "Levels") {
                fs::create_symlink(entry.path(), data / ("Scripts/" + entry.path().filename().string()));
            }
        }
        // Of the game's levels only this menu is carried over, so the campaign here is the menu
        // and what a test writes.
        fs::copy_file(BUILD / "Data/Scripts/Levels/mainmenu_01.osc", data / "Scripts/Levels/mainmenu_01.osc");
    }

    // Writes a level of 40 s with one box of eight seeds and the same sum as goal and expert goal.
    // The goal is the only figure that varies, so it alone decides whether the level is too hard
    // or too easy.
    void WriteLevel(const std::string& name, int goal) {
        WriteFile(data / ("Scripts/Levels/" + name + ".osc"),
                  Lines({"sp World field_01", "sp NameText LEVEL_1_01_NAME", "sp Description LEVEL_1_01_DESC",
                         "sp Type normal", "sp DayTime 40", "sp MoneyGoal " + std::to_string(goal),
                         "sp MoneyExpert " + std::to_string(goal), "sp Music field_day",
                         "OrderSetup 0 -1 -1 1 90 100 30 20", "setorder 0 100", "setorderwait 25 35",
                         "Script \"waitforload\"", "Script \"start\"", "Script \"addseed 1 8\"",
                         "Script \"starttimer\""}));
    }

    TempFolder data;
    TempFolder work;
};

TEST_F(AutoplayFixtures, AnUnwinnableLevelFailsNamingIt) {
    WriteLevel("level_9_01", 100000);
    const autoplay::Result result =
        autoplay::Run(data.Path(), HANDS, work.Path(), "level_9_01", Kind::PLAY, false);
    // Stops here on another count, as the lines below index both faults. The money and the profile
    // each give one: too little was earned, and so the level was not completed.
    ASSERT_EQ(result.faults.size(), 2u) << Faults(result);
    EXPECT_TRUE(Has(result.faults[0], "level_9_01: the autoplay earned $")) << result.faults[0];
    EXPECT_TRUE(Has(result.faults[0], "below 1.2 times the goal of $100000")) << result.faults[0];
    EXPECT_TRUE(Has(result.faults[1], "level_9_01: the profile holds the level in state 1"))
        << result.faults[1];
    // Keep was passed as false, yet a run with faults leaves its folder for a look at the log and
    // the captures.
    EXPECT_FALSE(result.folder.empty());
    EXPECT_TRUE(fs::exists(result.folder / "log.txt"));
    EXPECT_TRUE(fs::exists(result.folder / "result.png"));
}

TEST_F(AutoplayFixtures, ATooEasyLevelFailsNamingIt) {
    WriteLevel("level_9_02", 10);
    const autoplay::Result result =
        autoplay::Run(data.Path(), HANDS, work.Path(), "level_9_02", Kind::IDLE, false);
    ASSERT_EQ(result.faults.size(), 2u) << Faults(result);
    // Idle play has to stay below the goal, and $40 is above $10. The same $40 also completes the
    // level, which is the second fault.
    EXPECT_EQ(result.faults[0],
              "level_9_02: idle play earned $40, not below the goal of $10: the level is too easy");
    EXPECT_EQ(result.faults[1], "level_9_02: idle play left the level completed in the profile");
}

}  // namespace
