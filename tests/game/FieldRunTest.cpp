// Headless runs of the real program on the field set (tests/game/field): levels played by the
// input file's click lines on a fixed clock, read back through the console's "pp" lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/HeadlessProgram.h"
#include "platform/TempFolder.h"

namespace {

using namespace headless;

constexpr int FIELD_TIMEOUT_MS = 300000;  // a long run under the sanitizers

// Input lines that type a console line at a frame (the console opens and closes around it).
std::vector<std::string> TypeLine(int frame, const std::string& line) {
    const std::string at = std::to_string(frame) + " ";
    return {at + "console",      at + "text " + line,   at + "keydown Return",
            at + "keyup Return", at + "keydown Escape", at + "keyup Escape"};
}

// Click lines by turns on the given entities, one every 50 frames from the first frame up to the last.
std::vector<std::string> ClicksByTurns(const std::vector<std::string>& names, int first, int last) {
    std::vector<std::string> lines;
    int turn = 0;
    for (int frame = first; frame <= last; frame += 50, ++turn) {
        lines.push_back(std::to_string(frame) + " click " + names[turn % names.size()]);
    }
    return lines;
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class FieldRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(std::string(QUILLIMET_FIELD_DIR) + "/Data", work / "Data",
                              std::filesystem::copy_options::recursive);
        // The game's texts, so that every text id the field asks for is found.
        std::filesystem::copy_file(std::string(QUILLIMET_BUILD_DIR) + "/Data/Scripts/lang0.oln",
                                   work / "Data/Scripts/lang0.oln");
        WriteBytes(userRoot / "TrevinorGames/Quillimet/config.osc",
                   CrLf({"screensize 320 240", "fullscreen 0", "customcursors 0", "LastProfile profile0"}));
        SetProfile({});
    }

    void SetProfile(const std::vector<std::string>& extra) {
        std::vector<std::string> lines = {"MissionInProgress 0", "sp PlayerName Tester"};
        lines.insert(lines.end(), extra.begin(), extra.end());
        WriteBytes(userRoot / "TrevinorGames/Quillimet/profile0.osc", CrLf(lines));
    }

    // Plays the level with the input lines; the run ends by its own "quit" or after quitAfter frames.
    std::string Play(const std::string& level, const std::vector<std::string>& input, int quitAfter,
                     int& exitCode, const std::vector<std::string>& extraEnvironment = {}) {
        WriteBytes(work / "Data/Scripts/init.osc", CrLf({"LoadLevel " + level}));
        WriteBytes(work / "input.txt", CrLf(input));
        std::vector<std::string> environment = {"QUILLIMET_HEADLESS=1",
                                                "XDG_DATA_HOME=" + userRoot.Path(),
                                                "QUILLIMET_RUNTIME_DIR=" + runtime.Path(),
                                                "QUILLIMET_FIXED_DT=0.02",
                                                "QUILLIMET_TICK0=1000",
                                                "QUILLIMET_INPUT=" + (work / "input.txt"),
                                                "QUILLIMET_QUIT_AFTER=" + std::to_string(quitAfter)};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        Program program(work.Path(), environment, FIELD_TIMEOUT_MS);
        if (!program.Started()) {
            exitCode = -1;
            return std::string();
        }
        exitCode = program.Wait();
        return program.Stderr();
    }

    TempFolder work;
    TempFolder userRoot;
    TempFolder runtime;
};

// The play loop's input: the pointer rests in the middle of the window (the play camera pans with
// it), then the seed box and the bed are clicked by turns every 50 frames up to the last frame; after
// it the console prints the lines read back and quits.
std::vector<std::string> PlayLoop(const std::string& box, int last,
                                  const std::vector<std::string>& readBack) {
    std::vector<std::string> input = {"200 move 160 120"};
    for (const std::string& line : ClicksByTurns({box, "bed1"}, 300, last)) {
        input.push_back(line);
    }
    int frame = last + 1;
    for (const std::string& line : readBack) {
        for (const std::string& typed : TypeLine(frame++, line)) {
            input.push_back(typed);
        }
    }
    for (const std::string& typed : TypeLine(frame, "quit")) {
        input.push_back(typed);
    }
    return input;
}

// What a run must not log.
void ExpectCleanRun(const std::string& err) {
    EXPECT_EQ(Count(err, "Error"), 0) << err;
    EXPECT_EQ(Count(err, "not reached"), 0) << err;
    EXPECT_EQ(Count(err, "Cannot find model '"), 0) << err;
    EXPECT_EQ(Count(err, "Cannot find animation '"), 0) << err;
    EXPECT_EQ(Count(err, "runtime error:"), 0) << "the undefined-behaviour check in the sanitizer pass\n"
                                               << err;
}

// The planting loop of "field_p": the clicks choose species 1 at its box and plan bed1, a bee takes
// one of the five seeds "addseed" gave the box and launches it at the bed, which the bees water
// twice until it blooms; both bees wait at home after. Three runs give the same outcome.
TEST_F(FieldRunTest, ThePlantingLoopBringsTheBedIntoBloom) {
    const std::vector<std::string> readBack = {
        "GameWorld/bed1/pp Save_State", "GameWorld/seed_p/pp Save_Seeds", "GameWorld/bee1/pp Save_BugState",
        "GameWorld/bee2/pp Save_BugState"};
    std::string first;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        int exitCode = -1;
        const std::string err = Play("field_p", PlayLoop("seed_p", 4000, readBack), 6000, exitCode);
        EXPECT_EQ(exitCode, 0) << err;
        ExpectCleanRun(err);
        const std::vector<std::string> lines = SplitLines(err);
        for (const char* expected : {"Save_State 4.0000000000", "Save_Seeds 4.0000000000"}) {
            EXPECT_GE(Find(lines, expected), 0) << expected << "\n" << err;
        }
        EXPECT_EQ(Count(err, "Save_BugState 2.0000000000"), 2) << "both bees wait at home\n" << err;
        std::string outcome;
        for (const std::string& line : lines) {
            if (line.rfind("Save_", 0) == 0) {
                outcome += line + "\n";
            }
        }
        if (run == 0) {
            first = outcome;
        } else {
            EXPECT_EQ(outcome, first);
        }
    }
}

// "field_h" read back while the hive's two bees are at work gives the same field whether the job
// thread looks for the loads (the bees' class, the bed's species) every millisecond or at its usual
// pace: on the fixed clock a load lands in the same frame however the threads meet.
TEST_F(FieldRunTest, TheHivesBeesRepeatHoweverTheJobThreadMeetsTheFrames) {
    std::vector<std::string> readBack;
    for (const char* entity : {"bee", "bee1"}) {
        for (const char* property : {"Position", "Save_BugState", "Save_InternalTimer", "Save_Wait"}) {
            readBack.push_back(std::string("GameWorld/") + entity + "/pp " + property);
        }
    }
    readBack.push_back("GameWorld/bed1/pp Save_State");
    std::string first;
    for (const char* poll : {"", "1"}) {
        SCOPED_TRACE(poll);
        int exitCode = -1;
        const std::string err = Play("field_h", PlayLoop("seed_t", 1600, readBack), 4000, exitCode,
                                     {std::string("QUILLIMET_JOB_POLL_MS=") + poll});
        EXPECT_EQ(exitCode, 0) << err;
        std::string outcome;
        for (const std::string& line : SplitLines(err)) {
            if (line.rfind("Save_", 0) == 0 || line.rfind("Position", 0) == 0) {
                outcome += line + "\n";
            }
        }
        EXPECT_EQ(Count(outcome, "\n"), int(readBack.size())) << err;
        if (first.empty()) {
            first = outcome;
        } else {
            EXPECT_EQ(outcome, first);
        }
    }
}

// "field_h": the owned hive (ItemLevel 1) brings two bees when the level starts, once, and they take
// the orders of the same loop: by frame 2000 the seed has landed and the bed asks for its water.
TEST_F(FieldRunTest, TheHiveBringsTheBeesThatPlant) {
    int exitCode = -1;
    const std::string err = Play("field_h",
                                 PlayLoop("seed_t", 2000,
                                          {"GameWorld/hive_h/pp Save_BeesCreated", "GameWorld/listmodules",
                                           "GameWorld/bed1/pp Save_State", "GameWorld/seed_t/pp Save_Seeds"}),
                                 4000, exitCode);
    EXPECT_EQ(exitCode, 0) << err;
    ExpectCleanRun(err);
    const std::vector<std::string> lines = SplitLines(err);
    for (const char* expected : {"Save_BeesCreated 1.0000000000", " bee[BUG]", " bee1[BUG]",
                                 "Save_State 3.0000000000", "Save_Seeds 4.0000000000"}) {
        EXPECT_GE(Find(lines, expected), 0) << expected << "\n" << err;
    }
    EXPECT_EQ(Find(lines, " bee2[BUG]"), -1) << err;
}

// "field_s": the shop opens with the level; the first click on "gym_s" buys it (Price 80 of the
// player's 100), the next sends the one bee (a gym takes clicks in any interface mode), which comes
// out of its 10 s of work a "bee_strong" (its class script names it); the clicks after that change
// nothing, since a gym never takes a strong bee.
std::vector<std::string> ShopLoop(const std::vector<std::string>& typed) {
    std::vector<std::string> input = {"200 move 160 120"};
    for (int frame = 300; frame < 3000; frame += 50) {
        input.push_back(std::to_string(frame) + " click gym_s");
    }
    int frame = 3000;
    for (const std::string& line : typed) {
        for (const std::string& key : TypeLine(frame++, line)) {
            input.push_back(key);
        }
    }
    return input;
}

TEST_F(FieldRunTest, TheShopSellsTheGymAndTheGymTrainsTheBee) {
    struct Case {
        int money;
        const char* nameText;  // of the bee after the run
    };
    // With 50 the gym stays offered and the bee untrained.
    const Case cases[] = {{100, "NameText BUG_BEE_STRONG"}, {50, "NameText BUG_BEE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        SetProfile({"sp TotalMoney " + std::to_string(c.money)});
        int exitCode = -1;
        const std::string err =
            Play("field_s",
                 ShopLoop({"GameWorld/bee1/pp NameText", "GameWorld/bee1/pp Save_BugState",
                           "GameWorld/gym_s/pp Save_SpecTimer", "quit"}),
                 4000, exitCode);
        EXPECT_EQ(exitCode, 0) << err;
        ExpectCleanRun(err);
        const std::vector<std::string> lines = SplitLines(err);
        for (const char* expected :
             {c.nameText, "Save_BugState 2.0000000000", "Save_SpecTimer 0.0000000000"}) {
            EXPECT_GE(Find(lines, expected), 0) << expected << "\n" << err;
        }
    }
}

// The text of an entity's block in a saved world, "" when it has none.
std::string SavedBlock(const std::string& saved, const std::string& name) {
    const size_t at = saved.find("\r\n> \"" + name + "\"\r\n");
    if (at == std::string::npos) {
        return std::string();
    }
    const size_t end = saved.find("\r\n\t<\r\n", at);
    return saved.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The same run saved by "SaveWorld": the bee's block names its new class and the gym's timer is
// back at 0.
TEST_F(FieldRunTest, TheShopRunSavesTheTrainedBee) {
    SetProfile({"sp TotalMoney 100"});
    int exitCode = -1;
    const std::string err = Play("field_s", ShopLoop({"SaveWorld shop_out", "quit"}), 4000, exitCode);
    EXPECT_EQ(exitCode, 0) << err;
    ExpectCleanRun(err);
    const std::string saved = ReadBytes(work / "Data/Worlds/shop_out.osc");
    EXPECT_NE(saved.find("SpawnEntity \"bee1\" \"BUG\"\r\n"), std::string::npos) << saved;
    const std::string bee = SavedBlock(saved, "bee1");
    EXPECT_EQ(bee.find("\r\n> \"bee1\"\r\n\tSetBugClass bee_strong\r\n"), 0u) << saved;
    const std::string gym = SavedBlock(saved, "gym_s");
    EXPECT_NE(gym.find("\tsp \"Save_SpecTimer\" 0.0000000000\r\n"), std::string::npos) << saved;
}

// "field_v": three beds restored from saved lines, seen from above without a player (so no
// interface), drawn with the build's pictures. 3.5 s in: the empty bed on the left shows its ring,
// the bed in the middle, which waits for water with 10 of its 40 s left, its part-full drop
// blinking into the red warning; the bed on the right is read back in bloom with its nectar
// waiting, its nectar drop glowing beside it (nearer the camera, so further right).
// The phases of the ring and the blink hang on the frame the job thread ends the load in, so the
// frame is read by its regions, not against a fixed picture.
TEST_F(FieldRunTest, RestoredBedsShowTheirNeeds) {
    const std::filesystem::path built = std::string(QUILLIMET_BUILD_DIR) + "/Data";
    std::filesystem::create_directory_symlink(built / "Textures", work / "Data/Textures");
    WriteBytes(userRoot / "TrevinorGames/Quillimet/config.osc",
               CrLf({"screensize 640 480", "fullscreen 0", "customcursors 0"}));
    // After the frames, the console reads the three beds back.
    std::vector<std::string> readBack;
    int frame = 202;
    for (const char* line : {"GameWorld/empty/pp Save_State", "GameWorld/thirsty/pp Save_State",
                             "GameWorld/bloom/pp Save_State", "GameWorld/bloom/pp Save_NectarID"}) {
        for (const std::string& typed : TypeLine(frame++, line)) {
            readBack.push_back(typed);
        }
    }
    for (const std::string& typed : TypeLine(frame, "quit")) {  // in frames of play, as the captures
        readBack.push_back(typed);
    }
    // A ring grows from nothing once a second: of two frames half a second apart, one shows it.
    const std::string first = work / "field_v.png";
    const std::string later = work / "field_v_later.png";
    int exitCode = -1;
    const std::string err =
        Play("field_v", readBack, 3000, exitCode,
             {"QUILLIMET_DESKTOP=1280x800", "QUILLIMET_CAPTURE=175:" + first + ",200:" + later});
    EXPECT_EQ(exitCode, 0) << err;
    ExpectCleanRun(err);
    int ring = 0;
    for (const std::string& picture : {first, later}) {
        SCOPED_TRACE(picture);
        const Picture frame(picture);
        ASSERT_EQ(frame.width, 640) << err;
        ASSERT_EQ(frame.height, 480);
        // Pixels within half of a square around (cx, cy) that are not the ground's fog colour.
        const uint8_t* ground = &frame.rgba[0];
        auto shownAround = [&frame, ground](int cx, int cy, int half) {
            int shown = 0;
            for (int y = cy - half; y <= cy + half; ++y) {
                for (int x = cx - half; x <= cx + half; ++x) {
                    const uint8_t* p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
                    shown += p[0] != ground[0] || p[1] != ground[1] || p[2] != ground[2];
                }
            }
            return shown;
        };
        // About 15.7 pixels a unit: the beds at x -12, 0 and 12 stand at 132, 320 and 508.
        ring = std::max(ring, shownAround(132, 240, 30));
        EXPECT_GT(shownAround(320, 218, 40), 2000) << "the drop over the bed that waits for water";
        // The drop itself is pale yellow over the glow around it.
        int drop = 0;
        for (int y = 208; y <= 268; ++y) {
            for (int x = 510; x <= 570; ++x) {
                const uint8_t* p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
                drop += p[0] > 220 && p[1] > 200 && p[2] < 200;
            }
        }
        EXPECT_GT(drop, 100) << "the nectar drop waiting by the blooming bed";
        EXPECT_EQ(shownAround(320, 60, 40), 0) << "the rest of the field is bare";
    }
    EXPECT_GT(ring, 40) << "the empty bed's ring";
    const std::vector<std::string> lines = SplitLines(err);
    for (const char* expected : {"Save_State 0.0000000000", "Save_State 3.0000000000",
                                 "Save_State 4.0000000000", "Save_NectarID nectar"}) {
        EXPECT_GE(Find(lines, expected), 0) << expected << "\n" << err;
    }
}

// The whole loop in "field_t" and "field_h": nectar gathered into a jar until the level's money
// line logs "LevelMoney" of at least 50 and its "quit" ends the run.
TEST_F(FieldRunTest, ThePlayLoopEarnsTheMoneyGoal) {
    for (const char* level : {"field_t", "field_h"}) {
        SCOPED_TRACE(level);
        int exitCode = -1;
        // Clicks to the last frame; the level's own "quit" ends the run before frame 9000.
        const std::string err = Play(level, PlayLoop("seed_t", 8900, {}), 9000, exitCode);
        EXPECT_EQ(exitCode, 0) << err;
        ExpectCleanRun(err);
        const size_t at = err.find("\nLevelMoney ");
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_GE(std::stof(err.substr(at + 12)), 50.0f) << err;
        EXPECT_EQ(Count(err, "*Game>quit"), 0) << "the level's line ends the run, not the input's";
    }
}

// The jars and the pests pay the level by the level's own lines. "field_j": five nectar drops of
// species 0-4, saved in flight to the funnel, land in the mix jar (no order waits), which pays five
// kinds four times the sum of 10 a portion. "level_4_09": "spawnpest 2" brings the caterpillar to
// the start waypoint and walks it; three clicks take its 3 health and its death pays 100 in this
// level; 2 s later it has been removed, so its read-back finds no module.
TEST_F(FieldRunTest, JarsAndPestsPayTheLevel) {
    struct Case {
        const char* level;
        std::vector<std::string> input;
        const char* money;
    };
    const Case cases[] = {
        {"field_j", {}, "LevelMoney 200.0000000000"},
        // The pest walks in once the level has started (150 frames in); the pointer first rests in
        // the middle of the window, so that the play camera shows the path.
        {"level_4_09",
         {"100 move 160 120", "200 click caterpillar", "220 click caterpillar", "240 click caterpillar"},
         "LevelMoney 100.0000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        int exitCode = -1;
        // The level's own "quit" ends the run some 400 frames in.
        const std::string err = Play(c.level, c.input, 3000, exitCode);
        EXPECT_EQ(exitCode, 0) << err;
        ExpectCleanRun(err);
        const std::vector<std::string> lines = SplitLines(err);
        EXPECT_GE(Find(lines, c.money), 0) << err;
        if (std::string(c.level) == "level_4_09") {
            EXPECT_EQ(Count(err, "Save_Health"), 0) << err;
            EXPECT_EQ(Count(err, "Submodule 'caterpillar' not found."), 1) << err;
        }
    }
}

}  // namespace
