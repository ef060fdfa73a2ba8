// The world between the two threads: a load clears the world on the job thread while the main
// thread may still be inside the world's update, and the game object hands frames and loads over
// through its states.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/cJobHandler.h"
#include "entities/ceBug.h"
#include "entities/ceWayPoint.h"
#include "game/GameFixture.h"
#include "game/cLoadScreen.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"
#include "sound/OggTone.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

// A body whose update waits while held, so a test can keep the world inside Update.
class cHoldingProbe : public cBody {
public:
    cHoldingProbe() { type = "HOLDER"; }
    cBody* Spawn(const cString& spawnName) override {
        cHoldingProbe* probe = NEW cHoldingProbe();
        probe->SetName(spawnName);
        return probe;
    }
    void Update(float dt, float modelDt) override {
        entered.store(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (hold.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        cBody::Update(dt, modelDt);
    }
    static std::atomic<bool> hold;
    static std::atomic<bool> entered;
};
std::atomic<bool> cHoldingProbe::hold{false};
std::atomic<bool> cHoldingProbe::entered{false};

class WorldThreads : public GameFixture {};

TEST_F(WorldThreads, ClearWorldWaitsForAnUpdateThatIsStillRunning) {
    Start();
    cHoldingProbe* prototype = NEW cHoldingProbe();
    prototype->SetName("HOLDER");
    world->GetPrototypes().Add(prototype);
    Load({"SpawnEntity holder HOLDER"});
    cHoldingProbe::entered.store(false);
    cHoldingProbe::hold.store(true);

    std::thread updater([this] { world->Update(0.01f, 0.01f); });
    ASSERT_TRUE(WaitUntil([] { return cHoldingProbe::entered.load(); }));
    std::atomic<bool> cleared{false};
    std::thread clearer([&] {
        world->ClearWorld();
        cleared.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_FALSE(cleared.load()) << "ClearWorld returned while Update ran";
    EXPECT_TRUE(world->IsInUpdate());
    cHoldingProbe::hold.store(false);
    updater.join();
    clearer.join();
    EXPECT_TRUE(cleared.load());
    EXPECT_EQ(world->GetChildCount(), 0);
    EXPECT_FALSE(world->IsInUpdate());
}

// "LoadWorld" queues the build; the frames fade to the load screen, the job builds the world, and
// the frames come back to the running state with the world drawn again.
TEST_F(WorldThreads, ALoadGoesThroughTheLoadScreenOnTheJobThread) {
    WriteData("Worlds/test.osc", {"SpawnEntity Grid GRID", "sp FogType fog_linear", "sp FogColor FF336699"});
    Start();
    cLayer* worldLayer = world->GetLayer();
    gInterpreter->ExecuteLine("LoadWorld test", game);
    EXPECT_EQ(world->FindEntity("Grid"), nullptr) << "the command only queues the job";
    bool sawLoading = false;
    bool loadScreenShown = false;
    bool worldLayerDrawnWhileLoading = false;
    const bool done = WaitUntil([&] {
        plat::AdvanceClock(0.05);
        game->Tick();
        if (game->GetCurrentState() == cGame::STATE_LOADING) {
            sawLoading = true;
            loadScreenShown = loadScreenShown || game->GetLoadScreen()->IsShown();
            for (int i = 0; i < gRenderer->GetLayerCount(); ++i) {
                worldLayerDrawnWhileLoading =
                    worldLayerDrawnWhileLoading || gRenderer->GetLayer(i) == worldLayer;
            }
        }
        return game->GetCurrentState() == cGame::STATE_RUNNING &&
               game->GetJobHandler()->GetQueuedCount() == 0;
    });
    ASSERT_TRUE(done);
    EXPECT_TRUE(sawLoading);
    EXPECT_TRUE(loadScreenShown);
    EXPECT_FALSE(worldLayerDrawnWhileLoading);
    EXPECT_FALSE(game->GetLoadScreen()->IsShown());
    EXPECT_NE(world->FindEntity("Grid"), nullptr);
    EXPECT_STREQ(world->GetWorldName().GetText(), "test");
    EXPECT_EQ(worldLayer->GetClearColor(), 0xFF336699u);
    bool drawn = false;
    for (int i = 0; i < gRenderer->GetLayerCount(); ++i) {
        drawn = drawn || gRenderer->GetLayer(i) == worldLayer;
    }
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(worldLayer->IsVisible());
}

// A pest's class loads as a job: the bug is placed and turned at its waypoint at once, only the
// walking pests are sent along it, and the class script runs later on the job thread.
TEST_F(WorldThreads, SpawnPestPlacesThePestAndLoadsItsClassAsAJob) {
    WriteData("Scripts/Bugs/runner.osc", {"sp MaxHealth 4"});
    WriteData("Scripts/Bugs/bumblebee.osc", {"sp MaxHealth 2", "sp CanFly 1"});
    Start();
    Load({"SpawnEntity start WAYPOINT", "> start", "sp Position 10 20 0", "sp Direction 1 0 0", "<"});
    ceBug* runner = world->SpawnPest("pest1", "runner", 7, "start");
    ceBug* flyer = world->SpawnPest("pest2", "bumblebee", 8, "start");
    ceBug* lost = world->SpawnPest("pest3", "runner", 9, "nowhere");
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(flyer, nullptr);
    ASSERT_NE(lost, nullptr);
    EXPECT_FLOAT_EQ(runner->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(runner->GetPosition().y, 20.0f);
    EXPECT_NEAR(runner->GetDirection().x, 1.0f, 1e-5f);
    EXPECT_EQ(runner->playerId, 7);
    EXPECT_EQ(runner->GetReference(ceBug::REF_TARGETWP), world->FindEntity("start"));
    EXPECT_EQ(runner->bugState, ceBug::STATE_WALK);
    EXPECT_EQ(flyer->GetReference(ceBug::REF_TARGETWP), nullptr)
        << "a flying pest is not sent along the path";
    EXPECT_FLOAT_EQ(lost->GetPosition().x, 0.0f);
    ASSERT_TRUE(
        WaitUntil([&] { return runner->IsClassReady() && flyer->IsClassReady() && lost->IsClassReady(); }));
    EXPECT_FLOAT_EQ(runner->health, 4.0f);
    EXPECT_FLOAT_EQ(flyer->health, 2.0f);
    EXPECT_STREQ(flyer->GetClassName().GetText(), "bumblebee");
}

// The ambient loops are stopped by a load on the job thread while the main thread mixes sound.
TEST_F(WorldThreads, ClearingStopsTheAmbientLoopsWhileTheSoundManagerRuns) {
    const std::string tone = EncodeOgg(MakeTone(4410, 1, 330.0), 1);
    WriteBytes("Data/Audio/sfx/ambient_field.ogg", tone);
    WriteBytes("Data/Audio/sfx/ambient_cicada.ogg", tone);
    Start();
    if (!gSoundManager || !gSoundManager->HasDevice()) {
        GTEST_SKIP() << "no sound device";
    }
    Load({});
    world->Update(0.01f, 0.01f);
    cSoundChannel* field = world->GetAmbientChannel(0);
    ASSERT_NE(field, nullptr);
    std::atomic<bool> cleared{false};
    std::thread clearer([&] {
        world->ClearWorld();
        cleared.store(true);
    });
    while (!cleared.load()) {
        gSoundManager->Update(0.001f);
    }
    clearer.join();
    EXPECT_FALSE(field->IsPlaying());
    EXPECT_EQ(world->GetAmbientChannel(0), nullptr);
}

}  // namespace
