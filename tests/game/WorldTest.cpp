// The game world through its scripts: spawning and despawning, set-up and clearing, fog, lights,
// the mouse ray and the foliage rebuild.
#include <gtest/gtest.h>

#include "engine/cProperty.h"
#include "entities/ceCamera.h"
#include "entities/ceLight.h"
#include "entities/ceMouseRayCast.h"
#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "render/cLayer.h"
#include "render/cLight.h"
#include "render/cRenderer.h"
#include "scene/cFoliage.h"
#include "scene/cHashSpace.h"
#include "scene/cPhysicsWorld.h"

namespace {

// Drives a started game through script lines and compares the world's lists, layer and named
// entities with what those lines should leave behind. Script runs its lines on the world as it
// stands, while Load builds a new world and sets it up, which adds a camera, lights, a mouse ray
// and more. The first two tests therefore use Script alone, so that their exact counts hold only
// what they spawned. Pointers found in one world must not be used after the next Load or after
// their entity is despawned.
class WorldTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
    }
};

TEST_F(WorldTest, SpawnedNamesStayUniqueAndUnknownClassesAreRefused) {
    // A taken name that ends in a number is counted up, so the second bug1 becomes bug2. The
    // unknown class adds no entity, which leaves two children.
    Script({"SpawnEntity bug1 BUG", "SpawnEntity bug1 BUG", "SpawnEntity thing1 NOSUCH"});
    EXPECT_NE(world->FindEntity("bug1"), nullptr);
    EXPECT_NE(world->FindEntity("bug2"), nullptr);
    EXPECT_EQ(world->FindEntity("thing1"), nullptr);
    EXPECT_EQ(world->GetChildCount(), 2);
    EXPECT_TRUE(Logged("Warning: Cannot spawn entity. Body class 'NOSUCH' not found."));
    // The flag is cleared first because the spawns may have set it. Even a despawn that finds
    // nobody sets it again, without changing the child count.
    world->ClearEntitiesChanged();
    Script({"DespawnEntity nobody"});
    EXPECT_TRUE(world->HasEntitiesChanged());
    EXPECT_EQ(world->GetChildCount(), 2);
}

TEST_F(WorldTest, LightsAndPhysicsEntitiesJoinAndLeaveTheirLists) {
    // Lights are compared with the count found at the start, so the test does not depend on the
    // world beginning with none.
    const int lightsBefore = world->GetLights().GetCount();
    Script({"SpawnEntity lamp LIGHT", "SpawnEntity marker WAYPOINT", "SpawnEntity ground GRID",
            "SpawnEntity ball MOUSEDETECTORSPHERE"});
    EXPECT_EQ(world->GetLights().GetCount(), lightsBefore + 1);
    cPhysicsWorld* physics = world->GetPhysicsWorld();
    EXPECT_EQ(physics->GetEntityCount(), 2) << "the grid and the sphere, not the waypoint";
    cPhysicsEntity* ground = Find<cPhysicsEntity>("ground");
    cPhysicsEntity* ball = Find<cPhysicsEntity>("ball");
    // The grid is in the physics list but occupies no hash cells, whereas the sphere must occupy
    // at least one to be found by place.
    EXPECT_TRUE(ground->IsGlobal());
    EXPECT_EQ(ground->GetCells().GetCount(), 0) << "a global entity is not hashed";
    EXPECT_GT(ball->GetCells().GetCount(), 0);
    // Only the grid is left in the physics list afterwards. The ball pointer is dead from here on.
    Script({"DespawnEntity lamp", "DespawnEntity ball"});
    EXPECT_EQ(world->GetLights().GetCount(), lightsBefore);
    EXPECT_EQ(physics->GetEntityCount(), 1);
}

TEST_F(WorldTest, SetupMakesWhatEveryWorldNeedsOnce) {
    // Set-up adopts a camera that the script spawned under any name, and makes one called Camera
    // only if there is none.
    Load({"SpawnEntity MyCamera CAMERA"});
    EXPECT_EQ(world->GetCamera(), Find<ceCamera>("MyCamera")) << "the script's camera is used";
    EXPECT_EQ(world->FindEntity("Camera"), nullptr);
    for (const char* name : {"ExplosionLight", "ProjectileLight"}) {
        ceLight* light = Find<ceLight>(name);
        ASSERT_NE(light, nullptr) << name;
        // Both lights exist from the start but with type NONE, parked at z -10.
        EXPECT_EQ(light->light.type, cLight::NONE);
        EXPECT_FLOAT_EQ(light->GetPosition().z, -10.0f);
        EXPECT_FLOAT_EQ(light->GetPosition().x, 0.0f);
    }
    ceMouseRayCast* ray = Find<ceMouseRayCast>("GameRayCast");
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->GetPickGroupCount(), 4);
    EXPECT_EQ(ray->GetViewLayer(), world->GetLayer());
    EXPECT_TRUE(world->GetLayer()->IsVisible());
    // The layer holds the address of the world's own list, not a copy, so lights that join or
    // leave later are seen by it.
    EXPECT_EQ(world->GetLayer()->GetLights(), &world->GetLights());
    const int children = world->GetChildCount();
    // A second set-up must find everything in place: no child is added, and the ray keeps 4 pick
    // groups instead of gaining 4 more.
    world->SetupWorld();
    EXPECT_EQ(world->GetChildCount(), children);
    EXPECT_EQ(ray->GetPickGroupCount(), 4);

    Load({});
    ASSERT_NE(world->GetCamera(), nullptr) << "a world without a camera gets one";
    EXPECT_STREQ(world->GetCamera()->GetName().GetText(), "Camera");
}

TEST_F(WorldTest, FogFollowsItsPropertiesAndFogColorReadsBackInLowerCase) {
    // The colour reaches the layer's clear colour even though this fog type leaves fog off.
    Load({"sp FogType fog_exponential", "sp FogColor FF102030", "sp FogStart 10", "sp FogEnd 90"});
    cLayer* layer = world->GetLayer();
    EXPECT_EQ(layer->GetFogMode(), cLayer::FOG_NONE) << "only linear fog switches fog on";
    EXPECT_EQ(layer->GetClearColor(), 0xFF102030u);
    Script({"sp FogType fog_linear"});
    EXPECT_EQ(layer->GetFogMode(), cLayer::FOG_LINEAR);
    Script({"sp FogStart 25"});
    EXPECT_FLOAT_EQ(layer->GetFogStart(), 25.0f) << "a commit on a set-up world applies at once";
    EXPECT_FLOAT_EQ(layer->GetFogEnd(), 90.0f);
    Script({"sp FogType 1e30"});  // beyond an int: the largest, so no fog, and no undefined conversion
    EXPECT_EQ(layer->GetFogMode(), cLayer::FOG_NONE);
    EXPECT_FLOAT_EQ(world->GetProperty("FogType"), 2147483647.0f);
    // The text is read as a hexadecimal number and written back without leading zeros: 00000a0B is
    // 0x00000A0B and reads back as a0b. The zero alpha is kept too.
    Script({"sp FogColor 00000a0B"});
    EXPECT_STREQ(world->GetStringProperty("FogColor").GetText(), "a0b");
    EXPECT_EQ(layer->GetClearColor(), 0x00000A0Bu);
}

TEST_F(WorldTest, RegisteringAgainMakesNoSecondLayerOrPrototypeSet) {
    // Both counts are taken after Start, when the classes are already registered, so either
    // further call would show up as an increase.
    const int layers = gRenderer->GetLayerCount();
    const int prototypes = world->GetPrototypes().GetCount();
    world->RegisterEntityClasses();
    world->RegisterEntityClasses();
    EXPECT_EQ(gRenderer->GetLayerCount(), layers);
    EXPECT_EQ(world->GetPrototypes().GetCount(), prototypes);
    EXPECT_EQ(prototypes, 18) << "seventeen classes and the test's probe";
    EXPECT_TRUE(world->FindProperty("Position")->IsLocked());
}

TEST_F(WorldTest, FoliageControlsBecomePatchesAtTheRebuild) {
    // ShapeParam0 of the disc is a diameter, so 20 means a radius of 10 around (5, 6). The field
    // is 10 by 4 around the origin, since it sets no position.
    Load({"SpawnEntity disc FOLIAGECONTROL", "> disc", "sp Shape 1", "sp ShapeParam0 20", "sp Count 50",
          "sp Position 5 6 0", "<", "SpawnEntity field FOLIAGECONTROL", "> field", "sp Shape 0",
          "sp ShapeParam0 10", "sp ShapeParam1 4", "sp Count 30", "sp Color FF00FF00", "<",
          "SpawnEntity none FOLIAGECONTROL", "> none", "sp Shape 2", "<"});
    cFoliage* grass = dynamic_cast<cFoliage*>(world->GetGrassBody()->GetModel(0));
    ASSERT_NE(grass, nullptr);
    ASSERT_EQ(grass->GetPatches().GetCount(), 2) << "shape 2 adds nothing";
    // 50 blades from the disc and 30 from the field.
    EXPECT_EQ(grass->GetBlades().GetCount(), 80);
    for (int i = 0; i < grass->GetBlades().GetCount(); ++i) {
        const cFoliage::cFoliageBlade& blade = grass->GetBlades()[i];
        const float dx = blade.base.x - 5.0f;
        const float dy = blade.base.y - 6.0f;
        const bool inDisc = dx * dx + dy * dy <= 10.0f * 10.0f + 0.01f;
        // Half of 10 by 4 gives x within 5 and y within 2, plus 0.01 for rounding. The two areas
        // overlap, so a blade passes if it fits either one; the colour counts only for the
        // rectangle.
        const bool inRect = blade.base.x >= -5.01f && blade.base.x <= 5.01f && blade.base.y >= -2.01f &&
                            blade.base.y <= 2.01f && blade.color == 0xFF00FF00u;
        EXPECT_TRUE(inDisc || inRect) << i;
    }
    Script({"DespawnEntity disc"});
    // The patches are counted after an explicit rebuild, which replaces the old set: only the
    // field's patch remains, in the same cFoliage object.
    world->RebuildFoliage();
    EXPECT_EQ(grass->GetPatches().GetCount(), 1);
}

TEST_F(WorldTest, ClearWorldLeavesNothingBehind) {
    Load({"SpawnEntity bug1 BUG", "SpawnEntity lamp LIGHT"});
    // Mode and busy flag are first set to the opposite of what clearing must leave, so the checks
    // below cannot pass by default.
    world->GetGameInterface()->SetMode(cGameInterface::MODE_PLAY);
    world->GetGameInterface()->SetBusy(false);
    world->ClearWorld();
    EXPECT_EQ(world->GetChildCount(), 0);
    EXPECT_EQ(world->GetGameInterface()->GetMode(), cGameInterface::MODE_HIDDEN);
    EXPECT_TRUE(world->GetGameInterface()->IsBusy());
    EXPECT_FALSE(world->GetLayer()->IsVisible());
    EXPECT_EQ(world->GetLayer()->GetBodyCount(), 0);
    EXPECT_EQ(world->GetLights().GetCount(), 0);
    EXPECT_EQ(world->GetPhysicsWorld()->GetEntityCount(), 0);
    // Clearing makes no replacement camera; that is left to the next set-up.
    EXPECT_EQ(world->GetCamera(), nullptr);
    EXPECT_FALSE(world->IsPaused());
    EXPECT_FALSE(Logged("Some world object were not cleared"));
}

// Deleting a well-known entity must not leave the world a pointer its next frame follows.
TEST_F(WorldTest, DespawningEachWellKnownEntityKeepsTheFramesSound) {
    for (const char* name : {"Camera", "ExplosionLight", "ProjectileLight", "GameRayCast", "Grass", "jar_mix",
                             "jar_1", "ball", "ps_smoke"}) {
        SCOPED_TRACE(name);
        // Each round loads a fresh world, so exactly one of the names is missing at a time. The
        // ball is the only one the script has to spawn; the rest come with the set-up.
        Load({"SpawnEntity ball MOUSEDETECTORSPHERE"});
        // These frames run with the entity still there, so the world has used it before it goes.
        for (int i = 0; i < 3; ++i) {
            world->Update(0.01f, 0.01f);
        }
        Script({std::string("DespawnEntity ") + name});
        EXPECT_EQ(world->FindEntity(name), nullptr);
        // No result is checked in this loop: a pointer left behind would show as a crash. Updates,
        // transforms, events and then the foliage rebuild each get their turn.
        for (int i = 0; i < 3; ++i) {
            world->Update(0.01f, 0.01f);
            world->UpdateTransform(cMatrix(), true);
            world->HandleEvent(nullptr, 3, 0, 0.0f, 0.0f, 0);
            world->HandleEvent(nullptr, 3, 0, 2.0f, 0.0f, 0);
        }
        world->RebuildFoliage();
    }
    // This reads the last world loaded, so ps_smoke has to stay the last name in the list.
    EXPECT_EQ(world->GetField(0).GetSystemCount(), 0) << "the smoke's field lets go of it";
}

}  // namespace
