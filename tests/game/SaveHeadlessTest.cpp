// Saves of the real program: runs killed at random moments leave every file whole, a start with a
// last player writes the configuration once, a run without a sound device keeps the player's
// volumes, and a damaged configuration is named while the program goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/HeadlessProgram.h"

namespace {

using namespace headless;

class SaveHeadless : public HeadlessTest {
protected:
    std::string Saves() const { return userRoot / "TrevinorGames/Quillimet"; }
    void WriteProfile(const std::vector<std::string>& lines) const {
        WriteBytes(Saves() + "/profile0.osc", CrLf(lines));
    }
};

// Whole: not empty, every line ended by CR LF, no zero byte.
::testing::AssertionResult Whole(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) {
        return ::testing::AssertionFailure() << path << " is cut short (" << bytes.size() << " bytes)";
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) {
            return ::testing::AssertionFailure() << path << " is damaged at byte " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

// A run that saves the configuration, the profile and a data-folder world over and over is killed
// 20 times at random moments: every file left is whole, and the one run to its end leaves no
// temporary file behind.
TEST_F(SaveHeadless, RunsKilledWhileSavingLeaveEveryFileWhole) {
    WriteProfile({"MissionInProgress 0", "sp \"PlayerName\" \"Kim\""});
    std::vector<std::string> init = {"SpawnEntity \"w1\" \"WAYPOINT\""};
    init.insert(init.begin(), "> GameWorld");
    init.push_back("<");
    for (int i = 0; i < 15; ++i) {
        init.push_back("LastProfile profile0");
        init.push_back("SaveWorld killtest");
    }
    init.push_back("quit");
    SetInit(init);
    // A first run to its end tells how long a run lasts.
    const auto started = std::chrono::steady_clock::now();
    {
        Program program(work.Path(), Environment());
        ASSERT_TRUE(program.Started());
        ASSERT_EQ(program.Wait(), 0) << program.Stderr();
    }
    const int runMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count());
    std::srand(30);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            Program program(work.Path(), Environment());
            ASSERT_TRUE(program.Started());
            std::this_thread::sleep_for(
                std::chrono::milliseconds(runMs / 4 + std::rand() % (runMs * 3 / 4 + 1)));
            program.Signal(SIGKILL);
            program.Wait();
        }
        for (const std::string& path :
             {Saves() + "/config.osc", Saves() + "/profile0.osc", work / "Data/Worlds/killtest.osc"}) {
            ASSERT_TRUE(Whole(path));
        }
        for (const auto& entry : std::filesystem::directory_iterator(work / "Data/Worlds")) {
            if (entry.path().extension() == ".osc") {
                ASSERT_TRUE(Whole(entry.path().string()));
            }
        }
    }
    Program last(work.Path(), Environment());
    ASSERT_TRUE(last.Started());
    ASSERT_EQ(last.Wait(), 0) << last.Stderr();
    EXPECT_EQ(last.Stderr().find("is damaged"), std::string::npos) << last.Stderr();
    for (const std::string& folder : {Saves(), work / "Data/Worlds"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
        }
    }
    EXPECT_NE(ReadBytes(work / "Data/Worlds/killtest.osc").find("SpawnEntity \"w1\" \"WAYPOINT\"\r\n"),
              std::string::npos);
    const std::string config = ReadBytes(Saves() + "/config.osc");
    EXPECT_EQ(config.substr(config.size() - 22), "LastProfile profile0\r\n");
}

// "LastProfile" in the configuration chooses the player during start-up, which writes the
// configuration once (with the player's profile saved beside it).
TEST_F(SaveHeadless, AStartWithALastPlayerWritesTheConfigurationOnce) {
    WriteProfile({"MissionInProgress 0", "sp \"PlayerName\" \"Kim\""});
    SetConfig({"screensize 640 480", "HighScore challenge_01 \"Kim\" 12.3456", "LastProfile profile0"});
    SetInit({"quit"});
    Program program(work.Path(), Environment());
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(program.Wait(), 0) << program.Stderr();
    const std::vector<std::string> lines = program.Lines();
    int chosen = 0, saved = 0;
    for (const std::string& line : lines) {
        chosen += line == "Game[GAME]: Setting profile to 'profile0'.";
        saved += line == "profile0[PROFILE]: Profile 'profile0' = 'Kim' saved.";
    }
    EXPECT_EQ(chosen, 1) << program.Stderr();
    EXPECT_EQ(saved, 1) << program.Stderr();
    const std::string config = ReadBytes(Saves() + "/config.osc");
    EXPECT_EQ(config.rfind("screensize 640 480\r\n", 0), 0u) << config;
    EXPECT_NE(config.find("HighScore challenge_01 \"Kim\" 12.346\r\n"), std::string::npos) << config;
}

// Without a sound device the player's volumes stay what they were, in both files.
TEST_F(SaveHeadless, ARunWithoutASoundDeviceKeepsThePlayersVolumes) {
    WriteProfile({"MissionInProgress 0", "sp \"SFXVolume\" 0.8", "sp \"MusicVolume\" 0.4"});
    SetInit({"LastProfile profile0", "quit"});
    std::vector<std::string> environment = Environment();
    environment.push_back("SDL_AUDIODRIVER=none-such");
    Program program(work.Path(), environment);
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(program.Wait(), 0) << program.Stderr();
    ASSERT_NE(program.Stderr().find("Warning! No sound device!"), std::string::npos);
    const std::string config = ReadBytes(Saves() + "/config.osc");
    EXPECT_NE(config.find("SFXVolume 0.80\r\nMusicVolume 0.40\r\n"), std::string::npos) << config;
    const std::string profile = ReadBytes(Saves() + "/profile0.osc");
    EXPECT_NE(profile.find("sp \"SFXVolume\" 0.8000000"), std::string::npos) << profile;
    EXPECT_NE(profile.find("sp \"MusicVolume\" 0.4000000"), std::string::npos) << profile;
}

// A configuration cut in the middle of a line is named once; what it holds still runs and the
// program goes on.
TEST_F(SaveHeadless, ADamagedConfigurationIsNamedAndRunsAsFarAsItGoes) {
    WriteBytes(Saves() + "/config.osc", "echo \"config ran\"\r\nSFXVol");
    Program program(work.Path(), Environment());
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.Wait(), 0) << program.Stderr();
    const std::vector<std::string> lines = program.Lines();
    const std::string named = "FileSystem[FILESYSTEM]: Warning: File '" + userRoot.Path() +
                              "/TrevinorGames/Quillimet/config.osc' is damaged: cut short.";
    const int first = Find(lines, named);
    EXPECT_GE(first, 0) << program.Stderr();
    EXPECT_EQ(Find(lines, named, first + 1), -1);
    EXPECT_GE(Find(lines, "config ran"), 0);
    EXPECT_GE(Find(lines, "init ran"), 0);
}

}  // namespace
