// The world's frame: fixed steps and their times, pausing, the editor's frozen world and removal.
#include <gtest/gtest.h>

#include <cmath>

#include "entities/ceCamera.h"
#include "entities/ceFoliageControl.h"
#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "scene/cFoliage.h"
#include "scene/cpSphere.h"

namespace {

class WorldUpdateTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
        Load({"SpawnEntity probe PROBE", "SpawnEntity ball MOUSEDETECTORSPHERE"});
        probe = Find<cProbe>("probe");
        ball = Find<cpSphere>("ball");
        ball->SetMass(1.0f);
        ball->SetVelocity(cVector(10.0f, 0.0f, 0.0f));
        probe->calls.clear();
    }
    void ExpectCalls(const std::vector<cProbe::cCall>& expected) {
        ASSERT_EQ(probe->calls.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_FLOAT_EQ(probe->calls[i].dt, expected[i].dt) << i;
            EXPECT_FLOAT_EQ(probe->calls[i].modelDt, expected[i].modelDt) << i;
        }
        probe->calls.clear();
    }
    cProbe* probe = nullptr;
    cpSphere* ball = nullptr;
};

TEST_F(WorldUpdateTest, AFrameRunsWholeStepsAndAnimatesModelsOnTheFirstOnly) {
    world->Update(0.035f, 0.035f);
    ExpectCalls({{0.01f, 0.035f}, {0.01f, 0.0f}, {0.01f, 0.0f}});
    EXPECT_NEAR(world->GetAccumulator(), 0.005f, 1e-6f);
    EXPECT_NEAR(ball->GetPosition().x, 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(world->GetClock(), 0.035f);
}

TEST_F(WorldUpdateTest, AShortFrameOnlyAnimatesAndALongOneMovesNothing) {
    world->Update(0.004f, 0.004f);
    ExpectCalls({{0.0f, 0.004f}});
    EXPECT_FLOAT_EQ(ball->GetPosition().x, 0.0f);

    world->Update(0.25f, 0.25f);
    ExpectCalls({{0.0f, 0.25f}});
    EXPECT_FLOAT_EQ(ball->GetPosition().x, 0.0f);
    EXPECT_NEAR(world->GetAccumulator(), 0.004f, 1e-6f);
}

// A frame the engine held on purpose (an idle page's few frames a second) is longer than the world
// plays at once: the game plays it in parts, so it moves as its time says; a stall, longer than its
// hold by more than a part, still moves nothing.
TEST_F(WorldUpdateTest, AFrameHeldOnPurposeIsPlayedInPartsAndAStallIsNot) {
    struct Case {
        float frame;  // seconds
        double held;  // seconds the engine held it to; 0 not held
        int parts;
    };
    const Case cases[] = {{0.05f, 0.0, 1},  {0.15f, 0.25, 1}, {0.25f, 0.0, 1},
                          {0.26f, 0.25, 2}, {0.44f, 0.25, 3}, {0.50f, 0.25, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(cGameWorld::FrameParts(c.frame, c.held), c.parts) << c.frame << " s held " << c.held;
    }
    const float frame = 0.26f;
    const int parts = cGameWorld::FrameParts(frame, 0.25);
    for (int i = 0; i < parts; ++i) {
        world->Update(frame / float(parts), frame / float(parts));
    }
    EXPECT_NEAR(ball->GetPosition().x + 10.0f * world->GetAccumulator(), 10.0f * frame, 1e-3f);
}

// A machine that draws fewer than five frames a second plays each of its frames in parts, once
// the frame before was that long too; the first long frame after short ones, and one longer than a
// second, are stalls and still move nothing.
TEST_F(WorldUpdateTest, ASlowMachinesFramesArePlayedInPartsAndAStallIsNot) {
    struct Case {
        float frame;   // seconds
        float before;  // seconds, the frame before
        int parts;
    };
    const Case cases[] = {{0.30f, 0.30f, 2}, {0.28f, 0.25f, 2}, {0.90f, 0.30f, 5}, {0.30f, 0.05f, 1},
                          {0.30f, 1.50f, 1}, {1.50f, 1.50f, 1}, {0.15f, 0.30f, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(cGameWorld::FrameParts(c.frame, 0.0, c.before), c.parts)
            << c.frame << " s after " << c.before;
    }
}

TEST_F(WorldUpdateTest, APausedWorldStandsStillButResolvesItsContacts) {
    Script({"SpawnEntity other MOUSEDETECTORSPHERE"});
    cpSphere* other = Find<cpSphere>("other");
    other->SetMass(1.0f);
    ball->SetVelocity(cVector());
    world->Update(0.01f, 0.01f);
    probe->calls.clear();
    other->SetPosition(ball->GetPosition() + cVector(0.5f, 0.0f, 0.0f));
    const float gapBefore = other->GetPosition().x - ball->GetPosition().x;
    const float clockBefore = world->GetClock();

    world->SetPaused(true);
    world->Update(0.02f, 0.02f);
    ASSERT_FALSE(probe->calls.empty());
    for (const cProbe::cCall& call : probe->calls) {
        EXPECT_FLOAT_EQ(call.dt, 0.0f);
        EXPECT_FLOAT_EQ(call.modelDt, 0.0f);
    }
    EXPECT_FLOAT_EQ(world->GetClock(), clockBefore);
    EXPECT_GT(other->GetPosition().x - ball->GetPosition().x, gapBefore) << "the overlap is pushed apart";
}

TEST_F(WorldUpdateTest, TheEditorFreesTheCameraAndKeepsTheGrassWaving) {
    Script({"SpawnEntity patch FOLIAGECONTROL", "> patch", "sp ShapeParam0 10", "sp ShapeParam1 10", "<"});
    world->RebuildFoliage();
    cFoliage* grass = dynamic_cast<cFoliage*>(world->GetGrassBody()->GetModel(0));
    ASSERT_GT(grass->GetBlades().GetCount(), 0);
    world->GetCamera()->SetMode(ceCamera::MODE_FOLLOW);
    world->SetEditorMode(true);
    const float before = cFoliage::GetClock();
    world->Update(0.05f, 0.05f);
    EXPECT_EQ(world->GetCamera()->GetMode(), ceCamera::MODE_FREE);
    EXPECT_GT(cFoliage::GetClock(), before) << "the grass took the frame time";
    for (const cProbe::cCall& call : probe->calls) {
        EXPECT_FLOAT_EQ(call.dt, 0.0f);
        EXPECT_FLOAT_EQ(call.modelDt, 0.0f);
    }
    EXPECT_FLOAT_EQ(ball->GetPosition().x, 0.0f);
}

TEST_F(WorldUpdateTest, AKilledEntityGoesTheFrameAfterItsNextRunningStep) {
    probe->Kill();
    world->SetPaused(true);
    world->Update(0.01f, 0.01f);
    world->Update(0.01f, 0.01f);
    EXPECT_NE(world->FindEntity("probe"), nullptr) << "kept while paused";
    world->SetPaused(false);
    world->Update(0.01f, 0.01f);
    EXPECT_NE(world->FindEntity("probe"), nullptr);
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(world->FindEntity("probe"), nullptr);
}

TEST_F(WorldUpdateTest, AWorldThatIsNotSetUpTouchesNoEntity) {
    world->ClearWorld();
    Script({"SpawnEntity probe PROBE"});
    probe = Find<cProbe>("probe");
    world->Update(0.05f, 0.05f);
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_FLOAT_EQ(world->GetAccumulator(), 0.0f) << "the steps are drained";
    EXPECT_TRUE(world->GetGameInterface()->IsBusy());
}

}  // namespace
