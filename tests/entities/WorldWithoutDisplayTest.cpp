// The world built on an interpreter alone, without a display: the refusals of its factory when a
// class cannot be spawned leave nothing behind (the leak check of this suite sees it).
#include <gtest/gtest.h>

#include "engine/InterpreterFixture.h"
#include "game/cGameWorld.h"
#include "scene/cParticleSystem.h"

namespace {

class WorldWithoutDisplayTest : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        world = NEW cGameWorld();
        world->RegisterEntityClasses();
    }
    void TearDown() override {
        delete world;
        InterpreterFixture::TearDown();
    }
    void DropPrototype(const char* className) {
        cBody* prototype = world->GetPrototypes().Find(className);
        ASSERT_NE(prototype, nullptr);
        world->GetPrototypes().Remove(prototype);
        delete prototype;
    }
    cGameWorld* world = nullptr;
};

TEST_F(WorldWithoutDisplayTest, SystemsWithoutAHolderAreDeleted) {
    DropPrototype("PARTICLEHOLDER");
    world->CreateParticleSystems();
    EXPECT_EQ(world->FindParticleSystem("ps_smoke"), nullptr);
    EXPECT_EQ(world->GetField(0).GetSystemCount(), 0);
    EXPECT_NE(world->GetJar(-1), nullptr) << "the jars still come";
}

TEST_F(WorldWithoutDisplayTest, APestThatCannotBeSpawnedIsNull) {
    DropPrototype("BUG");
    EXPECT_EQ(world->SpawnPest("pest", "runner", 1, ""), nullptr);
    EXPECT_EQ(world->GetChildCount(), 0);
}

}  // namespace
