// Tests of animated objects: bone nodes fixed before mesh nodes in one transform pass, the life
// flags, material and colour changes over the mesh nodes, and deleting nodes no child list holds.
#include "scene/cAnimatedObject.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scene/ObjectFixture.h"
#include "scene/cSkin.h"

namespace {

class cAnimatedObjectTest : public ObjectFixture {
protected:
    // A node in the node list, attached under parentBone (null: unattached).
    cBone* Node(const char* name, cBone* parentBone, bool mesh = false) {
        cBone* node = NEW cBone();
        node->SetName(name);
        object->AddNode(node);
        if (parentBone) {
            parentBone->AddChild(node);
        }
        if (mesh) {
            cSkin* skin = NEW cSkin();
            skin->AddSourceVertex(0, 0, 0);
            skin->Deform();
            node->AddModel(skin);
        }
        return node;
    }
};

TEST_F(cAnimatedObjectTest, IsAnUnsaveableAnimatedObject) {
    EXPECT_EQ(object->GetType(), cString("ANIMATEDOBJECT"));
    EXPECT_FALSE(object->IsSaveable());
    EXPECT_EQ(object->GetScale(), 1.0f);
}

TEST_F(cAnimatedObjectTest, MeshSeesTheNewBindMatrixInTheSamePass) {
    // "A mesh" sorts before "Z bone" by name, yet the bone node goes first.
    cBone* bone = Node("Z bone", object);
    cBone* mesh = Node("A mesh", object, true);
    cSkin* skin = cAnimatedObject::GetSkin(mesh);
    skin->AddBoneWeight(0, bone, 1.0f);
    skin->EnableSkinning();
    skin->GetSourceVertex(0).position[0] = 1.0f;
    cBone* tip = Node("Tip", bone);
    object->UpdateTransform(cMatrix(), false);
    EXPECT_TRUE(bone->IsInverseBindDone());
    EXPECT_TRUE(skin->IsBindPoseBaked());
    bone->GetTrack(0)->SetPositionKey(0.0f, cVector(0, 3, 0));
    bone->GetTrack(0)->SetPositionKey(1.0f, cVector(0, 3, 0));
    object->PlayAnimation(0);
    object->Update(0.1f, 0.1f);
    object->UpdateTransform(cMatrix(), true);
    EXPECT_FLOAT_EQ(bone->GetBindMatrix().GetTranslation().y, 3.0f);
    EXPECT_FLOAT_EQ(tip->GetWorldMatrix().GetTranslation().y, 3.0f);
    float p[3];
    std::memcpy(p, skin->GetVertexData(), sizeof(p));
    EXPECT_FLOAT_EQ(p[1], 3.0f);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    // Dead or busy: every world matrix stays.
    object->Kill();
    cMatrix moved;
    moved.SetTranslation(cVector(5, 0, 0));
    object->UpdateTransform(moved, true);
    EXPECT_EQ(tip->GetWorldMatrix().GetTranslation().x, 0.0f);
}

TEST_F(cAnimatedObjectTest, ChangesReachEveryMeshNode) {
    cBone* a = Node("A", object, true);
    cBone* b = Node("B", a, true);
    Node("Bone", object);
    cSkin* skinA = cAnimatedObject::GetSkin(a);
    cSkin* skinB = cAnimatedObject::GetSkin(b);
    skinB->SetGroupName(0, "leaf");
    EXPECT_EQ(object->FindNode("B"), b);
    EXPECT_EQ(object->FindNode("b"), nullptr);
    object->SetMaterialByGroupName("no such group", "SYSTEM/default");
    EXPECT_EQ(skinA->GetMaterial(0), nullptr);
    EXPECT_EQ(skinB->GetMaterial(0), nullptr);
    object->SetColor(0xFF00FF00u);
    EXPECT_EQ(skinA->GetColor(), 0xFF00FF00u);
    EXPECT_EQ(skinB->GetColor(), 0xFF00FF00u);
    object->FadeToColor(0xFF0000FFu, 2.0f);
    skinB->Update(0.5f);
    const uint32_t halfway = skinB->GetColor();
    object->FadeToColor(0xFF0000FFu, 2.0f);  // the same target does not restart the fade
    skinB->Update(0.5f);
    EXPECT_NE(skinB->GetColor(), halfway);
    EXPECT_NE(halfway, 0xFF00FF00u);
    object->InvalidateSkins();
    EXPECT_TRUE(skinA->IsDeformRequested());
    object->SetSkinInterval(3);
    EXPECT_EQ(skinB->GetSkinInterval(), 3);
}

TEST_F(cAnimatedObjectTest, ClearDeletesAttachedAndUnattachedNodes) {
    cBone* a = Node("A", object);
    Node("Child", a);
    cBone* lost = Node("Lost", nullptr);  // its parent was never found
    Node("Below lost", lost, true);
    EXPECT_EQ(object->GetNodeCount(), 4);
    object->Clear();
    EXPECT_EQ(object->GetNodeCount(), 0);
    EXPECT_EQ(object->GetChildCount(), 0);
    EXPECT_FALSE(object->IsSaveable());
    // The destructor does the same for a model still loaded (the heap check sees any leak).
    Node("Again", nullptr, true);
}

}  // namespace
