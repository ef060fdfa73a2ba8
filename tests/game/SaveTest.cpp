// Saved worlds and games, the configuration file and the high-score tables on the game object, in
// fresh working and user folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/cFileSystem.h"
#include "engine/cProperty.h"
#include "entities/ceWayPoint.h"
#include "game/GameFixture.h"
#include "game/cLevel.h"
#include "game/cProfile.h"
#include "game/cWorldScript.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/WallClock.h"
#include "sound/cSoundManager.h"

namespace {

// Joins the lines with CR LF after each one, the last included, the ending the tests expect of
// whole files. An empty string gives a blank line and an empty list gives no bytes.
std::string CrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

// Counts log lines equal to the whole text, each match adding 1. A line that only contains the
// text is not counted, so a test can tell "logged once" from "logged twice".
int Count(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line == text;
    }
    return count;
}

// Gives each test a started game and switches off what outlives it. Tests change the game through
// its methods or script lines, then read the files' bytes and the log. StartMission() brings the
// game to the state in which SaveGame() writes a mission.
class SaveTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The hook that swallows message boxes goes in before Start(), so it already covers what
        // start-up may report.
        plat::SetMessageBoxHook([](const char*, const char*) {});
        Start();
    }
    // The hook, the write failure and the set time are switches outside the game object. They are
    // reset here because this also runs when an ASSERT has left the test early; otherwise the next
    // test would start with failing writes or a fixed clock.
    void TearDown() override {
        plat::SetMessageBoxHook(nullptr);
        plat::SetWriteFailureForTesting(false);
        plat::SetUtcTimeForTesting(nullptr);
        GameFixture::TearDown();
    }

    std::string SaveFile(const std::string& name) const { return UserFolder() + "/" + name + ".osc"; }
    // Relative to the working folder, unlike SaveFile(), which points into the user folder. The
    // second argument of SaveWorld() chooses between the two: false writes here, true writes
    // there.
    static std::string DataWorld(const std::string& name) { return "Data/Worlds/" + name + ".osc"; }
    std::string Read(const std::string& path) const { return ReadBytes(path); }

    // A running mission of profile0: a current level whose "start" has run, in a loaded world.
    void StartMission() {
        // The old profile file goes first, so that a MissionInProgress 1 left by an earlier call
        // cannot be read back by SetProfile().
        std::filesystem::remove(SaveFile("profile0"));
        game->SetProfile("profile0");
        // The old level is deleted before its successor is set, which lets one test call this
        // repeatedly. Deleting a null pointer does nothing, so the first call needs no check.
        delete game->GetCurrentLevel();
        cLevel* level = NEW cObservedLevel();
        game->SetCurrentLevel(level);
        Load({"SpawnEntity w1 WAYPOINT"});
        gInterpreter->ExecuteLine("start", level);
        // The skip lock is the sign that "start" has run; the "not started" case of the SaveGame
        // test clears it again. A failing ASSERT here leaves only this helper, and the calling
        // test goes on.
        ASSERT_TRUE(level->IsSkipLocked());
    }
    // Takes the text before the first CR, which is the profile's first line. Text without a CR
    // comes back whole, so an empty profile gives an empty string.
    static std::string MissionLine(const std::string& profile) {
        return profile.substr(0, profile.find('\r'));
    }
};

// ---- High scores -------------------------------------------------------------------------------

TEST_F(SaveTest, HighScoresRankByTimeWithTiesBelowTheEarlierEntry) {
    struct Step {
        const char* player;
        float score;
        int rank;
    };
    // Rank counts from 0, and 5 means not entered. "c" ties with "b" at 20 and lands below it at
    // 2; "e", also 20, lands at 3 and pushes "d" down to 4. The table is then full, so "g" with 40
    // is behind all five and gets 5, as does "f" with its score of 0.
    const Step steps[] = {{"a", 10.0f, 0}, {"b", 20.0f, 1}, {"c", 20.0f, 2}, {"d", 30.0f, 3},
                          {"e", 20.0f, 3}, {"f", 0.0f, 5},  {"g", 40.0f, 5}};
    for (const Step& step : steps) {
        EXPECT_EQ(game->AddHighScore("challenge_01", step.player, step.score), step.rank) << step.player;
    }
    const cGame::cHighScores* table = game->FindHighScores("challenge_01");
    ASSERT_NE(table, nullptr);
    const char* players[] = {"a", "b", "c", "e", "d"};
    const float scores[] = {10.0f, 20.0f, 20.0f, 20.0f, 30.0f};
    for (int i = 0; i < cGame::HIGHSCORE_RANKS; ++i) {
        EXPECT_STREQ(table->players[i].GetText(), players[i]) << i;
        EXPECT_FLOAT_EQ(table->scores[i], scores[i]) << i;
    }

    // A full table ending in 40 takes no further 40.
    for (float score : {1.0f, 2.0f, 3.0f, 4.0f, 40.0f}) {
        // Five entries fill the table with 40 in the last place, so a later 40 would rank below
        // it, at 5, and falls off the end.
        game->AddHighScore("full", "p", score);
    }
    EXPECT_EQ(game->AddHighScore("full", "late", 40.0f), 5);
    EXPECT_STREQ(game->FindHighScores("full")->players[4].GetText(), "p");

    // A score of 0 is never entered, but the table is made.
    EXPECT_EQ(game->AddHighScore("fresh", "z", 0.0f), 5);
    const cGame::cHighScores* fresh = game->FindHighScores("fresh");
    ASSERT_NE(fresh, nullptr);
    // Unused ranks hold "-" and 0. That 0 marks a free place and is no time to beat: the 12.5
    // entered below takes rank 0 although it is greater.
    for (int i = 0; i < cGame::HIGHSCORE_RANKS; ++i) {
        EXPECT_STREQ(fresh->players[i].GetText(), "-");
        EXPECT_EQ(fresh->scores[i], 0.0f);
    }

    // The command enters through the same rule; the player's score needs a level and a player.
    gInterpreter->ExecuteLine("HighScore fresh \"Ann\" 12.5", game);
    // The pointer taken before the command still serves, because the entry goes into the existing
    // table.
    EXPECT_STREQ(fresh->players[0].GetText(), "Ann");
    EXPECT_EQ(game->AddPlayerHighScore(5.0f), 5);
}

// ---- Configuration -----------------------------------------------------------------------------

TEST_F(SaveTest, ConfigurationFileHasItsLinesInOrderAndReadsBack) {
    // The profile is chosen before the settings are changed, since choosing one applies its own
    // volumes and cursor choice and would overwrite the values set below.
    game->SetProfile("profile0");
    game->screenWidth = 1024;
    game->screenHeight = 768;
    game->windowed = true;
    game->customCursors = false;
    game->vsync = false;
    gInterpreter->ExecuteLine("SFXVolume 0.8", game);
    gInterpreter->ExecuteLine("MusicVolume 0.4", game);
    game->AddHighScore("challenge_02", "Bo", 75.5f);
    game->AddHighScore("challenge_01", "Ann", 61.25f);
    game->AddHighScore("challenge_01", "Cy", 12.3456f);
    ASSERT_TRUE(game->SaveConfig());
    const std::string empty = "\"-\" 0.000";
    // Unused ranks are written too, so a table takes five lines. "Cy" stands above "Ann" because
    // 12.3456 is the shorter time, and it is rounded to 12.346. challenge_01 comes before
    // challenge_02 although it was added later.
    const std::string expected =
        CrLf({"screensize 1024 768", "fullscreen 0", "customcursors 0",
              "HighScore challenge_01 \"Cy\" 12.346", "HighScore challenge_01 \"Ann\" 61.250",
              "HighScore challenge_01 " + empty, "HighScore challenge_01 " + empty,
              "HighScore challenge_01 " + empty, "HighScore challenge_02 \"Bo\" 75.500",
              "HighScore challenge_02 " + empty, "HighScore challenge_02 " + empty,
              "HighScore challenge_02 " + empty, "HighScore challenge_02 " + empty, "SFXVolume 0.80",
              "MusicVolume 0.40", "vsync 0", "LastProfile profile0"});
    EXPECT_EQ(Read(UserFolder() + "/config.osc"), expected);

    // The profile takes the volumes and the cursor choice.
    cProfile* profile = game->GetCurrentProfile();
    // The profile was never given these values directly. SaveConfig() hands them over and saves
    // the profile as well, which is why its file is checked next.
    EXPECT_NEAR(profile->GetProperty("SFXVolume"), 0.8f, 1e-5f);
    EXPECT_NEAR(profile->GetProperty("MusicVolume"), 0.4f, 1e-5f);
    EXPECT_EQ(profile->GetProperty("CustomCursors"), 0.0f);
    const std::string saved = Read(SaveFile("profile0"));
    EXPECT_NE(saved.find("sp \"SFXVolume\" 0.80000"), std::string::npos) << saved;

    // Read back, the tables are rebuilt with the written three decimals and the swap stays free.
    game->GetHighScores().DeleteAll();
    game->vsync = true;
    // The path names the config.osc read above, written with backslashes and without its
    // extension; the leading @ leads to the user data root.
    gInterpreter->RunFile("@TrevinorGames\\Quillimet\\config", game);
    EXPECT_FALSE(game->vsync);
    const cGame::cHighScores* table = game->FindHighScores("challenge_01");
    ASSERT_NE(table, nullptr);
    // The time comes back as 12.346 and not as the 12.3456 that was entered: a save keeps three
    // decimals, and the table in memory changes to match once the file is read.
    EXPECT_FLOAT_EQ(table->scores[0], 12.346f);
    EXPECT_STREQ(table->players[1].GetText(), "Ann");
    EXPECT_STREQ(table->players[2].GetText(), "-");
    // Running LastProfile chooses the profile, and that saves the configuration at once. It has to
    // be the last line: before it, vsync and the tables are already restored, whereas a save
    // triggered earlier would write vsync 1 or drop tables not yet read.
    EXPECT_EQ(Read(UserFolder() + "/config.osc"), expected) << "LastProfile wrote the same file again";

    // Without a profile the swap setting ends the file, after the volumes.
    delete game->GetCurrentProfile();
    // The game's pointer is cleared after the delete, so SaveConfig() finds no profile instead of
    // a deleted one.
    game->SetCurrentProfile(nullptr);
    ASSERT_TRUE(game->SaveConfig());
    const std::string bare = Read(UserFolder() + "/config.osc");
    // The 27 bytes are the 18 of the music line and the 9 of "vsync 0", each with its CR LF.
    // Comparing the very end shows that no LastProfile line follows.
    EXPECT_EQ(bare.substr(bare.size() - 27), "MusicVolume 0.40\r\nvsync 0\r\n");
}

// Choosing a profile applies its volumes (to the sound manager and the stored settings) and its
// cursor choice, and saves the configuration.
TEST_F(SaveTest, SetProfileAppliesTheProfilesVolumesAndCursors) {
    WriteBytes(SaveFile("profile3"), CrLf({"MissionInProgress 0", "sp \"SFXVolume\" 0.25",
                                           "sp \"MusicVolume\" 0.5", "sp \"CustomCursors\" 0"}));
    // Set to the opposite of the profile's value, so the false found below shows that the profile
    // was applied.
    game->customCursors = true;
    game->SetProfile("profile3");
    EXPECT_TRUE(Logged("Game[GAME]: Setting profile to 'profile3'."));
    EXPECT_FLOAT_EQ(game->GetEffectsVolume(), 0.25f);
    EXPECT_FLOAT_EQ(game->GetMusicVolume(), 0.5f);
    // The sound manager is asked only where a device exists, so the test also runs on machines
    // without sound. The stored volumes above must hold either way.
    if (game->GetSoundManager() && game->GetSoundManager()->HasDevice()) {
        EXPECT_NEAR(game->GetSoundManager()->GetEffectsVolume(), 0.25f, 1e-5f);
    }
    EXPECT_FALSE(game->customCursors);
    const std::string config = Read(UserFolder() + "/config.osc");
    EXPECT_NE(config.find("customcursors 0\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("SFXVolume 0.25\r\nMusicVolume 0.50\r\nvsync 1\r\nLastProfile profile3\r\n"),
              std::string::npos)
        << config;
}

// Names joined into paths stay one file inside their folder: refused with a warning, nothing
// written, the current profile kept.
TEST_F(SaveTest, NamesThatAreNoFileNamesAreRefused) {
    game->SetProfile("profile0");
    const std::string config = Read(UserFolder() + "/config.osc");
    // This file lies one folder above the saves, just where "../outside" leads, and it reads like
    // a profile. A refusal therefore comes from the name and not from a missing file.
    WriteBytes(userRoot / "TrevinorGames/outside.osc", "MissionInProgress 0\r\n");
    // Besides the path parts there are blanks, commas and quotes, which scripts use to separate or
    // wrap words, and the empty name, which would leave only the extension.
    const char* names[] = {"", "a b", "a,b", "a\tb", "a\"b", "a'b", "a/b", "a\\b", "..", "../outside"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ClearLog();
        EXPECT_FALSE(game->SaveWorld(name, false));
        EXPECT_EQ(Count(Lines(), "Game[GAME]: Warning: Cannot save world '" + std::string(name) +
                                     "'. The name is no file name."),
                  1);
        game->SetProfile(name);
        EXPECT_STREQ(game->GetCurrentProfile()->GetFileName().GetText(), "profile0");
    }
    gInterpreter->ExecuteLine("LastProfile ../outside", game);
    EXPECT_TRUE(Logged("Game[GAME]: Warning: Cannot set profile '../outside'. The name is no file name."));
    EXPECT_EQ(Read(userRoot / "TrevinorGames/outside.osc"), "MissionInProgress 0\r\n");
    // Choosing a profile saves the configuration, so unchanged bytes show that none of the refused
    // names got that far.
    EXPECT_EQ(Read(UserFolder() + "/config.osc"), config);
    // Two places are checked: the worlds folder, where the name would land if its path were
    // stripped, and the folder above, where it would land if its path were followed.
    EXPECT_FALSE(std::filesystem::exists("Data/Worlds/outside.osc"));
    EXPECT_FALSE(std::filesystem::exists("Data/outside.osc"));
}

// Every writer replaces the whole file: a long old file leaves no tail behind a short new one.
TEST_F(SaveTest, ALongFileReplacedByAShortSaveHoldsExactlyTheNewBytes) {
    // SaveGame() writes the level file only for a running mission, and the second writer depends
    // on that file.
    StartMission();
    struct Writer {
        const char* what;
        std::string path;
        std::function<bool()> save;
    };
    const Writer writers[] = {
        {"world", DataWorld("short"), [this] { return game->SaveWorld("short", false); }},
        {"level", SaveFile("profile0_level"), [this] { return game->SaveGame(); }},
        {"config", UserFolder() + "/config.osc", [this] { return game->SaveConfig(); }},
        {"profile", SaveFile("profile0"), [this] { return game->GetCurrentProfile()->Save(false); }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        // The first save starts without an old file, so its bytes serve as the measure. The second
        // must give the same bytes, which requires that saving an unchanged state twice writes the
        // same text.
        std::filesystem::remove(writer.path);
        ASSERT_TRUE(writer.save());
        const std::string fresh = Read(writer.path);
        ASSERT_FALSE(fresh.empty());
        // Far longer than any of the saves. Writing over it in place without cutting it would
        // leave a run of x behind the new text.
        WriteBytes(writer.path, std::string(200000, 'x') + "\r\n");
        ASSERT_TRUE(writer.save());
        EXPECT_EQ(Read(writer.path), fresh);
    }
}

// ---- Saved worlds ------------------------------------------------------------------------------

// Which world children get a SpawnEntity line and which a property block.
TEST_F(SaveTest, TheSaveKeepsOnlyWhatTheWorldScriptMakes) {
    Load({"SpawnEntity lamp LIGHT", "SpawnEntity path WAYPOINT", "SpawnEntity prop STATIC",
          "SpawnEntity gone STATIC", "SpawnEntity hidden STATIC", "SpawnEntity ball MOUSEDETECTORSPHERE",
          "SpawnEntity label TEXTHOLDER", "SpawnEntity grid GRID", "SpawnEntity box ITEM",
          "SpawnEntity cam CAMERA"});
    // A killed entity can still be found in the world, as the loop below asserts, yet the save
    // passes it over. The same goes for one whose saveable mark is cleared.
    world->FindEntity("gone")->Kill();
    world->FindEntity("hidden")->ClearSaveable();
    // Added by code and not by a SpawnEntity line, so it must get neither a spawn line nor a
    // block.
    cBody* plain = NEW cBody();
    plain->SetName("plain");
    world->AddChild(plain);
    ASSERT_TRUE(game->SaveWorld("kinds", false));
    const std::string text = Read(DataWorld("kinds"));
    struct Case {
        const char* name;
        const char* type;
        bool spawned;
        bool block;
    };
    // The names missing from the Load() above, such as "jar_mix" and "ExplosionLight", are in the
    // world without being spawned there. Type alone does not decide: "lamp" is saved, while two
    // other entities of type LIGHT are not. "box" and "jar_mix" get a block without a spawn line,
    // so their properties are kept but loading the file does not create them.
    const Case cases[] = {
        {"lamp", "LIGHT", true, true},
        {"path", "WAYPOINT", true, true},
        {"prop", "STATIC", true, true},
        {"gone", "STATIC", false, false},
        {"hidden", "STATIC", false, false},
        {"ball", "MOUSEDETECTORSPHERE", false, false},
        {"label", "TEXTHOLDER", false, false},
        {"grid", "GRID", false, false},
        {"box", "ITEM", false, true},
        {"jar_mix", "JAR", false, true},
        {"cam", "CAMERA", false, false},
        {"plain", "BODY", false, false},
        {"ps_smoke", "PARTICLEHOLDER", false, false},
        {"GameRayCast", "MOUSERAYCAST", false, false},
        {"ExplosionLight", "LIGHT", false, false},
        {"ProjectileLight", "LIGHT", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this check, a false in the table would also pass for an entity that is simply
        // absent.
        ASSERT_NE(world->FindEntity(c.name), nullptr);
        const std::string spawn = std::string("SpawnEntity \"") + c.name + "\" \"" + c.type + "\"\r\n";
        const std::string block = std::string("> \"") + c.name + "\"\r\n";
        EXPECT_EQ(text.find(spawn) != std::string::npos, c.spawned);
        EXPECT_EQ(text.find(block) != std::string::npos, c.block);
    }
    // A successful save gives the world the saved name; the read-only test below shows that a
    // refused one does not.
    EXPECT_STREQ(world->GetWorldName().GetText(), "kinds");
}

// A small world written byte for byte: the world's own lines, the SpawnEntity lines, then the
// blocks, with a connection, a bug's class and queue, and what the save leaves out.
TEST_F(SaveTest, ASmallWorldIsWrittenByteForByte) {
    // Each "> name" makes the following lines act on that entity until "<". The last line stands
    // outside a block and so sets the fog of the world itself.
    Load({"SpawnEntity w1 WAYPOINT", "SpawnEntity w2 WAYPOINT", "> w1", "ConnectTo w2", "sp Position 1 2 3",
          "<", "SpawnEntity bee BUG", "> bee", "SetBugClass worker", "Queue 8 w1", "sp Position 5 0 -2", "<",
          "SpawnEntity label TEXTHOLDER", "SpawnEntity grid GRID", "SpawnEntity gone STATIC",
          "SpawnEntity box ITEM", "sp FogStart 40"});
    world->FindEntity("gone")->Kill();
    ASSERT_TRUE(game->SaveWorld("small", false));
    const std::string actual = Read(DataWorld("small"));
    const std::string golden = ReadBytes(std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/saveworld.osc");
    // On a mismatch the bytes are kept in the build folder, where they can be compared with the
    // expected file.
    if (actual != golden) {
        WriteBytes(std::string(QUILLIMET_BUILD_DIR) + "/golden-failures/saveworld.osc", actual);
    }
    EXPECT_EQ(actual, golden) << "the actual file is in build/golden-failures/saveworld.osc";
    // rfind() with position 0 matches only at the very start of the text, where the world's own
    // lines stand.
    EXPECT_EQ(actual.rfind("ConnectTo", 0), std::string::npos) << "the world has no connection";
    // "bee" was spawned last but is written first. All SpawnEntity lines come before the first
    // block, so that "Queue 8 w1" and "ConnectTo" name entities that already exist when the file
    // is loaded.
    EXPECT_NE(
        actual.find(
            "\r\n\r\nSpawnEntity \"bee\" \"BUG\"\r\nSpawnEntity \"w1\" \"WAYPOINT\"\r\n"
            "SpawnEntity \"w2\" \"WAYPOINT\"\r\n> \"bee\"\r\n\tSetBugClass worker\r\n\tQueue 8 w1\r\n\r\n"),
        std::string::npos);
    EXPECT_NE(actual.find("> \"w1\"\r\n\tConnectTo \"w2\"\r\n"), std::string::npos);
}

// A world file that is there and read-only is left alone: a warning, no backup.
TEST_F(SaveTest, AReadOnlyWorldIsNotSavedAndGetsNoBackup) {
    WriteBytes(DataWorld("fixed"), "sp FogStart 1\r\n");
    ASSERT_EQ(::chmod(DataWorld("fixed").c_str(), 0444), 0);
    EXPECT_FALSE(game->SaveWorld("fixed", false));
    EXPECT_TRUE(Logged("Game[GAME]: Warning: Cannot save world. World 'fixed' is read only."));
    EXPECT_EQ(Read(DataWorld("fixed")), "sp FogStart 1\r\n");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("Data/Worlds")) {
        (void)entry;
        ++files;
    }
    // The working folder is fresh, so the one file is the world itself; a backup or a leftover
    // temporary file would make two.
    EXPECT_EQ(files, 1);
    EXPECT_STRNE(world->GetWorldName().GetText(), "fixed");
}

// An old data-folder world goes to a backup named by the UTC moment; a second save in the same
// second takes the next free name and keeps the first backup.
TEST_F(SaveTest, BackupsAreNamedByTheMomentAndNeverReplaced) {
    const plat::UtcTime moment{2026, 12, 9, 1, 2, 3};
    plat::SetUtcTimeForTesting(&moment);
    // The length of 20 is given because the text holds a zero byte: 15 bytes for the line with its
    // CR LF, 1 for the zero and 4 for "tail". The backup must be a copy of the bytes, not of the
    // text up to the zero.
    WriteBytes(DataWorld("meadow"), std::string("sp FogStart 7\r\n\0tail", 20));
    ASSERT_TRUE(game->SaveWorld("meadow", false));
    const std::string first = Read(DataWorld("meadow"));
    ASSERT_TRUE(game->SaveWorld("meadow", false));
    // Month, day and time are padded to two digits, so 9 December at 1:02:03 becomes 1209-010203.
    // The second backup, ending in -2, holds what the first save wrote.
    EXPECT_EQ(Read("Data/Worlds/#meadow20261209-010203.osc"), std::string("sp FogStart 7\r\n\0tail", 20));
    EXPECT_EQ(Read("Data/Worlds/#meadow20261209-010203-2.osc"), first);
    EXPECT_FALSE(std::filesystem::exists("Data/Worlds/#meadow20261209-010203-3.osc"));

    // A backup that cannot be written stops the save: the old world stays.
    WriteBytes(DataWorld("meadow"), "old\r\n");
    plat::SetWriteFailureForTesting(true);
    EXPECT_FALSE(game->SaveWorld("meadow", false));
    plat::SetWriteFailureForTesting(false);
    EXPECT_EQ(Read(DataWorld("meadow")), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists("Data/Worlds/#meadow20261209-010203-3.osc"));

    // The user folder's saves take no backup.
    WriteBytes(SaveFile("mine"), "old\r\n");
    ASSERT_TRUE(game->SaveWorld("mine", true));
    EXPECT_NE(Read(SaveFile("mine")), "old\r\n");
    int backups = 0;
    for (const auto& entry : std::filesystem::directory_iterator(UserFolder())) {
        backups += entry.path().filename().string()[0] == '#';
    }
    EXPECT_EQ(backups, 0);
}

// A block whose entity is not there is passed over to its own end, its inner blocks counted in
// every spelling the tokenizer reads as one: later blocks still find their entities, and its lines
// never reach the world.
TEST_F(SaveTest, ABlockOfAMissingEntityIsSkippedToItsEnd) {
    // The skip starts at depth 1 with "stranger". "inner" makes it 2 and "<" 1; the quoted enter 2
    // and ,'<' 1; the plain enter 2 and exit 1. The final "<" ends it. The "<" and ">" after sp
    // are arguments and do not count. Closing too early would let Width 97 reach the world;
    // closing too late would swallow the block of "w1".
    WriteBytes(DataWorld("foreign"), CrLf({"SpawnEntity \"w1\" \"WAYPOINT\"",
                                           "",
                                           "> \"stranger\"",
                                           "\tsp \"FogStart\" 99",
                                           "",
                                           "\t> \"inner\"",
                                           "\t\tsp \"FogEnd\" 98",
                                           "\t\t<",
                                           "\t\"enter\" \"quoted\"",
                                           "\t\tsp \"<\" \">\"",
                                           "\t\t,'<'",
                                           "\tenter plain",
                                           "\t\t\"\" exit",
                                           "\tsp \"Width\" 97",
                                           "\t<",
                                           "",
                                           "> \"w1\"",
                                           "\tsp \"Position\" 1 2 3",
                                           "\t<",
                                           "",
                                           "sp FogEnd 321"}));
    world->ClearWorld();
    world->ResetFog();
    // The values are read before the run, so the comparison needs no knowledge of the defaults.
    const float fogStart = world->GetProperty("FogStart");
    const float width = world->GetProperty("Width");
    cFS_File* file = gFileSystem->Open("Worlds/foreign.osc");
    cWorldScript::Run(world, file);
    // Run() is handed an open file, and closing it stays with the caller.
    gFileSystem->Close(file);
    ceWayPoint* w1 = Find<ceWayPoint>("w1");
    ASSERT_NE(w1, nullptr);
    EXPECT_FLOAT_EQ(w1->GetPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(world->GetProperty("FogStart"), fogStart);
    EXPECT_FLOAT_EQ(world->GetProperty("Width"), width);
    // The line after the last block acts on the world again, which shows that the reader is back
    // at the outer level; 98 would mean the inner block had run.
    EXPECT_FLOAT_EQ(world->GetProperty("FogEnd"), 321.0f);
    EXPECT_EQ(Count(Lines(), "Interpreter[INTERPRETER]: Warning: Submodule 'stranger' not found."), 1)
        << ::testing::PrintToString(Lines());
}

// ---- Saved games -------------------------------------------------------------------------------

// A resumed level file that is damaged is named once and still runs as far as it reads.
TEST_F(SaveTest, ADamagedSavedLevelIsNamedAndRunsAsFarAsItGoes) {
    // The first line is whole and the second breaks off inside a quoted name without CR LF, so one
    // property can be read and the damage lies behind it.
    WriteBytes(SaveFile("p_level"), "sp \"OriginalName\" \"level_1_02\"\r\nsp \"DayT");
    cLevel* level = NEW cObservedLevel();
    game->SetCurrentLevel(level);
    level->Load("p_level", true);
    const std::string named = "FileSystem[FILESYSTEM]: Warning: File '" +
                              std::string(cFileSystem::GetUserDataRoot().GetText()) +
                              "/TrevinorGames/Quillimet/p_level.osc' is damaged: cut short.";
    EXPECT_EQ(Count(Lines(), named), 1) << ::testing::PrintToString(Lines());
    EXPECT_STREQ(level->GetStringProperty("OriginalName").GetText(), "level_1_02");
}

// The same level object is asked with two types, so the answer has to follow the property at the
// moment of asking.
TEST_F(SaveTest, OnlyALevelOfTypeMenuIsAMenuLevel) {
    EXPECT_FALSE(game->IsMenuLevel());
    cLevel* level = NEW cObservedLevel();
    game->SetCurrentLevel(level);
    level->SetStringProperty("Type", "challenge");
    EXPECT_FALSE(game->IsMenuLevel());
    level->SetStringProperty("Type", "menu");
    EXPECT_TRUE(game->IsMenuLevel());
}

// Each case starts a mission, changes one condition and saves. The table then gives the result,
// the first line of the profile, which mission files were written and what was logged. Where a
// write fails before the profile's turn, the expected 0 is the one StartMission() left on disk.
TEST_F(SaveTest, SaveGameWritesWhatTheMissionNeedsInASafeOrder) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool result;
        char mission;        // the profile's MissionInProgress afterwards
        bool levelWritten;   // "profile0_level.osc" holds this save
        bool worldWritten;   // "profile0_world.osc" holds this save
        const char* logged;  // a line the save logs, or null
    };
    const std::string levelPath = SaveFile("profile0_level");
    const std::string worldPath = SaveFile("profile0_world");
    const Case cases[] = {
        {"not started",
         [this] {
             StartMission();
             // The level is still there, only its start counts as not run. That is no failure: the
             // save returns true with just the profile written.
             game->GetCurrentLevel()->ClearSkipLock();
         },
         true, '0', false, false, nullptr},
        {"no level",
         [this] {
             StartMission();
             delete game->GetCurrentLevel();
             game->SetCurrentLevel(nullptr);
         },
         true, '0', false, false, nullptr},
        {"running", [this] { StartMission(); }, true, '1', true, true, "Game[GAME]: Game saved."},
        {"a load pending",
         [this] {
             StartMission();
             // Puts MissionInProgress 1 on disk before the load is requested. The save must keep
             // that 1, since a mission saved earlier stays valid while a world loads.
             game->GetCurrentProfile()->Save(true);
             game->RequestState(cGame::STATE_LOADING);
         },
         true, '1', false, false,
         "Game[GAME]: Warning: Cannot save the mission while a world loads. Only the profile is saved."},
        // The world goes first, then the level as the sign that both are whole, then the profile.
        {"world write fails",
         [this] {
             // The failure is armed after StartMission(), because choosing the profile writes
             // files too and would run into it. With 0, the very first write of the save fails.
             StartMission();
             plat::SetWriteFailureAfterForTesting(0);
         },
         false, '0', false, false, "Game[GAME]: Error: Cannot save game. The saved mission stays as it was."},
        {"level write fails",
         [this] {
             // One write succeeds, so the world's bytes are out when the level fails, yet no world
             // file may appear. Both are therefore written under ".next" names and take their real
             // names only once both are complete.
             StartMission();
             plat::SetWriteFailureAfterForTesting(1);
         },
         false, '0', false, false, "Game[GAME]: Error: Cannot save game. The saved mission stays as it was."},
        {"profile write fails",
         [this] {
             // World and level are already in place when the third write fails. The save returns
             // false and the profile keeps its 0, although both mission files are new.
             StartMission();
             plat::SetWriteFailureAfterForTesting(2);
         },
         false, '0', true, true, nullptr},
        {"read-only level",
         [&] {
             StartMission();
             // The old text lets the check below tell an untouched level file from a newly written
             // one. The world is not written either, so no new world ends up beside an old level.
             WriteBytes(levelPath, "old\r\n");
             ::chmod(levelPath.c_str(), 0444);
         },
         false, '0', false, false,
         "Game[GAME]: Warning: Cannot save level. World 'profile0_level' is read only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The read-only case leaves a file without write permission, so the mode is restored
        // before the removal. For a missing file chmod() fails, and that result is ignored.
        for (const std::string& path : {levelPath, worldPath}) {
            ::chmod(path.c_str(), 0644);
            std::filesystem::remove(path);
        }
        c.arrange();
        // Cleared after the arrangement, so that only lines logged by the save itself are counted.
        ClearLog();
        EXPECT_EQ(game->SaveGame(), c.result);
        plat::SetWriteFailureForTesting(false);
        const std::vector<std::string> lines = Lines();
        EXPECT_EQ(MissionLine(Read(SaveFile("profile0"))), std::string("MissionInProgress ") + c.mission);
        const std::string level = Read(levelPath);
        EXPECT_EQ(!level.empty() && level != "old\r\n", c.levelWritten) << level;
        EXPECT_EQ(std::filesystem::exists(worldPath), c.worldWritten);
        // The bool becomes 1 or 0, and only "running" expects 1. A pending load has mission 1 but
        // no level written, and a failed profile write has the level but a false result.
        EXPECT_EQ(Count(lines, "Game[GAME]: Game saved."),
                  c.result ? (c.mission == '1' && c.levelWritten) : 0);
        EXPECT_FALSE(std::filesystem::exists(SaveFile("profile0_level.next")));
        EXPECT_FALSE(std::filesystem::exists(SaveFile("profile0_world.next")));
        if (c.logged) {
            EXPECT_EQ(Count(lines, c.logged), 1) << ::testing::PrintToString(lines);
        }
        // Requesting the current state takes back the STATE_LOADING request of the pending case.
        // Left standing, it would make the following saves write only the profile.
        game->RequestState(game->GetCurrentState());
    }
    // Without a profile nothing is written.
    delete game->GetCurrentProfile();
    game->SetCurrentProfile(nullptr);
    // The cases above left this file behind; with it gone, its absence afterwards proves that
    // nothing was written.
    std::filesystem::remove(SaveFile("profile0"));
    EXPECT_FALSE(game->SaveGame());
    EXPECT_FALSE(std::filesystem::exists(SaveFile("profile0")));
}

// A failed save names its file in an error and changes nothing on disk.
TEST_F(SaveTest, AFailedSaveNamesTheFileAndKeepsTheOldOne) {
    const std::string root = cFileSystem::GetUserDataRoot().GetText();
    struct Case {
        const char* what;
        std::string path;
        std::function<bool()> save;
        std::string logged;
    };
    const Case cases[] = {
        {"world", SaveFile("kept"), [this] { return game->SaveWorld("kept", true); },
         "Game[GAME]: Error: Cannot save world '" + root + "/TrevinorGames/Quillimet/kept.osc'."},
        {"config", UserFolder() + "/config.osc", [this] { return game->SaveConfig(); },
         "Game[GAME]: Error: Cannot save configuration '" + root + "/TrevinorGames/Quillimet/config.osc'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(c.path, "old\r\n");
        plat::SetWriteFailureForTesting(true);
        EXPECT_FALSE(c.save());
        plat::SetWriteFailureForTesting(false);
        EXPECT_EQ(Read(c.path), "old\r\n");
        // The log is not cleared between the cases, which is harmless because each message names a
        // different file.
        EXPECT_TRUE(Logged(c.logged)) << ::testing::PrintToString(Lines());
    }
}

}  // namespace
