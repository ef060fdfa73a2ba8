// GameFixture: the game object started with Init for one test, on the recording display and the
// manual clock, in fresh working, user and runtime folders; its world is at hand, and world
// scripts run through the interpreter with the world as the current module.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "platform/Clock.h"
#include "platform/EditorLink.h"
#include "platform/InstanceLock.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/RecordingAdapter.h"
#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"

// A body class that the tests add to the world's factory: it records the times of its updates.
class cProbe : public cBody {
public:
    cProbe() { type = "PROBE"; }
    cBody* Spawn(const cString& spawnName) override {
        cProbe* probe = NEW cProbe();
        probe->SetName(spawnName);
        return probe;
    }
    void Update(float dt, float modelDt) override {
        calls.push_back({dt, modelDt});
        cBody::Update(dt, modelDt);
    }
    struct cCall {
        float dt;
        float modelDt;
    };
    std::vector<cCall> calls;
};

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetManualClock(1000);
        display = std::make_shared<plat::RecordingState>();
        plat::UseRecordingBackend(display);
        WriteBytes("Data/Scripts/lang0.oln", std::string("GUI_OK\0OK\0", 10));
        WriteBytes("Data/Scripts/lang0_chars.osc", "");
    }
    void TearDown() override {
        delete game;
        game = nullptr;
        plat::ClearWindowStateForTesting();
        plat::ResetClock();
        plat::DisconnectEditor();
        plat::ReleaseSingleInstance();
        plat::ClearMessages();
        plat::SetGfxAdapterFactory(nullptr);
    }

    // Starts the game; the world's factory then also makes "PROBE" bodies.
    void Start() {
        game = NEW cGame();
        game->Init();
        world = game->GetWorld();
        ASSERT_NE(world, nullptr);
        cProbe* prototype = NEW cProbe();
        prototype->SetName("PROBE");
        world->GetPrototypes().Add(prototype);
    }

    // Runs the lines with the world as the current module, as a world script does.
    void Script(const std::vector<std::string>& lines) {
        cModule* before = gInterpreter->GetCurrentModule();
        gInterpreter->SetCurrentModule(world);
        for (const std::string& line : lines) {
            gInterpreter->ExecuteLine(line.c_str());
        }
        gInterpreter->SetCurrentModule(before);
    }
    // What a load does around a world script.
    void Load(const std::vector<std::string>& lines) {
        world->ClearWorld();
        world->ResetFog();
        world->CreateParticleSystems();
        Script(lines);
        world->SetupWorld();
    }

    static void WriteData(const std::string& name, const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += line + "\r\n";
        }
        WriteBytes("Data/" + name, bytes);
    }
    static bool Logged(const std::string& part) {
        for (const std::string& line : ReadLogLines(gConsole)) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    template <typename T>
    T* Find(const char* name) const {
        return dynamic_cast<T*>(world->FindEntity(name));
    }

    std::shared_ptr<plat::RecordingState> display;
    TempFolder work{true};
    TempFolder userRoot;
    TempFolder runtime;
    ScopedEnv userData{"XDG_DATA_HOME", userRoot.Path().c_str()};
    ScopedEnv runtimeDir{"QUILLIMET_RUNTIME_DIR", runtime.Path().c_str()};
    ScopedEnv logStderr{"QUILLIMET_LOG_STDERR", nullptr};
    ScopedEnv headless{"QUILLIMET_HEADLESS", nullptr};
    ScopedEnv audioDriver{"SDL_AUDIODRIVER", "dummy"};
    cGame* game = nullptr;
    cGameWorld* world = nullptr;
};
