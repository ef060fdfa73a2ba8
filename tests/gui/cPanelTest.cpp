// Tests of the panel's models: their order and material, the plain rectangle and the custom
// outline, the border's shading by style, and the shadow with its fading edge.
#include "gui/cPanel.h"

#include <gtest/gtest.h>

#include "gui/WidgetFixture.h"
#include "render/cRectangle.h"
#include "scene/cLine.h"
#include "scene/cShape.h"

namespace {

// Gives each test a new 100 x 50 panel, the size from which the expected corners are worked out.
// Setters alone do not update the geometry, so the tests call Rebuild before they read vertices.
class cPanelTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        panel = NEW cPanel();
        panel->SetSize(100.0f, 50.0f);
    }
    void TearDown() override {
        // The panel goes before the base fixture, which provides the material its models use.
        delete panel;
        WidgetFixture::TearDown();
    }
    cPanel* panel = nullptr;
};

TEST_F(cPanelTest, FiveModelsInDrawingOrderWithTheInterfaceMaterial) {
    EXPECT_STREQ(panel->GetType().GetText(), "PANEL");
    EXPECT_STREQ(panel->GetName().GetText(), "Panel");
    ASSERT_EQ(panel->GetModelCount(), 5);
    // Lower indices are drawn first, so the shadow lies beneath both kinds of fill and the border
    // ends up on top.
    const cModel* order[] = {panel->GetShadowRect(), panel->GetShadowLine(), panel->GetFillRect(),
                             panel->GetShape(), panel->GetBorder()};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(panel->GetModel(i), order[i]) << i;
        EXPECT_EQ(panel->GetModel(i)->GetMaterial(0), gui) << i;
    }
    // A new panel starts dirty, so its first Rebuild has work to do.
    EXPECT_TRUE(panel->IsDirty());
}

TEST_F(cPanelTest, FewerThanThreePointsDrawThePlainRectangleWithItsGradientAndBorder) {
    // The arguments are the top colour, bottom colour, border style, border colour and border
    // width.
    panel->SetStyle(0xFF102030u, 0x80405060u, 0, 0xFF00FF00u, 2.0f);
    panel->SetPoint(1, 7.0f, 8.0f, 0.0f);  // two points: 0 grown as zero, then 1
    EXPECT_EQ(panel->GetPointCount(), 2);
    panel->Rebuild();
    EXPECT_FALSE(panel->IsDirty());

    cRectangle* fill = panel->GetFillRect();
    EXPECT_FLOAT_EQ(fill->GetWidth(), 100.0f);
    EXPECT_FLOAT_EQ(fill->GetHeight(), 50.0f);
    EXPECT_EQ(IndexCount(fill), 6);
    const uint32_t corners[4] = {0xFF102030u, 0xFF102030u, 0x80405060u, 0x80405060u};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(VertexAt<TexturedVertex>(fill, i).color, corners[i]) << i;
    }
    // One of the two fills is emptied whenever the other is used; with both filled the panel would
    // be painted twice.
    EXPECT_EQ(IndexCount(panel->GetShape()), 0);

    // A closed band of one stroke: per corner its centre vertex and one 2 units outward.
    cLine* border = panel->GetBorder();
    ASSERT_EQ(VertexCount(border), 8);
    // Four edges of two triangles each, at three indices a triangle.
    EXPECT_EQ(IndexCount(border), 24);
    const float centre[4][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    // The corners are mitred: (100, 50) moves out by 2 on both axes to (102, 52), which keeps the
    // band 2 units thick along the edges.
    const float outer[4][2] = {{-2, -2}, {102, -2}, {102, 52}, {-2, 52}};
    for (int i = 0; i < 4; ++i) {
        const PlainVertex c = VertexAt<PlainVertex>(border, 2 * i);
        const PlainVertex o = VertexAt<PlainVertex>(border, 2 * i + 1);
        EXPECT_FLOAT_EQ(c.x, centre[i][0]) << i;
        EXPECT_FLOAT_EQ(c.y, centre[i][1]) << i;
        EXPECT_NEAR(o.x, outer[i][0], 1e-4f) << i;
        EXPECT_NEAR(o.y, outer[i][1], 1e-4f) << i;
        // The line multiplies its own colour by the colour of the point, so the expected value is
        // taken through the same function.
        EXPECT_EQ(c.color, cLine::ModulateColor(0xFF00FF00u, 0xFFFFFFFFu)) << i;  // flat: white points
        EXPECT_EQ(o.color, c.color) << i;
    }
}

TEST_F(cPanelTest, ACustomOutlineFillsTheShapeAndAClearedOneLeavesNoOldFill) {
    panel->SetStyle(0xFFAA0000u, 0xFF0000AAu, 0, 0xFF000000u, 1.0f);
    panel->SetPoint(0, 0.0f, 0.0f, 0.0f);
    panel->SetPoint(1, 40.0f, 0.0f, 0.0f);
    panel->SetPoint(2, 40.0f, 30.0f, 0.0f);
    panel->SetPoint(3, 0.0f, 30.0f, 0.0f);
    panel->Rebuild();
    cShape* shape = panel->GetShape();
    ASSERT_EQ(VertexCount(shape), 4);
    EXPECT_EQ(IndexCount(shape), 6);
    EXPECT_EQ(VertexAt<PlainVertex>(shape, 2).x, 40.0f);
    // Vertex 2 is a lower corner and still has the first colour, so unlike the rectangle the shape
    // gets no gradient.
    EXPECT_EQ(VertexAt<PlainVertex>(shape, 2).color, 0xFFAA0000u);
    EXPECT_EQ(IndexCount(panel->GetFillRect()), 0);
    // The border stores two vertices per corner, so index 4 is the centre vertex of corner 2. It
    // lies at the outline's 30, not at the panel's height of 50.
    EXPECT_EQ(VertexAt<PlainVertex>(panel->GetBorder(), 4).y, 30.0f);  // the border follows the outline

    panel->ClearPoints();
    EXPECT_TRUE(panel->IsDirty());
    panel->Rebuild();
    // The models are kept across rebuilds, so the shape has to be emptied explicitly or the old
    // outline would stay under the rectangle.
    EXPECT_EQ(IndexCount(shape), 0);
    EXPECT_EQ(IndexCount(panel->GetFillRect()), 6);
}

TEST_F(cPanelTest, BorderStylesShadeEachEdgeFromTheirLight) {
    // The grey of each edge (top, right, bottom, left) of the 100 x 50 panel; style 0 stays white.
    const struct {
        int style;
        uint32_t grey[4];
    } cases[] = {
        {1, {236, 28, 0, 167}}, {2, {0, 167, 236, 28}},    {3, {0, 167, 236, 28}},
        {4, {236, 28, 0, 167}}, {0, {255, 255, 255, 255}},
    };
    // Styles 1 and 4 share one shading, and 2 and 3 have it with opposite edges exchanged. Style 0
    // runs last, which shows that the greys of an earlier style are reset to white.
    for (const auto& c : cases) {
        panel->SetStyle(0xFFFFFFFFu, 0xFFFFFFFFu, c.style, 0xFFFFFFFFu, 3.0f);
        panel->Rebuild();
        for (int i = 0; i < 4; ++i) {
            // Multiplying by 0x010101 copies the grey into red, green and blue: 236 is 0xEC and
            // gives 0xFFECECEC.
            EXPECT_EQ(panel->GetBorder()->GetPointColor(i), 0xFF000000u | c.grey[i] * 0x010101u)
                << "style " << c.style << " edge " << i;
        }
    }
}

TEST_F(cPanelTest, TheShadowIsARectangleAtItsOffsetWithAnEdgeFadingToTransparent) {
    panel->Rebuild();
    // No colour: a zero-size rectangle and no edge.
    EXPECT_EQ(IndexCount(panel->GetShadowRect()), 0);
    EXPECT_EQ(VertexCount(panel->GetShadowLine()), 0);

    panel->SetShadowColor(0x80000000u);
    panel->SetShadowOffset(4.0f, 6.0f, 0.0f);
    panel->Rebuild();
    cRectangle* rect = panel->GetShadowRect();
    EXPECT_FLOAT_EQ(rect->GetWidth(), 100.0f);
    EXPECT_FLOAT_EQ(rect->GetHeight(), 50.0f);
    // The rectangle is moved by its matrix and keeps its size, whereas the edge below has the
    // offset in its vertices.
    EXPECT_EQ(rect->GetLocalMatrix().GetTranslation().x, 4.0f);
    EXPECT_EQ(rect->GetLocalMatrix().GetTranslation().y, 6.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(VertexAt<TexturedVertex>(rect, i).color, 0x80000000u) << i;
    }
    cLine* edge = panel->GetShadowLine();
    ASSERT_EQ(VertexCount(edge), 8);
    EXPECT_EQ(IndexCount(edge), 24);
    // Vertices 4 and 5 are the inner and outer ones of the lower right corner. The inner lies at
    // 100 + 4 and 50 + 6; the outer is 5 further on both axes, the edge width a panel has when
    // none is set.
    const PlainVertex inner = VertexAt<PlainVertex>(edge, 4);
    const PlainVertex outer = VertexAt<PlainVertex>(edge, 5);
    EXPECT_FLOAT_EQ(inner.x, 104.0f);
    EXPECT_FLOAT_EQ(inner.y, 56.0f);
    EXPECT_NEAR(outer.x, 109.0f, 1e-4f);
    EXPECT_NEAR(outer.y, 61.0f, 1e-4f);
    // The alpha comes out one below the 0x80 that was set, then falls to 0 at the outer side,
    // which produces the fade.
    EXPECT_EQ(inner.color >> 24, 0x7Fu);
    EXPECT_EQ(outer.color >> 24, 0u);

    // Without an edge width the rectangle stays and the edge goes.
    panel->SetShadowEdge(0.0f);
    panel->Rebuild();
    EXPECT_EQ(IndexCount(rect), 6);
    EXPECT_EQ(VertexCount(edge), 0);
}

}  // namespace
