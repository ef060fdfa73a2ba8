// Headless runs of the real program in a temporary working folder with a small Data set, a user
// folder and a runtime folder of its own: start-up and its log, the configuration, the
// single-instance rule and the editor link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/HeadlessProgram.h"
#include "game/MenuRun.h"
#include "platform/LinkTestHelpers.h"

namespace {

using namespace headless;

TEST_F(HeadlessTest, StartsRunsConfigAndInitScriptsAndQuits) {
    SetConfig({"echo \"config ran\"", "SFXVolume 0.5"});
    auto program = RunToEnd();
    const std::vector<std::string> lines = program->Lines();
    const std::string userPath = "Game[GAME]: User path: " + userRoot.Path() + "/TrevinorGames/Quillimet";
    int at = 0;
    for (const std::string& expected :
         {std::string("Orbel Engine [Oct 19 2012 / 06:55:13]"), std::string("Application: Quillimet"),
          userPath, std::string("Orbel: Config file found. Loading..."), std::string("config ran"),
          std::string("Orbel: Config loaded."), std::string("Orbel: Initializing application..."),
          std::string("init ran"), std::string("Orbel: Application initialized.")}) {
        const int found = Find(lines, expected, at);
        EXPECT_GE(found, 0) << "'" << expected << "' missing or out of order in:\n" << program->Stderr();
        if (found >= 0) {
            at = found + 1;
        }
    }
}

TEST_F(HeadlessTest, WithoutAConfigFileConfigLoadedStillAppears) {
    auto program = RunToEnd();
    const std::vector<std::string> lines = program->Lines();
    EXPECT_EQ(Find(lines, "Orbel: Config file found. Loading..."), -1);
    EXPECT_GE(Find(lines, "Orbel: Config loaded."), 0) << program->Stderr();
    EXPECT_GE(Find(lines, "init ran"), 0) << program->Stderr();
}

// A reset asked for during start-up waits for the first frame, and a quit goes before it.
TEST_F(HeadlessTest, ResetThenQuitInTheInitScriptEnds) {
    SetInit({"reset", "quit"});
    RunToEnd();
}

TEST_F(HeadlessTest, SoundPlaysOnTheDummyDriverAndADriverThatDoesNotOpenMeansNoDevice) {
    const std::string warning = "Warning! No sound device!";
    auto quiet = RunToEnd();
    EXPECT_EQ(Find(quiet->Lines(), warning), -1) << quiet->Stderr();

    std::vector<std::string> environment = Environment();
    environment.push_back("SDL_AUDIODRIVER=none-such");
    auto deaf = RunToEnd(environment);
    const std::vector<std::string> lines = deaf->Lines();
    const int first = Find(lines, warning);
    EXPECT_GE(first, 0) << deaf->Stderr();
    EXPECT_EQ(Find(lines, warning, first + 1), -1);
    EXPECT_GE(Find(lines, "init ran"), 0);
}

TEST_F(HeadlessTest, AStartUpScriptThatCannotBeReadIsNamed) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"missing", [](const std::filesystem::path& script) { std::filesystem::remove(script); }},
        {"folder",
         [](const std::filesystem::path& script) {
             std::filesystem::remove(script);
             std::filesystem::create_directory(script);
         }},
        {"fifo",
         [](const std::filesystem::path& script) {
             std::filesystem::remove(script);
             ASSERT_EQ(::mkfifo(script.c_str(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path script = work / std::string("Data/scripts/init.osc");
        std::filesystem::remove_all(script);
        SetInit({"quit"});
        c.make(script);
        // The config quits instead, so the run ends without its start-up script.
        SetConfig({"quit"});
        auto program = RunToEnd();
        EXPECT_GE(Find(program->Lines(),
                       "Game[GAME]: Warning: Cannot read start-up script 'Data/scripts/init.osc'."),
                  0)
            << program->Stderr();
        std::filesystem::remove_all(script);
    }
}

// The profiles of the user folder are loaded at start-up: damaged ones are named once each and no
// profile file is written.
TEST_F(HeadlessTest, DamagedProfilesAreNamedAndNoProfileIsWritten) {
    SetInit({"echo \"init ran\""});
    const std::string folder = userRoot / "TrevinorGames/Quillimet/";
    const std::string cut = CrLf({"MissionInProgress 0"}) + "SetLevelState \"level_1_02\" 2";
    const std::string zero =
        CrLf({"MissionInProgress 0", std::string("SetLevelState \"level_1_02\"\0 2", 28)});
    const std::string sound =
        CrLf({"MissionInProgress 0", "SetLevelState \"level_1_02\" 2", "sp PlayerName Ann"});
    WriteBytes(folder + "profile1.osc", cut);
    WriteBytes(folder + "profile2.osc", zero);
    WriteBytes(folder + "profile3.osc", sound);
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_QUIT_AFTER=3");
    auto program = RunToEnd(environment);
    const std::vector<std::string> lines = program->Lines();
    const std::string named =
        "FileSystem[FILESYSTEM]: Warning: File '" + userRoot.Path() + "/TrevinorGames/Quillimet/";
    const int first = Find(lines, named + "profile1.osc' is damaged: cut short.");
    const int second = Find(lines, named + "profile2.osc' is damaged: holds a zero byte.");
    EXPECT_GE(first, 0) << program->Stderr();
    EXPECT_GE(second, 0) << program->Stderr();
    EXPECT_EQ(Find(lines, named + "profile1.osc' is damaged: cut short.", first + 1), -1);
    EXPECT_EQ(Find(lines, named + "profile2.osc' is damaged: holds a zero byte.", second + 1), -1);
    int damaged = 0;
    for (const std::string& line : lines) {
        damaged += line.find("damaged") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(damaged, 2) << program->Stderr();
    EXPECT_EQ(ReadBytes(folder + "profile1.osc"), cut);
    EXPECT_EQ(ReadBytes(folder + "profile2.osc"), zero);
    EXPECT_EQ(ReadBytes(folder + "profile3.osc"), sound);
}

// The input file opens the console and types into it through the real pump and window procedure;
// a line it cannot read is reported and the rest still run.
TEST_F(HeadlessTest, TheInputFileTypesIntoTheConsole) {
    SetInit({"echo \"waiting for input\""});
    WriteBytes(work / "input.txt",
               CrLf({"# open the console, run a line, then quit", "0 console", "1 text echo typed-line",
                     "1 keydown Return", "1 keyup Return", "2 typo", "3 text quit", "3 keydown Return"}));
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
    auto program = RunToEnd(environment);
    const std::vector<std::string> lines = program->Lines();
    int typed = -1;
    for (int i = 0; i < static_cast<int>(lines.size()) && typed < 0; ++i) {
        const std::string& line = lines[i];
        const std::string end = ">echo typed-line";
        if (line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) {
            typed = i;
        }
    }
    ASSERT_GE(typed, 0) << program->Stderr();
    EXPECT_EQ(Find(lines, "typed-line", typed), typed + 1) << program->Stderr();
    EXPECT_NE(program->Stderr().find("line 6 skipped, cannot read: 2 typo"), std::string::npos)
        << program->Stderr();
}

// Escape closes the console through the keyboard the interface reads each frame: the half-typed
// line is dropped and what is typed while it is closed never runs; "quit" typed last ends the run.
TEST_F(HeadlessTest, EscapeClosesTheConsoleAndLinesTypedAfterItNeverRun) {
    SetInit({"echo \"waiting for input\""});
    WriteBytes(work / "input.txt", CrLf({"0 console", "1 text abc", "2 keydown Escape", "3 keyup Escape",
                                         "4 text echo never-runs", "4 keydown Return", "5 keyup Return",
                                         "6 console", "7 text quit", "7 keydown Return"}));
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
    auto program = RunToEnd(environment);
    EXPECT_EQ(program->Stderr().find("never-runs"), std::string::npos) << program->Stderr();
    EXPECT_EQ(program->Stderr().find("abc"), std::string::npos) << program->Stderr();
    EXPECT_NE(program->Stderr().find(">quit"), std::string::npos) << program->Stderr();
}

TEST_F(HeadlessTest, ASecondStartBringsTheFirstForwardAndExits) {
    SetInit({"echo \"first running\""});
    Program first(work.Path(), Environment());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitForText("Orbel: Application initialized.")) << first.Stderr();

    auto second = RunToEnd();
    EXPECT_EQ(second->Stderr(),
              "Quillimet is already running: the running copy was asked to come forward.\n");
    EXPECT_TRUE(first.WaitForText("System: Query Open...")) << first.Stderr();
}

TEST_F(HeadlessTest, TheEditorHearsTheLogAndDrivesTheProgram) {
    SetInitEditor({"echo \"waiting for the editor\""});
    TestEditor editor(runtime / "editor.sock");
    ASSERT_TRUE(editor.IsListening());
    Program program(work.Path(), Environment());
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(editor.Accept());

    std::string name;
    std::string data;
    std::vector<std::string> logged;
    std::vector<std::string> others;
    while (editor.ReadMessage(name, data) && name != "start") {
        if (name == "consoleoutput") {
            logged.push_back(data);
        } else {
            others.push_back(name + ":" + data);
        }
    }
    ASSERT_EQ(name, "start");
    // The editor link's start-up refresh, out of edit mode: an empty tree.
    EXPECT_EQ(others, std::vector<std::string>{"treedata:"});
    EXPECT_EQ(logged.front(), "Orbel Engine [Oct 19 2012 / 06:55:13]");
    EXPECT_GE(Find(logged, "waiting for the editor"), 0);

    // An oversized frame is skipped whole; the lines after it run.
    ASSERT_TRUE(editor.Write(Frame(std::string(plat::EditorLink::MAX_LINE_SIZE + 1, 'x'))));
    ASSERT_TRUE(editor.Write(Frame("echo fromeditor")));
    bool heard = false;
    while (!heard && editor.ReadMessage(name, data)) {
        heard = name == "consoleoutput" && data == "fromeditor";
    }
    EXPECT_TRUE(heard);
    ASSERT_TRUE(editor.Write(Frame("quit")));
    EXPECT_EQ(program.Wait(), 0);
    // The log shows every line exactly as the editor got it.
    for (const std::string& line : logged) {
        EXPECT_NE(program.Stderr().find(line), std::string::npos) << line;
    }
}

// The init script reaches the resource manager by path and its refusals reach the log.
TEST_F(HeadlessTest, TheResourceManagerAnswersScripts) {
    SetInit({"enter Renderer", "enter ResourceManager", "ClearTexture missing",
             "CreateMaterial SYSTEM/lighted", "Spawn x Nothing", "CreateTexture t 256 bogus", "exit", "exit",
             "quit"});
    auto program = RunToEnd();
    const std::vector<std::string> lines = program->Lines();
    for (const std::string warning :
         {"'Texture 'missing' not found. ", "Cannot create material 'SYSTEM/lighted'. Name already exists.",
          "ResourceManager: Cannot spawn generator. Generator class 'Nothing' not found.",
          "Cannot create texture 't'. Unknown format 'bogus'."}) {
        EXPECT_GE(Find(lines, "ResourceManager[RESOURCEMANAGER]: Warning: " + warning), 0)
            << warning << " in:\n"
            << program->Stderr();
    }
    EXPECT_GE(Find(lines, "ResourceManager[RESOURCEMANAGER]: Initialized."), 0) << program->Stderr();
}

}  // namespace

namespace {

// The display of a headless run: the start-up lines in order and the captured first frame.
struct DisplayCase {
    std::vector<std::string> config;
    std::string sizeLine;  // the screen's line after "Creating DirectX 9 device..."
    int width, height;
};

class HeadlessDisplayTest : public HeadlessTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(HeadlessDisplayTest, CreatesTheDisplayAndCapturesAnOpaqueBlackFirstFrame) {
    const DisplayCase& c = GetParam();
    SetInit({"echo \"init ran\""});
    SetConfig(c.config);
    const std::string picture = work / "frame0.png";
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_DESKTOP=1280x800");
    environment.push_back("QUILLIMET_CAPTURE=0:" + picture);
    environment.push_back("QUILLIMET_QUIT_AFTER=2");
    auto program = RunToEnd(environment);
    const std::vector<std::string> lines = program->Lines();
    int at = 0;
    for (const std::string& expected :
         {std::string("Renderer[RENDERER]: Creating DirectX 9 renderer..."),
          std::string("Screen[SCREEN]: Creating DirectX 9 device..."), "Screen[SCREEN]: " + c.sizeLine,
          std::string("Screen[SCREEN]: Trying backbuffer format ARGB32..."),
          std::string("Screen[SCREEN]: Device successfully created."),
          std::string("Renderer[RENDERER]: Device initialized.")}) {
        const int found = Find(lines, expected, at);
        EXPECT_GE(found, 0) << "'" << expected << "' missing or out of order in:\n" << program->Stderr();
        if (found >= 0) {
            at = found + 1;
        }
    }
    bool sizeLogged = false;
    for (const std::string& line : lines) {
        unsigned size = 0;
        sizeLogged =
            sizeLogged || std::sscanf(line.c_str(), "Renderer[RENDERER]: MaxTextureSize: %u", &size) == 1;
    }
    EXPECT_TRUE(sizeLogged) << program->Stderr();

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(picture.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << program->Stderr();
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // The interface's top fader covers the first frame in black; an ARGB back buffer keeps the alpha
    // of its blend, which has just begun to clear. The pointer below it shows through no more than
    // that: a channel of at most 255 - 0xF0.
    size_t unlike = 0;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        unlike += pixels[i * 4] > 0x0F || pixels[i * 4 + 1] > 0x0F || pixels[i * 4 + 2] > 0x0F ||
                  pixels[i * 4 + 3] < 0xF0;
    }
    EXPECT_EQ(unlike, 0u);
    stbi_image_free(pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HeadlessDisplayTest,
    ::testing::Values(DisplayCase{{"screensize 640 480", "fullscreen 0"}, "Window 640X480.", 640, 480},
                      DisplayCase{{"fullscreen 1", "screensize 0 0"}, "Fullscreen 1280X800.", 1280, 800}));

}  // namespace

namespace {

// The console view in the real program: opened by the input file, it shows the typed line in its
// input row and the ran line's output in the rows above; Escape hides it again.
TEST_F(HeadlessTest, TheConsoleViewShowsTheOpenConsoleAndHidesWhenItCloses) {
    // The view's glyphs from the build's font.
    const std::filesystem::path built = std::filesystem::path(QUILLIMET_BINARY).parent_path() / "Data";
    const std::string font = "Textures/Fonts/system.otx";
    const std::filesystem::path copy = work / ("Data/" + font);
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(built / font, copy);
    SetInit({"echo \"waiting for input\""});
    SetConfig({"screensize 640 480", "fullscreen 0"});
    // 0.05 s a frame: the console opens after 2.5 s, when the screen has settled. The pointer waits
    // in the bottom right corner, away from the rows.
    WriteBytes(work / "input.txt",
               CrLf({"1 move 600 440", "50 console", "50 text echo view-line", "60 keydown Return",
                     "61 keyup Return", "70 keydown Escape", "71 keyup Escape"}));
    const std::string typed = work / "typed.png";
    const std::string ran = work / "ran.png";
    const std::string closed = work / "closed.png";
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
    environment.push_back("QUILLIMET_FIXED_DT=0.05");
    environment.push_back("QUILLIMET_CAPTURE=55:" + typed + ",65:" + ran + ",78:" + closed);
    environment.push_back("QUILLIMET_QUIT_AFTER=80");
    auto program = RunToEnd(environment);
    const std::vector<std::string> lines = program->Lines();
    EXPECT_GE(Find(lines, "view-line"), 0) << program->Stderr();

    const Picture open(typed), after(ran), shut(closed);
    ASSERT_EQ(open.width, 640) << program->Stderr();
    ASSERT_EQ(after.width, 640);
    ASSERT_EQ(shut.width, 640);
    // Row r spans r * 24 to (r + 1) * 24 interface units, 0.4 pixels each at 480 pixels high.
    auto band = [](int row) {
        return std::pair<int, int>{int(row * 24 * 0.4f), int((row + 1) * 24 * 0.4f) + 1};
    };
    const auto [inputTop, inputBottom] = band(16);
    const auto [ranTop, ranBottom] = std::pair<int, int>{band(13).first, band(15).second};
    EXPECT_GT(open.LitIn(inputTop, inputBottom), 40) << "the typed line is not drawn";
    EXPECT_GT(open.LitIn(0, inputTop), 40) << "no log rows are drawn";
    // After Return the line moved up into the log: the rows above the input row hold the prompt line,
    // "view-line" and a blank line; the input row only the prompt.
    EXPECT_GT(after.LitIn(ranTop, ranBottom), 40);
    EXPECT_LT(after.LitIn(inputTop, inputBottom), open.LitIn(inputTop, inputBottom));
    // Closed, the view is hidden: nothing lit where its rows were.
    EXPECT_EQ(shut.LitIn(0, inputBottom), 0);
}

// ---- Quit signals ------------------------------------------------------------------------------

// A run busy in a long script (ten runs of ten, eight files deep: 10^8 lines) never gets back to its
// message loop: one signal ends it once the second it waits has run out, a second one at once.
TEST_F(HeadlessTest, AQuitSignalEndsARunBusyInALongScript) {
    SetInit({"echo \"busy\"", "run Scripts/n1", "run Scripts/n1", "run Scripts/n1", "run Scripts/n1",
             "run Scripts/n1", "run Scripts/n1", "run Scripts/n1", "run Scripts/n1", "run Scripts/n1",
             "run Scripts/n1", "quit"});
    for (int i = 1; i <= 7; ++i) {
        const std::string line = i < 7 ? "run Scripts/n" + std::to_string(i + 1) : std::string("SFXVolume 1");
        WriteBytes(work / ("Data/Scripts/n" + std::to_string(i) + ".osc"),
                   CrLf(std::vector<std::string>(10, line)));
    }
    struct Case {
        std::vector<int> signals;
        const char* line;
    };
    const Case cases[] = {
        {{SIGTERM}, "Quit signal not taken up within a second (busy): ending at once."},
        // Two of one kind can merge into one delivery while the process waits for a core; two kinds
        // are both delivered, in either order.
        {{SIGINT, SIGTERM}, "Second quit signal: ending at once."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Program program(work.Path(), Environment());
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.WaitForText("busy\n")) << program.Stderr();
        for (int number : c.signals) {
            program.Signal(number);
            ::usleep(20000);
        }
        // Ended by the signal (the script alone would run for minutes and end with "quit" and 0); which
        // path ended it is told by its line, not by a clock that a loaded machine stretches.
        EXPECT_EQ(program.Wait(), -1);
        EXPECT_NE(std::find(c.signals.begin(), c.signals.end(), program.EndSignal()), c.signals.end())
            << program.Stderr();
        EXPECT_GE(Find(program.Lines(), c.line), 0) << program.Stderr();
    }
}

// An idle run takes one signal as a click on the close box: the quit sequence runs and it exits with 0.
TEST_F(HeadlessTest, OneQuitSignalEndsAnIdleRunThroughTheQuitSequence) {
    SetInit({"echo \"idle\""});
    Program program(work.Path(), Environment());
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForText("Orbel: Application initialized.")) << program.Stderr();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0) << program.Stderr();
    EXPECT_EQ(program.EndSignal(), 0);
    const std::vector<std::string> lines = program.Lines();
    EXPECT_GE(Find(lines, "System: Close..."), 0) << program.Stderr();
    EXPECT_EQ(program.Stderr().find("ending at once"), std::string::npos) << program.Stderr();
}

}  // namespace

#include "GoldenPicture.h"
#include "PictureWriter.h"

namespace {

// A world loaded by the start-up script: the frames fade through the load screen and then draw the
// world's camera view of a grid in linear fog; a frame well after the load matches its golden
// picture. Regenerate after a deliberate change by copying build/golden-failures/world.png over it.
TEST_F(HeadlessTest, AWorldLoadedAtStartUpIsDrawnThroughItsCamera) {
    WriteBytes(
        work / "Data/Worlds/test.osc",
        CrLf({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 0 0 -100", "<", "SpawnEntity Grid GRID",
              "> Grid", "sp Size 10", "sp Color FFFFFFFF", "sp ColorHighlight FFFFFF00", "<",
              "sp FogType fog_linear", "sp FogColor FF4080C0", "sp FogStart 50", "sp FogEnd 150"}));
    SetInit({"LoadWorld test"});
    SetConfig({"screensize 800 600", "customcursors 0"});
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures";
    std::filesystem::create_directories(failures);
    const std::string picture = failures + "/world.png";
    std::filesystem::remove(picture);
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_DESKTOP=1280x800");
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    environment.push_back("QUILLIMET_CAPTURE=300:" + picture);
    environment.push_back("QUILLIMET_QUIT_AFTER=705");
    auto program = RunToEnd(environment);
    EXPECT_EQ(program->Stderr().find("Error: "), std::string::npos) << program->Stderr();
    EXPECT_TRUE(golden::Matches(picture, std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/world.png"))
        << program->Stderr();
}

}  // namespace

namespace {

// A level in the real program: read at start-up and by "LoadLevel", its immediate light shown as
// the world's fog and its queued lines run after their wait once the world stands.
TEST_F(HeadlessTest, ALoadedLevelRunsItsQueuedLinesAndShowsItsFogColour) {
    WriteBytes(work / "Data/Scripts/Levels/test.osc",
               CrLf({"sp World test", "sp DayTime 20", "echo level-read",
                     "setlight 0 ff3366cc 20242424 ffffffff 0.7 60 0 30 0 1000", "Script \"wait 1\"",
                     "Script \"echo after-wait\"", "Script \"starttimer\""}));
    WriteBytes(
        work / "Data/Worlds/test.osc",
        CrLf({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 0 0 -100", "<", "SpawnEntity Grid GRID",
              "> Grid", "sp Size 10", "sp Color FFFFFFFF", "sp ColorHighlight FFFFFF00", "<",
              "sp FogType fog_linear", "sp FogColor FF4080C0", "sp FogStart 50", "sp FogEnd 150"}));
    SetInit({"LoadLevel test"});
    // A level runs its lines while the in-game interface plays, which needs a current player.
    WriteBytes(userRoot / "TrevinorGames/Quillimet/profile0.osc", CrLf({"sp PlayerName Tester"}));
    SetConfig({"screensize 800 600", "fullscreen 0", "customcursors 0", "LastProfile profile0"});
    const std::string picture = work / "level.png";
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    environment.push_back("QUILLIMET_DESKTOP=1280x800");
    environment.push_back("QUILLIMET_CAPTURE=1000:" + picture);
    environment.push_back("QUILLIMET_QUIT_AFTER=1401");
    auto program = RunToEnd(environment);
    const std::vector<std::string> lines = program->Lines();
    const int read = Find(lines, "level-read");
    ASSERT_GE(read, 0) << program->Stderr();
    EXPECT_GT(Find(lines, "after-wait", read), read) << program->Stderr();

    const Picture frame(picture);
    ASSERT_EQ(frame.width, 800) << program->Stderr();
    ASSERT_EQ(frame.height, 600);
    // The background is the level's fog colour (33 66 cc), not the world's (40 80 c0); the rows
    // above the in-game interface's bottom bar are counted.
    constexpr int ROWS = 480;
    int level = 0, worldFog = 0;
    for (size_t i = 0; i < size_t(800) * ROWS * 4; i += 4) {
        const uint8_t* p = &frame.rgba[i];
        level += p[0] == 0x33 && p[1] == 0x66 && p[2] == 0xCC;
        worldFog += p[0] == 0x40 && p[1] == 0x80 && p[2] == 0xC0;
    }
    EXPECT_GT(level, 800 * ROWS * 9 / 10);
    EXPECT_EQ(worldFog, 0);
}

// The game's states as the player sees them, in frames of play: the start-up curtain, the world in
// its fog colour after the first load, a load typed into the console fading through white and back
// (the frames of the load itself are not counted), and "quit" typed last darkening to the end.
TEST_F(HeadlessTest, ALevelLoadFadesThroughWhiteAndQuitFadesToBlack) {
    // A level's light sets the world's fog every frame (white by default): this one keeps its world's.
    WriteBytes(work / "Data/Scripts/Levels/t_01.osc",
               CrLf({"sp World t_world", "setlight 0 ff3060a0 20242424 ffffffff 0.7 60 0 30 0 1000"}));
    WriteBytes(work / "Data/Worlds/t_world.osc", CrLf({"sp FogColor FF3060A0"}));
    WriteBytes(userRoot / "TrevinorGames/Quillimet/profile0.osc", CrLf({"sp PlayerName Tester"}));
    SetConfig({"screensize 640 480", "fullscreen 0"});
    SetInit({"LastProfile profile0", "LoadLevel t_01"});
    std::vector<std::string> input = {"0 move 0 0"};
    for (const auto& [frame, line] :
         std::vector<std::pair<int, std::string>>{{200, "LoadLevel t_01"}, {320, "quit"}}) {
        input.push_back(std::to_string(frame) + " console");
        input.push_back(std::to_string(frame + 1) + " text " + line);
        input.push_back(std::to_string(frame + 2) + " keydown Return");
        input.push_back(std::to_string(frame + 2) + " keyup Return");
        input.push_back(std::to_string(frame + 3) + " keydown Escape");
        input.push_back(std::to_string(frame + 3) + " keyup Escape");
    }
    WriteBytes(work / "input.txt", CrLf(input));
    const std::vector<int> frames = {0, 150, 220, 300, 345};
    std::string captures;
    for (int frame : frames) {
        captures += (captures.empty() ? "" : ",") + std::to_string(frame) + ":" +
                    (work / (std::to_string(frame) + ".png"));
    }
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    environment.push_back("QUILLIMET_DESKTOP=1280x800");
    environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
    environment.push_back("QUILLIMET_CAPTURE=" + captures);
    auto program = RunToEnd(environment);
    EXPECT_EQ(program->Stderr().find("entered off the device's thread"), std::string::npos)
        << program->Stderr();

    auto centre = [&](int frame) {
        const Picture picture(work / (std::to_string(frame) + ".png"));
        EXPECT_EQ(picture.width, 640) << "frame " << frame << "\n" << program->Stderr();
        std::vector<int> rgb = {0, 0, 0};
        if (picture.width == 640 && picture.height == 480) {
            const uint8_t* p = &picture.rgba[(size_t(240) * 640 + 320) * 4];
            rgb = {p[0], p[1], p[2]};
        }
        return rgb;
    };
    const std::vector<int> fog = {0x30, 0x60, 0xA0};
    auto near = [](const std::vector<int>& a, const std::vector<int>& b) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(a[i] - b[i]) > 2) {
                return false;
            }
        }
        return true;
    };
    EXPECT_EQ(centre(0), (std::vector<int>{0, 0, 0})) << "the start-up curtain";
    EXPECT_TRUE(near(centre(150), fog)) << "the world in its fog";
    const std::vector<int> fading = centre(220);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(fading[i], fog[i] + 2) << "on its way to white";
        EXPECT_LT(fading[i], 253) << "not yet white";
    }
    EXPECT_TRUE(near(centre(300), fog)) << "the world again after the load";
    const std::vector<int> quitting = centre(345);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(quitting[i], fog[i] - 2) << "the curtain darkens";
    }
}

// The input file's click lines in the real program: each aims the pointer through the camera until
// the world hovers the entity, then presses; a pest loses health to a left click; a name that is
// not there and an entity out of view are warned about once each, and the lines after them run.
TEST_F(HeadlessTest, ClickLinesPressOnEntitiesThroughTheCamera) {
    WriteBytes(work / "Data/Worlds/test.osc", CrLf({"SpawnEntity Camera CAMERA",
                                                    "> Camera",
                                                    "sp Position 0 0 -100",
                                                    "<",
                                                    "SpawnEntity ball MOUSEDETECTORSPHERE",
                                                    "> ball",
                                                    "sp Position 20 0 0",
                                                    "<",
                                                    "SpawnEntity ball2 MOUSEDETECTORSPHERE",
                                                    "> ball2",
                                                    "sp Position 0 20 0",
                                                    "<",
                                                    "SpawnEntity far MOUSEDETECTORSPHERE",
                                                    "> far",
                                                    "sp Position 5000 0 0",
                                                    "<",
                                                    "SpawnEntity pest1 BUG",
                                                    "> pest1",
                                                    "SetBugClass runner",
                                                    "sp Position -20 0 0",
                                                    "sp Save_Health 3",
                                                    "<"}));
    WriteBytes(work / "Data/Scripts/Bugs/runner.osc", CrLf({"sp MaxHealth 3"}));
    SetInit({"LoadWorld test"});
    SetConfig({"screensize 640 480", "customcursors 0"});
    WriteBytes(work / "input.txt",
               CrLf({"150 click ball", "150 click pest1", "150 rightclick ball2", "150 click ball 0.5 0 0",
                     "150 click nobody", "150 click far", "150 console", "150 text echo clicks-done",
                     "150 keydown Return", "150 keyup Return", "151 text GameWorld/pest1/pp Save_Health",
                     "151 keydown Return", "151 keyup Return", "152 text quit", "152 keydown Return"}));
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    environment.push_back("QUILLIMET_QUIT_AFTER=1400");
    auto program = RunToEnd(environment);
    const std::string& err = program->Stderr();
    auto count = [&err](const std::string& text) {
        int n = 0;
        for (size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1)) {
            n++;
        }
        return n;
    };
    EXPECT_EQ(count("Input: click 'nobody' not reached."), 1) << err;
    EXPECT_EQ(count("Input: click 'far' not reached."), 1) << err;
    for (const char* reached : {"'ball'", "'ball2'", "'pest1'"}) {
        EXPECT_EQ(count(std::string("Input: click ") + reached), 0) << reached << "\n" << err;
    }
    EXPECT_EQ(count("clicks-done"), 2) << "the lines after the clicks still run\n" << err;
    EXPECT_GT(err.find("clicks-done"), err.find("Input: click 'far' not reached."))
        << "they wait for the clicks";
    EXPECT_NE(err.find("Save_Health 2"), std::string::npos) << err;
}

// The level editor drives a loaded world: edit mode and the create mode come as its lines, a left
// press from the input file over the ground creates a waypoint there, and "quit" ends the run.
TEST_F(HeadlessTest, TheEditorCreatesAWaypointWhereTheMousePresses) {
    WriteBytes(work / "Data/Worlds/test.osc",
               CrLf({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 0 0 -100", "<"}));
    SetInitEditor({"LoadWorld test"});
    SetConfig({"screensize 640 480", "customcursors 0"});
    // Lines that come while the load's job is queued are dropped, so the editor waits for the tree
    // the load's entities bring; the input file presses every 50 frames until one lands in edit
    // mode (the window is 640 x 480, its middle looks at the ground's origin, where the world's own lights
    // stand). Frames run at the machine's pace while this side reads the socket, so on a busy machine
    // edit mode can come many frames late: the presses go on far past it, and "quit" ends the run.
    std::vector<std::string> input = {"20 move 420 300"};
    for (int frame = 50; frame <= 29900; frame += 50) {
        input.push_back(std::to_string(frame) + " buttondown left");
        input.push_back(std::to_string(frame + 2) + " buttonup left");
    }
    WriteBytes(work / "input.txt", CrLf(input));
    TestEditor editor(runtime / "editor.sock");
    ASSERT_TRUE(editor.IsListening());
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
    environment.push_back("QUILLIMET_QUIT_AFTER=30400");
    Program program(work.Path(), environment);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(editor.Accept());
    std::string name, data;
    while (editor.ReadMessage(name, data) && name != "start") {
    }
    ASSERT_EQ(name, "start");
    while (editor.ReadMessage(name, data) && name != "treedata") {
    }
    ASSERT_EQ(name, "treedata") << "the loaded world's refresh";
    ASSERT_TRUE(editor.Write(Frame("> Editor")));
    ASSERT_TRUE(editor.Write(Frame("EditMode 1")));
    ASSERT_TRUE(editor.Write(Frame("FunctionMode 5")));
    bool typeList = false, created = false;
    while (!created && editor.ReadMessage(name, data)) {
        typeList = typeList || name == "entitytypelist";
        created = name == "treedata" && data.find("Unnamed\r\n") != std::string::npos;
    }
    EXPECT_TRUE(typeList);
    EXPECT_TRUE(created) << program.Stderr();
    ASSERT_TRUE(editor.ReadMessage(name, data));
    while (name == "consoleoutput" || name == "materiallist") {
        ASSERT_TRUE(editor.ReadMessage(name, data));
    }
    EXPECT_EQ(name, "entityproperties");
    EXPECT_EQ(data.rfind("Unnamed\r\nWAYPOINT\r\n", 0), 0u) << data;
    // The edited world is saved into the data folder with the new waypoint, and without the
    // editor's grids, its ray and its markers.
    ASSERT_TRUE(editor.Write(Frame("<")));
    ASSERT_TRUE(editor.Write(Frame("SaveWorld edited")));
    ASSERT_TRUE(editor.Write(Frame("quit")));
    EXPECT_EQ(program.Wait(), 0) << program.Stderr();
    const std::string saved = ReadBytes(work / "Data/Worlds/edited.osc");
    EXPECT_NE(saved.find("SpawnEntity \"Unnamed\" \"WAYPOINT\"\r\n"), std::string::npos) << saved;
    for (const char* left : {"MainGrid", "SupportGrid", "SelectRayCast", "GameRayCast", "GRID", "EO_"}) {
        EXPECT_EQ(saved.find(left), std::string::npos) << left << " in:\n" << saved;
    }
}

}  // namespace

namespace {

constexpr int STATIC_COLUMNS = 290;  // the static prop's side of the props frame
// From the level's eye: the static prop's side, and the columns between the props where the text
// stands (its glyphs move while it holds, so they are counted, not compared).
constexpr int LEVEL_STATIC_COLUMNS = 272;
constexpr std::pair<int, int> LEVEL_TEXT_COLUMNS{276, 331};

// Pixels of columns left .. right - 1 that differ between two pictures of the same size.
int ChangedIn(const Picture& a, const Picture& b, int left, int right) {
    int changed = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = left; x < right; ++x) {
            const size_t at = (size_t(y) * size_t(a.width) + size_t(x)) * 4;
            changed += a.rgba[at] != b.rgba[at] || a.rgba[at + 1] != b.rgba[at + 1] ||
                       a.rgba[at + 2] != b.rgba[at + 2];
        }
    }
    return changed;
}

// Writes the first columns of a picture as a PNG file of their own.
bool WriteLeftColumns(const Picture& whole, int columns, const std::string& path) {
    std::vector<uint8_t> left;
    for (int y = 0; y < whole.height; ++y) {
        const auto row = whole.rgba.begin() + std::ptrdiff_t(y) * whole.width * 4;
        left.insert(left.end(), row, row + columns * 4);
    }
    return WritePng(path, columns, whole.height, left);
}

// A static prop on the left and an animated one on the right, lit by a LIGHT entity, from
// modeltool's rig, with the eye's and the look's waypoints.
std::vector<std::string> PropsWorld() {
    return {"SpawnEntity Camera CAMERA",
            "> Camera",
            "sp Position 0 1.25 -9",
            "<",
            "SpawnEntity light LIGHT",
            "> light",
            "sp Direction 0.4 0.3 1",
            "<",
            "SpawnEntity rock STATIC",
            "> rock",
            "sp Position -1.5 0 0",
            "sp Model test/rig",
            "<",
            "SpawnEntity mill ANIMATED",
            "> mill",
            "sp Animation test/rig_bend",
            "sp Model test/rig",
            "sp Position 1.5 0 0",
            "<",
            "SpawnEntity wpEye WAYPOINT",
            "> wpEye",
            "sp Position 0 0 -9",
            "<",
            "SpawnEntity wpLook WAYPOINT"};
}

// A static prop on the left and an animated one on the right, lit by a LIGHT entity: the left part of
// the frame 2 s in matches its golden picture (the bend's phase hangs on when the load ends, which
// the job thread decides); a quarter of the bend later only the animated prop has moved.
// Regenerate after a deliberate change by copying build/golden-failures/props.png over it.
TEST_F(HeadlessTest, PropsAreLitAndOnlyTheAnimatedOneMoves) {
    const std::string command =
        std::string("'") + MODELTOOL_BINARY + "' rig '" + (work / "Data") + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    WriteBytes(work / "Data/Worlds/props.osc", CrLf(PropsWorld()));
    SetInit({"LoadWorld props"});
    SetConfig({"screensize 640 480", "customcursors 0"});
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures";
    std::filesystem::create_directories(failures);
    const std::string picture = failures + "/props.png";
    const std::string frame = work / "frame.png";
    const std::string first = work / "first.png";
    const std::string later = work / "later.png";
    std::filesystem::remove(picture);
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    // The bend swings once in 2 s: 25 frames are a quarter of it.
    environment.push_back("QUILLIMET_CAPTURE=100:" + frame + ",110:" + first + ",135:" + later);
    environment.push_back("QUILLIMET_QUIT_AFTER=540");
    auto program = RunToEnd(environment);
    EXPECT_EQ(program->Stderr().find("Error: "), std::string::npos) << program->Stderr();
    const Picture a(first), b(later);
    ASSERT_EQ(a.width, 640) << program->Stderr();
    ASSERT_EQ(b.width, 640);
    EXPECT_EQ(ChangedIn(a, b, 0, STATIC_COLUMNS), 0) << "the static prop stays";
    EXPECT_GT(ChangedIn(a, b, STATIC_COLUMNS, 640), 100) << "the animated prop bends";
    const Picture whole(frame);
    ASSERT_EQ(whole.width, 640);
    ASSERT_TRUE(WriteLeftColumns(whole, STATIC_COLUMNS, picture));
    EXPECT_TRUE(golden::Matches(picture, std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/props.png"))
        << program->Stderr();
}

// The same props played as a level, with no player current (so the in-game interface stays in its
// first mode and shows nothing): its queued lines jump the eye and the look to their waypoints and
// put a text on the screen. 2 s in the text holds; a quarter of the bend later only the animated
// prop has moved; 5 s in the text has gone, and so has its holder from the world. The bend's phase
// and the text's place hang on when the job thread ends the load, so the static prop's side of both
// frames is compared with one golden picture (the eye stands still by then) and the text's glyphs
// are counted. Regenerate after a deliberate change by copying
// build/golden-failures/levelcam_after.png over tests/game/golden/levelcam.png.
TEST_F(HeadlessTest, ALevelMovesTheCameraAndShowsAScreenText) {
    const std::string command =
        std::string("'") + MODELTOOL_BINARY + "' rig '" + (work / "Data") + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::filesystem::path built = std::string(QUILLIMET_BUILD_DIR) + "/Data";
    // The build's fonts, which the program only reads.
    std::filesystem::create_directories(work / "Data/Textures");
    std::filesystem::create_directory_symlink(built / "Textures/Fonts", work / "Data/Textures/Fonts");
    std::filesystem::create_directory_symlink(built / "FontMetrics", work / "Data/FontMetrics");
    WriteBytes(work / "Data/Scripts/lang0.oln", LanguageBytes({{"GUI_OK", "OK"}, {"T_POP", "Pop!"}}));
    WriteBytes(work / "Data/Worlds/props.osc", CrLf(PropsWorld()));
    WriteBytes(work / "Data/Scripts/Levels/props.osc",
               CrLf({"sp World props", "Script \"cam jump wpEye 1\"", "Script \"camt jump wpLook 1\"",
                     "Script \"guitext 4 T_POP 64 0 0 ffffffff ffff8000 2 0\""}));
    SetInit({"LoadLevel props"});
    SetConfig({"screensize 640 480", "customcursors 0"});
    // The run ends by a typed "quit", counted in frames of play as the captures are.
    WriteBytes(
        work / "input.txt",
        CrLf({"251 console", "251 text GameWorld/listmodules", "251 keydown Return", "251 keyup Return",
              "251 console", "253 console", "253 text quit", "253 keydown Return", "253 keyup Return"}));
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures";
    std::filesystem::create_directories(failures);
    const std::string holding = work / "holding.png";
    const std::string gone = work / "gone.png";
    const std::string first = work / "first.png";
    const std::string later = work / "later.png";
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
    environment.push_back("QUILLIMET_CAPTURE=100:" + holding + ",110:" + first + ",135:" + later +
                          ",250:" + gone);
    environment.push_back("QUILLIMET_QUIT_AFTER=3000");  // a backstop: every frame counts, loads too
    auto program = RunToEnd(environment);
    EXPECT_EQ(program->Stderr().find("Error: "), std::string::npos) << program->Stderr();
    const Picture a(first), b(later);
    ASSERT_EQ(a.width, 640) << program->Stderr();
    ASSERT_EQ(b.width, 640);
    EXPECT_EQ(ChangedIn(a, b, 0, LEVEL_STATIC_COLUMNS), 0) << "the static prop stays";
    EXPECT_GT(ChangedIn(a, b, LEVEL_TEXT_COLUMNS.second, 640), 100) << "the animated prop bends";
    // The text's glyphs (white above, orange below, on the white fog) between the two props.
    auto textPixels = [](const Picture& picture) {
        int orange = 0;
        for (int y = 230; y < 275; ++y) {
            for (int x = LEVEL_TEXT_COLUMNS.first; x < LEVEL_TEXT_COLUMNS.second; ++x) {
                const uint8_t* p = &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
                orange += p[0] > 200 && p[2] < 200;
            }
        }
        return orange;
    };
    struct Shot {
        const std::string& taken;
        const char* name;
        bool text;
    };
    for (const Shot& shot : {Shot{holding, "levelcam_text", true}, Shot{gone, "levelcam_after", false}}) {
        SCOPED_TRACE(shot.name);
        const Picture whole(shot.taken);
        ASSERT_EQ(whole.width, 640);
        if (shot.text) {
            EXPECT_GT(textPixels(whole), 20) << "the text holds";
        } else {
            EXPECT_EQ(textPixels(whole), 0) << "the text has gone";
        }
        const std::string picture = failures + "/" + shot.name + ".png";
        ASSERT_TRUE(WriteLeftColumns(whole, LEVEL_STATIC_COLUMNS, picture));
        EXPECT_TRUE(golden::Matches(picture, std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/levelcam.png"))
            << program->Stderr();
    }
    // The modules typed out 5 s in: the world's own, and no text holder left.
    const std::string& err = program->Stderr();
    const size_t listed = err.find("Submodules of current module:");
    ASSERT_NE(listed, std::string::npos) << err;
    const std::string list = err.substr(listed, err.find("\n \n", listed) - listed);
    EXPECT_NE(list.find(" rock[STATIC]"), std::string::npos) << list;
    EXPECT_EQ(list.find("[TEXTHOLDER]"), std::string::npos) << list;
}

// Three flower beds restored from saved lines, seen from above: the empty bed shows its ring, the
// bed that waits for water (10 of its 40 s left) its part-full drop with the warning, and the
// blooming one with a nectar waiting (lying off screen, so that only the icons count) no need icon. Lit
// pixels are counted around each bed's place on screen (8.8 pixels a unit at 60 units from the camera).
TEST_F(HeadlessTest, RestoredFlowerBedsShowTheirRingAndTheirDrop) {
    const std::filesystem::path built = std::filesystem::path(QUILLIMET_BINARY).parent_path() / "Data";
    for (const char* texture :
         {"Particles/bubble_01", "gui/main/drop_a_a", "gui/main/drop_a_b", "gui/main/drop_a_c",
          "gui/main/drop_a_pipe", "gui/main/compost_sp_a", "gui/gizmos/instant_01"}) {
        const std::filesystem::path copy = work / (std::string("Data/Textures/") + texture + ".otx");
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(built / (std::string("Textures/") + texture + ".otx"), copy);
    }
    for (const char* species : {"flower_02", "flower_03"}) {
        WriteBytes(work / (std::string("Data/Scripts/Flowers/") + species + ".osc"),
                   CrLf({"sp ScaleFactor 1", "sp WaterNeed 1", "sp RewaterNeed 1", "sp WaterTime 40",
                         "sp WaterMidTime 5", "sp NectarMidTime 5", "sp Nectars 2", "sp Bloomings 2"}));
    }
    WriteBytes(work / "Data/Worlds/field_v.osc", CrLf({"SpawnEntity Camera CAMERA",
                                                       "> Camera",
                                                       "sp Position 0 0 -60",
                                                       "<",
                                                       "SpawnEntity empty FLOWER",
                                                       "> empty",
                                                       "sp Position -20 0 0",
                                                       "<",
                                                       "SpawnEntity thirsty FLOWER",
                                                       "> thirsty",
                                                       "sp Save_FlowerIndex 1",
                                                       "sp Position 0 0 0",
                                                       "sp Save_State 3",
                                                       "sp Save_WateringsLeft 1",
                                                       "sp Save_WaterMidTimer 0",
                                                       "sp Save_WaterTimerMax 40",
                                                       "sp Save_WaterTimer 10",
                                                       "<",
                                                       "SpawnEntity nectar COLLECTIBLE",
                                                       "> nectar",
                                                       "sp Save_ClassID 1",
                                                       "sp Position 200 0 -3",
                                                       "<",
                                                       "SpawnEntity bloom FLOWER",
                                                       "> bloom",
                                                       "sp Save_FlowerIndex 2",
                                                       "sp Position 20 0 0",
                                                       "sp Save_State 4",
                                                       "sp Save_NectarMidTimer 5",
                                                       "sp Save_NectarID nectar",
                                                       "<"}));
    SetInit({"LoadWorld field_v"});
    SetConfig({"screensize 800 600", "customcursors 0"});
    const std::string picture = work / "field_v.png";
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_DESKTOP=1280x800");
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    environment.push_back("QUILLIMET_CAPTURE=160:" + picture);
    environment.push_back("QUILLIMET_QUIT_AFTER=555");
    auto program = RunToEnd(environment);
    EXPECT_EQ(program->Stderr().find("Error: "), std::string::npos) << program->Stderr();
    const Picture frame(picture);
    ASSERT_EQ(frame.width, 800) << program->Stderr();
    auto litAround = [&frame](int cx, int cy, int half) {
        int lit = 0;
        for (int y = cy - half; y <= cy + half; ++y) {
            for (int x = cx - half; x <= cx + half; ++x) {
                const uint8_t* p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
                lit += p[0] > 16 || p[1] > 16 || p[2] > 16;
            }
        }
        return lit;
    };
    EXPECT_GT(litAround(224, 300, 20), 10) << "the empty bed's ring";
    EXPECT_GT(litAround(400, 292, 24), 300) << "the drop over the bed that waits for water";
    EXPECT_EQ(litAround(576, 300, 20), 0) << "no need icon over the blooming bed";
    EXPECT_EQ(litAround(100, 100, 40), 0) << "the rest of the field is dark";
}

}  // namespace

namespace {

// Edit mode as the editor's user sees it: both grids, the markers of a prop and two waypoints with
// their labels, the first waypoint's marker selected, the red connection lines between them, and the world's
// own lights and jars at the origin under the resting mouse. The program draws with the build's fonts and
// textures. Regenerate after a deliberate change by copying build/golden-failures/editmode.png over it.
TEST_F(HeadlessTest, EditModeShowsGridsMarkersLabelsAndConnections) {
    std::filesystem::copy(std::string(QUILLIMET_BUILD_DIR) + "/Data", work / "Data",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // Without the first menu level the menus stay hidden, as in a Data set of the editor's own.
    std::filesystem::remove(work / "Data/Scripts/Levels/mainmenu_01.osc");
    WriteBytes(
        work / "Data/Worlds/test.osc",
        CrLf({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 0 0 -70", "<", "SpawnEntity Rock STATIC",
              "> Rock", "sp Position 20 0 0", "<", "SpawnEntity PathA WAYPOINT", "> PathA",
              "sp Position -20 10 0", "ConnectTo Rock", "<", "SpawnEntity PathB WAYPOINT", "> PathB",
              "sp Position -20 -20 0", "ConnectTo PathA", "ConnectTo Rock", "<"}));
    SetInit({"LoadWorld test", "> Editor", "EditMode 1", "FunctionMode 1", "<"});
    SetConfig({"screensize 800 600", "customcursors 0"});
    // A click on the first waypoint's marker selects it, which brings the support grid to it; then the
    // pointer rests on bare ground. The run is full screen: the 800 x 600 picture fills the offscreen
    // driver's 1024 x 768 screen, whose pixels the input file gives (PathA's marker at (252, 224) of
    // the picture is at (323, 287) there).
    WriteBytes(work / "input.txt",
               CrLf({"150 move 323 287", "200 buttondown left", "204 buttonup left", "206 move 896 666"}));
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures";
    std::filesystem::create_directories(failures);
    const std::string picture = failures + "/editmode.png";
    std::filesystem::remove(picture);
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
    environment.push_back("QUILLIMET_DESKTOP=1280x800");
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    environment.push_back("QUILLIMET_CAPTURE=400:" + picture);
    environment.push_back("QUILLIMET_QUIT_AFTER=805");
    auto program = RunToEnd(environment);
    EXPECT_TRUE(golden::Matches(picture, std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/editmode.png"))
        << program->Stderr();
}

// A short level played to the end of its day with the in-game interface: the shop's start button is
// clicked through the input file, the level pays 150 against a goal of 100, the pointer rests on a
// seed box, the clock runs out, and 8 s after the result the HUD is taken away. The shop, play and
// result frames match their golden pictures; the profile on disk holds the pay and the level.
// Regenerate after a deliberate change by copying build/golden-failures/hud_run_*.png over them,
// after looking at them.
TEST_F(HeadlessTest, ALevelPlaysThroughTheShopToTheEndOfItsDay) {
    for (const char* folder :
         {"Textures/gui", "Textures/Particles", "Textures/Fonts", "FontMetrics", "Audio"}) {
        const std::filesystem::path link = work / (std::string("Data/") + folder);
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_symlink(std::string(QUILLIMET_BUILD_DIR) + "/Data/" + folder, link);
    }
    const LanguageTexts texts = {
        {"GUI_START", "Start"},
        {"GUI_SHOP", "Shop"},
        {"GUI_GOAL", "Goal"},
        {"GUI_EXPERT", "Expert"},
        {"ITEM_SEEDBOX", "Rose seeds"},
        {"GUI_VALUE", "Care and reward:"},
        {"GUI_PERJAR", "/jar"},
        {"FLOWER_01_DESC", "Likes the sun."},
        {"GUI_GOALREACHED", "Goal\nreached!"},
        {"GUI_ENDOFDAY", "End of the day"},
        {"GUI_MONEYEARNED", "Money earned:"},
        {"GUI_ENDREACHEDGOAL", "Goal reached"},
        {"HINT_BOX_LGOAL", "You reached the goal!"},
        {"HINT_BOX_END_GOAL_A", "Well done."},
        {"HINT_BOX_END_GOAL_B", "Nicely done."},
    };
    WriteBytes(work / "Data/Scripts/lang0.oln", LanguageBytes(texts));
    WriteBytes(work / "Data/Scripts/Levels/hudtest.osc",
               CrLf({"sp World hudtest", "sp DayTime 8", "sp MoneyGoal 100", "sp MoneyExpert 200",
                     "sp PowerUpType0 6", "sp PowerUpType1 6", "sp PowerUpType2 6",
                     "setlight 0 ff4080c0 ff404040 ffffffff 0.7 60 0 30 50 150", "Script \"wait 0.1\"",
                     "Script \"shop\"", "Script \"start\"", "Script \"wait 1\"",
                     "Script \"sp LevelMoney 150\"", "Script \"wait 6\"", "Script \"starttimer\""}));
    // The seed box stands where the playing camera looks; the bed is out of view.
    WriteBytes(work / "Data/Worlds/hudtest.osc",
               CrLf({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 0 0 -100", "<",
                     "SpawnEntity bed_1 FLOWER", "> bed_1", "sp Position 400 400 0", "<"}));
    WriteBytes(work / "Data/Scripts/Items/seedbox.osc",
               CrLf({"sp WorldID hudtest", "sp Model test/item", "sp ItemClass seed", "sp ItemLevel 0",
                     "sp NameText ITEM_SEEDBOX", "sp Position -10 2 0", "sp Locked 0", "sp Price 0",
                     "sp RefSize 6", "sp Save_Seeds 5"}));
    // The box's species, whose needs and yield its tooltip counts.
    WriteBytes(work / "Data/Scripts/Flowers/flower_01.osc",
               CrLf({"sp Icon gui/main/flower_icon_00_a", "sp DescText FLOWER_01_DESC", "sp WaterNeed 1",
                     "sp RewaterNeed 1", "sp CompostNeed 1", "sp Bloomings 2", "sp Nectars 3",
                     "sp ExtraSeedChance 50", "sp Value 40"}));
    WriteBytes(work / "Data/Models/test/item.o3dt",
               CrLf({"*ROOT item_root", "*PARENT Scene_Root", "*BONE ref_top", "*NEUTRALPOS 0 10 0",
                     "*PARENT item_root"}));
    SetInit({"LoadLevel hudtest"});
    // The player keeps the system pointer, which the frames do not show (a new profile draws its own).
    WriteBytes(userRoot / "TrevinorGames/Quillimet/profile0.osc",
               CrLf({"sp PlayerName Tester", "sp CustomCursors 0"}));
    SetConfig({"screensize 640 400", "fullscreen 0", "customcursors 0", "LastProfile profile0"});
    // Onto the start button once the shop's bar has come in (the button lights up), a click at 350
    // (play begins there), then onto the seed box in the middle of the view, and away from it as the
    // day ends. A typed quit ends the run after the last capture; the frame limit, which also counts
    // the frames of the load, only stops a run that hangs.
    WriteBytes(work / "input.txt",
               CrLf({"330 move 320 377", "350 buttondown left", "351 buttonup left", "355 move 320 200",
                     "1070 move 320 60", "1522 console", "1522 text quit", "1522 keydown Return"}));

    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures/";
    std::filesystem::create_directories(failures);
    struct Shot {
        int frame;
        const char* name;
        bool golden;
    };
    const Shot shots[] = {
        {345, "hud_run_shop", true},       // the shop, the pointer on the start button
        {470, "hud_run_counting", false},  // play: the money counting, coins dropping
        {670, "hud_run_play", true},       // the goal texts and hint, the coins, the seed box's tooltip
        {970, "hud_run_clock", false},     // the clock in its last seconds, red
        {1270, "hud_run_result", true},    // the result texts and the queen's hint
        {1450, "hud_run_before", false},   // the result still shown just before its 8 s
        {1520, "hud_run_hidden", false},   // mode 4: the HUD taken away
    };
    std::string capture;
    for (const Shot& shot : shots) {
        std::filesystem::remove(failures + shot.name + ".png");
        capture +=
            (capture.empty() ? "" : ",") + std::to_string(shot.frame) + ":" + failures + shot.name + ".png";
    }
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    environment.push_back("QUILLIMET_DESKTOP=1920x1200");
    environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
    environment.push_back("QUILLIMET_CAPTURE=" + capture);
    environment.push_back("QUILLIMET_QUIT_AFTER=8000");
    auto program = RunToEnd(environment);
    std::vector<Picture> everyFrameDrawn;  // read now: a golden match takes its picture away
    for (const Shot& shot : shots) {
        everyFrameDrawn.emplace_back(failures + shot.name + ".png");
    }

    // Choosing the profile at start-up saves it with the configuration; after that the end of the
    // day saved it once, with the pay and the completed level in it.
    const std::string& err = program->Stderr();
    const std::string saved = "Profile 'profile0' = 'Tester' saved.";
    const size_t started = err.find("Orbel: Application initialized.");
    ASSERT_NE(started, std::string::npos) << err;
    EXPECT_LT(err.find(saved), started) << err;
    EXPECT_NE(err.find(saved, started), std::string::npos) << err;
    EXPECT_EQ(err.find(saved, started), err.rfind(saved)) << "no later save\n" << err;
    std::string profile;
    if (FILE* file = std::fopen((userRoot / "TrevinorGames/Quillimet/profile0.osc").c_str(), "rb")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            profile.append(buffer, got);
        }
        std::fclose(file);
    }
    EXPECT_NE(profile.find("sp \"TotalMoney\" 175.0"), std::string::npos) << profile;
    EXPECT_NE(profile.find("SetLevelState \"hudtest\" 2"), std::string::npos) << profile;
    EXPECT_NE(profile.find("MissionInProgress 0"), std::string::npos) << profile;

    for (const Shot& shot : shots) {
        if (shot.golden) {
            EXPECT_TRUE(golden::Matches(failures + shot.name + ".png",
                                        std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/" + shot.name + ".png"))
                << shot.name;
        }
    }
    // The bottom bar's middle, against the fog: shown until 8 s after the result, gone after.
    auto barShown = [&](const char* name) {
        const Picture frame(failures + name + ".png");
        EXPECT_EQ(frame.width, 640) << name;
        if (frame.width != 640) {
            return false;
        }
        const uint8_t* p = &frame.rgba[(size_t(393) * 640 + 320) * 4];
        return !(p[0] == 0x40 && p[1] == 0x80 && p[2] == 0xC0);
    };
    EXPECT_TRUE(barShown("hud_run_before"));
    EXPECT_FALSE(barShown("hud_run_hidden"));

    // The same run drawn only at its captures gives the same pictures: the frames left undrawn
    // change nothing of the game.
    WriteBytes(userRoot / "TrevinorGames/Quillimet/profile0.osc",
               CrLf({"sp PlayerName Tester", "sp CustomCursors 0"}));
    const std::string sparse = failures + "sparse/";
    std::filesystem::create_directories(sparse);
    std::string sparseCapture;
    for (const Shot& shot : shots) {
        sparseCapture += (sparseCapture.empty() ? "" : ",") + std::to_string(shot.frame) + ":" + sparse +
                         shot.name + ".png";
    }
    environment.push_back("QUILLIMET_DRAW=captures");
    for (std::string& entry : environment) {
        if (entry.rfind("QUILLIMET_CAPTURE=", 0) == 0) {
            entry = "QUILLIMET_CAPTURE=" + sparseCapture;
        }
    }
    auto sparseRun = RunToEnd(environment);
    for (size_t i = 0; i < std::size(shots); ++i) {
        const Picture some(sparse + shots[i].name + ".png");
        EXPECT_FALSE(some.rgba.empty()) << shots[i].name;
        EXPECT_TRUE(everyFrameDrawn[i].rgba == some.rgba) << shots[i].name;
    }
}

// A level's cut-scene in the headless program: the bars and the skip button come in, the frame
// matches its golden picture, and a click on the skip button from the input file starts the skip,
// whose fade to black is half way 0.5 s later. Regenerate as above (hud_run_letterbox.png).
TEST_F(HeadlessTest, TheSkipButtonOfACutSceneIsClickedThroughTheInputFile) {
    for (const char* folder : {"Textures/gui", "Textures/Particles", "Textures/Fonts", "FontMetrics"}) {
        const std::filesystem::path link = work / (std::string("Data/") + folder);
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_symlink(std::string(QUILLIMET_BUILD_DIR) + "/Data/" + folder, link);
    }
    WriteBytes(work / "Data/Scripts/lang0.oln", LanguageBytes({{"GUI_SKIP", "Skip"}}));
    WriteBytes(work / "Data/Scripts/Levels/movietest.osc",
               CrLf({"sp World movietest", "sp DayTime 60", "sp PowerUpType0 6", "sp PowerUpType1 6",
                     "sp PowerUpType2 6", "setlight 0 ff4080c0 ff404040 ffffffff 0.7 60 0 30 50 150",
                     "Script \"wait 0.1\"", "Script \"movie 1\"", "Script \"wait 60\""}));
    WriteBytes(work / "Data/Worlds/movietest.osc",
               CrLf({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 0 0 -100", "<"}));
    SetInit({"LoadLevel movietest"});
    WriteBytes(userRoot / "TrevinorGames/Quillimet/profile0.osc",
               CrLf({"sp PlayerName Tester", "sp CustomCursors 0"}));
    SetConfig({"screensize 640 400", "fullscreen 0", "customcursors 0", "LastProfile profile0"});
    // The skip button's middle once the bars are in, pressed and released.
    // The input file, which counts frames of play as the captures do, ends the run by a typed quit;
    // the frame limit, which also counts the frames of the load, only stops a run that hangs.
    WriteBytes(work / "input.txt", CrLf({"510 move 566 373", "520 buttondown left", "521 buttonup left",
                                         "547 console", "547 text quit", "547 keydown Return"}));
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures/";
    std::filesystem::create_directories(failures);
    const std::string bars = failures + "hud_run_letterbox.png";
    const std::string skipping = failures + "hud_run_skipping.png";
    std::filesystem::remove(bars);
    std::filesystem::remove(skipping);
    std::vector<std::string> environment = Environment();
    environment.push_back("QUILLIMET_FIXED_DT=0.02");
    environment.push_back("QUILLIMET_DESKTOP=1920x1200");
    environment.push_back("QUILLIMET_INPUT=" + (work / "input.txt"));
    environment.push_back("QUILLIMET_CAPTURE=500:" + bars + ",545:" + skipping);
    environment.push_back("QUILLIMET_QUIT_AFTER=5000");
    auto program = RunToEnd(environment);
    const Picture before(bars);
    const Picture fading(skipping);
    ASSERT_EQ(before.width, 640) << program->Stderr();
    ASSERT_EQ(fading.width, 640);
    EXPECT_TRUE(golden::Matches(bars, std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/hud_run_letterbox.png"));
    const size_t centre = (size_t(200) * 640 + 320) * 4;
    for (int channel = 0; channel < 3; ++channel) {
        const float shown = before.rgba[centre + channel];
        ASSERT_GT(shown, 0.0f);
        EXPECT_NEAR(fading.rgba[centre + channel] / shown, 0.5f, 0.1f) << channel;
    }
}

}  // namespace

namespace {

// ---- the menus in the real program ---------------------------------------------------------------

// From an empty user folder: the intro, then the create page, where "Ada" and Enter make the first
// player; the main menu's Quit ends the program. The profile and the configuration name her.
TEST_F(MenuRunTest, TheFirstRunCreatesAPlayerAndQuitsFromTheMainMenu) {
    std::vector<std::pair<float, std::string>> input = {{0.0f, "move 10 10"},
                                                        {MAIN_MENU + 2.0f, "text Ada"},
                                                        {MAIN_MENU + 2.5f, "keydown Return"},
                                                        {MAIN_MENU + 2.6f, "keyup Return"}};
    Click(input, MAIN_MENU + 4.0f, 444, 388);  // Quit
    auto program = Run(input, 100000);         // only Quit ends it in time
    ASSERT_TRUE(program->Started());
    EXPECT_EQ(program->Wait(), 0) << program->Stderr();
    EXPECT_NE(Read(User("profile0.osc")).find("sp \"PlayerName\" \"Ada\""), std::string::npos)
        << program->Stderr();
    const std::string config = Read(User("config.osc"));
    EXPECT_GE(config.size(), 22u);
    EXPECT_EQ(config.substr(config.size() - std::min<size_t>(config.size(), 22)), "LastProfile profile0\r\n")
        << config;
}

// Play, START, Escape once the level runs, Save and quit: back at the main menu with the mission
// saved. A second run resumes it through the continue question; a SIGTERM in the level saves the
// game again and ends the run with 0.
TEST_F(MenuRunTest, SaveAndQuitKeepsTheMissionAndTheNextRunResumesIt) {
    WriteBytes(User("profile0.osc"), CrLf({"MissionInProgress 0", "sp \"PlayerName\" \"Ada\""}));
    SetConfig({"screensize 640 480", "fullscreen 0", "customcursors 0", "LastProfile profile0"});
    std::vector<std::pair<float, std::string>> input = {{0.0f, "move 10 10"}};
    Click(input, MAIN_MENU + 1.0f, 398, 244);  // Play
    Click(input, MAIN_MENU + 4.0f, 557, 457);  // START
    input.push_back({MAIN_MENU + 12.0f, "keydown Escape"});
    input.push_back({MAIN_MENU + 12.1f, "keyup Escape"});
    Click(input, MAIN_MENU + 14.0f, 318, 336);  // Save and quit
    auto first = Run(input, static_cast<int>((MAIN_MENU + 20.0f) * 20.0f));
    ASSERT_TRUE(first->Started());
    EXPECT_EQ(first->Wait(), 0) << first->Stderr();
    EXPECT_TRUE(std::filesystem::exists(User("profile0_level.osc"))) << first->Stderr();
    EXPECT_TRUE(std::filesystem::exists(User("profile0_world.osc")));
    EXPECT_EQ(Read(User("profile0.osc")).rfind("MissionInProgress 1\r\n", 0), 0u)
        << Read(User("profile0.osc"));

    std::vector<std::pair<float, std::string>> again = {{0.0f, "move 10 10"}};
    Click(again, MAIN_MENU + 1.0f, 398, 244);  // Play: the continue question
    Click(again, MAIN_MENU + 3.0f, 228, 240);  // Yes
    again.push_back({MAIN_MENU + 10.0f, "console"});
    again.push_back({MAIN_MENU + 10.1f, "text echo resumed-run"});
    again.push_back({MAIN_MENU + 10.2f, "keydown Return"});
    again.push_back({MAIN_MENU + 10.3f, "keyup Return"});
    auto second = Run(again, 100000);
    ASSERT_TRUE(second->Started());
    ASSERT_TRUE(second->WaitForText("resumed-run\n")) << second->Stderr();
    std::filesystem::remove(User("profile0_world.osc"));
    second->Signal(SIGTERM);
    EXPECT_EQ(second->Wait(), 0) << second->Stderr();
    EXPECT_TRUE(std::filesystem::exists(User("profile0_world.osc"))) << second->Stderr();
}

}  // namespace
