// Entity handles and deletion notices: a handle reads its entity until the world deletes it and
// never one spawned later in its slot or under its name; listeners hear each deletion once, before
// the entity is freed. The entity frame as the world runs it: commands on later instances, and a
// killed entity's last frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entities/ceWayPoint.h"
#include "game/GameFixture.h"

namespace {

class EntityHandleTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
        Load({});
    }
    cBody* Spawn(const char* name) { return world->SpawnEntity(name, "PROBE"); }
};

// Records each deletion with whether the entity was still whole (its name readable, still a child).
class cRecorder : public cGameWorld::cDeletionListener {
public:
    explicit cRecorder(cGameWorld* owner) : world(owner) {}
    void EntityDeleted(cBody* entity) override {
        heard.push_back(std::string(entity->GetName().GetText()) +
                        (entity->GetParent() == world ? "" : " (gone)"));
    }
    cGameWorld* world;
    std::vector<std::string> heard;
};

TEST_F(EntityHandleTest, ADeletedEntitysHandleReadsNullAndARespawnGetsANewOne) {
    cBody* first = Spawn("bee");
    const cEntityHandle old = world->GetHandle(first);
    ASSERT_FALSE(old.IsNull());
    EXPECT_EQ(world->Resolve(old), first);
    EXPECT_EQ(world->GetHandle(first), old) << "one handle per entity";
    world->DespawnEntity("bee");
    EXPECT_EQ(world->Resolve(old), nullptr);

    cBody* second = Spawn("bee");
    const cEntityHandle fresh = world->GetHandle(second);
    EXPECT_STREQ(second->GetName().GetText(), "bee");
    EXPECT_NE(fresh, old);
    EXPECT_EQ(world->Resolve(old), nullptr) << "not the entity spawned later under the name";
    EXPECT_EQ(world->Resolve(fresh), second);
    EXPECT_TRUE(world->GetHandle(nullptr).IsNull());
    EXPECT_EQ(world->Resolve(cEntityHandle()), nullptr);
}

TEST_F(EntityHandleTest, ClearWorldNullsEveryHandle) {
    std::vector<cEntityHandle> handles;
    for (const char* name : {"a", "b", "c"}) {
        handles.push_back(world->GetHandle(Spawn(name)));
    }
    handles.push_back(world->GetHandle(world->FindEntity("jar_mix")));
    world->ClearWorld();
    for (const cEntityHandle& handle : handles) {
        EXPECT_EQ(world->Resolve(handle), nullptr);
    }
}

TEST_F(EntityHandleTest, ASlotReusedManyTimesNeverAliases) {
    cBody* entity = Spawn("cycled");
    const cEntityHandle first = world->GetHandle(entity);
    cEntityHandle previous = first;
    for (int i = 0; i < 100000; ++i) {
        world->DeleteEntity(entity);
        entity = Spawn("cycled");
        const cEntityHandle handle = world->GetHandle(entity);
        ASSERT_EQ(handle.slot, first.slot) << "the retired slot is reused";
        ASSERT_NE(handle, previous);
        ASSERT_EQ(world->Resolve(previous), nullptr);
        ASSERT_EQ(world->Resolve(first), nullptr);
        previous = handle;
    }
    EXPECT_EQ(world->Resolve(previous), entity);
}

TEST_F(EntityHandleTest, AListenerHearsEveryDeletionOnceWhileTheEntityIsWhole) {
    cRecorder recorder(world);
    world->AddDeletionListener(&recorder);
    world->AddDeletionListener(&recorder);
    Spawn("one");
    Spawn("two");
    world->DespawnEntity("one");
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"one"});
    recorder.heard.clear();
    const int count = world->GetChildCount();
    world->ClearWorld();
    EXPECT_EQ(static_cast<int>(recorder.heard.size()), count);
    EXPECT_NE(std::find(recorder.heard.begin(), recorder.heard.end(), "two"), recorder.heard.end());
    for (const std::string& heard : recorder.heard) {
        EXPECT_EQ(heard.find("(gone)"), std::string::npos) << heard;
    }
    world->RemoveDeletionListener(&recorder);
    Load({"SpawnEntity three PROBE"});
    recorder.heard.clear();
    world->DespawnEntity("three");
    EXPECT_TRUE(recorder.heard.empty());
}

// The body commands are registered once, by the prototype, and serve every instance of the type.
TEST_F(EntityHandleTest, CommandsOfATypeWorkOnItsLaterInstances) {
    Script({"SpawnEntity target WAYPOINT", "SpawnEntity first WAYPOINT", "SpawnEntity second WAYPOINT",
            "> second", "ConnectTo target", "<"});
    ceWayPoint* second = Find<ceWayPoint>("second");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetConnectionCount(), 1);
    EXPECT_EQ(second->GetConnection(0), world->FindEntity("target"));
}

// A killed entity stays for the frame it was killed in, stays while the world is paused, and goes
// after the next frame that runs with model time.
TEST_F(EntityHandleTest, AKilledEntityGoesAfterTheNextRunningFrameButNotWhilePaused) {
    cBody* probe = Spawn("doomed");
    const cEntityHandle handle = world->GetHandle(probe);
    probe->Kill();
    world->SetPaused(true);
    for (int i = 0; i < 3; ++i) {
        world->Update(0.05f, 0.05f);
    }
    EXPECT_EQ(world->Resolve(handle), probe) << "kept while paused";
    world->SetPaused(false);
    world->Update(0.05f, 0.05f);
    EXPECT_NE(world->FindEntity("doomed"), nullptr) << "present after the frame that marks it";
    world->Update(0.05f, 0.05f);
    EXPECT_EQ(world->FindEntity("doomed"), nullptr);
    EXPECT_EQ(world->Resolve(handle), nullptr);
}

}  // namespace
