// The level's properties with their live members, loading and reset, and the script commands that
// reach the world, the interface, the camera and the bugs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/cJobHandler.h"
#include "engine/cProperty.h"
#include "entities/ceBug.h"
#include "entities/ceCamera.h"
#include "game/HeldJob.h"
#include "game/LevelFixture.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/Thread.h"
#include "sound/OggTone.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

using LevelTest = LevelFixture;

// The "sp" lines of a written level, as property names in written order.
std::vector<std::string> WrittenProperties(cLevel* level) {
    cString text;
    level->WriteScript(text, cString(), false);
    std::vector<std::string> names;
    const std::string all = text.GetText();
    // Steps from one property mark to the next and takes the name up to its closing quote. The 4
    // below is the length of the mark, sp with its blank and opening quote; going on from at + 1
    // keeps the same mark from being found again.
    for (size_t at = all.find("sp \""); at != std::string::npos; at = all.find("sp \"", at + 1)) {
        const size_t start = at + 4;
        names.push_back(all.substr(start, all.find('"', start) - start));
    }
    return names;
}

TEST_F(LevelTest, PropertiesAreWrittenInTheirOrderWithTheirIds) {
    Start();
    cLevel fresh;
    // Pairs of name and id in written order. The order is not that of the ids: MapX to
    // OriginalName, ids 7, 8, 4 and 5, come after id 17. Together with the loops below the table
    // holds 60 properties, ids 1 to 60, each once.
    std::vector<std::pair<std::string, int>> expected = {
        {"World", 1},
        {"NameText", 2},
        {"Description", 3},
        {"Type", 6},
        {"DayTime", 9},
        {"MoneyGoal", 10},
        {"MoneyExpert", 11},
        {"SpecialTaskParam", 12},
        {"TutorialLevel", 13},
        {"CompletionLevel_Planting", 14},
        {"CompletionLevel_WateringThrowing", 15},
        {"CompletionLevel_Honey", 16},
        {"CompletionLevel_PowerUp", 17},
        {"MapX", 7},
        {"MapY", 8},
        {"Music", 4},
        {"OriginalName", 5},
        {"LevelMoney", 18},
        {"IsTimerStarted", 19},
        {"ShowShopItems", 20},
        {"Stat_AllOrders", 21},
        {"Stat_CompletedOrders", 22},
        {"Stat_OrderMoney", 23},
        {"Stat_MixMade", 24},
        {"Stat_MixMoney", 25},
    };
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < 4; ++i) {
            // The first digit counts in fours: PowerUpFound12 has id 29 + 4 + 2 = 35, and the
            // block runs from 29 to 40.
            expected.push_back({"PowerUpFound" + std::to_string(s) + std::to_string(i), 29 + 4 * s + i});
        }
    }
    for (int s = 0; s < 3; ++s) {
        // Ids 26 to 28 lie below those of the PowerUpFound block, yet these properties are written
        // after it.
        expected.push_back({"PowerUpType" + std::to_string(s), 26 + s});
    }
    const char* const saved[] = {"OrderBonus", "TimeBonus",    "ThunderTimer",
                                 "RainTimer",  "OrderWaitMin", "OrderWaitMax",
                                 "OrderTimer", "OrderTimeOut", "OrderTimeOutMax"};
    for (int i = 0; i < 9; ++i) {
        expected.push_back({std::string("Save_") + saved[i], 41 + i});
    }
    for (int k = 0; k < 8; ++k) {
        expected.push_back({"Save_SeedAvailable" + std::to_string(k), 50 + k});
    }
    expected.push_back({"Save_PowerUpTimer", 58});
    expected.push_back({"Save_PestTimer", 59});
    expected.push_back({"Save_WeedTimer", 60});

    const std::vector<std::string> written = WrittenProperties(&fresh);
    // Stops the test on a different count, since the loop indexes both lists with the same i.
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(written[i], expected[i].first) << i;
        cProperty* property = fresh.FindProperty(expected[i].first.c_str());
        ASSERT_NE(property, nullptr) << expected[i].first;
        EXPECT_EQ(property->GetId(), expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(fresh.GetType(), "LEVEL");
}

TEST_F(LevelTest, LivePropertiesReadAndCommitTheirMembers) {
    Start();
    cLevel level;
    // The members are set directly, with no property command, so the reads below show that the
    // property fetches the member's present value.
    level.rainTimer = 4.5f;
    level.levelClock = 33.0f;
    level.timerStarted = true;
    EXPECT_FLOAT_EQ(level.GetProperty("Save_RainTimer"), 4.5f);
    EXPECT_FLOAT_EQ(level.GetProperty("DayTime"), 33.0f);
    EXPECT_FLOAT_EQ(level.GetProperty("IsTimerStarted"), 1.0f);

    struct Row {
        const char* line;
        // A pointer to the member lets one loop check that each command reaches the field it
        // belongs to.
        float cLevel::*member;
        float expected;
    };
    const Row floats[] = {{"sp Save_OrderTimer 12.5", &cLevel::orderTimer, 12.5f},
                          {"sp Save_OrderTimeOutMax 68", &cLevel::orderTimeOutMax, 68.0f},
                          {"sp Save_PestTimer 3", &cLevel::pestTimer, 3.0f},
                          {"sp DayTime 90", &cLevel::levelClock, 90.0f},
                          {"sp Save_ThunderTimer", &cLevel::thunderTimer, 0.0f}};
    // Without this the last row would prove nothing: sp with no value has to bring the timer from
    // 7 to 0.
    level.thunderTimer = 7.0f;
    for (const Row& row : floats) {
        gInterpreter->ExecuteLine(row.line, &level);
        EXPECT_FLOAT_EQ(level.*row.member, row.expected) << row.line;
    }
    // The members are whole numbers, and the fraction is cut towards zero: 3.7 becomes 3 and -2.9
    // becomes -2. Reading the property back gives the cut value, not the one that was set.
    gInterpreter->ExecuteLine("sp Save_OrderBonus 3.7", &level);
    gInterpreter->ExecuteLine("sp Save_TimeBonus -2.9", &level);
    EXPECT_EQ(level.orderBonus, 3);
    EXPECT_EQ(level.timeBonus, -2);
    EXPECT_FLOAT_EQ(level.GetProperty("Save_OrderBonus"), 3.0f);
    // Any value but 0 would do for a flag held as true or false; 0.5 turns it on, and it reads
    // back as 1.
    gInterpreter->ExecuteLine("sp Save_SeedAvailable3 0.5", &level);
    EXPECT_TRUE(level.seedAvailable[3]);
    EXPECT_FLOAT_EQ(level.GetProperty("Save_SeedAvailable3"), 1.0f);
    gInterpreter->ExecuteLine("sp Save_SeedAvailable3 0", &level);
    EXPECT_FALSE(level.seedAvailable[3]);
    gInterpreter->ExecuteLine("sp IsTimerStarted 0", &level);
    EXPECT_FALSE(level.timerStarted);

    // Stored properties keep their values, and no property of the level is refused.
    const size_t before = ReadLogLines(gConsole).size();
    gInterpreter->ExecuteLine("sp MoneyGoal 800", &level);
    gInterpreter->ExecuteLine("sp Type challenge", &level);
    EXPECT_FLOAT_EQ(level.GetProperty("MoneyGoal"), 800.0f);
    EXPECT_EQ(level.GetStringProperty("Type"), "challenge");
    level.Reset();
    cString text;
    level.WriteScript(text, cString(), false);
    EXPECT_EQ(ReadLogLines(gConsole).size(), before);
}

TEST_F(LevelTest, ResetEmptiesTheListsAndSetsTheSlotsEmpty) {
    // A short tone stands in for the rain sound, so that the rain command has a file to play. It
    // has to be there before Begin runs the lines.
    const std::string tone = EncodeOgg(MakeTone(4410, 1, 440.0), 1);
    WriteBytes("Data/Audio/sfx/ambient_rain_short.ogg", tone);
    // These lines move the lists, waits, timers and properties checked below away from their reset
    // values; otherwise the checks would pass without a reset.
    Begin({"Script \"wait 3\"", "Script \"echo x\"", "UnlockLevel level_1_01", "addhint HINT_A",
           "OrderSetup 1 0 -1 -1 60 100 10 10", "sethintfreq 7", "setorderwait 5 9",
           "autospawnpests 1 2 3 4 5", "sp Stat_AllOrders 4", "sp TutorialLevel 1", "sp PowerUpFound12 1",
           "sp ShowShopItems 1", "rain", "menumode 1"});
    Frames(1);
    const bool sound = gSoundManager && gSoundManager->HasDevice();
    // Kept across the reset, because afterwards the level no longer gives the channel out, and the
    // test must still see that it has stopped playing.
    cSoundChannel* rain = level->GetRainChannel();
    if (sound) {
        ASSERT_NE(rain, nullptr);
        EXPECT_FALSE(rain->IsIdle());
    }
    level->Reset();
    EXPECT_EQ(level->GetQueuedLineCount(), 0);
    EXPECT_EQ(level->GetPrerequisiteCount(), 0);
    EXPECT_EQ(level->GetHints().GetCount(), 0);
    EXPECT_EQ(level->GetOrderSetCount(), 0);
    EXPECT_FLOAT_EQ(level->hintInterval, 20.0f);
    // A reset level does not return to WAIT_NONE but has a wait mode of its own.
    EXPECT_EQ(level->waitMode, cLevel::WAIT_AFTER_RESET);
    EXPECT_FALSE(level->menuMode);
    EXPECT_FLOAT_EQ(level->orderWaitMax, 0.0f);
    EXPECT_FLOAT_EQ(level->autoPests[4], 0.0f);
    EXPECT_FLOAT_EQ(level->rainTimer, 0.0f);
    for (const char* zero : {"Stat_AllOrders", "TutorialLevel", "PowerUpFound12", "ShowShopItems"}) {
        EXPECT_FLOAT_EQ(level->GetProperty(zero), 0.0f) << zero;
    }
    // An empty slot is 6 and not 0, so these three cannot be checked with the zero properties
    // above.
    for (const char* slot : {"PowerUpType0", "PowerUpType1", "PowerUpType2"}) {
        EXPECT_FLOAT_EQ(level->GetProperty(slot), 6.0f) << slot;
    }
    EXPECT_EQ(level->GetRainChannel(), nullptr);
    if (sound) {
        EXPECT_TRUE(rain->IsIdle());
    }
}

// A level script that cannot be read whole (binary garbage, cut, empty) is named once and marked, so
// that the map keeps it locked; a sound one, LF line ends and all, is not.
TEST_F(LevelTest, ALevelScriptThatCannotBeReadWholeIsNamedAndMarked) {
    Start();
    const struct {
        const char* what;
        // The length is given in the garbage row because a plain literal would end at its zero
        // byte, and that byte is what the row is about.
        std::string bytes;
        const char* named;  // the end of the warning, null for none
    } cases[] = {
        {"garbage", std::string("\x01\x00\xff garbage", 11), "is damaged: holds a zero byte."},
        {"cut", "sp Type normal\r\nsp World fie", "is damaged: cut short."},
        {"empty", "", "is empty."},
        {"LF line ends", "sp Type normal\nsp World field\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one file name, so each row overwrites the file of the one before; the log
        // is cleared as well, so that an earlier warning is not counted again.
        WriteBytes("Data/Scripts/Levels/odd.osc", c.bytes);
        ClearLog();
        cLevel level;
        level.Load("odd", false);
        EXPECT_EQ(level.IsUnreadable(), c.named != nullptr);
        int named = 0;
        for (const std::string& line : Lines()) {
            // Matching lines are counted, not just looked for, so a warning given twice fails too.
            // In the row without a warning the count stays 0.
            named += c.named && line == std::string("FileSystem[FILESYSTEM]: Warning: File "
                                                    "'Data/Scripts/Levels/odd.osc' ") +
                                            c.named;
        }
        EXPECT_EQ(named, c.named ? 1 : 0);
        if (!c.named) {
            // The text with LF ends must also have been read to its last line, which sets the
            // world.
            EXPECT_EQ(level.GetWorldName(), "field");
        }
    }
}

TEST_F(LevelTest, LoadRunsTheLevelScriptOrTheSavedCopyWhoseOriginalNameNamesIt) {
    // Two sources: the first script lies in the data folder and names no OriginalName, the second
    // in the user folder and names one that differs from its file name.
    WriteData("Scripts/Levels/level_2_03.osc", {"sp World \"garden\"", "sp DayTime 120", "Script \"start\""});
    WriteBytes(userRoot.Path() + "/TrevinorGames/Quillimet/profile1_level.osc",
               "sp World \"meadow\"\r\nsp OriginalName \"level_1_05\"\r\n");
    Start();
    cLevel level;
    level.Load("level_2_03", false);
    EXPECT_EQ(level.GetName(), "level_2_03");
    // Without an OriginalName in the script, the level takes the name it was loaded under.
    EXPECT_EQ(level.GetStringProperty("OriginalName"), "level_2_03");
    EXPECT_EQ(level.GetWorldName(), "garden");
    EXPECT_FLOAT_EQ(level.GetProperty("DayTime"), 120.0f);
    // The load puts the queued line in but does not run it.
    EXPECT_EQ(level.GetQueuedLineCount(), 1);
    EXPECT_FALSE(level.IsFromSave());

    // Set by hand so that the check at the end can see the second load clear it.
    level.skipLock = true;
    level.Load("profile1_level", true);
    // For a saved copy the name comes from the text: the file is called profile1_level, the level
    // level_1_05.
    EXPECT_EQ(level.GetName(), "level_1_05");
    EXPECT_EQ(level.GetWorldName(), "meadow");
    EXPECT_EQ(level.GetQueuedLineCount(), 0) << "the load resets the level first";
    EXPECT_TRUE(level.IsFromSave());
    EXPECT_FALSE(level.IsSkipLocked());
}

TEST_F(LevelTest, TheStartUpReadsEveryLevelScriptIntoTheList) {
    WriteData("Scripts/Levels/level_b.osc", {"sp World \"beta\"", "sp MapX 40"});
    WriteData("Scripts/Levels/Level_a.osc", {"sp World \"alpha\"", "Script \"wait 1\""});
    // Has the wrong ending and must not add to the count of 2 below.
    WriteData("Scripts/Levels/notes.txt", {"sp World \"none\""});
    Start();
    cSearchableArray& levels = game->GetLevels();
    ASSERT_EQ(levels.GetCount(), 2);
    cLevel* a = dynamic_cast<cLevel*>(levels.Find("Level_a"));
    cLevel* b = dynamic_cast<cLevel*>(levels.Find("level_b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetWorldName(), "alpha");
    EXPECT_EQ(a->GetName(), "Level_a");
    // The wait is still in the queue: reading a script into the list does not start it.
    EXPECT_EQ(a->GetQueuedLineCount(), 1);
    EXPECT_FLOAT_EQ(b->GetProperty("MapX"), 40.0f);
    EXPECT_EQ(game->GetCurrentLevel(), nullptr) << "none of them is played";
}

TEST_F(LevelTest, CamAndCamtJumpAndPanToAnEntity) {
    Begin({});
    world->SpawnEntity("wp1", "WAYPOINT")->SetPosition(10.0f, 20.0f, -5.0f);
    ceCamera* camera = world->GetCamera();
    ASSERT_NE(camera, nullptr);
    const cVector before = camera->GetPosition();
    const cVector wp(10.0f, 20.0f, -5.0f);
    // Compares by component with a small tolerance, since the points pass through the camera's own
    // arithmetic.
    auto near = [](const cVector& a, const cVector& b) {
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
    };

    // The last argument says whether the camera itself goes along: with 0 only the target moves,
    // with 1 the position does too. camt does the same for the point looked at.
    Run({"cam jump wp1 0"});
    EXPECT_TRUE(near(camera->GetEyeTarget(), wp));
    EXPECT_TRUE(near(camera->GetPosition(), before)) << "now 0 leaves the body where it is";
    // Gives the camera a sway to lose, so that the interval of 0 after the jump means something.
    camera->Shake(15.0f, 0.075f, 5.0f, 10.0f);
    Run({"cam jump wp1 1"});
    EXPECT_TRUE(near(camera->GetPosition(), wp));
    EXPECT_FLOAT_EQ(camera->longestInterval, 0.0f) << "the sway stops";

    const cVector look = camera->GetLookAtPoint();
    Run({"camt jump wp1 0"});
    EXPECT_TRUE(near(camera->GetLookAtTarget(), wp));
    EXPECT_TRUE(near(camera->GetLookAtPoint(), look));
    Run({"camt jump wp1 1"});
    EXPECT_TRUE(near(camera->GetLookAtPoint(), wp));

    // For a pan the last argument is the time in seconds, kept apart for the eye and the look.
    Run({"cam pan wp1 8", "camt pan wp1 6"});
    EXPECT_FLOAT_EQ(camera->eyeMoveDuration, 8.0f);
    EXPECT_FLOAT_EQ(camera->lookMoveDuration, 6.0f);
    EXPECT_TRUE(near(camera->eyeMoveEnd, wp));

    // Both lines would leave a trace if the name were found: the pan a duration of 3, the jump a
    // new position.
    Run({"cam pan nowhere 3", "cam jump nowhere 1"});
    EXPECT_FLOAT_EQ(camera->eyeMoveDuration, 8.0f) << "an unknown entity does nothing";
}

TEST_F(LevelTest, ActorVerbsDriveTheNamedBug) {
    Begin({});
    // The waypoint must stand before the actor is created, because the actor takes its position
    // from it.
    world->SpawnEntity("wp1", "WAYPOINT")->SetPosition(5.0f, 6.0f, 0.0f);
    Run({"actor create queen bee_queen_actor wp1"});
    ceBug* queen = Find<ceBug>("queen");
    ASSERT_NE(queen, nullptr);
    EXPECT_TRUE(queen->actor);
    EXPECT_FLOAT_EQ(queen->GetPosition().x, 5.0f) << "spawned at the waypoint";

    Run({"actor dir queen wp1", "actor say queen HELLO 2", "actor flyto queen wp1 7"});
    EXPECT_EQ(queen->targetObjectName, "wp1");
    // HELLO is a text id, and the bug gets the text that belongs to it.
    EXPECT_EQ(queen->talkText, "Hello");
    // The line gives 2 as the time and nothing after it, and 10 comes out. The later line gives 5
    // and 9; as 5 is above 3, it is used and the 9 is ignored.
    EXPECT_FLOAT_EQ(queen->talkTime, 10.0f) << "B of 3 or less gives C";
    EXPECT_EQ(queen->GetReference(ceBug::REF_FLYTOWP), world->FindEntity("wp1"));
    EXPECT_EQ(queen->bugState, ceBug::STATE_FLYTO);
    EXPECT_FLOAT_EQ(queen->flyToSpeed, 7.0f);
    Run({"actor say queen HELLO 5 9"});
    EXPECT_FLOAT_EQ(queen->talkTime, 5.0f);
    Run({"actor noshadow queen"});
    EXPECT_TRUE(queen->noShadow);

    // Set to a known value, so that the hit of 0.25 can be read off: 2 - 0.25 = 1.75.
    queen->health = 2.0f;
    Run({"actor hit queen x 0.25"});
    EXPECT_FLOAT_EQ(queen->health, 1.75f);
    Run({"actor destroy queen"});
    EXPECT_TRUE(queen->IsDead());

    // Only a BUG is an actor.
    world->SpawnEntity("stone", "WAYPOINT");
    // One name belongs to an entity of another class and one to nobody; the waypoint has to
    // survive being named.
    Run({"actor destroy stone", "actor noshadow nobody"});
    EXPECT_FALSE(Find<cBody>("stone")->IsDead());
}

TEST_F(LevelTest, AnActorDestroyedWhileItsClassLoadsGoesOnlyAfterTheLoad) {
    WriteData("Scripts/Bugs/bee.osc", {"sp MaxHealth 2"});
    Begin({});
    world->SpawnEntity("wp1", "WAYPOINT");
    // The job thread is held, so the class load is still queued for the frames below.
    cHeldJob held;
    cJobHandler* jobs = gEngine->GetJobHandler();
    jobs->AddJob(&held, 0, "hold");
    // The held job must be running before the actor is created. Only then is the class load sure
    // to stay queued behind it.
    ASSERT_TRUE(WaitFor([&] { return held.running.load(); }));
    Run({"actor create queen bee wp1", "actor destroy queen"});
    ceBug* queen = Find<ceBug>("queen");
    ASSERT_NE(queen, nullptr);
    // Makes sure that a load really is pending; without one the frames below would test an
    // ordinary destroy.
    ASSERT_GT(queen->GetPendingJobs(), 0);
    for (int i = 0; i < 3; ++i) {
        world->Update(0.02f, 0.02f);
    }
    EXPECT_EQ(world->FindEntity("queen"), queen) << "kept while its job holds it";
    // Lets the job thread go on. The wait that follows asks for both an empty queue and no pending
    // job on the bug, since a job taken off the queue may still be working.
    held.hold.store(false);
    ASSERT_TRUE(WaitFor([&] { return jobs->GetQueuedCount() == 0 && queen->GetPendingJobs() == 0; }));
    // The removal takes place in a world update, so the finished load alone does not make the bug
    // go.
    for (int i = 0; i < 3; ++i) {
        world->Update(0.02f, 0.02f);
    }
    EXPECT_EQ(world->FindEntity("queen"), nullptr);
}

TEST_F(LevelTest, GuiTextStylesPlaceTheirHolders) {
    Begin({});
    // 100 and 50 are the place given in the command. Across, it counts from 800 left of the middle
    // of the screen; the other way, 600 is added.
    const float x0 = static_cast<float>(HalfWidth()) + 100.0f - 800.0f;
    const float y0 = 50.0f + 600.0f;
    struct Holder {
        int style;
        float x, y;
        float driftX;
        const char* text;
    };
    struct Row {
        int style;
        const char* textId;
        std::vector<Holder> holders;
    };
    // With 5 s this is 28. The hold of 5 s and the second each for appearing and fading make 7 s,
    // and a drift of 8 over 7 s covers 56, twice the shift, so the two halves pass each other
    // midway.
    const float shift = (5.0f + 2.0f) * 4.0f;  // (seconds + 2) x 4
    // Styles 0 and 1 give one drifting text, 2 gives two that drift towards each other, 3 and 4
    // give one that stands still, and 5 gives none. With style 2 a text of one line goes to the
    // lower holder, and the upper one gets a blank.
    const Row rows[] = {
        {0, "HELLO", {{4, x0, y0, 8.0f, "Hello"}}},
        {1, "HELLO", {{5, x0, y0, -8.0f, "Hello"}}},
        {2,
         "TWO_LINES",
         {{4, x0 - shift, y0 - 32.0f, 8.0f, "upper"}, {5, x0 + shift, y0 + 32.0f, -8.0f, "lower"}}},
        {2, "HELLO", {{4, x0 - shift, y0 - 32.0f, 8.0f, " "}, {5, x0 + shift, y0 + 32.0f, -8.0f, "Hello"}}},
        {3, "HELLO", {{1, x0, y0, 0.0f, "Hello"}}},
        {4, "HELLO", {{2, x0, y0, 0.0f, "Hello"}}},
        {5, "HELLO", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        // The holders of the row before would otherwise be counted with the new ones.
        for (ceTextHolder* old : Texts()) {
            world->DeleteEntity(old);
        }
        // After the place come the upper and the lower colour, the seconds and the font number.
        // Font 0 is the menu font checked below.
        Run({"guitext " + std::to_string(row.style) + " " + row.textId + " 64 100 50 ff112233 ff445566 5 0"});
        const std::vector<ceTextHolder*> texts = Texts();
        ASSERT_EQ(texts.size(), row.holders.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const Holder& h = row.holders[i];
            EXPECT_FALSE(texts[i]->inWorld);
            EXPECT_EQ(texts[i]->style, h.style);
            EXPECT_FLOAT_EQ(texts[i]->position.x, h.x);
            EXPECT_FLOAT_EQ(texts[i]->position.y, h.y);
            EXPECT_FLOAT_EQ(texts[i]->velocity.x, h.driftX);
            EXPECT_EQ(texts[i]->GetText()->GetText(), h.text);
            EXPECT_FLOAT_EQ(texts[i]->holdTime, 5.0f);
            EXPECT_FLOAT_EQ(texts[i]->appearTime, 1.0f);
            EXPECT_FLOAT_EQ(texts[i]->fadeTime, 1.0f);
            EXPECT_TRUE(texts[i]->autoFade);
            EXPECT_EQ(texts[i]->colourTop, 0xFF112233u);
            EXPECT_EQ(texts[i]->colourBottom, 0xFF445566u);
            EXPECT_EQ(texts[i]->GetText()->GetFont(), gInterface->FindFont(false, cString("menufont_02")));
        }
    }
    for (ceTextHolder* old : Texts()) {
        world->DeleteEntity(old);
    }
    Run({"guitext 0 HELLO 64 0 0 ffffffff ffffffff 5 1"});
    ASSERT_EQ(Texts().size(), 1u);
    // A holder that no command has touched shows which font is a holder's own.
    ceTextHolder* fresh = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Fresh", "TEXTHOLDER"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Texts()[0]->GetText()->GetFont(), fresh->GetText()->GetFont())
        << "font 1 keeps the holder's own";
    world->DeleteEntity(fresh);
}

TEST_F(LevelTest, MovieShowsTheBarsAtOnceInTheFirstRunAndSlidesThemLater) {
    // The first run executes movie 1 and stops after start, which leaves movie 0 for the first
    // frame of play. One script thus shows both ways of moving the bars.
    Begin({"sp ShowShopItems 1", "Script \"movie 1\"", "Script \"start\"", "Script \"movie 0\""});
    EXPECT_TRUE(hud->IsLetterboxOn());
    EXPECT_FALSE(hud->letterboxTop->IsMoving()) << "the first run places the bars at once";
    EXPECT_TRUE(level->IsSkipLocked()) << "start stopped the run";
    Play();
    Frames(1);
    EXPECT_FALSE(hud->IsLetterboxOn());
    EXPECT_TRUE(hud->letterboxTop->IsMoving()) << "after the first run the bars slide";
    EXPECT_FLOAT_EQ(level->GetProperty("ShowShopItems"), 0.0f);
    Run({"movie 1"});
    EXPECT_FALSE(level->IsSkipLocked()) << "movie 1 clears the skip lock";
}

TEST_F(LevelTest, ChangeMusicPlaysTheTrackUnderMusic) {
    Begin({});
    Run({"changemusic theme_02 3"});
    EXPECT_EQ(level->GetStringProperty("Music"), "theme_02");
    // The property is checked before this, so that part of the test counts even on a machine
    // without sound.
    if (!gSoundManager || !gSoundManager->HasDevice()) {
        GTEST_SKIP() << "no sound device";
    }
    EXPECT_NE(std::string(gSoundManager->GetMusicChannel()->GetMusicPath().GetText()).find("music/theme_02"),
              std::string::npos);
}

TEST_F(LevelTest, CommandsWithoutTheirCameraOrEntityDoNothingAndLogNothing) {
    Begin({});
    // Gives the fade a known target, so that the last check can tell whether endskip started one.
    Run({"fade ff000000 0"});
    world->SpawnEntity("wp1", "WAYPOINT");
    // The waypoint stays while the camera goes, so that the first two lines fail for want of a
    // camera alone.
    world->DespawnEntity("Camera");
    ASSERT_EQ(world->GetCamera(), nullptr);
    const size_t before = ReadLogLines(gConsole).size();
    // The other lines lack the entity, name an actor that is not there, or use the waypoint as an
    // actor. endskip comes with no skip running and must leave the fade as it is.
    Run({"cam jump wp1 1", "camt pan wp1 2", "cam jump nobody 1", "actor flyto nobody wp1 0 10",
         "actor say nobody HELLO", "actor dir wp1 wp1", "endskip"});
    EXPECT_EQ(ReadLogLines(gConsole).size(), before);
    EXPECT_EQ(hud->fadePanel->GetFadeTarget(), 0xFF000000u) << "no skip ran, so none ended with a fade";
}

}  // namespace
