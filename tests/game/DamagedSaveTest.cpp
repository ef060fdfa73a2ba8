// Damaged saves in the real program: one real Save and Quit of level_1_01 makes the user folder, and
// each test damages a copy of it as editors, copies, crashes and full disks do. Nothing the player
// earned is lost, a damaged file is named and kept as it is, and every kill while saving leaves a
// mission that resumes.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/HeadlessProgram.h"
#include "game/MenuRun.h"

namespace {

using namespace headless;

const char* const SAVED_FILES[] = {"profile0.osc", "profile0_level.osc", "profile0_world.osc", "config.osc"};

std::string WithLf(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            out += bytes[i];
        }
    }
    return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class DamagedSaveTest : public MenuRunTest {
protected:
    // This Data folder has no brand logos: the main menu takes clicks from here on.
    static constexpr float MENU_READY = 5.0f;

    // The files of one real Save and Quit in a started level_1_01, made once for the suite.
    static std::map<std::string, std::string>& Saved() {
        static std::map<std::string, std::string> files;
        return files;
    }

    // The suite's runs of one build share the Save and Quit through a folder of the build named
    // after the program's time and size, so each test process need not make it again.
    static std::string CacheFolder() {
        const std::filesystem::path program(QUILLIMET_BINARY);
        const auto stamp = std::filesystem::last_write_time(program).time_since_epoch().count();
        return std::string(QUILLIMET_BUILD_DIR) + "/test-cache/damaged-save-" + std::to_string(stamp) + "-" +
               std::to_string(std::filesystem::file_size(program));
    }
    static bool ReadCache() {
        for (const char* name : SAVED_FILES) {
            const std::string path = CacheFolder() + "/" + name;
            if (!std::filesystem::exists(path)) {
                Saved().clear();
                return false;
            }
            Saved()[name] = ReadBytes(path);
        }
        return true;
    }
    static void WriteCache() {
        const std::string folder = CacheFolder();
        const std::string temporary = folder + ".tmp" + std::to_string(::getpid());
        std::filesystem::remove_all(temporary);
        for (const char* name : SAVED_FILES) {
            WriteBytes(temporary + "/" + name, Saved()[name]);
        }
        std::error_code ignored;
        std::filesystem::rename(temporary, folder, ignored);  // another process may have been first
        std::filesystem::remove_all(temporary, ignored);
    }

    void SetUp() override {
        MenuRunTest::SetUp();
        SetConfig({"screensize 640 480", "fullscreen 0", "customcursors 0", "LastProfile profile0"});
        if (Saved().empty() && !ReadCache()) {
            WriteBytes(User("profile0.osc"), CrLf({"MissionInProgress 0", "sp \"PlayerName\" \"Ada\""}));
            std::vector<std::pair<float, std::string>> input = {{0.0f, "move 10 10"}};
            Click(input, MENU_READY + 1.0f, 398, 244);  // Play
            Click(input, MENU_READY + 4.0f, 557, 457);  // START
            input.push_back({MENU_READY + 12.0f, "keydown Escape"});
            input.push_back({MENU_READY + 12.1f, "keyup Escape"});
            Click(input, MENU_READY + 14.0f, 318, 336);  // Save and quit
            auto program = Run(input, static_cast<int>((MENU_READY + 20.0f) * 20.0f));
            ASSERT_TRUE(program->Started());
            ASSERT_EQ(program->Wait(), 0) << program->Stderr();
            for (const char* name : SAVED_FILES) {
                Saved()[name] = Read(User(name));
            }
            ASSERT_EQ(Saved()["profile0.osc"].rfind("MissionInProgress 1\r\n", 0), 0u)
                << Saved()["profile0.osc"];
            ASSERT_GT(Saved()["profile0_world.osc"].size(), 100u);
            WriteCache();
        }
        for (const char* name : SAVED_FILES) {
            WriteBytes(User(name), Saved()[name]);
        }
    }

    // A start with the last player chosen from the configuration, a few frames, then the end.
    std::unique_ptr<Program> Start() { return Run({{0.0f, "move 10 10"}}, 5); }
    // A start that answers the continue question with Yes, then lets the result settle.
    std::unique_ptr<Program> Resume(float seconds = 8.0f) {
        std::vector<std::pair<float, std::string>> input = {{0.0f, "move 10 10"}};
        Click(input, MENU_READY + 1.0f, 398, 244);  // Play: the continue question
        Click(input, MENU_READY + 3.0f, 228, 240);  // Yes
        return Run(input, static_cast<int>((MENU_READY + seconds) * 10.0f), 0.1f);
    }
    std::string Named(const std::string& name) const {
        return "File '" + userRoot.Path() + "/TrevinorGames/Quillimet/" + name + "'";
    }
};

// An editor or a copy that turned CR LF into LF loses nothing: the profile reads whole and is saved
// back as it was. A profile that cannot be read whole is named, kept byte for byte and not chosen.
TEST_F(DamagedSaveTest, AProfileIsReadWholeOrKeptAsItIs) {
    // Progress worth keeping: a completed level, the next one open, money. The game writes it in
    // its own form first; the same file with LF line ends then reads and saves back as that.
    std::string profile =
        Replaced(Saved()["profile0.osc"], "SetLevelState \"level_1_01\" 1", "SetLevelState \"level_1_01\" 2");
    profile = Replaced(profile, "SetLevelState \"level_1_02\" 0", "SetLevelState \"level_1_02\" 1");
    profile = Replaced(profile, "sp \"TotalMoney\" 0.0000000000", "sp \"TotalMoney\" 150.0000000000");
    ASSERT_NE(profile.find("TotalMoney\" 150"), std::string::npos) << profile;
    WriteBytes(User("profile0.osc"), profile);
    {
        auto program = Start();
        ASSERT_TRUE(program->Started());
        EXPECT_EQ(program->Wait(), 0) << program->Stderr();
    }
    const std::string written = Read(User("profile0.osc"));
    EXPECT_EQ(written, profile);
    WriteBytes(User("profile0.osc"), WithLf(written));
    {
        auto program = Start();
        ASSERT_TRUE(program->Started());
        EXPECT_EQ(program->Wait(), 0) << program->Stderr();
        EXPECT_EQ(program->Stderr().find("damaged"), std::string::npos) << program->Stderr();
        EXPECT_EQ(Read(User("profile0.osc")), written) << "the LF profile reads as the CR LF one";
    }

    std::mt19937 random(48);
    std::string noise(4000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random() & 0xFF);
    }
    const struct {
        const char* what;
        std::string bytes;
        std::string named;
    } cases[] = {
        {"cut in half", profile.substr(0, profile.size() / 2), " is damaged: cut short."},
        {"random bytes", noise, " is damaged: holds a zero byte."},
        {"empty", "", " is empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(User("profile0.osc"), c.bytes);
        auto program = Start();
        ASSERT_TRUE(program->Started());
        EXPECT_EQ(program->Wait(), 0) << program->Stderr();
        const std::vector<std::string> lines = program->Lines();
        int named = 0;
        for (const std::string& line : lines) {
            named += line == "FileSystem[FILESYSTEM]: Warning: " + Named("profile0.osc") + c.named;
        }
        EXPECT_EQ(named, 1) << program->Stderr();
        EXPECT_GE(Find(lines, "Game[GAME]: Warning: Cannot set profile 'profile0'. Its file cannot be read."),
                  0)
            << program->Stderr();
        EXPECT_EQ(Read(User("profile0.osc")), c.bytes);
        EXPECT_EQ(program->Stderr().find("Cannot save profile"), std::string::npos) << program->Stderr();
    }
}

// Out-of-range values are held to their ranges, named once each and saved as read; a file that can be
// no profile's name is skipped with one line and never written.
TEST_F(DamagedSaveTest, ProfileValuesAreHeldToTheirRanges) {
    std::string profile = Saved()["profile0.osc"];
    profile = Replaced(profile, "sp \"TotalMoney\" 0.0000000000", "sp \"TotalMoney\" 1e300");
    profile = Replaced(profile, "sp \"SFXVolume\" 1.0000000000", "sp \"SFXVolume\" -1");
    profile = Replaced(profile, "SetLevelState \"level_1_01\" 1", "SetLevelState \"level_1_01\" 2147483648");
    WriteBytes(User("profile0.osc"), profile);
    WriteBytes(User("profile\\.osc"), "MissionInProgress 0\r\n");
    auto program = Start();
    ASSERT_TRUE(program->Started());
    EXPECT_EQ(program->Wait(), 0) << program->Stderr();
    const std::vector<std::string> lines = program->Lines();
    const std::string named = "profile0[PROFILE]: Warning: ";
    for (const std::string& line : {named + "Value of 'TotalMoney' out of range: read as 2147483520.00.",
                                    named + "Value of 'SFXVolume' out of range: read as 0.00.",
                                    named + "State of 'level_1_01' out of range: read as 3."}) {
        EXPECT_GE(Find(lines, line), 0) << line << "\n" << program->Stderr();
    }
    const std::string written = Read(User("profile0.osc"));
    EXPECT_NE(written.find("sp \"TotalMoney\" 2147483520.0000000000\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("SetLevelState \"level_1_01\" 3\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("sp \"SFXVolume\" 0.0000000000\r\n"), std::string::npos) << written;
    int skipped = 0;
    for (const std::string& line : lines) {
        skipped += line.find("profile\\.osc' skipped") != std::string::npos;
    }
    EXPECT_EQ(skipped, 1) << program->Stderr();
    EXPECT_EQ(program->Stderr().find("Cannot save profile"), std::string::npos) << program->Stderr();
    EXPECT_EQ(Read(User("profile\\.osc")), "MissionInProgress 0\r\n");
}

// A saved mission that cannot resume is named, nothing of the profile changes but its mission flag,
// the map offers the level afresh, and no empty field is ever saved as the mission's world.
TEST_F(DamagedSaveTest, AMissionThatCannotResumeIsNamedAndOfferedAfresh) {
    const std::string level = Saved()["profile0_level.osc"];
    ASSERT_NE(level.find("sp \"World\" \"field\""), std::string::npos) << level;
    const struct {
        const char* what;
        const char* file;
        bool present;
        std::string bytes;
        std::string named;
    } cases[] = {
        {"empty level", "profile0_level.osc", true, "",
         "FileSystem[FILESYSTEM]: Warning: " + Named("profile0_level.osc") + " is empty."},
        {"missing level", "profile0_level.osc", false, "",
         "Game[GAME]: Warning: " + Named("profile0_level.osc") + " not found."},
        {"empty world", "profile0_world.osc", true, "",
         "FileSystem[FILESYSTEM]: Warning: " + Named("profile0_world.osc") + " is empty."},
        {"missing world", "profile0_world.osc", false, "",
         "Game[GAME]: Warning: " + Named("profile0_world.osc") + " not found."},
        {"world outside", "profile0_level.osc", true,
         Replaced(level, "sp \"World\" \"field\"", "sp \"World\" \"../../../../outside\""),
         "Game[GAME]: Warning: Cannot resume the mission. Its saved level names level 'level_1_01' on world "
         "'../../../../outside'. It is offered afresh."},
        {"no world", "profile0_level.osc", true,
         Replaced(level, "sp \"World\" \"field\"", "sp \"World\" \"\""),
         "Game[GAME]: Warning: Cannot resume the mission. Its saved level names level 'level_1_01' on world "
         "''. "
         "It is offered afresh."},
    };
    const std::string profileAfter =
        Replaced(Saved()["profile0.osc"], "MissionInProgress 1", "MissionInProgress 0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : SAVED_FILES) {
            WriteBytes(User(name), Saved()[name]);
        }
        if (c.present) {
            WriteBytes(User(c.file), c.bytes);
        } else {
            std::filesystem::remove(User(c.file));
        }
        auto program = Resume();
        ASSERT_TRUE(program->Started());
        EXPECT_EQ(program->Wait(), 0) << program->Stderr();
        const std::vector<std::string> lines = program->Lines();
        EXPECT_GE(Find(lines, c.named), 0) << program->Stderr();
        EXPECT_EQ(program->Stderr().find("Game saved."), std::string::npos) << program->Stderr();
        EXPECT_EQ(program->Stderr().find("Expert goal"), std::string::npos) << program->Stderr();
        EXPECT_EQ(Read(User("profile0.osc")), profileAfter);
        EXPECT_EQ(std::filesystem::exists(User(c.file)), c.present);
        if (c.present) {
            EXPECT_EQ(Read(User(c.file)), c.bytes);
        }
    }
}

// SIGTERM in a resumed mission saves it; a SIGKILL soon after, at a different moment each round,
// still leaves a mission that the next round resumes, and no temporary file stays behind.
TEST_F(DamagedSaveTest, KillsWhileSavingAlwaysLeaveAMissionThatResumes) {
    moreEnvironment = {"QUILLIMET_DRAW=captures"};  // no picture is looked at: frames skip drawing
    std::mt19937 random(10);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::pair<float, std::string>> input = {{0.0f, "move 10 10"}};
        // Each step as soon as the menus take it: the line typed runs once the resume's load is done.
        Click(input, MENU_READY, 398, 244);         // Play
        Click(input, MENU_READY + 1.5f, 228, 240);  // Yes
        input.push_back({MENU_READY + 1.8f, "console"});
        input.push_back({MENU_READY + 1.9f, "text echo resumed-run"});
        input.push_back({MENU_READY + 2.0f, "keydown Return"});
        input.push_back({MENU_READY + 2.1f, "keyup Return"});
        auto program = Run(input, 100000, 0.1f);  // ten frames a second: the intro passes sooner
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitForText("resumed-run\n")) << program->Stderr();
        ASSERT_EQ(program->Stderr().find("Cannot resume"), std::string::npos) << program->Stderr();
        program->Signal(SIGTERM);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        program->Signal(SIGKILL);
        program->Wait();
        EXPECT_EQ(Read(User("profile0.osc")).rfind("MissionInProgress 1\r\n", 0), 0u);
    }
    auto last = Start();
    ASSERT_TRUE(last->Started());
    EXPECT_EQ(last->Wait(), 0) << last->Stderr();
    for (const auto& entry : std::filesystem::directory_iterator(userRoot / "TrevinorGames/Quillimet")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
        EXPECT_EQ(name.find(".next"), std::string::npos) << name;
    }
    for (const char* name : {"profile0_level.osc", "profile0_world.osc"}) {
        const std::string bytes = Read(User(name));
        EXPECT_GT(bytes.size(), 2u) << name;
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
    }
}

}  // namespace
