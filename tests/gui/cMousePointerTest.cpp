// Tests of the interface's own pointer: the drawn arrow and glow, the image cursor's size and place
// round the hot spot, missing pictures, and how the interface drives it (start-up, presses, moves
// and the custom-cursor setting).
#include "gui/cMousePointer.h"

#include <gtest/gtest.h>

#include "gui/WidgetFixture.h"
#include "gui/cFont.h"
#include "gui/cInterface.h"
#include "platform/MainWindow.h"
#include "scene/cRadialPoly.h"
#include "scene/cSprite.h"

namespace {

class cMousePointerTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        plat::SetWindowStateForTesting(false, true);
        WriteBytes("Data/Textures/small.otx", OtxBytes(32, 32, 20, 32, {}));
        pointer = NEW cMousePointer();
        pointer->CreateModels();
    }
    void TearDown() override {
        delete pointer;
        plat::ClearWindowStateForTesting();
        cInterface::SetCustomCursorQuery(nullptr);
        WidgetFixture::TearDown();
    }
    static PlainVertex Vertex(cModel* model, int i) { return VertexAt<PlainVertex>(model, i); }
    static TexturedVertex Corner(cModel* model, int i) { return VertexAt<TexturedVertex>(model, i); }

    cMousePointer* pointer = nullptr;
};

TEST_F(cMousePointerTest, DrawnArrowBeforeAnyImage) {
    EXPECT_STREQ(pointer->GetType().GetText(), "MOUSEPOINTER");
    EXPECT_STREQ(pointer->GetName().GetText(), "MousePointer");
    EXPECT_EQ(pointer->GetKey(), 4000);
    EXPECT_TRUE(pointer->IsHitTransparent());
    ASSERT_EQ(pointer->GetModelCount(), 3);
    EXPECT_EQ(pointer->GetModel(0), pointer->GetSprite());
    EXPECT_EQ(pointer->GetModel(1), pointer->GetArrow());
    EXPECT_EQ(pointer->GetModel(2), pointer->GetGlow());
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(pointer->GetModel(i)->GetMaterialName(0).GetText(), "SYSTEM/blendedgui") << i;
    }
    ASSERT_TRUE(pointer->IsDirty());
    pointer->Rebuild();

    cModel* arrow = pointer->GetArrow();
    cModel* glow = pointer->GetGlow();
    EXPECT_TRUE(arrow->IsVisible());
    EXPECT_TRUE(glow->IsVisible());
    EXPECT_FALSE(pointer->GetSprite()->IsVisible());
    // Pure blue at the centres; two rings of four corners round the arrow's centre.
    EXPECT_EQ(Vertex(arrow, 0).color, 0x400000FFu);
    EXPECT_EQ(Vertex(glow, 0).color, 0x600000FFu);
    ASSERT_EQ(arrow->GetVertexCount(), 12);
    ASSERT_EQ(glow->GetVertexCount(), 32);
    EXPECT_EQ(Vertex(arrow, 4).color, 0xC0FFFFFFu);
    EXPECT_EQ(Vertex(arrow, 8).color, 0x00FFFFFFu);
    EXPECT_EQ(Vertex(glow, 16).color, 0x00FFFFFFu);

    // The tip, the first corner of the inner ring, lies on the hot spot.
    const cVector arrowAt = arrow->GetLocalMatrix().GetTranslation();
    EXPECT_NEAR(arrowAt.x, 20.78461f, 1e-4f);
    EXPECT_NEAR(arrowAt.y, 12.0f, 1e-4f);
    EXPECT_NEAR(arrowAt.x + Vertex(arrow, 4).x, 0.0f, 1e-4f);
    EXPECT_NEAR(arrowAt.y + Vertex(arrow, 4).y, 0.0f, 1e-4f);
    // It points up and to the left: every other corner lies right of and below the tip.
    for (int i = 5; i < 8; ++i) {
        EXPECT_GT(arrowAt.x + Vertex(arrow, i).x, 0.0f) << i;
        EXPECT_GT(arrowAt.y + Vertex(arrow, i).y, 0.0f) << i;
    }
    const cVector glowAt = glow->GetLocalMatrix().GetTranslation();
    EXPECT_NEAR(glowAt.x, 25.980762f, 1e-4f);
    EXPECT_NEAR(glowAt.y, 15.0f, 1e-4f);
    EXPECT_NEAR(Vertex(glow, 16).x * Vertex(glow, 16).x + Vertex(glow, 16).y * Vertex(glow, 16).y, 1600.0f,
                0.01f);

    // Another colour tints both centres.
    pointer->SetColor(0xFF123456u);
    pointer->Rebuild();
    EXPECT_EQ(Vertex(arrow, 0).color, 0x40123456u);
    EXPECT_EQ(Vertex(glow, 0).color, 0x60123456u);
}

TEST_F(cMousePointerTest, ImageSizedFromTheContentAroundTheHotSpot) {
    pointer->SetImage("small");
    EXPECT_EQ(pointer->GetMode(), cMousePointer::MODE_IMAGE);
    pointer->Rebuild();
    // Mode 1 hides the polygons even though they are rebuilt.
    EXPECT_FALSE(pointer->GetArrow()->IsVisible());
    EXPECT_FALSE(pointer->GetGlow()->IsVisible());
    EXPECT_EQ(pointer->GetArrow()->GetVertexCount(), 12);
    cSprite* sprite = pointer->GetSprite();
    EXPECT_TRUE(sprite->IsVisible());
    ASSERT_NE(sprite->GetTexture(0, 0), nullptr);
    EXPECT_STREQ(sprite->GetTexture(0, 0)->GetName().GetText(), "small");

    // 20 x 32 pixels give 26 x 41.6 units from 16 left of and 26 above the pointer; built y-up,
    // so the quad spans y 0 to 41.6 from its anchor.
    sprite->Build();
    const cVector at = sprite->GetLocalMatrix().GetTranslation();
    EXPECT_FLOAT_EQ(at.x, -16.0f);
    EXPECT_FLOAT_EQ(at.y, -26.0f);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; ++i) {
        const TexturedVertex v = Corner(sprite, i);
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    EXPECT_FLOAT_EQ(minX, 0.0f);
    EXPECT_FLOAT_EQ(maxX, 26.0f);
    EXPECT_FLOAT_EQ(minY, 0.0f);
    EXPECT_FLOAT_EQ(maxY, 41.6f);

    // A missing picture keeps the earlier texture and size.
    pointer->SetImage("absent");
    sprite->Build();
    EXPECT_STREQ(sprite->GetTexture(0, 0)->GetName().GetText(), "small");
    EXPECT_FLOAT_EQ(Corner(sprite, 1).x - Corner(sprite, 0).x, 26.0f);
}

TEST_F(cMousePointerTest, MissingFirstImageShowsTheDefaultQuadCentred) {
    pointer->SetImage("absent");
    EXPECT_EQ(pointer->GetMode(), cMousePointer::MODE_IMAGE);
    pointer->Rebuild();
    cSprite* sprite = pointer->GetSprite();
    EXPECT_TRUE(sprite->IsVisible());
    EXPECT_EQ(sprite->GetTexture(0, 0), nullptr);
    sprite->Build();
    EXPECT_FLOAT_EQ(Corner(sprite, 0).x, -128.0f);
    EXPECT_FLOAT_EQ(Corner(sprite, 1).x, 128.0f);
    EXPECT_FLOAT_EQ(sprite->GetLocalMatrix().GetTranslation().x, 0.0f);
}

TEST_F(cMousePointerTest, InterfaceStartsItAndSwitchesTheCursorWhileHeld) {
    WriteBytes("Data/Textures/gui/gizmos/cursor_v1_a.otx", OtxBytes(32, 64, 32, 48, {}));
    WriteBytes("Data/Textures/gui/gizmos/cursor_v1_b.otx", OtxBytes(32, 64, 32, 48, {}));
    delete pointer;
    pointer = nullptr;
    cInterface* interface = NEW cInterface();
    interface->Init();
    interface->SetClientSize(1600, 1200);
    cMousePointer* shown = interface->GetMousePointer();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(interface->FindChild("MousePointer"), shown);
    EXPECT_EQ(shown->GetKey(), 4000);
    EXPECT_EQ(shown->GetMode(), cMousePointer::MODE_IMAGE);
    auto picture = [&] { return std::string(shown->GetSprite()->GetTexture(0, 0)->GetName().GetText()); };
    EXPECT_EQ(picture(), "gui/gizmos/cursor_v1_a");

    // The fonts of start-up.
    ASSERT_EQ(interface->GetFontCount(), 2);
    EXPECT_STREQ(interface->FindFont(false, "system")->name.GetText(), "system");
    EXPECT_STREQ(interface->FindFont(false, "menufont_01")->name.GetText(), "menufont_01");

    // Each move puts the hot spot at the pointer with no size, so it never covers a widget.
    interface->SetMouseClientPosition(300, 400);
    interface->Update(0.0f);
    EXPECT_EQ(shown->GetX(), 300.0f);
    EXPECT_EQ(shown->GetY(), 400.0f);
    EXPECT_EQ(shown->GetWidth(), 0.0f);
    EXPECT_EQ(interface->GetHoveredWidget(), nullptr);

    interface->MouseDown(0);
    EXPECT_EQ(picture(), "gui/gizmos/cursor_v1_b");
    interface->MouseUp(0);
    EXPECT_EQ(picture(), "gui/gizmos/cursor_v1_a");

    // The custom-cursor setting is read every frame.
    EXPECT_TRUE(shown->IsVisible());
    static bool custom = false;
    cInterface::SetCustomCursorQuery([] { return custom; });
    interface->Update(0.0f);
    EXPECT_FALSE(shown->IsVisible());
    custom = true;
    interface->Update(0.0f);
    EXPECT_TRUE(shown->IsVisible());

    interface->Shutdown();
    EXPECT_EQ(interface->GetMousePointer(), nullptr);
    delete interface;
}

}  // namespace
