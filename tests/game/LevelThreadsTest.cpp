// Levels and the job thread: "LoadLevel" reads the level on the calling thread and builds its world
// as a job, whose set-up runs the level's first queued lines; a resumed level gets "start" once its
// saved world stands.
#include <gtest/gtest.h>

#include "engine/cJobHandler.h"
#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "platform/Clock.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"

namespace {

class LevelThreads : public GameFixture {
protected:
    // Frames until the game runs again with no job left.
    bool RunUntilLoaded() {
        return WaitUntil([&] {
            plat::AdvanceClock(0.05);
            game->Tick();
            return game->GetCurrentState() == cGame::STATE_RUNNING &&
                   game->GetJobHandler()->GetQueuedCount() == 0;
        });
    }
};

TEST_F(LevelThreads, LoadLevelReadsTheLevelAndBuildsItsWorldAsAJob) {
    WriteData("Scripts/Levels/level_1_02.osc",
              {"sp World \"meadow\"", "sp DayTime 90",
               "setlight 0 ff3366cc 20242424 ffffffff 0.7 60 0 30 0 1000", "Script \"sp MoneyGoal 300\"",
               "Script \"waitforload\"", "Script \"sp MoneyGoal 5\""});
    WriteData("Worlds/meadow.osc",
              {"SpawnEntity Grid GRID", "sp FogType fog_linear", "sp FogColor FF204010"});
    Start();
    gInterpreter->ExecuteLine("LoadLevel level_1_02", game);
    cLevel* level = game->GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetName(), "level_1_02");
    EXPECT_FLOAT_EQ(level->GetProperty("DayTime"), 90.0f) << "read on the calling thread";
    EXPECT_EQ(level->GetQueuedLineCount(), 3);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_NE(world->FindEntity("Grid"), nullptr);
    EXPECT_EQ(world->GetWorldName(), "meadow");
    EXPECT_FLOAT_EQ(level->GetProperty("MoneyGoal"), 300.0f) << "the first run stopped at waitforload";
    EXPECT_EQ(level->GetQueuedLineCount(), 1);
    EXPECT_EQ(world->GetLayer()->GetClearColor(), 0xFF3366CCu) << "the level's light, not the world's fog";
    EXPECT_FALSE(level->IsSkipLocked());

    // The same level again reuses the level object.
    gInterpreter->ExecuteLine("LoadLevel level_1_02", game);
    EXPECT_EQ(game->GetCurrentLevel(), level);
    ASSERT_TRUE(RunUntilLoaded());
}

// A level loaded in play (the editor's LoadLevel) steps none of its queued lines in the old world
// while the curtain falls: its opening lines wait for its own world.
TEST_F(LevelThreads, ALevelLoadedInPlayRunsNoLineBeforeItsWorldStands) {
    WriteData("Scripts/Levels/first.osc", {"sp World \"meadow\"", "Script \"waitforload\""});
    WriteData("Scripts/Levels/second.osc", {"sp World \"orchard\"", "Script \"waitforload\"",
                                            "Script \"sp MoneyGoal 7\"", "Script \"wait 30\""});
    WriteData("Worlds/meadow.osc", {"SpawnEntity Grid GRID"});
    WriteData("Worlds/orchard.osc", {"SpawnEntity Grid GRID"});
    Start();
    gInterpreter->ExecuteLine("LoadLevel first", game);
    ASSERT_TRUE(RunUntilLoaded());
    cGameInterface* hud = world->GetGameInterface();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(gInterface, nullptr);
    ASSERT_TRUE(WaitUntil([&] {  // the curtain lifted, as a player finds it in play
        plat::AdvanceClock(0.05);
        game->Tick();
        return gInterface->GetMiddleFader()->GetState() == cFader::STATE_CLEAR;
    }));
    hud->SetMode(cGameInterface::MODE_PLAY);  // the level's rules and stepper run
    gInterpreter->ExecuteLine("LoadLevel second", game);
    cLevel* level = game->GetCurrentLevel();
    bool ranEarly = false;
    ASSERT_TRUE(WaitUntil([&] {
        plat::AdvanceClock(0.05);
        game->Tick();
        ranEarly = ranEarly || level->GetProperty("MoneyGoal") == 7.0f;
        return game->GetCurrentState() == cGame::STATE_RUNNING && world->GetWorldName() == "orchard" &&
               game->GetJobHandler()->GetQueuedCount() == 0;
    }));
    EXPECT_FALSE(ranEarly) << "a queued line ran in the old world";
    hud->SetMode(cGameInterface::MODE_PLAY);
    for (int i = 0; i < 3; ++i) {
        plat::AdvanceClock(0.05);
        game->Tick();
    }
    EXPECT_FLOAT_EQ(level->GetProperty("MoneyGoal"), 7.0f) << "the lines run once the world stands";
}

TEST_F(LevelThreads, AResumedLevelStartsOnceItsSavedWorldStands) {
    WriteBytes(userRoot.Path() + "/TrevinorGames/Quillimet/profile1_level.osc",
               "sp World \"meadow\"\r\nsp OriginalName \"level_1_02\"\r\nScript \"waitforload\"\r\n");
    Start();
    cLevel* level = NEW cObservedLevel();
    game->SetCurrentLevel(level);
    level->Load("profile1_level", true);
    EXPECT_FALSE(level->IsSkipLocked());
    gInterpreter->ExecuteLine("LoadWorldSave profile1_world", game);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_TRUE(level->IsSkipLocked()) << "the loader ran start";
    EXPECT_EQ(level->GetName(), "level_1_02");
}

}  // namespace
