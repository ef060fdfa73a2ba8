// GameFixture: the game object started with Init for one test, on the recording display and the
// manual clock, in fresh working, user and runtime folders (EngineFixture's); its world is at hand,
// and world scripts run through the interpreter with the world as the current module.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cInterpreter.h"
#include "game/ObservedGame.h"
#include "game/ObservedLevel.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "platform/GfxAdapter.h"
#include "platform/Thread.h"
#include "render/cRenderer.h"
#include "root/EngineFixture.h"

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

// The engine fixture's folders, environment and recording display, with the game object in place of
// its recording root.
class GameFixture : public EngineFixture {
protected:
    void TearDown() override {
        delete game;
        game = nullptr;
        plat::SetSleepHookForTesting(nullptr);
        EngineFixture::TearDown();
    }

    // The game's waits (start-up, a build's polls and its settling) take a millisecond each.
    static void ShortSleep(int ms) {
        (void)ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Starts the game; the world's factory then also makes "PROBE" bodies.
    void Start() {
        plat::SetSleepHookForTesting(&ShortSleep);
        game = NEW cObservedGame();
        game->Init();
        world = game->GetWorld();
        ASSERT_NE(world, nullptr);
        cProbe* prototype = NEW cProbe();
        prototype->SetName("PROBE");
        world->GetPrototypes().Add(prototype);
    }

    // Starts the game on the real device (the test sets the headless mode), without the probes.
    void StartOnDevice() {
        plat::SetGfxAdapterFactory(nullptr);
        game = NEW cObservedGame();
        game->Init();
        world = game->GetWorld();
        ASSERT_TRUE(gRenderer && gRenderer->HasDevice());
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
        for (const std::string& line : Lines()) {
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

    cObservedGame* game = nullptr;
    cGameWorld* world = nullptr;
};
