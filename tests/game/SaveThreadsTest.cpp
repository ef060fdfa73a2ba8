// Saved worlds read back by the world build on the job thread: the same entities, positions,
// directions, properties and connections; every world of the build's Data folder loads and saves to
// the same bytes again. Saves wait while a load owns the world.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/cJobHandler.h"
#include "entities/ceBug.h"
#include "entities/ceWayPoint.h"
#include "game/GameFixture.h"
#include "render/cLayer.h"

namespace {

class SaveThreads : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
    }

    // Runs the load line and the frames until the world stands again. The world is paused before
    // every frame (a load's clearing unpauses it), so the entities stand still between a load and a
    // save.
    bool Run(const std::string& line) {
        gInterpreter->ExecuteLine(line.c_str(), game);
        return WaitUntil([this] {
            world->SetPaused(true);
            plat::AdvanceClock(0.05);
            game->Tick();
            return game->GetCurrentState() == cGame::STATE_RUNNING &&
                   game->GetJobHandler()->GetQueuedCount() == 0 && game->GetPendingJobs() == 0;
        });
    }
    static std::string World(const std::string& name) { return ReadBytes("Data/Worlds/" + name + ".osc"); }
};

TEST_F(SaveThreads, ASavedWorldLoadsBackWithTheSameEntitiesPropertiesAndConnections) {
    Load({"SpawnEntity w1 WAYPOINT", "SpawnEntity w2 WAYPOINT", "> w1", "ConnectTo w2", "sp Position 1 2 3",
          "sp Direction 1 0 0", "<", "SpawnEntity bee BUG", "> bee", "SetBugClass worker", "Queue 8 w1",
          "sp Position 5 0 -2", "<", "SpawnEntity prop STATIC", "> prop", "sp Position 7 8 9", "<",
          "sp FogStart 40", "sp FogColor FF102030"});
    ASSERT_TRUE(game->SaveWorld("trip", false));
    ASSERT_TRUE(Run("LoadWorld trip"));
    ceWayPoint* w1 = Find<ceWayPoint>("w1");
    ceWayPoint* w2 = Find<ceWayPoint>("w2");
    ceBug* bee = Find<ceBug>("bee");
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(w2, nullptr);
    ASSERT_NE(bee, nullptr);
    EXPECT_FLOAT_EQ(w1->GetPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(w1->GetDirection().x, 1.0f);
    ASSERT_EQ(w1->GetConnectionCount(), 1);
    EXPECT_EQ(w1->GetConnection(0), w2);
    EXPECT_FLOAT_EQ(bee->GetPosition().x, 5.0f);
    EXPECT_EQ(bee->GetCommandCount(), 1);
    EXPECT_FLOAT_EQ(Find<cBody>("prop")->GetPosition().y, 8.0f);
    EXPECT_FLOAT_EQ(world->GetProperty("FogStart"), 40.0f);
    EXPECT_EQ(world->GetLayer()->GetClearColor(), 0xFF102030u);
}

// The build's worlds (there may be none yet) and the test worlds each load, save, load the save and
// save it again to the same bytes.
TEST_F(SaveThreads, EveryWorldLoadsAndSavesToTheSameBytesAgain) {
    std::vector<std::filesystem::path> sources;
    const std::filesystem::path built = std::filesystem::path(QUILLIMET_BUILD_DIR) / "Data/Worlds";
    if (std::filesystem::is_directory(built)) {
        for (const auto& entry : std::filesystem::directory_iterator(built)) {
            if (entry.path().extension() == ".osc" && entry.path().filename().string()[0] != '#') {
                sources.push_back(entry.path());
            }
        }
    }
    sources.push_back(std::filesystem::path(QUILLIMET_GAME_GOLDEN_DIR) / "saveworld.osc");
    WriteData("Worlds/example.osc",
              {"SpawnEntity Camera CAMERA", "> Camera", "sp Position 0 0 -100", "<", "SpawnEntity Grid GRID",
               "> Grid", "sp Size 10", "<", "sp FogType fog_linear", "sp FogColor FF4080C0", "sp FogStart 50",
               "sp FogEnd 150"});
    sources.push_back("Data/Worlds/example.osc");
    int index = 0;
    for (const std::filesystem::path& source : sources) {
        SCOPED_TRACE(source.string());
        const std::string name = "w" + std::to_string(index++);
        WriteBytes("Data/Worlds/" + name + ".osc", ReadBytes(source.string()));
        ASSERT_TRUE(Run("LoadWorld " + name));
        ASSERT_TRUE(game->SaveWorld((name + "a").c_str(), false));
        ASSERT_TRUE(Run("LoadWorld " + name + "a"));
        ASSERT_TRUE(game->SaveWorld((name + "b").c_str(), false));
        EXPECT_EQ(World(name + "b"), World(name + "a"));
    }
}

// A resumed world file that is damaged is named once and builds as far as it reads.
TEST_F(SaveThreads, ADamagedSavedWorldIsNamedAndBuildsAsFarAsItGoes) {
    WriteBytes(UserFolder() + "/p_world.osc", "SpawnEntity \"w1\" \"WAYPOINT\"\r\nSpawnEnt");
    ASSERT_TRUE(Run("LoadWorldSave p_world"));
    EXPECT_NE(Find<ceWayPoint>("w1"), nullptr);
    int named = 0;
    for (const std::string& line : Lines()) {
        named += line.find("p_world.osc' is damaged: cut short.") != std::string::npos;
    }
    EXPECT_EQ(named, 1);
}

// While a load is queued or runs, the job thread owns the world: a save is refused and writes nothing.
TEST_F(SaveThreads, ASaveWhileAWorldLoadsIsRefused) {
    Load({"SpawnEntity w1 WAYPOINT"});
    ASSERT_TRUE(game->SaveWorld("before", false));
    gInterpreter->ExecuteLine("LoadWorld before", game);
    gInterpreter->ExecuteLine("SaveWorld during", game);
    EXPECT_TRUE(Logged("Game[GAME]: Warning: Cannot save world 'during' while a world loads."));
    ASSERT_TRUE(WaitUntil([this] {
        plat::AdvanceClock(0.05);
        game->Tick();
        if (game->GetCurrentState() == cGame::STATE_LOADING) {
            EXPECT_FALSE(game->SaveWorld("loading", false));
        }
        return game->GetCurrentState() == cGame::STATE_RUNNING && game->GetPendingJobs() == 0;
    }));
    EXPECT_FALSE(std::filesystem::exists("Data/Worlds/during.osc"));
    EXPECT_FALSE(std::filesystem::exists("Data/Worlds/loading.osc"));
    EXPECT_TRUE(game->SaveWorld("after", false));
}

}  // namespace
