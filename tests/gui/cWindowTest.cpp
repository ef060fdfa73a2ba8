// Tests of the frame widget: its children and defaults, the layout of both looks, and the double
// click that minimises it and restores it inside its parent.
#include "gui/cWindow.h"

#include <gtest/gtest.h>

#include "base/Color.h"
#include "gui/RecordingHandler.h"
#include "gui/WidgetFixture.h"
#include "gui/cFont.h"
#include "gui/cInterface.h"
#include "gui/cPanel.h"
#include "gui/cText.h"
#include "render/cRectangle.h"
#include "scene/cShape.h"

namespace {

// Position and size in the order the widget getters are checked, so a layout can be written as one
// braced list.
struct Rect {
    float x, y, w, h;
};

// Checks all four values even after one fails. The label tells the widgets apart, since every
// failure is reported from these same lines.
void ExpectRect(const cInterfaceObject* widget, const Rect& r, const char* what) {
    EXPECT_FLOAT_EQ(widget->GetX(), r.x) << what;
    EXPECT_FLOAT_EQ(widget->GetY(), r.y) << what;
    EXPECT_FLOAT_EQ(widget->GetWidth(), r.w) << what;
    EXPECT_FLOAT_EQ(widget->GetHeight(), r.h) << what;
}

// Holds one 300 x 200 window whose colours and title are set but which is not yet laid out. Each
// test picks a look if it needs one and calls Rebuild before reading geometry.
class cWindowTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Created before the window and deleted after it, so the fonts outlast the title text that
        // uses them.
        interface = NEW cInterface();  // the title's font list
        window = NEW cWindow();
        window->SetRect(0.0f, 0.0f, 300.0f, 200.0f);
        // Alpha 0xC0: the title bar A at 0x60, the frame's edge B at 0x90; the text T at 0x60.
        window->SetColors(0xC0336699u, 0x80FFFFFFu);
        window->SetTitle("AB");
        window->SetEventHandler(&handler);
    }
    void TearDown() override {
        // The children are deleted explicitly while the window still exists; the local window in
        // the defaults test is handled the same way.
        window->DeleteChildren();
        delete window;
        delete interface;
        WidgetFixture::TearDown();
    }
    // The outline's points as the panel's filled shape holds them.
    static std::vector<std::pair<float, float>> Outline(cPanel* panel) {
        std::vector<std::pair<float, float>> points;
        // Follows the shape's vertex order, so the comparisons below fix the winding and the
        // starting point as well as the corners.
        for (int i = 0; i < VertexCount(panel->GetShape()); ++i) {
            const PlainVertex v = VertexAt<PlainVertex>(panel->GetShape(), i);
            points.emplace_back(v.x, v.y);
        }
        return points;
    }
    // Takes vertex 0 of the glyph model as lying on the first glyph's left edge. Valid only once
    // the text has been built.
    static float FirstGlyphLeft(cText* text) { return VertexAt<TexturedVertex>(text->GetGlyphModel(), 0).x; }

    cInterface* interface = nullptr;
    cWindow* window = nullptr;
    RecordingHandler handler;
};

TEST_F(cWindowTest, ChildrenInDrawingOrderAndDefaults) {
    // Stops the test on a wrong count, as the loop below indexes four children.
    ASSERT_EQ(window->GetChildCount(), 4);
    const cModule* order[] = {window->GetFrame(), window->GetTitleBar(), window->GetTitleText(),
                              window->GetContent()};
    const char* names[] = {"Frame", "TitleBar", "TitleText", "WindowContent"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(window->GetChild(i), order[i]) << i;
        EXPECT_STREQ(window->GetChild(i)->GetName().GetText(), names[i]);
    }
    EXPECT_FALSE(window->IsHitTransparent());
    EXPECT_TRUE(window->IsDraggable());
    EXPECT_TRUE(window->IsDirty());
    cWindow plain;
    plain.Rebuild();
    EXPECT_STREQ(plain.GetTitleText()->GetFont()->name.GetText(), "system");
    EXPECT_EQ(plain.GetTitleBar()->GetFillColor(), SetColorAlpha(cWindow::DEFAULT_COLOR, 0x7F));
    plain.DeleteChildren();
}

TEST_F(cWindowTest, BevelledLayout) {
    window->Rebuild();
    EXPECT_FALSE(window->IsDirty());
    cPanel* frame = window->GetFrame();
    ExpectRect(frame, {0, 0, 300, 200}, "frame");
    // Both fill colours are black at alpha 0x80; the window's own colour shows only in the border,
    // at three quarters of its alpha (192 to 144, 0x90).
    EXPECT_EQ(frame->GetFillColor(), 0x80000000u);
    EXPECT_EQ(frame->GetFillColor2(), 0x80000000u);
    EXPECT_EQ(frame->GetBorderStyle(), 1);
    EXPECT_EQ(frame->GetBorderColor(), 0x90336699u);
    EXPECT_EQ(frame->GetBorderWidth(), 3.0f);
    using P = std::vector<std::pair<float, float>>;
    // Each corner is cut by 16 units, giving eight points.
    EXPECT_EQ(Outline(frame),
              (P{{0, 16}, {16, 0}, {284, 0}, {300, 16}, {300, 184}, {284, 200}, {16, 200}, {0, 184}}));
    // With an outline set, the fill comes from the shape and the rectangle stays empty. The plain
    // look is the reverse: no points, and six indices for two triangles.
    EXPECT_EQ(IndexCount(frame->GetFillRect()), 0);

    cPanel* bar = window->GetTitleBar();
    // The bar's rect stays empty because its outline alone places it: 32 high, cut by 16 at the
    // top and at the bottom.
    ExpectRect(bar, {0, 0, 0, 0}, "bar");
    EXPECT_EQ(bar->GetFillColor(), 0x60336699u);
    EXPECT_EQ(bar->GetBorderColor(), 0x60336699u);
    EXPECT_EQ(Outline(bar), (P{{0, 16}, {16, 0}, {284, 0}, {300, 16}, {284, 32}, {16, 32}}));

    cPanel* content = window->GetContent();
    // Starts at 38 and takes the rest of the height: 200 - 38 = 162.
    ExpectRect(content, {0, 38, 300, 162}, "content");
    EXPECT_EQ(content->GetFillColor(), 0u);
    EXPECT_EQ(content->GetBorderStyle(), 0);
    EXPECT_EQ(content->GetBorderWidth(), 0.0f);

    cText* text = window->GetTitleText();
    ExpectRect(text, {0, 0, 300, 32}, "title");
    EXPECT_EQ(text->GetColor(), 0x60FFFFFFu);
    EXPECT_EQ(text->GetColor2(), 0x60FFFFFFu);
    // Two glyphs 16 wide without spacing, centred: 134 .. 166.
    EXPECT_FLOAT_EQ(FirstGlyphLeft(text), 134.0f);
    // The width is measured from the text's origin, so it includes the centring offset: (300 - 32)
    // / 2 = 134, plus 32 of glyphs.
    EXPECT_FLOAT_EQ(text->GetTextWidth(), 166.0f);
    EXPECT_FLOAT_EQ(text->GetTextHeight(), 32.0f);
}

TEST_F(cWindowTest, PlainLayout) {
    // The bevelled look is the default, so only this test has to choose a style.
    window->SetStyle(0);
    window->Rebuild();
    cPanel* frame = window->GetFrame();
    ExpectRect(frame, {0, 0, 300, 200}, "frame");
    EXPECT_EQ(frame->GetPointCount(), 0);
    EXPECT_EQ(frame->GetBorderColor(), 0x90336699u);
    EXPECT_EQ(IndexCount(frame->GetFillRect()), 6);
    cPanel* bar = window->GetTitleBar();
    ExpectRect(bar, {0, 0, 300, 38}, "bar");
    EXPECT_EQ(bar->GetPointCount(), 0);
    EXPECT_EQ(bar->GetFillColor(), 0x60336699u);
    EXPECT_EQ(bar->GetBorderStyle(), 1);
    // Inset by the 3-unit border at the left, right and bottom: 300 - 6 = 294 and 200 - 38 - 3 =
    // 159.
    ExpectRect(window->GetContent(), {3, 38, 294, 159}, "content");
    cText* text = window->GetTitleText();
    ExpectRect(text, {3, 3, 294, 32}, "title");
    EXPECT_FLOAT_EQ(text->GetTextWidth(), 64.0f);  // glyphs as wide as the bar is high
    EXPECT_FLOAT_EQ(FirstGlyphLeft(text), 0.0f);   // left-aligned
}

TEST_F(cWindowTest, DoubleClickMinimisesAndRestoresInsideTheParentWithoutItsOwnEvent) {
    const struct {
        int style;
        float minimisedHeight;
    } cases[] = {{1, 32.0f}, {0, 38.0f}};
    for (const auto& c : cases) {
        cInterfaceObject parent;
        parent.SetRect(0.0f, 0.0f, 400.0f, 300.0f);
        parent.AddChild(window);
        window->SetStyle(c.style);
        // Puts the window back at 50 for the second case, as the first one leaves it at 100.
        window->SetIPosition(0.0f, 50.0f);
        window->Rebuild();
        handler.reports.clear();

        // No Rebuild follows, so the double click itself must resize the frame and hide the
        // content.
        window->OnDoubleClick();
        EXPECT_TRUE(window->IsMinimised());
        EXPECT_FLOAT_EQ(window->GetHeight(), c.minimisedHeight) << c.style;
        EXPECT_FALSE(window->GetContent()->IsVisible());
        EXPECT_FLOAT_EQ(window->GetFrame()->GetHeight(), c.minimisedHeight) << c.style;

        // Moved low while small, it is pushed back up when it grows again.
        window->OnDrag(0.0f, 200.0f);
        // The drag is an offset: 50 + 200 = 250, where even the 38-high bar ends at 288, inside
        // the parent's 300.
        EXPECT_FLOAT_EQ(window->GetY(), 250.0f);
        window->OnDoubleClick();
        EXPECT_FALSE(window->IsMinimised());
        EXPECT_FLOAT_EQ(window->GetHeight(), 200.0f);
        // At full height it would end at 450, so it moves up to 300 - 200 = 100.
        EXPECT_FLOAT_EQ(window->GetY(), 100.0f) << c.style;
        EXPECT_TRUE(window->GetContent()->IsVisible());
        EXPECT_EQ(handler.Count(cInterfaceObject::EVENT_DOUBLECLICK), 0);
        // The parent is local to this pass while the window lives on, so both links are cut before
        // the parent is destroyed.
        parent.RemoveChild(window);
        window->SetParent(nullptr);
    }
}

}  // namespace
