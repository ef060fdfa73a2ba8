// Tests of bones: the play operations over the subtree, the cross-fade, the animation time and
// playing state, the update under the life flags and the bind matrices.
#include "scene/cBone.h"

#include <gtest/gtest.h>

#include "engine/InterpreterFixture.h"
#include "engine/cProperty.h"
#include "scene/cAnimatedObject.h"

namespace {

class cBoneTest : public InterpreterFixture {
protected:
    void TearDown() override {
        delete top;
        top = nullptr;
        InterpreterFixture::TearDown();
    }
    // top with children "A" and "B"; B holds "C".
    void MakeTree() {
        top = NEW cBone();
        top->SetName("Top");
        a = Child(top, "A");
        b = Child(top, "B");
        c = Child(b, "C");
    }
    static cBone* Child(cBone* parentBone, const char* name) {
        cBone* bone = NEW cBone();
        bone->SetName(name);
        parentBone->AddChild(bone);
        return bone;
    }
    // Animation n: keys at 0 and 1 s, x from 0 to 10 * (n + 1).
    static void Keys(cBone* bone, int n, float scale = 1.0f) {
        cAnimationTrack* track = bone->GetTrack(n);
        track->SetPositionKey(0.0f, cVector(0, 0, 0));
        track->SetPositionKey(1.0f, cVector(10.0f * static_cast<float>(n + 1) * scale, 0, 0));
    }
    cBone* top = nullptr;
    cBone* a = nullptr;
    cBone* b = nullptr;
    cBone* c = nullptr;
};

TEST_F(cBoneTest, IsAnUnsaveableBoneWithLockedPlacement) {
    MakeTree();
    EXPECT_EQ(top->GetType(), cString("BONE"));
    EXPECT_FALSE(top->IsSaveable());
    EXPECT_TRUE(top->FindProperty("Position")->IsLocked());
    EXPECT_TRUE(top->FindProperty("Direction")->IsLocked());
    EXPECT_EQ(top->GetAnimation(), -1);
}

TEST_F(cBoneTest, TracksGrowWithNullEntries) {
    MakeTree();
    EXPECT_FALSE(top->HasTrack(2));
    cAnimationTrack* track = top->GetTrack(2);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(top->GetTrackCount(), 3);
    EXPECT_FALSE(top->HasTrack(0));
    EXPECT_TRUE(top->HasTrack(2));
    EXPECT_EQ(top->GetTrack(2), track);
    // Negative numbers address no track.
    EXPECT_EQ(top->GetTrack(-1), nullptr);
    EXPECT_FALSE(top->HasTrack(-1));
    top->PlayAnimation(-1);
    top->Update(1.0f, 1.0f);
    EXPECT_EQ(top->GetAnimationTime(), -1.0f);
}

TEST_F(cBoneTest, PlayReachesEveryBoneAndTimeComesFromTheFirstChildWithTheTrack) {
    MakeTree();
    EXPECT_EQ(top->GetAnimationTime(), -1.0f);
    Keys(c, 0);
    top->PlayAnimation(0);
    for (cBone* bone : {top, a, b, c}) {
        EXPECT_EQ(bone->GetAnimation(), 0);
    }
    EXPECT_TRUE(top->IsAnimationPlaying());
    top->Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(top->GetAnimationTime(), 0.25f);
    EXPECT_FLOAT_EQ(c->GetLocalMatrix().GetTranslation().x, 2.5f);
    top->StopAnimation();
    EXPECT_FALSE(top->IsAnimationPlaying());
    // Backward starts at the last key.
    top->PlayAnimationBackward(0);
    EXPECT_FLOAT_EQ(top->GetAnimationTime(), 1.0f);
    top->SetAnimationTime(0, 0.75f);
    EXPECT_FLOAT_EQ(c->FindTrack(0)->GetTime(), 0.75f);
    top->SetAnimationSpeed(0, 2.0f);
    EXPECT_EQ(c->FindTrack(0)->GetSpeed(), 2.0f);
    top->SetAnimationPingPong(0, true);
    EXPECT_TRUE(c->FindTrack(0)->IsPingPong());
    // Selecting touches no track.
    top->SelectAnimation(5);
    EXPECT_EQ(a->GetAnimation(), 5);
    EXPECT_EQ(top->GetAnimationTime(), -1.0f);
}

TEST_F(cBoneTest, BlendAveragesThenHandsOver) {
    MakeTree();
    Keys(a, 1);                                               // x: 0 -> 20
    Keys(a, 2);                                               // x: 0 -> 30
    a->GetTrack(2)->SetPositionKey(0.0f, cVector(10, 0, 0));  // 10 -> 30
    top->PlayAnimation(1);
    EXPECT_FALSE(top->IsBlending());
    top->BlendToAnimation(2, 0.5f);
    EXPECT_TRUE(top->IsBlending());
    EXPECT_EQ(a->GetCurrentAnimation(), 1);
    EXPECT_EQ(a->GetQueuedAnimation(), 2);
    EXPECT_EQ(top->GetAnimation(), 2);
    // A second call with the same target changes nothing.
    top->Update(0.1f, 0.1f);
    const float before = a->FindTrack(2)->GetTime();
    top->BlendToAnimation(2, 3.0f);
    EXPECT_EQ(a->FindTrack(2)->GetTime(), before);
    top->Update(0.15f, 0.15f);
    // At 0.25 s: animation 1 gives 5, animation 2 gives 15, half way through the blend.
    EXPECT_NEAR(a->GetLocalMatrix().GetTranslation().x, 10.0f, 1e-4f);
    EXPECT_TRUE(top->IsBlending());
    top->Update(0.25f, 0.25f);
    EXPECT_FALSE(top->IsBlending());
    EXPECT_EQ(a->GetCurrentAnimation(), 2);
    EXPECT_EQ(a->GetQueuedAnimation(), -1);
    EXPECT_NEAR(a->GetLocalMatrix().GetTranslation().x, 20.0f, 1e-4f);
}

TEST_F(cBoneTest, BlendDuringABlendMakesTheTargetCurrent) {
    MakeTree();
    Keys(a, 1);
    Keys(a, 2);
    Keys(a, 3);
    top->PlayAnimation(1);
    top->BlendToAnimation(2, 1.0f);
    top->Update(0.5f, 0.5f);
    top->BlendToAnimation(3, 1.0f);
    EXPECT_EQ(a->GetCurrentAnimation(), 2);
    EXPECT_EQ(a->GetQueuedAnimation(), 3);
    EXPECT_EQ(a->FindTrack(3)->GetTime(), 0.0f);
    EXPECT_TRUE(a->FindTrack(3)->IsPlaying());
    // Without anything current the target is taken at once.
    cBone* lone = Child(top, "Lone");
    Keys(lone, 1);
    lone->BlendToAnimation(1, 1.0f);
    EXPECT_EQ(lone->GetCurrentAnimation(), 1);
    EXPECT_EQ(lone->GetQueuedAnimation(), -1);
    EXPECT_FALSE(lone->IsBlending());
}

TEST_F(cBoneTest, UpdateAnimatesHiddenDeadAndBusyBones) {
    MakeTree();
    Keys(b, 0);
    top->PlayAnimation(0);
    b->SetVisible(false);
    b->SetBusy(true);
    b->Kill();
    top->Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(b->GetLocalMatrix().GetTranslation().x, 5.0f);
    // Update (0, 0) changes nothing.
    cMatrix moved;
    moved.SetTranslation(cVector(7, 7, 7));
    b->SetLocalMatrix(moved);
    top->Update(0.0f, 0.0f);
    EXPECT_EQ(b->GetLocalMatrix().GetTranslation().x, 7.0f);
    // Update (1, 0) keeps the time but rebuilds the matrix from the track.
    top->Update(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(b->FindTrack(0)->GetTime(), 0.5f);
    EXPECT_FLOAT_EQ(b->GetLocalMatrix().GetTranslation().x, 5.0f);
    // A bone whose current animation has no track keeps its matrix.
    a->SetLocalMatrix(moved);
    top->Update(1.0f, 1.0f);
    EXPECT_EQ(a->GetLocalMatrix().GetTranslation().x, 7.0f);
}

TEST_F(cBoneTest, BindMatricesFollowTheBonesAndTheInverseIsFixedOnce) {
    MakeTree();
    cMatrix m;
    m.SetTranslation(cVector(1, 0, 0));
    b->SetLocalMatrix(m);
    m.SetTranslation(cVector(0, 2, 0));
    c->SetLocalMatrix(m);
    top->UpdateTransform(cMatrix(), false);
    EXPECT_EQ(c->GetBindMatrix().GetTranslation().x, 1.0f);
    EXPECT_EQ(c->GetBindMatrix().GetTranslation().y, 2.0f);
    EXPECT_EQ(c->GetInverseBindMatrix().GetTranslation().x, -1.0f);
    EXPECT_EQ(c->GetInverseBindMatrix().GetTranslation().y, -2.0f);
    m.SetTranslation(cVector(0, 5, 0));
    c->SetLocalMatrix(m);
    top->UpdateTransform(cMatrix(), false);
    EXPECT_EQ(c->GetBindMatrix().GetTranslation().y, 5.0f);
    EXPECT_EQ(c->GetInverseBindMatrix().GetTranslation().y, -2.0f);
}

// The walks' class test answers as a dynamic_cast would, for every class in the chain and while a
// bone is destroyed (the body's destructor sees a body, no longer a bone).
TEST_F(cBoneTest, ClassTestOfTheWalksAnswersAsADynamicCast) {
    cModule* const modules[] = {NEW cModule(), NEW cBody(), NEW cBone(), NEW cAnimatedObject()};
    for (cModule* module : modules) {
        EXPECT_EQ(cBody::FromModule(module), dynamic_cast<cBody*>(module)) << module->GetType().GetText();
        EXPECT_EQ(cBone::FromModule(module), dynamic_cast<cBone*>(module)) << module->GetType().GetText();
        const cModule* constant = module;
        EXPECT_EQ(cBone::FromModule(constant), dynamic_cast<const cBone*>(constant));
    }
    EXPECT_EQ(cBody::FromModule(static_cast<cModule*>(nullptr)), nullptr);
    static int agreed;
    static int asked;
    agreed = 0;
    asked = 0;
    cBody::SetDestroyHook([](cBody* body) {
        ++asked;
        agreed += cBone::FromModule(body) == dynamic_cast<cBone*>(body) &&
                  cBody::FromModule(body) == dynamic_cast<cBody*>(body) && cBody::FromModule(body) == body;
    });
    for (cModule* module : modules) {
        delete module;
    }
    cBody::SetDestroyHook(nullptr);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(agreed, 3);
}

}  // namespace
