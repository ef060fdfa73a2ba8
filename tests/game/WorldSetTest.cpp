// What every loaded world gets: the shared particle systems and their fields, the jars, the items
// of the level, the seed watchdog and the two ambient loops.
#include <gtest/gtest.h>

#include <string>

#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceParticleHolder.h"
#include "game/GameFixture.h"
#include "game/cLevel.h"
#include "scene/cParticleSystem.h"
#include "scene/cpsFlow.h"
#include "sound/OggTone.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundData.h"
#include "sound/cSoundManager.h"

namespace {

// Checks the objects a world makes for itself on loading, by reading them back through the world's
// getters. A test writes the item scripts or sound files it needs, calls Start, loads a script
// with Load and then moves time by hand through world->Update, so every duration here is a number
// of calls times the step. Start is left to the tests and not done in a SetUp, because some of
// them write files first. StartLevel puts an observed level into the game; it has to come before
// Load where the world must be built for that level.
class WorldSetTest : public GameFixture {
protected:
    // The world name is set before the level is handed to the game. The started flag goes into
    // skipLock, which the watchdog test later switches off to get a level that has not started. To
    // remove a level, take it off the game with SetCurrentLevel(nullptr) before deleting it, as
    // the items test does.
    cObservedLevel* StartLevel(const char* worldName, bool started) {
        cObservedLevel* level = NEW cObservedLevel();
        level->SetStringProperty("World", worldName);
        level->skipLock = started;
        game->SetCurrentLevel(level);
        return level;
    }
};

TEST_F(WorldSetTest, TheSixSystemsTheirFieldsAndTheFourJars) {
    Start();
    Load({});
    // The expected number of particles, and the index of the one world field that must list the
    // system.
    struct Row {
        const char* name;
        int particles;
        int field;
    };
    // The six rows use each of the fields 0 to 5 once, so a system registered with the wrong field
    // fails its row.
    const Row rows[] = {{"ps_smoke", 1000, 0},  {"ps_projectilesmoke", 100, 2}, {"ps_spark", 500, 3},
                        {"ps_compost", 150, 5}, {"ps_gravityspark", 1000, 1},   {"ps_rainobject0", 1500, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cParticleSystem* system = world->FindParticleSystem(row.name);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetParticleCount(), row.particles);
        // The holder entity carries the system's name, and its model 0 must be the very same
        // object, not a copy.
        EXPECT_EQ(Find<ceParticleHolder>(row.name)->GetModel(0), system);
        cpeField& field = world->GetField(row.field);
        bool served = false;
        for (int i = 0; i < field.GetSystemCount(); ++i) {
            served = served || field.GetSystem(i) == system;
        }
        EXPECT_TRUE(served);
        // Each alive flag adds 0 or 1. The rain starts with all 1500 particles alive but hidden,
        // while the other five start visible with none alive.
        int alive = 0;
        for (int i = 0; i < system->GetParticleCount(); ++i) {
            alive += system->GetParticles()[i].alive;
        }
        const bool rain = std::string(row.name) == "ps_rainobject0";
        EXPECT_EQ(alive, rain ? 1500 : 0);
        EXPECT_EQ(system->IsVisible(), !rain) << "the rain waits for the weather";
    }
    // The cast yields null if the system is of another class. Comparing with a freshly made
    // cpsFlow keeps the test right when the class default changes.
    cpsFlow* spark = dynamic_cast<cpsFlow*>(world->FindParticleSystem("ps_spark"));
    ASSERT_NE(spark, nullptr);
    EXPECT_FLOAT_EQ(spark->fadeIn, cpsFlow().fadeIn) << "an unlisted fade keeps the class default";
    EXPECT_FLOAT_EQ(world->GetField(4).acceleration.z, 8.0f);
    EXPECT_EQ(world->FindParticleSystem("jar_mix"), nullptr) << "not a particle holder";

    // Indexes from 0 give jar_1 onwards, so index 2 is jar_3. An index on either side of the
    // range, -1 or 3, falls back to jar_mix instead of null.
    EXPECT_EQ(world->GetJar(0), Find<ceJar>("jar_1"));
    EXPECT_EQ(world->GetJar(2), Find<ceJar>("jar_3"));
    EXPECT_EQ(world->GetJar(-1), Find<ceJar>("jar_mix"));
    EXPECT_EQ(world->GetJar(3), Find<ceJar>("jar_mix"));
    EXPECT_EQ(Find<ceJar>("jar_mix")->jarIndex, -1);

    // The newcomer is the one renamed: ps_smoke is taken, so the static body becomes ps_smoke1 and
    // lookups by the old name still reach the holder.
    Script({"SpawnEntity ps_smoke STATIC"});
    EXPECT_NE(world->FindEntity("ps_smoke1"), nullptr) << "the holder keeps its name";
}

TEST_F(WorldSetTest, ADespawnedHolderLeavesItsFieldAndAHugeFogTypeStopsAtTheIntegerEnd) {
    Start();
    Load({});
    cParticleSystem* spark = world->FindParticleSystem("ps_spark");
    ASSERT_NE(spark, nullptr);
    ASSERT_EQ(world->GetField(3).GetSystemCount(), 1);
    // The system is freed with its holder, so the spark pointer must not be read after this; the
    // test looks at the field's count instead.
    Script({"DespawnEntity ps_spark"});
    EXPECT_EQ(world->GetField(3).GetSystemCount(), 0);
    EXPECT_EQ(world->GetField(0).GetSystemCount(), 1) << "the other fields keep theirs";
    world->Update(0.05f, 0.05f);  // the fields run without the freed system

    Script({"sp FogType 1e30"});
    // The float literal cannot hold 2147483647 exactly and rounds to 2147483648, as does the
    // largest int when stored as a float, so the two compare equal.
    EXPECT_FLOAT_EQ(world->GetProperty("FogType"), 2147483647.0f);
}

TEST_F(WorldSetTest, TheLevelGetsTheItemsOfItsWorldAndThoseOfAll) {
    // The three scripts must exist before Start, since the item classes are counted right after
    // it. They cover an item without a WorldID, one for all worlds and one for the garden only.
    WriteData("Scripts/Items/a_plain.osc", {"sp ItemClass faucet"});
    WriteData("Scripts/Items/b_everywhere.osc", {"sp WorldID all"});
    WriteData("Scripts/Items/c_garden.osc", {"sp WorldID garden"});
    Start();
    ASSERT_EQ(game->GetItemClasses().GetCount(), 3);
    struct Case {
        const char* world;  // null: no level
        std::vector<const char*> items;
    };
    // The garden gets its own item and the one for all, but not a_plain. Without a level even the
    // item for all stays away.
    const Case cases[] = {
        {"", {"a_plain", "b_everywhere"}}, {"garden", {"b_everywhere", "c_garden"}}, {nullptr, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world ? c.world : "no level");
        if (c.world) {
            StartLevel(c.world, false);
        }
        // Load spawns the items, so the level has to be in place by now. It also drops those of
        // the case before: the last case counts 0 after one that counted 2.
        Load({});
        // The count and the names work together: finding the listed names alone would not show an
        // extra item.
        int count = 0;
        for (int i = 0; i < world->GetChildCount(); ++i) {
            count += world->GetChild(i)->GetType() == "ITEM" ? 1 : 0;
        }
        EXPECT_EQ(count, static_cast<int>(c.items.size()));
        for (const char* name : c.items) {
            ceItem* item = Find<ceItem>(name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_STREQ(item->GetScriptName().GetText(), name);
        }
        // The level is taken off the game before it is deleted, so that the game never holds a
        // freed pointer. In the case without a level the pointer is null, and deleting null does
        // nothing.
        cLevel* level = game->GetCurrentLevel();
        game->SetCurrentLevel(nullptr);
        delete level;
    }
}

TEST_F(WorldSetTest, TheWatchdogDropsSeedsOnAFieldWithoutAnyAndCancelsAnEmptySelection) {
    Start();
    cObservedLevel* level = StartLevel("", true);
    Load({});
    world->SelectSeed(3);  // no seed box of that kind: stock 0
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(level->seedDrops, 1);
    EXPECT_EQ(world->GetSelectedSeed(), -1);
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(level->seedDrops, 2) << "every frame the field has none";

    // The collectible's Save_SubIndex 1 matches the seed selected next, so one seed of that kind
    // is in flight while the bed has no plan yet.
    Script({"SpawnEntity box ITEM", "> box", "sp ItemClass seed", "sp ItemLevel 1", "<",
            "SpawnEntity seed1 COLLECTIBLE", "> seed1", "sp Save_SubIndex 1", "<", "SpawnEntity bed FLOWER"});
    world->SelectSeed(1);
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(level->seedDrops, 2) << "a seed in flight counts";
    EXPECT_EQ(world->GetSelectedSeed(), 1);
    EXPECT_FLOAT_EQ(world->GetSeedCounter(cGameWorld::SEEDS_FLYING_SELECTED), 1.0f);

    ceFlower* bed = Find<ceFlower>("bed");
    // The planned bed claims a seed of kind 1. One is flying and one is promised, which leaves 1 -
    // 1 = 0 for the selection, yet no new drop follows because the field still has a seed.
    bed->state = ceFlower::STATE_PLANNED;
    bed->flowerIndex = 1;
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->GetSelectedSeed(), -1) << "the flying seed is promised to the planned bed";
    EXPECT_EQ(level->seedDrops, 2);

    // With the level no longer started, the update leaves the selection at 7; the same steps with
    // seed 3 in a started level ended at -1.
    level->skipLock = false;
    world->SelectSeed(7);
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->GetSelectedSeed(), 7) << "only while the level has started";
}

TEST_F(WorldSetTest, TheAmbientLoopsDriftTowardSeededTargets) {
    const std::string tone = EncodeOgg(MakeTone(4410, 1, 440.0), 1);
    WriteBytes("Data/Audio/sfx/ambient_field.ogg", tone);
    WriteBytes("Data/Audio/sfx/ambient_cicada.ogg", tone);
    Start();
    ASSERT_NE(gSoundManager, nullptr);
    if (!gSoundManager->HasDevice()) {
        GTEST_SKIP() << "no sound device";
    }
    Load({});
    // The copy must be taken after Load and before the first update; drawing from it leaves the
    // world's own generator untouched.
    cRandom draws = world->GetRandom();  // the world's own word: the next draws are the loops'
    world->Update(0.01f, 0.01f);
    cSoundChannel* field = world->GetAmbientChannel(0);
    cSoundChannel* cicada = world->GetAmbientChannel(1);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(cicada, nullptr);
    EXPECT_FLOAT_EQ(world->GetOscillator(0).value, 0.0f) << "the first frame only starts the loops";
    // 100 steps of 0.01 s make one second, so the values reached are also the starting rates: 0.3
    // and 0.05 per second.
    for (int i = 0; i < 100; ++i) {
        world->Update(0.01f, 0.01f);
    }
    EXPECT_NEAR(world->GetOscillator(0).value, 0.3f, 1e-3f);
    EXPECT_NEAR(world->GetOscillator(1).value, 0.05f, 1e-3f);
    EXPECT_FLOAT_EQ(field->GetVolume(), world->GetOscillator(0).value);
    // Together with the 100 before, this makes 201 steps or 2.01 s. At 0.3 per second 0.6 is
    // reached after 200, and the extra step absorbs float rounding.
    for (int i = 0; i < 101; ++i) {
        world->Update(0.01f, 0.01f);
    }
    const cGameWorld::cOscillator& o = world->GetOscillator(0);
    // Dividing by 2^32 turns a draw into a fraction from 0 to 1. The order matters: the first draw
    // sets the target, the second the rate. With both at 0.5 the target would be 0.6 and the rate
    // 1/27 per second.
    const float r1 = static_cast<float>(draws.Step() / 4294967296.0);
    const float r2 = static_cast<float>(draws.Step() / 4294967296.0);
    EXPECT_FLOAT_EQ(o.target, 0.4f + 0.4f * r1) << "the first loop reached 0.6 after 2 s and drew again";
    EXPECT_FLOAT_EQ(o.rate, 1.0f / (50.0f - 46.0f * r2));

    world->ClearWorld();
    EXPECT_EQ(world->GetAmbientChannel(0), nullptr);
    // The channel object is still readable after the world has let go of it, so the test can see
    // that it was stopped and not just forgotten.
    EXPECT_FALSE(field->IsPlaying());
}

// Beds spawned under a taken name (a flower container's, all "flower") are named before their Init
// makes their detector spheres, so that each sphere finds its own bed and every bed can be clicked.
TEST_F(WorldSetTest, BedsSpawnedUnderOneNameEachOwnTheirDetectors) {
    Start();
    Load({});
    ceFlower* beds[3];
    // The loop variable is a reference to the pointer, so the assignment fills the array.
    for (ceFlower*& bed : beds) {
        bed = dynamic_cast<ceFlower*>(world->SpawnEntity("flower", "FLOWER"));
        ASSERT_NE(bed, nullptr);
    }
    EXPECT_EQ(beds[1]->GetName(), cString("flower1"));
    EXPECT_EQ(beds[2]->GetName(), cString("flower2"));
    for (ceFlower* bed : beds) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(bed->GetDetector(i), nullptr);
            EXPECT_EQ(bed->GetDetector(i)->GetOwner(), bed) << bed->GetName().GetText() << " sphere " << i;
        }
    }
}

// A level gives its world other loops (a night's): a loop written on a set-up world gives way at
// once, and the next frame plays the new sound at the loudness the loop had reached.
TEST_F(WorldSetTest, ALoopWrittenOnASetUpWorldPlaysInPlaceOfTheOld) {
    const std::string tone = EncodeOgg(MakeTone(4410, 1, 440.0), 1);
    WriteBytes("Data/Audio/sfx/ambient_field.ogg", tone);
    WriteBytes("Data/Audio/sfx/ambient_cicada.ogg", tone);
    WriteBytes("Data/Audio/sfx/ambient_night.ogg", EncodeOgg(MakeTone(4410, 1, 220.0), 1));
    Start();
    ASSERT_NE(gSoundManager, nullptr);
    if (!gSoundManager->HasDevice()) {
        GTEST_SKIP() << "no sound device";
    }
    Load({});
    // The first update only starts the loops; the other 49 raise the value to about 49 * 0.01 *
    // 0.3 = 0.147.
    for (int i = 0; i < 50; ++i) {
        world->Update(0.01f, 0.01f);
    }
    cSoundChannel* day = world->GetAmbientChannel(0);
    cSoundChannel* cicada = world->GetAmbientChannel(1);
    ASSERT_NE(day, nullptr);
    const float loudness = world->GetOscillator(0).value;
    EXPECT_GT(loudness, 0.0f);

    // The loudness was copied before this write. The old channel must be gone at once, before any
    // update runs.
    world->SetStringProperty("AmbientSfx", "sfx/ambient_night");
    EXPECT_FALSE(day->IsPlaying());
    EXPECT_EQ(world->GetAmbientChannel(0), nullptr);
    EXPECT_EQ(world->GetAmbientChannel(1), cicada) << "the other loop plays on";
    // At 0.3 per second two updates can add at most 0.006 to the volume, which stays inside the
    // 0.01 allowed below.
    world->Update(0.01f, 0.01f);
    world->Update(0.01f, 0.01f);
    cSoundChannel* night = world->GetAmbientChannel(0);
    ASSERT_NE(night, nullptr);
    EXPECT_TRUE(night->IsPlaying());
    ASSERT_NE(night->GetEffect(), nullptr);
    EXPECT_EQ(night->GetEffect()->GetName(), cString("sfx/ambient_night"));
    EXPECT_NEAR(night->GetVolume(), loudness, 0.01f);
}

}  // namespace
