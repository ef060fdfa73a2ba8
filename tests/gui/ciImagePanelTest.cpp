// Tests of the image panel: sizing to the picture of a loaded texture, a missing texture, the
// sprite's placement, and the tint fade with its skip rule and the suspension at alpha 0.
#include "gui/ciImagePanel.h"

#include <gtest/gtest.h>

#include "gui/WidgetFixture.h"
#include "render/cResourceManager.h"
#include "scene/cSprite.h"

namespace {

class ciImagePanelTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // A 20 x 30 picture in a 32 x 32 texture.
        WriteBytes("Data/Textures/gui/picture.otx", OtxBytes(32, 32, 20, 30, {}));
        panel = NEW ciImagePanel();
    }
    void TearDown() override {
        delete panel;
        WidgetFixture::TearDown();
    }
    uint32_t ModelColour() const { return static_cast<cModel*>(panel->GetSprite())->GetColor(); }
    ciImagePanel* panel = nullptr;
};

TEST_F(ciImagePanelTest, TheImageSizesThePanelAndTheSpriteIsCentredInIt) {
    EXPECT_STREQ(panel->GetType().GetText(), "IMAGEPANEL");
    ASSERT_EQ(panel->GetModelCount(), 1);
    EXPECT_EQ(panel->GetSprite()->GetMaterial(0), gui);
    panel->Rebuild();
    panel->SetImage("gui/picture");
    cTexture* texture = manager->FindTexture("gui/picture", false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(panel->GetSprite()->GetTexture(0, 0), texture);
    EXPECT_EQ(panel->GetWidth(), 20.0f);
    EXPECT_EQ(panel->GetHeight(), 30.0f);
    EXPECT_TRUE(panel->IsDirty());
    panel->Rebuild();
    // Centred on (w / 2 - 1, h / 2 - 1): the quad spans -1 .. 19 and -1 .. 29.
    const cVector at = panel->GetSprite()->GetLocalMatrix().GetTranslation();
    EXPECT_EQ(at.x, 9.0f);
    EXPECT_EQ(at.y, 14.0f);
    const TexturedVertex corner = VertexAt<TexturedVertex>(panel->GetSprite(), 3);
    EXPECT_EQ(corner.x, 10.0f);
    EXPECT_EQ(corner.y, -15.0f);
}

TEST_F(ciImagePanelTest, AMissingTextureKeepsTheOldOneAndSizeButRecordsTheName) {
    panel->SetImage("gui/picture");
    cTexture* texture = panel->GetSprite()->GetTexture(0, 0);
    panel->SetImage("gui/none");
    EXPECT_EQ(panel->GetSprite()->GetTexture(0, 0), texture);
    EXPECT_EQ(panel->GetWidth(), 20.0f);
    EXPECT_STREQ(panel->GetImageName().GetText(), "gui/none");
    // The same name again does nothing: not even the old texture's size comes back.
    panel->SetSize(5.0f, 5.0f);
    panel->SetImage("gui/none");
    EXPECT_EQ(panel->GetWidth(), 5.0f);
    // A panel that never had a texture keeps its size.
    ciImagePanel* bare = NEW ciImagePanel();
    bare->SetSize(7.0f, 8.0f);
    bare->SetImage("gui/none");
    EXPECT_EQ(bare->GetWidth(), 7.0f);
    EXPECT_EQ(bare->GetSprite()->GetTexture(0, 0), nullptr);
    delete bare;
}

TEST_F(ciImagePanelTest, SetColorTintsTheSpriteAndItsModel) {
    panel->GetSprite()->Build();
    panel->SetColor(0xFF00FF00u);
    EXPECT_EQ(panel->GetColor(), 0xFF00FF00u);
    EXPECT_EQ(ModelColour(), 0xFF00FF00u);
    EXPECT_TRUE(panel->GetSprite()->IsDirty());
}

TEST_F(ciImagePanelTest, AFadeToTransparentSuspendsThePanelAndANewFadeResumesIt) {
    panel->FadeColor(0x00FFFFFFu, 1.0f);
    panel->Update(0.5f, 0.5f);
    EXPECT_EQ(panel->GetColor(), 0x7FFEFEFEu);  // the blend at w = 127
    EXPECT_FALSE(panel->IsBusy());
    panel->Update(0.6f, 0.6f);  // capped at the end
    EXPECT_EQ(panel->GetColor(), 0x00FEFEFEu);
    EXPECT_EQ(ModelColour(), 0x00FEFEFEu);
    EXPECT_FALSE(panel->IsFading());
    EXPECT_TRUE(panel->IsBusy());
    panel->Update(1.0f, 1.0f);
    EXPECT_TRUE(panel->IsBusy());

    panel->FadeColor(0xFF000000u, 1.0f);
    panel->Update(0.1f, 0.1f);
    EXPECT_FALSE(panel->IsBusy());
    EXPECT_TRUE(panel->IsFading());
}

TEST_F(ciImagePanelTest, FadesAreSkippedTowardTheTintOrTheRunningTarget) {
    // No fade and the tint already: nothing starts.
    panel->FadeColor(0xFFFFFFFFu, 1.0f);
    EXPECT_FALSE(panel->IsFading());
    // A fade toward the running target keeps its course: a longer one would still be running.
    panel->FadeColor(0xFF000000u, 1.0f);
    panel->Update(0.5f, 0.5f);
    panel->FadeColor(0xFF000000u, 10.0f);
    panel->Update(0.5f, 0.5f);
    EXPECT_FALSE(panel->IsFading());
    EXPECT_EQ(panel->GetColor(), 0xFE000000u);
    // A fade toward another colour while one runs starts from the current tint.
    panel->FadeColor(0xFFFFFFFFu, 1.0f);
    panel->Update(0.5f, 0.5f);
    EXPECT_EQ(panel->GetColor(), 0xFD7E7E7Eu);
    panel->FadeColor(0xFF0000FFu, 1.0f);
    panel->Update(0.5f, 0.5f);
    EXPECT_EQ(panel->GetColor(), 0xFD3F3FBDu);
}

TEST_F(ciImagePanelTest, AFadeOfNoTimeSetsTheTintAtOnce) {
    panel->FadeColor(0x00FFFFFFu, 0.0f);
    EXPECT_EQ(panel->GetColor(), 0x00FFFFFFu);
    EXPECT_TRUE(panel->IsBusy());
    EXPECT_FALSE(panel->IsFading());
    panel->FadeColor(0xFF102030u, -1.0f);
    EXPECT_EQ(panel->GetColor(), 0xFF102030u);
    EXPECT_FALSE(panel->IsBusy());
}

}  // namespace
