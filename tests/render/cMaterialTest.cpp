// Materials: defaults, blending, names, the two commands, stage records and the upload per frame.
#include <gtest/gtest.h>

#include "render/ManagerFixture.h"

namespace {

using cMaterialTest = ManagerFixture;

TEST_F(cMaterialTest, NewMaterialDrawsOpaqueWithTheDefaults) {
    cMaterial material;
    // Held by reference, so the checks after SetBlended see the changed states without fetching
    // them again.
    const cRenderStates& states = material.GetRenderStates();
    EXPECT_EQ(states.lighting, 0);
    EXPECT_EQ(states.zEnable, 1);
    EXPECT_EQ(states.zWrite, 1);
    EXPECT_EQ(states.alphaBlend, 0);  // the opaque pass
    EXPECT_EQ(states.alphaTest, 1);
    EXPECT_EQ(states.alphaReference, 1);
    EXPECT_EQ(states.alphaFunction, plat::GFX_CMP_GREATEREQUAL);
    EXPECT_EQ(states.sourceBlend, plat::GFX_BLEND_SRCALPHA);
    EXPECT_EQ(states.destinationBlend, plat::GFX_BLEND_INVSRCALPHA);
    EXPECT_EQ(states.minFilter, plat::GFX_TEXF_LINEAR);
    EXPECT_EQ(states.magFilter, plat::GFX_TEXF_LINEAR);
    EXPECT_EQ(states.mipFilter, plat::GFX_TEXF_LINEAR);
    EXPECT_EQ(states.addressU, plat::GFX_TADDRESS_CLAMP);
    EXPECT_EQ(states.addressV, plat::GFX_TADDRESS_CLAMP);
    // The factor is stored as a signed integer; the cast compares its bits as an unsigned colour.
    EXPECT_EQ(uint32_t(states.textureFactor), 0xFFFFFFFFu);
    EXPECT_EQ(material.GetColors().diffuse, 0xFF808080u);
    EXPECT_EQ(material.GetColors().ambient, 0xFF404040u);
    EXPECT_EQ(material.GetColors().power, 100.0f);
    // Stage 7 is the last one. Asking for stage 8 yields null, so a caller with an unchecked stage
    // number must test the result.
    const cStageState* stage = material.GetStageState(7);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->colorOp, plat::GFX_TOP_MODULATE);
    EXPECT_EQ(stage->alphaArg2, plat::GFX_TA_TEXTURE);
    EXPECT_EQ(stage->matrix[15], 1.0f);
    EXPECT_EQ(material.GetStageState(8), nullptr);
    EXPECT_FALSE(material.IsManaged() || material.IsInterface() || material.IsTwoSided());

    // The argument does not switch blending off: both calls blend, and it decides whether the
    // material is two-sided. Blending also stops z writes, so what is drawn later behind the
    // material is not hidden by it.
    material.SetBlended(false);
    EXPECT_EQ(states.alphaBlend, 1);
    EXPECT_EQ(states.zWrite, 0);
    EXPECT_FALSE(material.IsTwoSided());
    material.SetBlended(true);
    EXPECT_TRUE(material.IsTwoSided());
}

TEST_F(cMaterialTest, NamedByAProcessCounter) {
    cMaterial first;
    cMaterial second;
    const std::string a = first.GetName().GetText();
    const std::string b = second.GetName().GetText();
    ASSERT_EQ(a.substr(0, 3), "mat");
    // If the first name is "mat7", substr(3) gives "7" and the second must be "mat8". Only the
    // step between the two is fixed, because earlier tests in the same process may already have
    // moved the counter on.
    EXPECT_EQ(b, "mat" + std::to_string(std::stoi(a.substr(3)) + 1));
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1) {  // alone in its process (CTest)
        EXPECT_EQ(a, "mat0");
        EXPECT_EQ(b, "mat1");
    }
}

TEST_F(cMaterialTest, StageCommandsAndRecords) {
    cMaterial* material = manager->CreateMaterial("m");
    cTexture* first = manager->CreateTexture("first", 4, 4, 3, 0, false);
    cTexture* second = manager->CreateTexture("second", 4, 4, 3, 0, false);
    // Putting a texture on a stage does two things besides storing the pointer: it prepares the
    // texture and records the material among the texture's users.
    material->SetStageTexture(0, first);
    EXPECT_TRUE(first->IsPrepared());
    EXPECT_EQ(first->GetMaterialUsers().GetCount(), 1);
    interpreter->ExecuteLine("ClearStage 9", material);  // no such stage: nothing changes
    EXPECT_EQ(material->GetStageTexture(0), first);
    EXPECT_EQ(first->GetMaterialUsers().GetCount(), 1);
    // A texture put over an occupied stage takes the old one's record away with it.
    material->SetStageTexture(0, second);
    EXPECT_EQ(first->GetMaterialUsers().GetCount(), 0);
    EXPECT_EQ(second->GetMaterialUsers().GetCount(), 1);
    // This texture stays on stage 3 until the material is destroyed, so the last check has a
    // record that the destructor must remove.
    material->SetStageTexture(3, first);
    interpreter->ExecuteLine("ClearStage 0", material);
    EXPECT_EQ(material->GetStageTexture(0), nullptr);
    EXPECT_EQ(second->GetMaterialUsers().GetCount(), 0);
    // The destructor leaves no record on the textures it held.
    manager->DestroyMaterial(material, true);
    EXPECT_EQ(first->GetMaterialUsers().GetCount(), 0);
}

TEST_F(cMaterialTest, LocalTextures) {
    cMaterial* material = manager->CreateMaterial("GAME/Blur");
    // The texture is registered under the material's name, a slash and the short name, while the
    // material itself looks it up by the short name alone. No size is passed, and the width comes
    // out as 128.
    cTexture* local = material->CreateLocalTexture("input", cTexture::TYPE_RENDER_TARGET);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetName(), "GAME/Blur/input");
    EXPECT_EQ(local->GetWidth(), 128);
    EXPECT_EQ(material->FindLocalTexture("input"), local);
    EXPECT_EQ(material->FindLocalTexture("other"), nullptr);
    interpreter->ExecuteLine("AssignLocalToStage input 2", material);
    EXPECT_EQ(material->GetStageTexture(2), local);
    // An unknown name leaves the stage empty and logs a warning that names the material, so a
    // wrong script line does not stop the run.
    interpreter->ExecuteLine("AssignLocalToStage other 1", material);
    EXPECT_EQ(material->GetStageTexture(1), nullptr);
    EXPECT_TRUE(Logged("GAME/Blur[MATERIAL]: Warning: Local texture 'other' not found."));
    manager->DestroyMaterial(material, true);
    EXPECT_EQ(manager->FindTexture("GAME/Blur/input", false), nullptr);  // went with its material
}

TEST_F(cMaterialTest, EditedPlanesUploadOnceAtTheNextUpdate) {
    cMaterial* material = manager->CreateMaterial("m");
    cTexture* texture = manager->CreateTexture("edited", 4, 4, 3, 0, true);
    material->SetStageTexture(0, texture);
    // Read after the texture is on its stage, so that whatever preparing it did to the version is
    // not counted as an upload.
    const uint64_t before = texture->GetD3DTexture()->GetVersion();
    material->Update(0.0f);
    EXPECT_EQ(texture->GetD3DTexture()->GetVersion(), before);  // nothing edited
    // Editing a channel changes the planes but uploads nothing by itself; the material's next
    // Update carries the change to the device texture and raises its version by one.
    texture->ClearChannel(cTexture::CHANNEL_R, 1.0f);
    material->Update(0.0f);
    EXPECT_EQ(texture->GetD3DTexture()->GetVersion(), before + 1);
    // The cleared value 1.0 arrives as 255 in byte 2 of the first texel, which is where red is
    // stored.
    EXPECT_EQ(texture->GetD3DTexture()->GetTexels()[2], 255);
    // The upload also settles the edit. If it stayed pending, the texture would be sent again on
    // each frame and the version would rise here.
    material->Update(0.0f);
    EXPECT_EQ(texture->GetD3DTexture()->GetVersion(), before + 1);
}

}  // namespace
