// Tests of skinned meshes: the four strongest weights, deformation against the analytic pose, the
// bind-pose bake, when the transform pass deforms, recolouring, and the flat skin shape.
#include "scene/cSkin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/InterpreterFixture.h"
#include "scene/cBone.h"
#include "scene/cSkinShape.h"

namespace {

// Feeds a skin source vertices and bone weights, runs Deform, Build or transform passes, and reads
// the outcome straight from the vertex bytes. The bones hang under one root, top, whose pass has
// to run before the skin's, since the skin takes its pose from them. The first pass over the bones
// fixes their bind pose, and the first over the skin bakes its own placement into the source
// vertices. After that a pass deforms only if its flag is true and either a request stands or the
// interval comes round while a bone plays. Scribble spoils a drawn position so that a test can
// tell whether a pass rewrote it.
class cSkinTest : public InterpreterFixture {
protected:
    // The skin goes before the bones it refers to, and both before the base fixture closes down.
    // Either pointer may still be null, which delete accepts.
    void TearDown() override {
        delete skin;
        delete top;
        skin = nullptr;
        top = nullptr;
        InterpreterFixture::TearDown();
    }
    // Makes the root on first use, so a test without bones has none. Every bone becomes a direct
    // child of the root: they are siblings, and posing one does not move another.
    cBone* Bone(const char* name) {
        if (!top) {
            top = NEW cBone();
            top->SetName("Top");
        }
        cBone* bone = NEW cBone();
        bone->SetName(name);
        top->AddChild(bone);
        return bone;
    }
    // A drawn vertex's position (first three floats) or normal (next three).
    cVector Drawn(int i, int offset = 0) const {
        // Copied rather than cast, because the buffer is plain bytes. The offset counts bytes from
        // the start of the vertex.
        float v[3];
        std::memcpy(v, skin->GetVertexData() + i * skin->GetStride() + offset, sizeof(v));
        return cVector(v[0], v[1], v[2]);
    }
    // Overwrites the position only. No test here places a vertex at 99, so reading 99 back means
    // that nothing has rewritten it.
    void Scribble(int i) {
        const float junk[3] = {99.0f, 99.0f, 99.0f};
        std::memcpy(skin->GetVertexData() + i * skin->GetStride(), junk, sizeof(junk));
    }
    cBone* top = nullptr;
    cSkin* skin = nullptr;
};

TEST_F(cSkinTest, KeepsTheFourStrongestWeights) {
    skin = NEW cSkin();
    skin->AddSourceVertex(0, 0, 0);
    // The reference is held through the whole loop, which works because no further source vertex
    // is added that could move the storage.
    const cSkinSourceVertex& v = skin->GetSourceVertex(0);
    EXPECT_EQ(v.normal[2], -1.0f);
    struct Step {
        int deformer;
        float weight;
        int deformers[4];
        float weights[4];
    };
    // Slots fill from the last to the first, and a free one has deformer -1 and weight 0. Once all
    // four are taken, a new bone must beat the weakest: 0.4 for bone 4 takes slot 1, where bone 2
    // had 0.1, while 0.05 for bone 5 beats nothing.
    const Step steps[] = {
        {0, 0.2f, {-1, -1, -1, 0}, {0, 0, 0, 0.2f}},        {1, 0.5f, {-1, -1, 1, 0}, {0, 0, 0.5f, 0.2f}},
        {2, 0.1f, {-1, 2, 1, 0}, {0, 0.1f, 0.5f, 0.2f}},    {3, 0.3f, {3, 2, 1, 0}, {0.3f, 0.1f, 0.5f, 0.2f}},
        {4, 0.4f, {3, 4, 1, 0}, {0.3f, 0.4f, 0.5f, 0.2f}},   // drops the weakest
        {1, 0.45f, {3, 4, 1, 0}, {0.3f, 0.4f, 0.5f, 0.2f}},  // smaller for a bone present: kept
        {0, 0.6f, {3, 4, 1, 0}, {0.3f, 0.4f, 0.5f, 0.6f}},   // larger: replaced in its slot
        {5, 0.05f, {3, 4, 1, 0}, {0.3f, 0.4f, 0.5f, 0.6f}},  // weaker than all: ignored
        {5, 0.0f, {3, 4, 1, 0}, {0.3f, 0.4f, 0.5f, 0.6f}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.deformer << " " << s.weight);
        skin->AddWeight(0, s.deformer, s.weight);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(v.influences[k].deformer, s.deformers[k]) << k;
            // Exact comparison holds because weights are stored as given. They are not scaled to a
            // sum of 1; at the end they add up to 1.8.
            EXPECT_EQ(v.influences[k].weight, s.weights[k]) << k;
        }
    }
    // Indices outside the source vertices are ignored on both sides of the range, and they must
    // not make the list grow.
    skin->AddWeight(1, 0, 1.0f);  // no such vertex
    skin->AddWeight(-1, 0, 1.0f);
    skin->SetSourceNormal(5, cVector(1, 0, 0));
    EXPECT_EQ(skin->GetSourceVertexCount(), 1);
}

TEST_F(cSkinTest, BoneWeightsFindOrAppendDeformersAndNullOnlyLogs) {
    skin = NEW cSkin();
    skin->AddSourceVertex(0, 0, 0);
    skin->AddSourceVertex(1, 0, 0);
    cBone* a = Bone("A");
    cBone* b = Bone("B");
    skin->AddBoneWeight(0, a, 0.5f);
    skin->AddBoneWeight(0, b, 0.5f);
    skin->AddBoneWeight(1, a, 1.0f);
    skin->AddBoneWeight(1, b, 0.0f);
    // Four calls with two bones leave two deformers, numbered in order of first use: A is 0 and B
    // is 1.
    EXPECT_EQ(skin->GetDeformerCount(), 2);
    EXPECT_EQ(skin->GetDeformer(1), b);
    // Slot 3 is the first to fill, and A was found again at index 0 instead of being appended.
    EXPECT_EQ(skin->GetSourceVertex(1).influences[3].deformer, 0);
    log.Clear();
    skin->AddBoneWeight(0, nullptr, 0.3f);
    skin->AddBoneWeight(1, nullptr, 0.3f);
    skin->AddBoneWeight(1, nullptr, 0.0f);
    const auto lines = log.Lines();
    // Three calls with a null bone give two lines, as the one with weight 0 passes silently.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Warning! Weight assigned to null!"), std::string::npos) << lines[0];
    EXPECT_EQ(skin->GetDeformerCount(), 2);
}

TEST_F(cSkinTest, DeformsByWeightedBonePoses) {
    skin = NEW cSkin();
    cBone* still = Bone("A");
    cBone* turned = Bone("B");
    skin->AddSourceVertex(1, 0, 0);  // half on each bone
    skin->SetSourceNormal(0, cVector(1, 0, 0));
    skin->AddBoneWeight(0, still, 0.5f);
    skin->AddBoneWeight(0, turned, 0.5f);
    skin->AddSourceVertex(2, 3, 4);  // no weights
    skin->AddSourceVertex(5, 6, 7);  // a deformer index outside the list: an empty slot
    skin->AddWeight(2, 7, 1.0f);
    skin->AddSourceVertex(0, 0, 1);  // only the turned bone, doubled weight
    skin->SetSourceNormal(3, cVector(0, 0, 0));
    skin->AddBoneWeight(3, turned, 2.0f);
    top->UpdateTransform(cMatrix(), false);  // fixes the inverse bind matrices
    cMatrix pose;
    pose.SetRotationEuler(0, 0, static_cast<float>(M_PI / 2));
    turned->SetLocalMatrix(pose);
    // The bind matrices stay as the first pass set them, so this one changes only the current
    // pose. Deform applies the difference between the two.
    top->UpdateTransform(cMatrix(), false);
    skin->Deform();
    ASSERT_EQ(skin->GetVertexCount(), 4);
    // Taking the turned axis from the matrix itself keeps the test free of the sense of rotation:
    // y may come out as 1 or -1.
    const cVector turnedX = cVector(1, 0, 0) * pose;  // the x axis a quarter turn about z
    EXPECT_NEAR(std::fabs(turnedX.y), 1.0f, 1e-6f);
    // Half of (1, 0, 0) plus half of the turned axis gives 0.5 in x and 0.5 either way in y.
    const cVector p = Drawn(0);
    EXPECT_NEAR(p.x, 0.5f, 1e-6f);
    EXPECT_NEAR(p.y, 0.5f * turnedX.y, 1e-6f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    // The blended normal has the same halves and a length of about 0.707. It is scaled back to
    // length 1, so each part becomes about 0.707.
    const cVector n = Drawn(0, cSkin::NORMAL_OFFSET);
    EXPECT_NEAR(n.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(n.y, std::sqrt(0.5f) * turnedX.y, 1e-6f);
    // With no weight to divide by, the vertex keeps its source position exactly. The next vertex
    // does the same, as its only weight names deformer 7 in a list of two.
    EXPECT_NEAR(Drawn(1).x, 2.0f, 0.0f);
    EXPECT_NEAR(Drawn(1).z, 4.0f, 0.0f);
    EXPECT_EQ(Drawn(2).y, 6.0f);
    EXPECT_EQ(Drawn(3).z, 1.0f);  // divided by the total weight of 2
    // A zero normal has no length to divide by and must stay zero instead of turning into NaN.
    EXPECT_TRUE(Drawn(3, cSkin::NORMAL_OFFSET).IsZero());
}

TEST_F(cSkinTest, FirstPassBakesTheBindPose) {
    skin = NEW cSkin();
    skin->AddSourceVertex(1, 0, 0);
    skin->SetPosition(0, 0, 5);
    skin->EnableSkinning();
    cMatrix parent;
    parent.SetTranslation(cVector(10, 0, 0));
    skin->UpdateTransform(parent, false);
    EXPECT_TRUE(skin->IsBindPoseBaked());
    // The skin's own offset moves into the source vertices and its local matrix is cleared. If
    // both kept it, the 5 would count twice in the world. The parent's 10 is not baked and shows
    // in the world matrix alone.
    EXPECT_EQ(skin->GetSourceVertex(0).position[2], 5.0f);
    EXPECT_EQ(skin->GetLocalMatrix().GetTranslation().z, 0.0f);
    EXPECT_EQ(skin->GetWorldMatrix().GetTranslation().x, 10.0f);
    // The bake fills the drawn vertices even though the flag is false.
    EXPECT_EQ(Drawn(0).z, 5.0f);
    EXPECT_FALSE(skin->IsDirty());
}

TEST_F(cSkinTest, IntervalAndRequestDecideWhichPassesDeform) {
    skin = NEW cSkin();
    cBone* bone = Bone("A");
    // Both keys hold the origin, so the bone can play without moving anything, and a deformed
    // vertex returns to exactly x = 1.
    bone->GetTrack(0)->SetPositionKey(0.0f, cVector(0, 0, 0));
    bone->GetTrack(0)->SetPositionKey(10.0f, cVector(0, 0, 0));
    skin->AddSourceVertex(1, 0, 0);
    skin->AddBoneWeight(0, bone, 1.0f);
    skin->EnableSkinning();
    skin->SetSkinInterval(3);
    top->UpdateTransform(cMatrix(), false);
    skin->UpdateTransform(cMatrix(), false);  // the bake
    // Nothing plays: no pass deforms.
    Scribble(0);
    skin->UpdateTransform(cMatrix(), true);
    EXPECT_EQ(Drawn(0).x, 99.0f);
    top->PlayAnimation(0);
    std::string deformed;
    // The counter starts at 0 and goes up after each flagged pass, so pass n sees n - 1 and
    // deforms when that divides by 3: pass 4 sees 3, pass 7 sees 6.
    for (int pass = 2; pass <= 8; ++pass) {
        Scribble(0);
        skin->UpdateTransform(cMatrix(), true);
        deformed += Drawn(0).x == 1.0f ? 'D' : '-';
    }
    // The pass without a playing bone counted as pass 1: passes 4 and 7 deform.
    EXPECT_EQ(deformed, "--D--D-");
    // A request deforms at once and leaves the counter alone; flag off never deforms.
    Scribble(0);
    skin->RequestDeform();
    // A pass without the flag leaves the request standing, and the next flagged pass serves and
    // clears it.
    skin->UpdateTransform(cMatrix(), false);
    EXPECT_EQ(Drawn(0).x, 99.0f);
    skin->UpdateTransform(cMatrix(), true);
    EXPECT_EQ(Drawn(0).x, 1.0f);
    EXPECT_FALSE(skin->IsDeformRequested());
    Scribble(0);
    // The vertex is spoiled once for both passes, so the last check shows that one of them
    // deformed, not which.
    skin->UpdateTransform(cMatrix(), true);  // counter 8: skipped
    skin->UpdateTransform(cMatrix(), true);  // counter 9: deforms
    EXPECT_EQ(Drawn(0).x, 1.0f);
}

TEST_F(cSkinTest, StoppedBonesKeepTheVerticesWhileTheWorldFollows) {
    skin = NEW cSkin();
    cBone* bone = Bone("A");
    bone->GetTrack(0)->SetPositionKey(0.0f, cVector(0, 0, 0));
    bone->GetTrack(0)->SetPositionKey(1.0f, cVector(0, 4, 0));
    skin->AddSourceVertex(1, 0, 0);
    skin->AddBoneWeight(0, bone, 1.0f);
    skin->EnableSkinning();
    // Bones and skin take their bind pose here, before playback starts, so later movement is
    // measured from y = 0.
    top->UpdateTransform(cMatrix(), false);
    skin->UpdateTransform(cMatrix(), false);
    top->PlayAnimation(0);
    // Half a second into a one-second move from 0 to 4 puts the bone at y = 2.
    top->Update(0.5f, 0.5f);
    top->UpdateTransform(cMatrix(), false);
    skin->UpdateTransform(cMatrix(), true);
    EXPECT_FLOAT_EQ(Drawn(0).y, 2.0f);
    top->StopAnimation();
    cMatrix moved;
    moved.SetTranslation(cVector(3, 0, 0));
    top->Update(0.5f, 0.5f);
    top->UpdateTransform(cMatrix(), false);
    skin->UpdateTransform(moved, true);
    // The vertices hold the last deformed pose and do not fall back to 0, while the new parent
    // still reaches the world matrix.
    EXPECT_FLOAT_EQ(Drawn(0).y, 2.0f);
    EXPECT_EQ(skin->GetWorldMatrix().GetTranslation().x, 3.0f);
}

TEST_F(cSkinTest, BuildOnlyRecolours) {
    skin = NEW cSkin();
    skin->AddSourceVertex(1, 2, 3);
    // Build writes colours into vertices that exist already, so Deform has to create them first.
    skin->Deform();
    uint32_t colour = 0;
    auto read = [this, &colour] {
        std::memcpy(&colour, skin->GetVertexData() + cSkin::COLOUR_OFFSET, sizeof(colour));
        return colour;
    };
    skin->Build();
    EXPECT_EQ(read(), 0xFFFFFFFFu);
    skin->SetColor(0xFF102030u);
    skin->Build();
    EXPECT_EQ(read(), 0xFF102030u);
    EXPECT_EQ(Drawn(0).y, 2.0f);
}

TEST_F(cSkinTest, ShapeTriangulatesItsOutline) {
    cSkinShape* shape = NEW cSkinShape();
    // Handing the shape to the fixture's pointer lets TearDown delete it.
    skin = shape;
    shape->AddSourceVertex(0, 0, 5);
    shape->AddSourceVertex(1, 0, 5);
    shape->Build();
    // Two points enclose nothing, so neither buffer holds any bytes.
    EXPECT_EQ(shape->GetVertexBytesUsed(), 0);
    EXPECT_EQ(shape->GetIndexBytesUsed(0), 0);
    shape->AddSourceVertex(1, 1, 5);
    shape->AddSourceVertex(0, 1, 5);
    shape->Build();
    EXPECT_EQ(shape->GetVertexFormat(), 0);
    EXPECT_EQ(shape->GetVertexBytesUsed(), 4 * 16);
    // Four corners give two triangles, which makes six indices of two bytes each.
    ASSERT_EQ(shape->GetIndexBytesUsed(0), 6 * 2);
    // Starts at 1 so that the zero must come from the buffer. The source points have z = 5, which
    // the flat shape drops; z sits 8 bytes in, after x and y.
    float z = 1.0f;
    std::memcpy(&z, shape->GetVertexData() + 8, sizeof(z));
    EXPECT_EQ(z, 0.0f);
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(shape->GetIndexData(0));
    for (int i = 0; i < 6; ++i) {
        // Only the range is checked, so the choice of diagonal stays open.
        EXPECT_LT(indices[i], 4) << i;
    }
}

}  // namespace
