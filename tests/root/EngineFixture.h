// EngineFixture: a whole engine root started with Init for one test, in fresh working, user and
// runtime folders, on the manual clock; plus a root that records its application calls in the log.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/cConsole.h"
#include "engine/cJob.h"
#include "engine/cWorker.h"
#include "platform/Clock.h"
#include "platform/EditorLink.h"
#include "platform/InstanceLock.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/RecordingAdapter.h"
#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"
#include "root/WindowProc.h"
#include "root/cOrbel.h"

// A root named like the game that logs each application call with what exists at that moment:
// "App: <call>" + " display" while the display exists + " sound" while the sound manager does.
class cRecordingEngine : public cOrbel {
public:
    cRecordingEngine() {
        SetName(cString("Game"));
        type = "GAME";
    }
    ~cRecordingEngine() override { Shutdown(); }

    void InitApplication() override { Note("InitApplication"); }
    void ShutdownApplication() override { Note("ShutdownApplication"); }
    void RequestQuit() override {
        ++quitRequests;
        cOrbel::RequestQuit();
    }

    int quitRequests = 0;

private:
    void Note(const char* call) {
        cString line = cString("App: ") + call;
        if (displayCreated) {
            line += " display";
        }
        if (soundManager) {
            line += " sound";
        }
        LogMessage(line, 0, cString(), cString());
    }
};

// A job owner whose job logs `lines` lines and, when `hold` is set, then waits until it is cleared.
class cTestWorker : public cWorker {
public:
    void RunJob(cJob* job) override {
        (void)job;
        for (int i = 0; i < lines; ++i) {
            LogMessage(cString("job line ") + cString(i, 1), 0, cString(), cString());
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (hold.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        running.store(false);
    }

    int lines = 0;
    std::atomic<bool> hold{false};
    std::atomic<bool> running{true};
};

// Polls until done() or a generous deadline; true when done() became true. The deadline only ends a
// hang: under ThreadSanitizer on a loaded machine a world load alone has taken over 20 s.
template <typename Done>
bool WaitUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetManualClock(1000);
        display = std::make_shared<plat::RecordingState>();  // the display draws nowhere
        plat::UseRecordingBackend(display);
        // An empty language, so start-up logs no missing files of its own.
        WriteBytes("Data/Scripts/lang0.oln", std::string("GUI_OK\0OK\0", 10));
        WriteBytes("Data/Scripts/lang0_chars.osc", "");
    }
    void TearDown() override {
        delete engine;
        engine = nullptr;
        plat::ClearWindowStateForTesting();
        plat::ResetClock();
        plat::DisconnectEditor();
        plat::ReleaseSingleInstance();
        plat::ClearMessages();
        plat::SetGfxAdapterFactory(nullptr);
    }

    std::shared_ptr<plat::RecordingState> display;

    void Start() {
        if (!engine) {
            engine = NEW cRecordingEngine();
        }
        engine->Init();
    }

    // The configuration script in the user folder, lines joined with CR LF.
    void WriteConfig(const std::vector<std::string>& lines) const {
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += line + "\r\n";
        }
        WriteBytes(UserFolder() + "/config.osc", bytes);
    }
    std::string UserFolder() const { return userRoot / "TrevinorGames/Quillimet"; }

    // The console's lines since start-up or the last ClearLog, formatted, oldest first.
    // The log without the missing-texture warnings: the work folder has no Data, so every
    // picture the display asks for is missing and named once.
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (std::string& line : ReadLogLines(gConsole)) {
            if (line.rfind("ResourceManager[RESOURCEMANAGER]: Warning: Texture file '", 0) != 0) {
                lines.push_back(std::move(line));
            }
        }
        return lines;
    }
    static void ClearLog() {
        if (gConsole) {
            gConsole->Clear();
        }
    }
    static bool Logged(const std::string& text) {
        for (const std::string& line : Lines()) {
            if (line == text) {
                return true;
            }
        }
        return false;
    }

    TempFolder work{true};
    TempFolder userRoot;
    TempFolder runtime;
    ScopedEnv userData{"XDG_DATA_HOME", userRoot.Path().c_str()};
    ScopedEnv runtimeDir{"QUILLIMET_RUNTIME_DIR", runtime.Path().c_str()};
    ScopedEnv logStderr{"QUILLIMET_LOG_STDERR", nullptr};
    ScopedEnv headless{"QUILLIMET_HEADLESS", nullptr};
    ScopedEnv audioDriver{"SDL_AUDIODRIVER", "dummy"};  // never a real output
    cRecordingEngine* engine = nullptr;
};
