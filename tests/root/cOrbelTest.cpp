// Tests of the engine root: start-up order and its log, the frame time, the engine commands, the
// reset, shutdown, the single-instance rule and the messages to the editor.
#include "root/cOrbel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "engine/cJobHandler.h"
#include "gui/cInterface.h"
#include "gui/cInterfaceObject.h"
#include "platform/LinkTestHelpers.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "render/cRenderer.h"
#include "root/EngineFixture.h"
#include "sound/OggTone.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

// Runs a recording engine on a temporary configuration, drives it with script commands, clock
// steps and Tick() calls, and checks its state, its log and the frames an editor receives.
// WriteConfig() has to come before the Start() or "reset" that is to load it, and ClearLog()
// before the step whose lines are compared. Time moves only when a test moves the manual clock,
// except where the real clock is put back to examine frame pacing. Tests that share work with the
// job thread or a reader thread wait on a condition or join before they judge the result.
const char* const SEPARATOR = "----------------------------------------------------- ";

using OrbelTest = EngineFixture;
// Tests in which the job thread and the main thread both work.
using OrbelThreads = EngineFixture;

TEST_F(OrbelTest, InitLogsItsStepsInOrder) {
    WriteConfig({"echo \"config ran\""});
    Start();
    const std::string userPath = userRoot.Path() + "/TrevinorGames/Quillimet";
    const std::vector<std::string> expected = {
        "Orbel Engine [Oct 19 2012 / 06:55:13]",
        "Application: Orbel",
        " ",
        " ",
        SEPARATOR,
        "Orbel: Initializing...",
        "JobHandler: Initialized.",
        "Interpreter[INTERPRETER]: Initialized.",
        "FileSystem[FILESYSTEM]: Initialized.",
        "Game[GAME]: User path: " + userPath,
        "Orbel: Config file found. Loading...",
        "config ran",
        "Orbel: Config loaded.",
        "Renderer[RENDERER]: Creating DirectX 9 renderer...",
        "Renderer[RENDERER]: MaxTextureSize: 4096",
        "Renderer[RENDERER]: MaxTextureBlendStages: 8",
        "Renderer[RENDERER]: Initialized.",
        " ",
        "Screen[SCREEN]: Creating DirectX 9 device...",
        "Screen[SCREEN]: Fullscreen 1280X800.",
        "Screen[SCREEN]: Trying backbuffer format ARGB32...",
        "Screen[SCREEN]: Device successfully created.",
        " ",
        "ResourceManager[RESOURCEMANAGER]: Loading brand logo 1.",
        "ResourceManager[RESOURCEMANAGER]: Loading brand logo 2.",
        "ResourceManager[RESOURCEMANAGER]: Loading brand logo 3.",
        "ResourceManager[RESOURCEMANAGER]: Initialized.",
        "Renderer[RENDERER]: Device initialized.",
        " ",
        "Orbel: Initialization completed.",
        " ",
        "Orbel: Initializing application...",
        "App: InitApplication display sound",
        "Orbel: Application initialized.",
        SEPARATOR,
        " ",
    };
    // The whole log is compared, so an extra, missing or moved line fails. The order matters
    // beyond the text: the configuration runs before the renderer exists, which is how its display
    // settings shape the first device.
    EXPECT_EQ(Lines(), expected);
    EXPECT_TRUE(engine->IsActive());
    EXPECT_TRUE(std::filesystem::is_directory(UserFolder()));
    // Scripts reach the services by name once start-up is done.
    EXPECT_NE(engine->FindChild(cString("FileSystem")), nullptr);
    EXPECT_NE(engine->FindChild(cString("Interpreter")), nullptr);
    EXPECT_NE(engine->FindChild(cString("Renderer")), nullptr);
    EXPECT_NE(engine->FindChild(cString("Interface")), nullptr);
}

TEST_F(OrbelTest, ConfigLoadedIsLoggedWithoutAConfigFile) {
    Start();
    EXPECT_FALSE(Logged("Orbel: Config file found. Loading..."));
    EXPECT_TRUE(Logged("Orbel: Config loaded."));
}

TEST_F(OrbelTest, UserPathKeepsTheBytesOfTheFolderName) {
    const std::string root = userRoot / "caf\xE9-\xC3\xA9";  // a Latin-1 byte and a UTF-8 pair
    ScopedEnv data("XDG_DATA_HOME", root.c_str());
    engine = NEW cRecordingEngine();
    // Asked before start-up, the path is the bare data folder; the log line checked below has the
    // game's own folders added to it.
    const cString path = engine->GetUserPath();
    // The text is rebuilt from its length and compared byte for byte. The lone \xE9 is not valid
    // UTF-8, so a conversion on the way could replace or drop it.
    EXPECT_EQ(std::string(path.GetText(), path.GetLength()), root);
    Start();
    EXPECT_TRUE(std::filesystem::is_directory(root + "/TrevinorGames/Quillimet"));
    EXPECT_TRUE(Logged("Game[GAME]: User path: " + root + "/TrevinorGames/Quillimet"));
}

// ---- Frame time ---------------------------------------------------------------------------------

TEST_F(OrbelTest, FrameTimeComesFromTheCounter) {
    Start();
    plat::AdvanceClock(0.25);
    EXPECT_FALSE(engine->Tick());
    EXPECT_FLOAT_EQ(engine->GetFrameTime(), 0.25f);
    plat::AdvanceClock(0.5);
    engine->Tick();
    EXPECT_FLOAT_EQ(engine->GetFrameTime(), 0.5f);
    // The clock has not moved since the last Tick(), so the frame is 0: the frame time is the gap
    // between two ticks, not a running total.
    engine->Tick();
    EXPECT_FLOAT_EQ(engine->GetFrameTime(), 0.0f);
}

TEST_F(OrbelTest, ANegativeIntervalSwitchesToTheTickCountForGood) {
    Start();
    // AdvanceCounter() moves the counter alone. The interval comes out at -2 s, and the frame gets
    // 0 instead of a negative time.
    plat::AdvanceCounter(-2.0);
    engine->Tick();
    EXPECT_FLOAT_EQ(engine->GetFrameTime(), 0.0f);
    plat::AdvanceCounter(3.0);  // the tick count stands still: the counter no longer counts
    engine->Tick();
    EXPECT_FLOAT_EQ(engine->GetFrameTime(), 0.0f);
    // AdvanceClock() moves the tick count as well, so time flows again: 125 ms give 0.125 s.
    plat::AdvanceClock(0.125);
    engine->Tick();
    EXPECT_FLOAT_EQ(engine->GetFrameTime(), 0.125f);
}

TEST_F(OrbelTest, TheTickCountIntervalSurvivesItsWrapAround) {
    // This start lies 256 ms short of 2^32. The half second below takes the tick count past the
    // wrap to 244, and the unsigned 32-bit difference 244 - 0xFFFFFF00 is still 500 ms.
    plat::SetManualClock(0xFFFFFF00u);
    Start();
    // The backward step puts the engine on the tick count first; while the counter is in use, the
    // wrap would not be exercised.
    plat::AdvanceCounter(-1.0);
    engine->Tick();
    plat::AdvanceClock(0.5);  // the tick count passes 2^32
    engine->Tick();
    EXPECT_FLOAT_EQ(engine->GetFrameTime(), 0.5f);
}

TEST_F(OrbelTest, AMinimisedOrBackgroundWindowGetsFramesOfZero) {
    Start();
    struct Case {
        bool minimized;
        bool foreground;
        float expected;
    };
    // The one case that expects time comes last on purpose. Three frames of zero go before it,
    // each with 0.25 s on the clock, so an engine that caught up would report 1.0 here instead of
    // 0.25.
    const Case cases[] = {
        {true, true, 0.0f}, {false, false, 0.0f}, {true, false, 0.0f}, {false, true, 0.25f}};
    for (const Case& c : cases) {
        plat::SetWindowStateForTesting(c.minimized, c.foreground);
        plat::AdvanceClock(0.25);
        EXPECT_FALSE(engine->Tick());
        // The readings are stored all the same: the next frame does not catch up.
        EXPECT_FLOAT_EQ(engine->GetFrameTime(), c.expected)
            << "minimized " << c.minimized << " foreground " << c.foreground;
    }
}

// A player's run holds its frames to the display: the swap waits where the device can (the cap then
// only guards against a driver that does not), the refresh rate caps them where it cannot, and a
// resting picture or a minimised window gets at most 30 frames a second, and a resting picture 10
// once the user gave no input for a second (3 one that only drifts, after 5 s; an input event then
// ends the wait). Runs of tests never wait.
TEST_F(OrbelTest, APlayersFramesAreHeldToTheDisplaysPace) {
    // 75 Hz is set before Start() so that the display is created with it, and it differs from the
    // 60 Hz assumed for an unknown rate.
    display->desktop.refreshRate = 75;
    ScopedEnv shown("DISPLAY", ":0");  // a run with a display is a player's
    Start();
    struct Case {
        const char* vsync;
        bool still;
        bool drifting;  // the resting picture only drifts
        bool minimized;
        double sinceInput;      // seconds
        double interval;        // seconds
        bool idle;              // the wait ends at an input event
        // Standing last with a default, this field can be left out of a row, which then means that
        // the next change is not known.
        double changeIn = 0.0;  // seconds until the resting picture next changes; 0 not known
    };
    // With a waiting swap the cap stays below the wanted interval and the swap fills the rest:
    // 0.75 / 75 is 10 ms against a refresh of 13.3 ms, and 1/30 - 0.5/75 is 26.7 ms against 33.3
    // ms. Without it the full interval is used. Both idle limits include their own value: 1.0 s
    // since input already counts as idle while 0.9 s does not, and exactly 5.0 s slows a drift to
    // 3 frames a second.
    const Case cases[] = {
        {"vsync 1", false, false, false, 0.0, 0.75 / 75, false},
        {"vsync 1", true, false, false, 0.0, 1.0 / 30 - 0.5 / 75, false},
        {"vsync 1", true, false, false, 1.5, 1.0 / 10 - 0.5 / 75, true},
        {"vsync 1", true, true, false, 5.0, 1.0 / 3 - 0.5 / 75, true},
        {"vsync 0", false, false, false, 5.0, 1.0 / 75, false},
        {"vsync 0", true, false, false, 0.9, 1.0 / 30, false},
        {"vsync 0", true, true, false, 0.9, 1.0 / 30, false},  // input came: a drift runs at 30 too
        {"vsync 0", true, false, false, 1.0, 1.0 / 10, true},
        {"vsync 0", true, true, false, 1.0, 1.0 / 10, true},  // a drift idle for less than 5 s
        {"vsync 0", true, true, false, 5.0, 1.0 / 3, true},
        {"vsync 0", false, true, false, 5.0, 1.0 / 75, false},  // a drift that does not rest plays
        {"vsync 0", false, false, true, 5.0, 1.0 / 30, false},
        // A picture that says when it next changes is drawn just after, once idle, whether or not
        // the swap waits, and no more than 30 a second; before that, and playing, as ever.
        {"vsync 0", true, false, false, 1.5, 0.2 + cOrbel::CHANGE_MARGIN, true, 0.2},
        {"vsync 1", true, false, false, 1.5, 0.2 + cOrbel::CHANGE_MARGIN, true, 0.2},
        {"vsync 0", true, false, false, 1.5, 1.0 / 30, true, 0.001},
        {"vsync 0", true, false, false, 0.5, 1.0 / 30, false, 0.2},
        {"vsync 0", false, false, false, 5.0, 1.0 / 75, false, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vsync) + (c.still ? " still" : "") + (c.drifting ? " drifting" : "") +
                     (c.minimized ? " minimized" : "") + " input " + std::to_string(c.sinceInput) + " s ago");
        plat::SetInputIdleForTesting(c.sinceInput);
        engine->Execute(cString(c.vsync));
        // No job is queued, so the reset runs within this call and the Tick() below already sees
        // the new display.
        engine->Execute(cString("reset"));  // a new display takes the setting
        // The tick has to run on the manual clock, where the interval is 0 and nothing waits.
        plat::SetManualClock(1000);
        ASSERT_FALSE(engine->Tick());
        EXPECT_EQ(gRenderer->IsPresentSynchronized(), c.vsync == std::string("vsync 1"));
        EXPECT_EQ(engine->GetFrameInterval(), 0.0);  // a test's clock
        // Back on the real clock, the pacing applies; with the manual clock still set, every
        // interval below would be 0.
        plat::ResetClock();
        plat::SetWindowStateForTesting(c.minimized, true);
        engine->SetStillPicture(c.still, c.drifting, c.changeIn);
        EXPECT_NEAR(engine->GetFrameInterval(), c.interval, 1e-9);
        EXPECT_EQ(engine->IsIdleFrame(), c.idle);
        {
            // The headless setting switches the waiting off even on the real clock. The inner
            // scope takes it back before the next case.
            ScopedEnv headless("QUILLIMET_HEADLESS", "1");
            EXPECT_EQ(engine->GetFrameInterval(), 0.0);
        }
        // A minimised state left in place would carry over into the next case.
        plat::ClearWindowStateForTesting();
    }
    plat::SetInputIdleForTesting(-1);
    // A display that does not say its rate is taken as 60 Hz.
    display->desktop.refreshRate = 0;
    // The rate is read when the display is created, hence another reset. The last case left "vsync
    // 0" in force, so the full 1/60 s is expected and not three quarters of it.
    engine->Execute(cString("reset"));
    plat::SetManualClock(1000);
    ASSERT_FALSE(engine->Tick());
    plat::ResetClock();
    engine->SetStillPicture(false);
    EXPECT_NEAR(engine->GetFrameInterval(), 1.0 / 60, 1e-9);
}

// ---- Engine commands ----------------------------------------------------------------------------

TEST_F(OrbelTest, ScreensizeBeforeTheDisplayOnlyStoresTheSize) {
    engine = NEW cRecordingEngine();
    // The engine is not started here, so the test makes the interpreter that the commands are
    // registered with, and deletes it itself at the end. It must exist before RegisterCommands().
    cInterpreter* interpreter = NEW cInterpreter();
    engine->RegisterCommands();
    struct Case {
        const char* line;
        int width;
        int height;
    };
    // Fractions are cut towards zero, so -767.9 becomes -767 and not -768. Values beyond the range
    // of int stop at its ends, where a plain cast would be undefined. A negative size is stored as
    // given.
    const Case cases[] = {
        {"screensize 800 600", 800, 600},
        {"screensize", 1024, 768},  // the template's defaults
        {"screensize 1023.9 -767.9", 1023, -767},
        {"screensize 1e20 -1e20", INT_MAX, INT_MIN},
    };
    for (const Case& c : cases) {
        engine->Execute(cString(c.line));
        EXPECT_EQ(engine->screenWidth, c.width) << c.line;
        EXPECT_EQ(engine->screenHeight, c.height) << c.line;
    }
    // Storing the size must not bring a renderer into being.
    EXPECT_EQ(engine->GetRenderer(), nullptr);
    delete interpreter;
}

TEST_F(OrbelTest, ScreensizeFromTheConfigSizesTheDisplayAndLaterOnesResizeIt) {
    WriteConfig({"fullscreen 0", "screensize 800 600"});  // only a window changes its size
    Start();
    ASSERT_NE(gRenderer, nullptr);
    EXPECT_EQ(gRenderer->GetScreenWidth(), 800);
    EXPECT_EQ(gRenderer->GetScreenHeight(), 600);
    EXPECT_EQ(gInterface->GetClientWidth(), 800);
    // Once the display exists, the command resizes the device at once and keeps the stored size in
    // step.
    engine->Execute(cString("screensize 640 480"));
    EXPECT_EQ(gRenderer->GetScreenWidth(), 640);
    EXPECT_EQ(gRenderer->GetScreenHeight(), 480);
    EXPECT_EQ(engine->screenWidth, 640);
}

TEST_F(OrbelTest, DisplayAndCursorSettingsAndQuit) {
    Start();
    engine->Execute(cString("fullscreen 0"));
    EXPECT_TRUE(engine->windowed);
    // Without an argument the command switches full screen on.
    engine->Execute(cString("fullscreen"));
    EXPECT_FALSE(engine->windowed);
    engine->Execute(cString("customcursors 0"));
    EXPECT_FALSE(engine->customCursors);
    // A value other than 0 or 1 also counts as on.
    engine->Execute(cString("customcursors 2"));
    EXPECT_TRUE(engine->customCursors);
    engine->Execute(cString("hide"));
    EXPECT_FALSE(engine->IsVisible());
    engine->Execute(cString("show"));
    EXPECT_TRUE(engine->IsVisible());
    EXPECT_FALSE(engine->Tick());
    // The command itself stops nothing; the next Tick() returns true, which tells the main loop to
    // end.
    engine->Execute(cString("quit"));
    EXPECT_TRUE(engine->Tick());
}

TEST_F(OrbelTest, VolumesSetBeforeTheSoundManagerAreAppliedWhenItIsCreated) {
    WriteConfig({"SFXVolume 0.5", "MusicVolume 0.25"});
    Start();
    ASSERT_NE(gSoundManager, nullptr);
    // No sound manager exists while the configuration runs, so the engine keeps both values and
    // hands them over once it has created one.
    EXPECT_FLOAT_EQ(gSoundManager->GetEffectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(gSoundManager->GetMusicVolume(), 0.25f);
    engine->Execute(cString("SFXVolume 0.75"));
    EXPECT_FLOAT_EQ(gSoundManager->GetEffectsVolume(), 0.75f);
    // A later command has to update both the manager and the engine's own copy, because a reset
    // builds a new manager.
    EXPECT_FLOAT_EQ(engine->GetEffectsVolume(), 0.75f);
}

TEST_F(OrbelTest, TheConfiguredVolumesReachTheChannelsAndTheCommandsApplyAtOnce) {
    WriteConfig({"SFXVolume 0.5", "MusicVolume 0.8"});
    Start();
    ASSERT_TRUE(gSoundManager->HasDevice());
    EXPECT_FLOAT_EQ(gSoundManager->GetChannel(1)->GetMasterVolume(), 0.5f);
    // The music channel gets three quarters of the setting: 0.8 gives 0.6 here, and 0.4 gives 0.3
    // below. Effects channels take theirs unscaled.
    EXPECT_FLOAT_EQ(gSoundManager->GetMusicChannel()->GetMasterVolume(), 0.6f);
    engine->Execute(cString("MusicVolume 0.4"));
    engine->Execute(cString("SFXVolume 0.25"));
    EXPECT_FLOAT_EQ(gSoundManager->GetMusicChannel()->GetMasterVolume(), 0.3f);
    // A high channel is looked at as well as channel 1, since the command must reach channels that
    // already exist.
    EXPECT_FLOAT_EQ(gSoundManager->GetChannel(31)->GetMasterVolume(), 0.25f);
    EXPECT_FLOAT_EQ(engine->GetMusicVolume(), 0.4f);
}

TEST_F(OrbelTest, EachFrameUpdatesTheSoundChannels) {
    WriteSound(work.Path(), "music/theme", EncodeOgg(MakeTone(4410, 2, 300.0), 2));
    Start();
    cSoundChannel* music = gSoundManager->GetMusicChannel();
    gSoundManager->PlayMusic(cString("music/theme"), 1.0f, 1, 0.0f, 0);  // switches on the next update
    EXPECT_FALSE(music->IsPlaying());
    // PlayMusic() only notes the request. It is the update inside Tick() that starts the stream,
    // so music would stay silent if frames stopped updating the manager.
    plat::AdvanceClock(0.02);
    engine->Tick();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->IsStreaming());
}

TEST_F(OrbelTest, WithoutASoundDeviceTheVolumeCommandsOnlyStoreTheSettings) {
    ScopedEnv driver("SDL_AUDIODRIVER", "none-such");
    WriteConfig({"SFXVolume 0.5"});
    Start();
    EXPECT_TRUE(Logged("Warning! No sound device!"));
    ASSERT_FALSE(gSoundManager->HasDevice());
    engine->Execute(cString("MusicVolume 0.3"));
    EXPECT_FLOAT_EQ(engine->GetMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(engine->GetEffectsVolume(), 0.5f);
    // Without a device the manager answers 0, so the engine's own copy is the one that still knows
    // the setting.
    EXPECT_FLOAT_EQ(gSoundManager->GetMusicVolume(), 0.0f);
    // Callers get a null channel here and have to allow for it, as they do with the music channel
    // below.
    EXPECT_EQ(gSoundManager->PlaySound(cString("any"), 1.0f, 0.0f, 1.0f, false), nullptr);
    EXPECT_EQ(gSoundManager->GetMusicChannel(), nullptr);
    // Nothing is checked after this: the request and the following frame only have to get by
    // without a music channel.
    gSoundManager->PlayMusic(cString("music/any"), 1.0f, 0, 0.0f, 0);
    plat::AdvanceClock(0.02);
    engine->Tick();
}

// ---- Reset --------------------------------------------------------------------------------------

TEST_F(OrbelTest, ResetRebuildsDisplayAndSoundAroundTheConfiguration) {
    WriteConfig({"echo \"config ran\""});
    Start();
    ClearLog();
    engine->Execute(cString("reset"));
    const std::vector<std::string> expected = {
        "App: ShutdownApplication display sound",
        "Renderer[RENDERER]: Creating DirectX 9 renderer...",
        "Renderer[RENDERER]: MaxTextureSize: 4096",
        "Renderer[RENDERER]: MaxTextureBlendStages: 8",
        "Renderer[RENDERER]: Initialized.",
        " ",
        "Screen[SCREEN]: Creating DirectX 9 device...",
        "Screen[SCREEN]: Window 960X600.",
        "Screen[SCREEN]: Trying backbuffer format ARGB32...",
        "Screen[SCREEN]: Device successfully created.",
        " ",
        "ResourceManager[RESOURCEMANAGER]: Loading brand logo 1.",
        "ResourceManager[RESOURCEMANAGER]: Loading brand logo 2.",
        "ResourceManager[RESOURCEMANAGER]: Loading brand logo 3.",
        "ResourceManager[RESOURCEMANAGER]: Initialized.",
        "Renderer[RENDERER]: Device initialized.",
        " ",
        "Orbel: Config file found. Loading...",
        "config ran",
        "Orbel: Config loaded.",
        "Renderer[RENDERER]: Creating DirectX 9 renderer...",
        "Renderer[RENDERER]: MaxTextureSize: 4096",
        "Renderer[RENDERER]: MaxTextureBlendStages: 8",
        "Renderer[RENDERER]: Initialized.",
        " ",
        "Screen[SCREEN]: Creating DirectX 9 device...",
        "Screen[SCREEN]: Fullscreen 1280X800.",
        "Screen[SCREEN]: Trying backbuffer format ARGB32...",
        "Screen[SCREEN]: Device successfully created.",
        " ",
        "ResourceManager[RESOURCEMANAGER]: Loading brand logo 1.",
        "ResourceManager[RESOURCEMANAGER]: Loading brand logo 2.",
        "ResourceManager[RESOURCEMANAGER]: Loading brand logo 3.",
        "ResourceManager[RESOURCEMANAGER]: Initialized.",
        "Renderer[RENDERER]: Device initialized.",
        " ",
        "App: InitApplication display sound",
    };
    EXPECT_EQ(Lines(), expected);
    EXPECT_FALSE(engine->windowed);  // the windowed display in between leaves no trace
    EXPECT_TRUE(engine->IsDisplayCreated());
    // The global pointers must follow the new objects; one left on a deleted service would dangle.
    EXPECT_EQ(gRenderer, engine->GetRenderer());
    EXPECT_EQ(gInterface, engine->GetInterface());
    EXPECT_EQ(gSoundManager, engine->GetSoundManager());
    // The rebuilt interface holds one of each of its own widgets, none left over from before.
    std::vector<std::string> names;
    for (int i = 0; i < gInterface->GetWidgetCount(); ++i) {
        names.push_back(gInterface->GetWidget(i)->GetName().GetText());
    }
    for (const char* name : {"ConsoleView", "TopFader", "MiddleFader", "BottomFader", "MousePointer"}) {
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }
}

TEST_F(OrbelTest, ResetWithoutASoundDeviceKeepsTheStoredVolumes) {
    ScopedEnv driver("SDL_AUDIODRIVER", "none-such");
    WriteConfig({"SFXVolume 0.5", "MusicVolume 0.25"});
    Start();
    ASSERT_FALSE(gSoundManager->HasDevice());
    // SFXVolume is now missing, so its 0.5 can only come from the engine's stored copy. Taking the
    // volumes from the manager before the rebuild would save 0, its answer without a device.
    WriteConfig({"MusicVolume 0.125"});
    engine->Execute(cString("reset"));
    EXPECT_FLOAT_EQ(engine->GetEffectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(engine->GetMusicVolume(), 0.125f);
    EXPECT_FLOAT_EQ(gSoundManager->GetEffectsVolume(), 0.0f);  // a manager without a device answers 0
}

TEST_F(OrbelTest, APendingResetRunsInsteadOfAFrameAndItsTimeGoesToTheNextFrame) {
    Start();
    ClearLog();
    // Setting the flag directly puts the engine in the state of a reset that could not run at
    // once, with no job needed.
    engine->resetPending = true;
    plat::AdvanceClock(0.25);
    EXPECT_FALSE(engine->Tick());
    EXPECT_FALSE(engine->resetPending);
    EXPECT_TRUE(Logged("App: InitApplication display sound"));
    plat::AdvanceClock(0.25);
    engine->Tick();
    // The tick that ran the reset took no time reading, so this frame spans both steps: 0.25 +
    // 0.25 = 0.5.
    EXPECT_FLOAT_EQ(engine->GetFrameTime(), 0.5f);
}

TEST_F(OrbelThreads, ResetWaitsForTheJobQueueInFramesWithoutBlocking) {
    Start();
    cTestWorker worker;
    // The worker is held before the job goes in, so the queue cannot empty before the reset is
    // asked for.
    worker.hold.store(true);
    engine->GetJobHandler()->AddJob(&worker, 0, cString("load"));
    ClearLog();

    engine->Execute(cString("reset"));
    EXPECT_TRUE(engine->resetPending);
    // Each tick finds the queue busy, leaves the reset pending and returns. Waiting inside Tick()
    // would hang here, because the job is released only after the loop.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(engine->Tick());  // frames go on while the job runs
    }
    EXPECT_TRUE(engine->resetPending);
    EXPECT_FALSE(Logged("App: ShutdownApplication display sound"));

    worker.hold.store(false);
    // The condition calls Tick() itself: a pending reset starts from a frame, so waiting without
    // frames would never see it done.
    EXPECT_TRUE(WaitUntil([&] {
        engine->Tick();
        return !engine->resetPending;
    }));
    EXPECT_TRUE(Logged("App: ShutdownApplication display sound"));
    EXPECT_TRUE(Logged("App: InitApplication display sound"));
}

// Counts whole-line matches. The tests below need the number, because a second run of the
// application would look the same to a mere search.
int CountLogged(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line == text ? 1 : 0;
    }
    return count;
}

// The running reset rebuilds everything: a "reset" in the configuration it loads is dropped, so
// the reset does not repeat for ever.
TEST_F(OrbelTest, AResetInsideTheConfigurationOfAResetIsDropped) {
    Start();
    // Written after Start(), so that only the reset loads it and the start-up stays free of one.
    WriteConfig({"reset"});
    ClearLog();
    engine->Execute(cString("reset"));
    EXPECT_FALSE(engine->resetPending);
    EXPECT_EQ(CountLogged(Lines(), "App: InitApplication display sound"), 1);
    // One more frame shows that nothing was left pending. The log is not cleared in between, so a
    // second run would raise the count to 2.
    EXPECT_FALSE(engine->Tick());
    EXPECT_FALSE(engine->resetPending);
    EXPECT_EQ(CountLogged(Lines(), "App: InitApplication display sound"), 1);
}

// A "reset" in the configuration that Init loads is taken once, on the first frame: Init builds
// one display and one sound manager and runs the application once.
TEST_F(OrbelTest, AResetAskedForDuringInitRunsOnceOnTheFirstFrame) {
    WriteConfig({"reset"});
    Start();
    EXPECT_TRUE(engine->resetPending);
    EXPECT_EQ(CountLogged(Lines(), "App: InitApplication display sound"), 1);
    EXPECT_EQ(CountLogged(Lines(), "App: ShutdownApplication display sound"), 0);
    // Cleared so that the counts below belong to the first frame alone and leave out the
    // start-up's own InitApplication line.
    ClearLog();
    EXPECT_FALSE(engine->Tick());
    EXPECT_FALSE(engine->resetPending);
    EXPECT_EQ(CountLogged(Lines(), "App: ShutdownApplication display sound"), 1);
    EXPECT_EQ(CountLogged(Lines(), "App: InitApplication display sound"), 1);
    ClearLog();
    // The reset loaded the same configuration again, yet its "reset" must not have asked for
    // another round.
    EXPECT_FALSE(engine->Tick());
    EXPECT_EQ(CountLogged(Lines(), "App: InitApplication display sound"), 0);
}

// A quit is never held back by a pending reset.
TEST_F(OrbelTest, AQuitGoesBeforeAPendingReset) {
    WriteConfig({"reset", "quit"});
    Start();
    EXPECT_TRUE(engine->Tick());

    // The second half asks in the other order: the reset is already pending when the quit comes.
    engine->Shutdown();
    // The old configuration would ask for both again during start-up, so it is emptied first.
    WriteConfig({});
    Start();
    engine->resetPending = true;
    engine->Execute(cString("quit"));
    EXPECT_TRUE(engine->Tick());
}

TEST_F(OrbelTest, AResetMovesScriptsOffTheDisplayModulesItDeletes) {
    Start();
    // This makes the renderer the script's current module, an object the reset is about to delete.
    gInterpreter->ExecuteLine(cString("> Renderer"));
    ASSERT_EQ(gInterpreter->GetCurrentModule(), gRenderer);
    engine->Execute(cString("reset"));
    // The current module is dropped and not moved to the new renderer, so a script has to select
    // it again.
    EXPECT_EQ(gInterpreter->GetCurrentModule(), nullptr);
    ClearLog();
    // With no current module, plain commands must still run.
    gInterpreter->ExecuteLine(cString("echo after"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"after"}));
}

// ---- Shutdown and a second instance -------------------------------------------------------------

TEST_F(OrbelTest, ShutdownClearsEveryServicePointerBeforeTheServiceGoes) {
    Start();
    engine->Shutdown();
    EXPECT_FALSE(engine->IsActive());
    EXPECT_EQ(gConsole, nullptr);
    EXPECT_EQ(gInterpreter, nullptr);
    EXPECT_EQ(gFileSystem, nullptr);
    EXPECT_EQ(gRenderer, nullptr);
    EXPECT_EQ(gInterface, nullptr);
    EXPECT_EQ(gSoundManager, nullptr);
    EXPECT_EQ(engine->GetJobHandler(), nullptr);
    EXPECT_EQ(engine->GetChildCount(), 0);
    LogMessage(cString("late line"), 0, cString("Late"), cString());  // reaches nothing
    // A second Shutdown() finds nothing left to take down and must do no harm.
    engine->Shutdown();
    delete engine;
    // The pointer belongs to the fixture and would otherwise be left on the deleted engine.
    engine = nullptr;
    EXPECT_EQ(gEngine, nullptr);
}

TEST_F(OrbelTest, ASecondInstanceCreatesNothingAndQuits) {
    // This lock plays the first instance and must be taken before Start(), which then finds itself
    // second.
    plat::InstanceLock first;
    ASSERT_EQ(first.Acquire(), plat::InstanceStatus::FIRST);
    TestEditor editor(runtime / "editor.sock");  // the first instance's editor
    Start();
    plat::Message message;
    // No message waits in the queue and no editor link is open, so the second start stopped before
    // either came into use.
    EXPECT_FALSE(plat::PeekMessage(message));
    EXPECT_FALSE(plat::IsEditorRunning());
    EXPECT_FALSE(editor.HasPendingConnection()) << "the second start only forwards its activation";
    EXPECT_TRUE(engine->IsQuitting());
    EXPECT_FALSE(engine->IsActive());
    EXPECT_EQ(gConsole, nullptr);
    EXPECT_EQ(gInterpreter, nullptr);
    EXPECT_EQ(engine->GetJobHandler(), nullptr);
    EXPECT_EQ(engine->GetRenderer(), nullptr);
    // The main loop can run unchanged on such an engine: its first Tick() already says to stop.
    EXPECT_TRUE(engine->Tick());
    EXPECT_TRUE(WaitUntil([&] { return first.PollActivation(); }));  // the first one came forward
}

// ---- Editor -------------------------------------------------------------------------------------

struct EditorFrame {
    std::string field;  // the whole 64-byte name field
    std::string name;   // up to its first NUL
    std::string data;
};

// Reads one frame and splits it into the fixed name field and the data after it. Returns false
// when no frame can be read or the payload is shorter than the name field; the frame then keeps
// its old contents, so callers must look at the result first.
bool ReadEditorFrame(TestEditor& editor, EditorFrame& frame) {
    std::string payload;
    if (!editor.ReadFrame(payload) || payload.size() < plat::EditorLink::NAME_FIELD_SIZE) {
        return false;
    }
    frame.field = payload.substr(0, plat::EditorLink::NAME_FIELD_SIZE);
    // Going through c_str() stops at the first NUL. A field with no NUL in it is still read within
    // bounds, as the string ends itself.
    frame.name = std::string(frame.field.c_str());
    frame.data = payload.substr(plat::EditorLink::NAME_FIELD_SIZE);
    return true;
}

TEST_F(OrbelTest, TheEditorGetsEveryLogLineThenStart) {
    TestEditor editor(runtime / "editor.sock");
    ASSERT_TRUE(editor.IsListening());
    // The editor has to be listening already, since the engine makes its connection during
    // start-up.
    Start();
    ASSERT_TRUE(editor.Accept());
    std::vector<std::string> received;
    EditorFrame frame;
    // The loop also ends when a read fails, so the check on "start" after it is what tells a
    // complete log from a broken link.
    while (ReadEditorFrame(editor, frame) && frame.name != "start") {
        EXPECT_EQ(frame.name, "consoleoutput");
        // The unused rest of the field must be NULs and no leftover bytes: 13 letters and 51 NULs
        // make 64.
        EXPECT_EQ(frame.field, std::string("consoleoutput") + std::string(64 - 13, '\0'));
        received.push_back(frame.data);
    }
    ASSERT_EQ(frame.name, "start");
    EXPECT_EQ(frame.field, std::string("start") + std::string(64 - 5, '\0'));
    EXPECT_EQ(frame.data, "");
    // The editor's lines must equal the console's complete log, including those logged early in
    // start-up.
    EXPECT_EQ(received, ReadLogLines(gConsole));
}

TEST_F(OrbelThreads, EditorMessagesFromBothThreadsArriveWholeWithNamesCut) {
    TestEditor editor(runtime / "editor.sock");
    Start();
    ASSERT_TRUE(editor.Accept());

    // The editor reads on its own thread while the job thread logs and the main thread sends.
    std::vector<EditorFrame> frames;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        EditorFrame frame;
        while (ReadEditorFrame(editor, frame)) {
            frames.push_back(frame);
            if (frame.name == "end") {
                break;
            }
        }
        // Set after a failed read too, so that the pumping below ends even if "end" never arrives.
        done = true;
    });
    cTestWorker worker;
    worker.lines = 100;
    engine->GetJobHandler()->AddJob(&worker, 0, cString("log"));
    // 100 letters are more than the field holds. It keeps 63 and a closing NUL, so the receiver
    // always finds an end to the name.
    const std::string longName(100, 'n');
    // One large payload among the short ones shows that a message is neither split nor mixed with
    // the job thread's lines.
    const std::string big(300000, 'b');
    for (int i = 0; i < 100; ++i) {
        const std::string data = "main " + std::to_string(i);
        engine->SendToEditor(cString(longName.c_str()), data.data(), static_cast<int>(data.size()));
    }
    engine->SendToEditor(cString("big"), big.data(), static_cast<int>(big.size()));
    // All the job's lines must be sent before "end", because the reader stops there and would miss
    // later ones.
    EXPECT_TRUE(WaitUntil([&] { return worker.GetPendingJobs() == 0; }));
    engine->SendToEditor(cString("end"), nullptr, 0);
    PumpUntil(done);  // the pump writes out what the editor has not taken yet, as each frame does
    reader.join();

    int mainCount = 0;
    int jobCount = 0;
    bool bigSeen = false;
    // Each sender's lines are numbered by a counter of their own: order must hold within a thread,
    // while the mixture of the two threads is free.
    for (const EditorFrame& frame : frames) {
        if (frame.name == std::string(63, 'n')) {
            EXPECT_EQ(frame.field, std::string(63, 'n') + '\0');
            EXPECT_EQ(frame.data, "main " + std::to_string(mainCount));
            ++mainCount;
        } else if (frame.name == "consoleoutput" && frame.data.rfind("job line ", 0) == 0) {
            EXPECT_EQ(frame.data, "job line " + std::to_string(jobCount));
            ++jobCount;
        } else if (frame.name == "big") {
            // The size alone would not show foreign bytes in the middle, so the whole content is
            // compared.
            bigSeen = frame.data == big;
        }
    }
    EXPECT_EQ(mainCount, 100);
    EXPECT_EQ(jobCount, 100);
    EXPECT_TRUE(bigSeen);
}

TEST_F(OrbelTest, NothingGoesToTheEditorBeforeInitOrAfterShutdown) {
    TestEditor editor(runtime / "editor.sock");
    engine = NEW cRecordingEngine();
    // Sending before start-up must drop the message, and must not open the link on its own
    // account.
    engine->SendToEditor(cString("early"), "x", 1);
    EXPECT_FALSE(editor.HasPendingConnection());

    Start();
    ASSERT_TRUE(editor.Accept());
    EditorFrame frame;
    // Reads past the start-up log, so that what is left to read after the shutdown was sent after
    // "start".
    while (ReadEditorFrame(editor, frame) && frame.name != "start") {
    }
    engine->Shutdown();
    engine->SendToEditor(cString("late"), "x", 1);
    // The link was closed at shutdown: what came before the end is the shutdown's own log.
    while (ReadEditorFrame(editor, frame)) {
        // The name check also catches the "late" message: had it been sent, a frame with that name
        // would turn up here.
        EXPECT_EQ(frame.name, "consoleoutput");
    }
    EXPECT_TRUE(editor.PeerClosed());
    EXPECT_FALSE(editor.HasPendingConnection());
}

TEST_F(OrbelTest, FatalErrorShowsABoxCaptionedFatalError) {
    std::vector<std::string> boxes;
    // The hook takes the place of the real box, which would wait for a user, and records its
    // caption and text as one string.
    plat::SetMessageBoxHook(
        [&](const char* text, const char* caption) { boxes.push_back(std::string(caption) + "|" + text); });
    FatalError(cString("Device lost."));
    // The hook holds a reference to the local list, so it must be removed before the test returns.
    plat::SetMessageBoxHook(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Fatal Error!|Device lost."}));
}

}  // namespace
