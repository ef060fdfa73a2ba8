// World and level loads through the job thread: what a load builds, what a missing file leaves out,
// resuming a saved game, names that cannot travel in a job, quitting while a load waits, and many
// loads beside frames whose pointer keeps moving and clicking.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/cJobHandler.h"
#include "entities/ceBug.h"
#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "gui/cInterface.h"

namespace {

class GameLoadThreads : public GameFixture {
protected:
    void Frame(double seconds = 0.05) {
        plat::AdvanceClock(seconds);
        game->Tick();
    }
    // Frames until every load is done and the game runs; false after the fixture's deadline.
    bool FramesUntilLoaded() {
        return WaitUntil([this] {
            Frame();
            return game->GetCurrentState() == cGame::STATE_RUNNING &&
                   game->GetRequestedState() == cGame::STATE_RUNNING &&
                   game->GetJobHandler()->GetQueuedCount() == 0;
        });
    }
    bool Has(const char* name) const { return world->FindEntity(name) != nullptr; }
    // What every world gets besides its script's entities.
    void ExpectWhatEveryWorldHas() const {
        for (const char* name : {"ps_smoke", "ps_projectilesmoke", "ps_spark", "ps_compost",
                                 "ps_gravityspark", "ps_rainobject0", "jar_mix", "jar_1", "jar_2", "jar_3",
                                 "Camera", "ExplosionLight", "ProjectileLight", "GameRayCast"}) {
            EXPECT_TRUE(Has(name)) << name;
        }
    }
};

TEST_F(GameLoadThreads, ALoadFromAScriptReturnsAtOnceAndTheWorldStandsAfterTheFades) {
    WriteData("Worlds/w.osc", {"SpawnEntity rock STATIC"});
    WriteData("Scripts/Items/pump.osc", {"sp WorldID w"});
    WriteData("Scripts/Items/hoe.osc", {"sp WorldID all"});
    WriteData("Scripts/Items/other.osc", {"sp WorldID elsewhere"});
    WriteData("Scripts/Levels/l.osc", {"sp World w"});
    Start();
    gInterpreter->ExecuteLine("LoadLevel l", game);
    EXPECT_FALSE(Has("rock")) << "the world is built on the job thread";
    EXPECT_EQ(game->GetRequestedState(), cGame::STATE_LOADING) << "requested as the job is posted";
    ASSERT_TRUE(FramesUntilLoaded());
    EXPECT_TRUE(Has("rock"));
    ExpectWhatEveryWorldHas();
    EXPECT_TRUE(Has("pump"));
    EXPECT_TRUE(Has("hoe"));
    EXPECT_FALSE(Has("other"));
    EXPECT_STREQ(world->GetWorldName().GetText(), "w");
}

TEST_F(GameLoadThreads, AMissingWorldFileBuildsTheRestSilently) {
    Start();
    ClearLog();
    gInterpreter->ExecuteLine("LoadWorld nowhere", game);
    ASSERT_TRUE(FramesUntilLoaded());
    ExpectWhatEveryWorldHas();
    for (const std::string& line : Lines()) {
        EXPECT_EQ(line.find("nowhere"), std::string::npos) << line;
    }
}

// Before any level was played the level object is made; the saved world is missing, so the world
// is the empty one, and the resumed level gets its "start".
// A saved mission without its files is refused: no level is made or loaded and the profile keeps
// everything but its mission flag.
TEST_F(GameLoadThreads, ResumingWithoutASavedLevelAndWorldIsRefused) {
    WriteBytes(UserFolder() + "/profile0.osc", "MissionInProgress 1\r\nsp PlayerName p\r\n");
    Start();
    game->SetProfile("profile0");
    ASSERT_TRUE(game->GetCurrentProfile()->IsMissionInProgress());
    EXPECT_FALSE(game->LoadSavedGame());
    EXPECT_EQ(game->GetCurrentLevel(), nullptr);
    EXPECT_EQ(game->GetJobHandler()->GetQueuedCount(), 0);
    EXPECT_FALSE(game->GetCurrentProfile()->IsMissionInProgress());
    EXPECT_EQ(ReadBytes(UserFolder() + "/profile0.osc").rfind("MissionInProgress 0\r\n", 0), 0u);
}

// A name is one token of the job's text: these are refused with one line and load nothing; an
// empty one (a level without a world) builds the world of no script, not the template's default.
TEST_F(GameLoadThreads, WorldNamesThatCannotTravelInAJobAreRefused) {
    WriteData("Worlds/default.osc", {"SpawnEntity fromdefault STATIC"});
    Start();
    for (const char* name : {"a b", "a,b", "a\tb", "a\"b", "it's", "a/b", "a\\b", "..", "up..x"}) {
        SCOPED_TRACE(name);
        ClearLog();
        game->LoadWorld(name, true, false);
        EXPECT_EQ(game->GetJobHandler()->GetQueuedCount(), 0);
        EXPECT_EQ(game->GetRequestedState(), cGame::STATE_NONE);
        EXPECT_TRUE(Logged(std::string("Game[GAME]: Warning: Cannot load world '") + name +
                           "'. A world name is one word without quotes, commas, slashes or '..'."));
    }
    WriteData("Scripts/Levels/bare.osc", {"sp Type normal"});
    game->LoadLevel("bare");
    ASSERT_TRUE(FramesUntilLoaded());
    ExpectWhatEveryWorldHas();
    EXPECT_FALSE(Has("fromdefault"));
    EXPECT_STREQ(world->GetWorldName().GetText(), "");
}

// A quit while the build waits for the load screen: the build gives up touching nothing, and the
// curtain ends the program.
TEST_F(GameLoadThreads, AQuitWhileTheBuildWaitsEndsTheProgramAndLeavesTheWorld) {
    WriteData("Worlds/w.osc", {"SpawnEntity rock STATIC"});
    Start();
    Load({"SpawnEntity keep STATIC"});
    game->RequestState(cGame::STATE_RUNNING);
    Frame();
    Frame();
    gInterpreter->ExecuteLine("LoadWorld w", game);
    game->RequestQuit();
    ASSERT_TRUE(WaitUntil([this] {
        Frame();
        return game->IsQuitting() && game->GetJobHandler()->GetQueuedCount() == 0;
    }));
    EXPECT_TRUE(Has("keep"));
    EXPECT_FALSE(Has("rock"));
}

// Twenty level loads, some asked for while a build runs (the last of those runs once it is over),
// beside frames whose pointer moves and clicks over the in-game interface every frame, and a pest
// whose class loads on the job thread during play.
TEST_F(GameLoadThreads, ManyLevelLoadsBesideAMovingClickingPointerAndAClassLoad) {
    WriteData("Worlds/w1.osc",
              {"SpawnEntity rock STATIC", "SpawnEntity bug BUG", "> bug", "sp Position 5 5 0", "<"});
    WriteData("Worlds/w2.osc", {"SpawnEntity stone STATIC"});
    WriteData("Scripts/Levels/l1.osc", {"sp World w1"});
    WriteData("Scripts/Levels/l2.osc", {"sp World w2"});
    WriteData("Scripts/Bugs/ant.osc", {"sp MaxHealth 3"});
    Start();
    int x = 0;
    auto frame = [&] {
        x = (x + 37) % 1024;
        gInterface->SetMouseClientPosition(x, 300);
        gInterface->MouseMove(static_cast<float>(x), 300.0f);
        gInterface->MouseDown(0);
        Frame();
        gInterface->MouseUp(0);
    };
    for (int i = 0; i < 20; ++i) {
        game->LoadLevel(i % 2 == 0 ? "l1" : "l2");
        for (int f = 0; f < i % 4; ++f) {
            frame();
        }
        if (game->GetCurrentState() == cGame::STATE_RUNNING && world->FindEntity("bug")) {
            if (ceBug* bug = dynamic_cast<ceBug*>(world->FindEntity("bug"))) {
                bug->SetBugClass("ant", true);
            }
        }
    }
    ASSERT_TRUE(WaitUntil([&] {
        frame();
        return game->GetCurrentState() == cGame::STATE_RUNNING &&
               game->GetJobHandler()->GetQueuedCount() == 0;
    }));
    for (int f = 0; f < 10; ++f) {
        frame();
    }
    ASSERT_TRUE(FramesUntilLoaded());
    EXPECT_STREQ(world->GetWorldName().GetText(), "w2") << "the last load asked for wins";
    EXPECT_TRUE(Has("stone"));
}

// Worlds of 300 props whose models take their materials on the job thread, loaded again and again
// while the main thread draws every frame (and its pointer moves and clicks): the draw never walks a
// material's users while the build changes them (ThreadSanitizer watches this in its build).
TEST_F(GameLoadThreads, WorldsOfManyPropsLoadBesideFramesThatDraw) {
    const std::string command = std::string("'") + MODELTOOL_BINARY + "' rig Data >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> props;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "prop" + std::to_string(i);
        props.insert(props.end(),
                     {"SpawnEntity " + name + " STATIC", "> " + name, "sp Model test/rig",
                      "sp Position " + std::to_string(i % 20) + " 0 " + std::to_string(i / 20), "<"});
    }
    WriteData("Worlds/props.osc", props);
    WriteData("Scripts/Levels/p1.osc", {"sp World props"});
    Start();
    int x = 0;
    auto frame = [&] {
        x = (x + 37) % 1024;
        gInterface->SetMouseClientPosition(x, 300);
        gInterface->MouseMove(static_cast<float>(x), 300.0f);
        gInterface->MouseDown(0);
        Frame();
        gInterface->MouseUp(0);
    };
    // Generous: a build of 300 props under ThreadSanitizer on a loaded machine takes its time.
    const auto loaded = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
        while (!(game->GetCurrentState() == cGame::STATE_RUNNING &&
                 game->GetJobHandler()->GetQueuedCount() == 0)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    for (int i = 0; i < 4; ++i) {
        game->LoadLevel("p1");
        ASSERT_TRUE(loaded());
        for (int f = 0; f < 5; ++f) {
            frame();
        }
    }
    EXPECT_TRUE(Has("prop0"));
    EXPECT_TRUE(Has("prop299"));
}

}  // namespace
