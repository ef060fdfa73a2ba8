// cProfile: the profile file a fresh profile writes, save and load, level completion, the damaged
// and unreadable files it meets and a save killed half way, in a temporary user folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "game/cProfile.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"

namespace {

// The game's levels and item prototypes as a profile reads them.
class cTestLists : public cProfile::cGameLists {
public:
    // The lists own the modules they hand out. The fixture destroys its lists after TearDown, so
    // these modules are deleted only after the interpreter and the root module are gone.
    ~cTestLists() override {
        for (cModule* module : levels) {
            delete module;
        }
        for (cModule* module : items) {
            delete module;
        }
    }
    // Each call appends one entry to levels and one to unlocks, so an index means the same level
    // in both. A level added without prerequisites still gets its empty list.
    void AddLevel(const char* name, const char* levelType, std::vector<std::string> prerequisites = {}) {
        cModule* level = NEW cModule();
        level->SetName(name);
        level->RegisterStringProperty("Type", -1, levelType, 0);
        levels.push_back(level);
        unlocks.push_back(std::move(prerequisites));
    }
    void AddItem(const char* name, float locked, float price) {
        cModule* item = NEW cModule();
        item->SetName(name);
        item->RegisterProperty("Locked", -1, locked, 0);
        item->RegisterProperty("Price", -1, price, 0);
        items.push_back(item);
    }

    int GetLevelCount() const override { return static_cast<int>(levels.size()); }
    // The index is not checked, so callers must stay within 0 to GetLevelCount() - 1.
    cModule* GetLevel(int index) const override { return levels[index]; }
    int GetPrerequisiteCount(int level) const override { return static_cast<int>(unlocks[level].size()); }
    cString GetPrerequisite(int level, int index) const override { return unlocks[level][index].c_str(); }
    int GetItemPrototypeCount() const override { return static_cast<int>(items.size()); }
    cModule* GetItemPrototype(int index) const override { return items[index]; }

private:
    std::vector<cModule*> levels;
    // unlocks[i] holds the names of the levels that must be completed before levels[i] opens.
    std::vector<std::vector<std::string>> unlocks;
    std::vector<cModule*> items;
};

// Ends every line with CR LF, the last one too: {"a", "b"} becomes "a\r\nb\r\n", and an empty list
// becomes an empty string.
std::string CrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
int CountContaining(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is made up front, so a test can put a profile file there before any profile
        // has saved one.
        std::filesystem::create_directories(userRoot / "TrevinorGames/Quillimet");
        root = NEW cModule();
        interpreter = NEW cInterpreter();
        interpreter->SetRootModule(root);
        fileSystem = NEW cFileSystem();
        // The three items cover the starting states: Bin is open and free and starts at 3, Gym is
        // open but costs 250 and starts at 2, Lab is locked and gets no line in a fresh file.
        lists.AddItem("Bin", 0.0f, 0.0f);
        lists.AddItem("Lab", 1.0f, 0.0f);
        lists.AddItem("Gym", 0.0f, 250.0f);
        // The hook collects the text of each message box for the tests to compare. It captures
        // this fixture, so it must be removed before the fixture is destroyed.
        plat::SetMessageBoxHook([this](const char* text, const char*) { boxes.push_back(text); });
    }
    void TearDown() override {
        plat::SetMessageBoxHook(nullptr);
        // The write failure switch lives outside the fixture, so it is reset here too; otherwise a
        // test that ended early would make the saves of later tests fail.
        plat::SetWriteFailureForTesting(false);
        // Deleted in the reverse order of SetUp, so the interpreter goes before the root module it
        // was given.
        delete fileSystem;
        delete interpreter;
        delete root;
    }

    std::string PathOf(const std::string& name) const {
        return userRoot / ("TrevinorGames/Quillimet/" + name + ".osc");
    }
    // The name the file system gives the file in its log lines.
    std::string LoggedPathOf(const std::string& name) const {
        return userRoot.Path() + "/TrevinorGames/Quillimet/" + name + ".osc";
    }

    // Must stay declared above dataHome, whose initializer reads this folder's path. Both are
    // ready before SetUp creates the file system.
    TempFolder userRoot;
    ScopedEnv dataHome{"XDG_DATA_HOME", userRoot.Path().c_str()};
    LogCapture log;
    cModule* root = nullptr;
    cInterpreter* interpreter = nullptr;
    cFileSystem* fileSystem = nullptr;
    // Holds no levels until a test adds them; SetUp only fills in items.
    cTestLists lists;
    std::vector<std::string> boxes;
};

// The property part of a default file, compared byte for byte, so order and number format count.
// Values have ten decimals and come from floats: 0.6 is written as 0.6000000238, the nearest
// float.
const std::string PROPERTY_LINES = CrLf({
    "sp \"PlayerName\" \"\"",
    "sp \"PlayTime\" 0.0000000000",
    "sp \"SFXVolume\" 1.0000000000",
    "sp \"MusicVolume\" 0.6000000238",
    "sp \"CustomCursors\" 1.0000000000",
    "sp \"TotalMoney\" 0.0000000000",
    "sp \"TrophyValue0\" 0.0000000000",
    "sp \"TrophyValue1\" 0.0000000000",
    "sp \"TrophyValue2\" 0.0000000000",
    "sp \"TrophyValue3\" 0.0000000000",
    "sp \"TrophyValue4\" 0.0000000000",
    "sp \"TrophyValue5\" 0.0000000000",
    "sp \"TrophyValue6\" 0.0000000000",
    "sp \"TrophyValue7\" 0.0000000000",
});

TEST_F(ProfileTest, AProfileWithoutAFileWritesTheDefaultUnlocksAndProperties) {
    cProfile profile(&lists);
    profile.Load("profile1");
    // Both starting levels are written although the lists hold no level here, so they do not
    // depend on the game's lists. PROPERTY_LINES already ends with a line end, so the added one
    // makes a blank last line.
    const std::string expected =
        CrLf({"MissionInProgress 0", "SetLevelState \"challenge_01\" 1", "SetLevelState \"level_1_01\" 1",
              "SetItemState \"Bin\" 3", "SetItemState \"Gym\" 2"}) +
        PROPERTY_LINES + "\r\n";
    EXPECT_EQ(ReadBytes(PathOf("profile1")), expected);
    EXPECT_EQ(profile.GetName(), "profile1");
    EXPECT_EQ(profile.GetFileName(), "profile1");
    // The second pair of quotes is the player's name, still empty in a fresh profile.
    EXPECT_EQ(CountContaining(log.Lines(), "profile1[PROFILE]: Profile 'profile1' = '' saved."), 1);
}

TEST_F(ProfileTest, SaveAndLoadRoundTrip) {
    {
        cProfile profile(&lists);
        profile.Load("p");
        profile.SetStringProperty("PlayerName", "Ann Bee");
        profile.SetProperty("TotalMoney", 0, 1234.5f);
        profile.SetProperty("TrophyValue3", 0, 77.0f);
        profile.SetProperty("MusicVolume", 0, 0.25f);
        profile.SetLevelState("level_gone", 2);  // no longer a level of the game: kept
        profile.SetItemState("Gym", 3);
        EXPECT_EQ(profile.GetItemState("Hive"), 0);  // asked once: saved as locked
        // The argument is the mission flag: true here makes IsMissionInProgress() true after the
        // reload, while Save(false) writes "MissionInProgress 0".
        ASSERT_TRUE(profile.Save(true));
    }
    const std::string saved = ReadBytes(PathOf("p"));
    EXPECT_NE(saved.find("SetItemState \"Hive\" 0\r\n"), std::string::npos) << saved;

    cProfile profile(&lists);
    // Load keeps the name when the file has none, so a different name is set first. Reading "Ann
    // Bee" afterwards proves that it came from the file.
    profile.SetStringProperty("PlayerName", "someone else");
    profile.Load("p");
    EXPECT_TRUE(profile.IsMissionInProgress());
    EXPECT_EQ(profile.GetStringProperty("PlayerName"), "Ann Bee");
    EXPECT_FLOAT_EQ(profile.GetProperty("TotalMoney"), 1234.5f);
    EXPECT_FLOAT_EQ(profile.GetProperty("TrophyValue3"), 77.0f);
    EXPECT_FLOAT_EQ(profile.GetProperty("MusicVolume"), 0.25f);
    EXPECT_EQ(profile.GetLevelState("level_gone"), 2);
    EXPECT_EQ(profile.GetLevelState("level_1_01"), 1);
    EXPECT_EQ(profile.GetItemState("Gym"), 3);  // raised by the player, never lowered
    EXPECT_EQ(profile.GetItemState("Bin"), 3);
    // Saving what was just loaded must give the same bytes, so no number may drift on its way
    // through the text and back.
    ASSERT_TRUE(profile.Save(true));
    EXPECT_EQ(ReadBytes(PathOf("p")), saved);
    // Asked only after the bytes were compared, because asking for an item the profile does not
    // know can add a line to the next save, as Hive showed.
    EXPECT_EQ(profile.GetItemState("Lab"), 0);  // locked: never offered
}

// Load resets everything but the player's name, which a file without a PlayerName line keeps.
TEST_F(ProfileTest, LoadResetsAllButThePlayerName) {
    // One line is all the file holds, so every other value checked below shows the reset:
    // TotalMoney goes from 50 to 0, level_9_09 from 3 to 0, and the mission flag is off.
    WriteBytes(PathOf("p"), CrLf({"SetLevelState \"level_2_01\" 1"}));
    cProfile profile(&lists);
    profile.SetStringProperty("PlayerName", "Ann");
    profile.SetProperty("TotalMoney", 0, 50.0f);
    profile.SetLevelState("level_9_09", 3);
    profile.Load("p");
    EXPECT_EQ(profile.GetStringProperty("PlayerName"), "Ann");
    EXPECT_FLOAT_EQ(profile.GetProperty("TotalMoney"), 0.0f);
    EXPECT_FLOAT_EQ(profile.GetProperty("SFXVolume"), 1.0f);
    EXPECT_EQ(profile.GetLevelState("level_2_01"), 1);
    EXPECT_EQ(profile.GetLevelState("level_9_09"), 0);
    EXPECT_FALSE(profile.IsMissionInProgress());
}

// A normal completion gives state 2, an expert one 3, and a state never drops. TrophyValue0 counts
// the challenges at 3, TrophyValue1 the other levels at 3, whether their type is "normal" or
// empty. A level opens with state 1 once all its prerequisites are completed.
TEST_F(ProfileTest, CompleteLevelRaisesStatesCountsTrophiesAndUnlocksByPrerequisites) {
    lists.AddLevel("challenge_01", "challenge");
    lists.AddLevel("challenge_02", "challenge", {"challenge_01"});
    lists.AddLevel("level_1_01", "");
    lists.AddLevel("level_1_02", "normal", {"level_1_01"});
    lists.AddLevel("level_1_03", "", {"level_1_01", "level_1_02"});
    lists.AddLevel("level_2_01", "");  // no prerequisites: never unlocked here
    cProfile profile(&lists);
    profile.Load("p");

    struct Step {
        const char* level;
        bool expert;
        int state;  // of the completed level afterwards
        float challenges, others;
        std::vector<std::pair<const char*, int>> states;
    };
    // The steps share one profile, so their order matters. After the first, level_1_02 is at 1,
    // which is open but not completed, so level_1_03 stays at 0. The fourth step brings level_1_02
    // to 2, which opens level_1_03 but adds no trophy; the fifth brings it to 3 and TrophyValue1
    // goes from 1 to 2.
    const Step steps[] = {
        {"level_1_01", true, 3, 0, 1, {{"level_1_02", 1}, {"level_1_03", 0}, {"level_2_01", 0}}},
        {"level_1_01", false, 3, 0, 1, {{"level_1_03", 0}}},  // expert stays expert
        {"challenge_01", true, 3, 1, 1, {{"challenge_02", 1}}},
        {"level_1_02", false, 2, 1, 1, {{"level_1_03", 1}, {"level_2_01", 0}}},
        {"level_1_02", true, 3, 1, 2, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.level) + (step.expert ? " expert" : ""));
        profile.CompleteLevel(step.level, step.expert);
        EXPECT_EQ(profile.GetLevelState(step.level), step.state);
        EXPECT_FLOAT_EQ(profile.GetProperty("TrophyValue0"), step.challenges);
        EXPECT_FLOAT_EQ(profile.GetProperty("TrophyValue1"), step.others);
        for (const auto& [name, state] : step.states) {
            EXPECT_EQ(profile.GetLevelState(name), state) << name;
        }
        // Each completion is saved.
        const std::string line =
            "SetLevelState \"" + std::string(step.level) + "\" " + std::to_string(step.state);
        EXPECT_NE(ReadBytes(PathOf("p")).find(line + "\r\n"), std::string::npos);
    }
}

// The commands are the same ones that make up a profile file, run here with the profile as their
// target.
TEST_F(ProfileTest, ScriptCommandsAndUnlockLevel) {
    cProfile profile(&lists);
    // Any value but 0 should switch the flag on, so 2 is used instead of 1.
    interpreter->ExecuteLine("MissionInProgress 2", &profile);
    // A fraction is cut off, not rounded: 2.9 gives state 2.
    interpreter->ExecuteLine("SetLevelState level_3_01 2.9", &profile);
    interpreter->ExecuteLine("SetItemState Hive -1.5", &profile);
    EXPECT_TRUE(profile.IsMissionInProgress());
    EXPECT_EQ(profile.GetLevelState("level_3_01"), 2);
    EXPECT_EQ(profile.GetItemState("Hive"), 0);  // held to 0 .. 3
    // UnlockLevel returns the state from before the call and only raises 0 to 1. Here 2 is
    // returned and kept; below, -4 has been held to 0, so 0 is returned and the state becomes 1.
    EXPECT_EQ(profile.UnlockLevel("level_3_01"), 2);
    EXPECT_EQ(profile.GetLevelState("level_3_01"), 2);
    profile.SetLevelState("level_3_02", -4);
    EXPECT_EQ(profile.UnlockLevel("level_3_02"), 0);
    EXPECT_EQ(profile.GetLevelState("level_3_02"), 1);
    interpreter->ExecuteLine("MissionInProgress 0", &profile);
    EXPECT_FALSE(profile.IsMissionInProgress());
}

// A file longer than the new text ends where the new text does.
TEST_F(ProfileTest, ASaveShorterThanTheOldFileLeavesNoOldTail) {
    cProfile profile(&lists);
    profile.Load("p");
    std::vector<std::string> lines;
    for (int i = 0; i < 50; ++i) {
        lines.push_back("SetLevelState \"level_old_" + std::to_string(100 + i) + "\" 2");
    }
    // The file is replaced behind the profile's back and not loaded again, so Save writes the
    // defaults still in memory. The 50 old lines take 1,650 bytes where the new text needs 129, so
    // an old tail would show.
    WriteBytes(PathOf("p"), CrLf(lines) + PROPERTY_LINES);
    ASSERT_TRUE(profile.Save(false));
    const std::string expected =
        CrLf({"MissionInProgress 0", "SetLevelState \"challenge_01\" 1", "SetLevelState \"level_1_01\" 1",
              "SetItemState \"Bin\" 3", "SetItemState \"Gym\" 2"}) +
        PROPERTY_LINES + "\r\n";
    EXPECT_EQ(ReadBytes(PathOf("p")), expected);
}

TEST_F(ProfileTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    cProfile profile(&lists);
    profile.Load("p");
    const std::string before = ReadBytes(PathOf("p"));
    // The first Load created the file and logged "saved."; without clearing, that line would be
    // counted against the failing save below.
    log.Clear();
    profile.SetStringProperty("PlayerName", "Ann");
    profile.SetLevelState("level_5_05", 3);
    plat::SetWriteFailureForTesting(true);
    EXPECT_FALSE(profile.Save(true));
    plat::SetWriteFailureForTesting(false);
    EXPECT_EQ(ReadBytes(PathOf("p")), before);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(CountContaining(lines, "saved."), 0);
    EXPECT_EQ(CountContaining(lines, "p[PROFILE]: Error: Cannot save profile '" + LoggedPathOf("p") + "'."),
              1)
        << ::testing::PrintToString(lines);
    // Comparing the whole list also proves that the box appears exactly once.
    EXPECT_EQ(boxes, std::vector<std::string>{"Write failed!"});
    // Nothing of the temporary file stays beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(userRoot / "TrevinorGames/Quillimet")) {
        ++entries;
    }
    // The one entry is p.osc itself.
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileTest, APlayerNameWithQuotesIsWrittenWithoutThem) {
    cProfile profile(&lists);
    profile.Load("p");
    profile.SetStringProperty("PlayerName", "Ann \"Bee\" O'Neil");
    profile.SetProperty("TotalMoney", 0, 9.0f);
    // Both kinds of quote and the line feed are dropped, but the carriage return stays, so the
    // stored name is "Bobs Hive\r".
    profile.SetItemState("Bob's \"Hive\"\r\n", 2);  // a name given by code: the same rule
    ASSERT_TRUE(profile.Save(false));
    const std::string saved = ReadBytes(PathOf("p"));
    // The match runs on into the PlayTime line, which shows that nothing slipped in after the
    // name.
    EXPECT_NE(saved.find("sp \"PlayerName\" \"Ann Bee ONeil\"\r\nsp \"PlayTime\""), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("SetItemState \"Bobs Hive\r\" 2\r\n"), std::string::npos) << saved;

    cProfile again(&lists);
    again.Load("p");
    EXPECT_EQ(again.GetStringProperty("PlayerName"), "Ann Bee ONeil");
    // These values stand after the name in the file, TrophyValue7 on the last property line.
    // Reading them back shows that the name did not upset the lines that follow.
    EXPECT_FLOAT_EQ(again.GetProperty("TotalMoney"), 9.0f);
    EXPECT_FLOAT_EQ(again.GetProperty("TrophyValue7"), 0.0f);
    EXPECT_EQ(again.GetItemState("Bin"), 3);
    EXPECT_EQ(again.GetItemState("Bobs Hive\r"), 2);
}

// A file that cannot be read whole (damaged, empty, or there and not readable) is named once, not
// run, and never written, not even by a save; a sound one runs, LF line ends and all, with each
// state held to 0 .. 3.
TEST_F(ProfileTest, DamagedAndUnreadableFilesAreNamedAndNeverWritten) {
    const std::string first = "SetLevelState \"level_1_05\" 2\r\n";
    // Holds every byte value but zero, line feeds and quotes included, after one good line. Such a
    // file is odd but not damaged, so the good line must still take effect.
    std::string binary = first;
    for (int c = 1; c < 256; ++c) {
        binary += static_cast<char>(c);
    }
    // Without this line end the file would count as cut short.
    binary += "\r\n";
    std::string many;
    // 100,000 lines of 30 bytes make a file of 3,000,000 bytes; the first and the last item are
    // checked, so a read that stops early is noticed.
    for (int i = 0; i < 100000; ++i) {
        char line[64];
        std::snprintf(line, sizeof(line), "SetItemState \"item_%06d\" 2\r\n", i);
        many += line;
    }
    struct Case {
        const char* what;
        std::string bytes;   // the file's contents
        char stands;         // what stands at the path: 'f' the file, 'd' a folder, 'p' a named pipe
        int mode;            // the file's permissions when not 0
        const char* damage;  // the end of the warning, null for none
        std::function<void(cProfile&)> check;
    };
    const auto level5Read = [](cProfile& profile) { EXPECT_EQ(profile.GetLevelState("level_1_05"), 2); };
    // The damaged files start with a sound line for level_1_05. State 0 shows that not even the
    // lines before the damage were run.
    const auto notRun = [](cProfile& profile) { EXPECT_EQ(profile.GetLevelState("level_1_05"), 0); };
    // The zero byte case gives its length, because a string made from the bare literal would stop
    // at the zero. The folder case expects level_1_01 at 0: an unreadable file is not taken for a
    // missing one, so no default unlocks are set.
    const Case cases[] = {
        {"binary bytes", binary, 'f', 0, nullptr, level5Read},
        {"a zero byte", first + std::string("SetLevelState \"level_1_06\"\0 2\r\n", 32), 'f', 0,
         "is damaged: holds a zero byte.", notRun},
        {"a cut last line", first + "SetLevelState \"level_1_06\" 3", 'f', 0, "is damaged: cut short.",
         notRun},
        {"empty", "", 'f', 0, "is empty.", notRun},
        {"LF only", "SetLevelState \"level_1_05\" 2\nSetLevelState \"level_1_06\" 3\n", 'f', 0, nullptr,
         [](cProfile& profile) { EXPECT_EQ(profile.GetLevelState("level_1_06"), 3); }},
        {"1e30 and nan", CrLf({"SetLevelState a 1e30", "SetLevelState b nan", "SetItemState c -1e30"}), 'f',
         0, nullptr,
         [](cProfile& profile) {
             // Both huge values are held to the range and nan becomes 0. Converting any of them
             // straight to an int would be undefined in C++.
             EXPECT_EQ(profile.GetLevelState("a"), 3);
             EXPECT_EQ(profile.GetLevelState("b"), 0);
             EXPECT_EQ(profile.GetItemState("c"), 0);
         }},
        {"100,000 lines", many, 'f', 0, nullptr,
         [](cProfile& profile) {
             EXPECT_EQ(profile.GetItemState("item_000000"), 2);
             EXPECT_EQ(profile.GetItemState("item_099999"), 2);
         }},
        {"no read permission", first, 'f', 0200, "cannot be read.", nullptr},
        {"a folder", "", 'd', 0, "cannot be read.",
         [](cProfile& profile) { EXPECT_EQ(profile.GetLevelState("level_1_01"), 0); }},
        {"a named pipe", "", 'p', 0, "cannot be read.", nullptr},
    };
    const std::string path = PathOf("p");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one path, so the file, folder or pipe of the case before has to go
        // first.
        std::filesystem::remove_all(path);
        if (c.stands == 'd') {
            std::filesystem::create_directory(path);
        } else if (c.stands == 'p') {
            // Opening a pipe for reading normally waits for a writer, and there is none here. A
            // Load that opened it that way would hang the test.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            WriteBytes(path, c.bytes);
        }
        // Mode 0200 lets the owner write but not read, so the permissions alone would not stop a
        // save from replacing the contents.
        if (c.mode != 0) {
            ::chmod(path.c_str(), static_cast<mode_t>(c.mode));
            if (::access(path.c_str(), R_OK) == 0) {
                continue;  // run with the right to read anything: nothing is refused
            }
        }
        log.Clear();
        {
            // The inner scope ends the profile's life before the path is checked, so a write from
            // its destructor would be noticed too.
            cProfile profile(&lists);
            profile.Load("p");
            const std::vector<std::string> lines = log.Lines();
            // The three kinds of warning are added up, so a second warning of another kind fails
            // the case as well.
            const int named = CountContaining(lines, "is damaged") +
                              CountContaining(lines, "cannot be read") + CountContaining(lines, "is empty");
            EXPECT_EQ(named, c.damage ? 1 : 0) << ::testing::PrintToString(lines);
            if (c.damage) {
                const std::string warning =
                    "FileSystem[FILESYSTEM]: Warning: File '" + LoggedPathOf("p") + "' " + c.damage;
                EXPECT_EQ(CountContaining(lines, warning), 1) << ::testing::PrintToString(lines);
            }
            EXPECT_EQ(CountContaining(lines, "saved."), 0);
            if (c.check) {
                c.check(profile);
            }
            EXPECT_EQ(profile.IsUnreadable(), c.damage != nullptr);
            if (c.damage) {
                EXPECT_FALSE(profile.Save(false));
            }
        }
        if (c.stands == 'd') {
            EXPECT_TRUE(std::filesystem::is_directory(path));
        } else if (c.stands == 'p') {
            EXPECT_TRUE(std::filesystem::is_fifo(path));
        } else {
            ::chmod(path.c_str(), 0600);
            // Holds for the sound files too: loading an existing file must not rewrite it, so the
            // LF line ends are still there.
            EXPECT_EQ(ReadBytes(path), c.bytes);
        }
    }
}

// A child saves one profile over and over, two contents in turn, and is killed at a random moment:
// the file always holds one of the two whole.
TEST_F(ProfileTest, ASaveKilledHalfWayLeavesOneWholeFile) {
    std::string contents[2];
    {
        cProfile profile(&lists);
        profile.Load("p");
        // The two contents differ in name, level state and mission flag, and by about 3,000 bytes
        // in length, so a cut or mixed file matches neither. The second one stays on disk, so a
        // child killed before its first save also leaves a valid file.
        for (int i = 0; i < 2; ++i) {
            profile.SetStringProperty("PlayerName", i == 0 ? "A" : std::string(3000, 'b').c_str());
            profile.SetLevelState("level_4_01", i + 2);
            ASSERT_TRUE(profile.Save(i == 1));
            contents[i] = ReadBytes(PathOf("p"));
        }
        ASSERT_NE(contents[0], contents[1]);
    }
    // The fixed seed repeats the same waits, 1,000 to 20,999 microseconds, in each run; where in a
    // save the kill lands still depends on the scheduler.
    srand(26);
    for (int round = 0; round < 50; ++round) {
        const pid_t child = ::fork();
        // A failed fork returns -1, and kill with -1 would signal every process the user may
        // signal, so the test must stop here.
        ASSERT_GE(child, 0);
        if (child == 0) {
            cProfile profile(&lists);
            profile.Load("p");
            // Flips between 0 and 1 without end, so the child never returns into the test
            // framework; only the kill stops it.
            for (int i = 0;; i = 1 - i) {
                profile.SetStringProperty("PlayerName", i == 0 ? "A" : std::string(3000, 'b').c_str());
                profile.SetLevelState("level_4_01", i + 2);
                profile.Save(i == 1);
            }
        }
        ::usleep(static_cast<useconds_t>(1000 + rand() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Read only after waitpid, when the child is surely gone and can no longer change the
        // file.
        const std::string now = ReadBytes(PathOf("p"));
        // Compared with == inside ASSERT_TRUE, so a failure prints the round and the size instead
        // of thousands of characters.
        ASSERT_TRUE(now == contents[0] || now == contents[1])
            << "round " << round << ": " << now.size() << " bytes";
    }
}

}  // namespace
