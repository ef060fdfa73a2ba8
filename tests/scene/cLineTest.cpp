// Tests of line strips: rows and bands, mitres, the closing segment, segment colours, shading and
// colour modulation.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/ParticleFixture.h"
#include "scene/cLine.h"

namespace {

struct PlainVertex {
    float x, y, z;
    uint32_t colour;
};

PlainVertex Plain(cModel& model, int i) {
    PlainVertex v;
    std::memcpy(&v, model.GetVertexData() + static_cast<size_t>(i) * 16, sizeof(v));
    return v;
}

TEST(cLineTest, TwoPointsAndOneOuterStrokeMakeOneBand) {
    cLine line;
    EXPECT_EQ(line.GetVertexCount(), 0);  // built empty by its constructor
    line.SetPoint(0, 0.0f, 0.0f, 0.0f);
    line.Build();
    EXPECT_EQ(line.GetVertexCount(), 0);
    line.SetPoint(1, 10.0f, 0.0f, 3.0f);
    line.SetStroke(2.0f, 0xFFFFFFFFu);
    line.Build();
    ASSERT_EQ(line.GetVertexCount(), 4);
    ASSERT_EQ(line.GetIndexCount(0), 6);
    const float expected[4][2] = {{0, 0}, {0, -2}, {10, 0}, {10, -2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(Plain(line, i).x, expected[i][0], 1e-6f);
        EXPECT_NEAR(Plain(line, i).y, expected[i][1], 1e-6f);
        EXPECT_EQ(Plain(line, i).z, 0.0f);
    }
    const uint32_t indices[6] = {2, 0, 1, 1, 3, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(BuiltIndex(line, i), indices[i]);
    }
    // White point colours take one step off a full channel.
    EXPECT_EQ(Plain(line, 1).colour, 0xFEFEFEFEu);
    EXPECT_EQ(Plain(line, 0).colour, cLine::ModulateColor(0x80000000u, 0xFFFFFFFFu));
}

TEST(cLineTest, ARightAngleCornerHasAMitreOfRootTwo) {
    cLine line;
    line.SetPoint(0, 0.0f, 0.0f, 0.0f);
    line.SetPoint(1, 10.0f, 0.0f, 0.0f);
    line.SetPoint(2, 10.0f, 10.0f, 0.0f);
    line.SetStroke(1.0f, 0xFFFFFFFFu);
    line.AddInnerStroke(3.0f, 0xFF0000FFu);
    line.Build();
    ASSERT_EQ(line.GetVertexCount(), 9);  // rows of inner, centre, outer
    ASSERT_EQ(line.GetIndexCount(0), 24);
    const PlainVertex outer = Plain(line, 3 * 1 + 2);
    EXPECT_NEAR(outer.x - 10.0f, 1.0f, 1e-5f);
    EXPECT_NEAR(outer.y, -1.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(outer.x - 10.0f, outer.y), std::sqrt(2.0f), 1e-5f);
    const PlainVertex inner = Plain(line, 3 * 1 + 0);  // 3 units on the other side
    EXPECT_NEAR(inner.x, 7.0f, 1e-5f);
    EXPECT_NEAR(inner.y, 3.0f, 1e-5f);
    EXPECT_EQ(inner.colour, cLine::ModulateColor(0xFF0000FFu, 0xFFFFFFFFu));
}

TEST(cLineTest, AClosedSquareWithSegmentColoursShowsEachSideFlat) {
    cLine line;
    const float square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const uint32_t shades[4] = {0xFF202020u, 0xFF404040u, 0xFF808080u, 0xFFC0C0C0u};
    for (int i = 0; i < 4; ++i) {
        line.SetPoint(i, square[i][0], square[i][1], 0.0f);
        line.SetPointColor(i, shades[i]);
    }
    line.SetStroke(1.0f, 0xFFFFFFFFu);
    line.SetColor(0xFFFFFFFFu);
    line.SetClosed();
    line.SetSegmentColors();
    line.Build();
    ASSERT_EQ(line.GetVertexCount(), 16);
    ASSERT_EQ(line.GetIndexCount(0), 24);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const uint32_t flat = cLine::ModulateColor(0xFFFFFFFFu, shades[s]);
        for (int q = 0; q < 6; ++q) {
            EXPECT_EQ(Plain(line, static_cast<int>(BuiltIndex(line, s * 6 + q))).colour, flat);
        }
    }
    // The closing segment runs from the last row back to row 0.
    const uint32_t closing[6] = {0, 14, 1, 15, 1, 14};
    for (int q = 0; q < 6; ++q) {
        EXPECT_EQ(BuiltIndex(line, 18 + q), closing[q]);
    }
}

TEST(cLineTest, ModulateAndShade) {
    EXPECT_EQ(cLine::ModulateColor(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFEFEFEFEu);
    EXPECT_EQ(cLine::ModulateColor(0x80402010u, 0xFF000000u), 0x7F000000u);
    EXPECT_EQ(cLine::ModulateColor(0x12345678u, 0u), 0u);

    cLine line;
    const float square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        line.SetPoint(i, square[i][0], square[i][1], 0.0f);
    }
    // The light straight down the tilt axis lights every side alike.
    line.ShadePoints(1.0f, 0.0f, 0.0f, -1.0f, false);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line.GetPointColor(i), 0xFFB4B4B4u) << i;  // 255 / sqrt(2)
    }
    // A light along -y lights the side whose normal faces it; the others stay darker or black.
    line.ShadePoints(0.0f, 0.0f, 1.0f, 0.0f, false);
    EXPECT_EQ(line.GetPointColor(0), 0xFFFFFFFFu);  // first side's normal is (0, -10)
    EXPECT_EQ(line.GetPointColor(2), 0xFF000000u);
}

TEST(cLineTest, CoincidentPointsStayFinite) {
    cLine line;
    line.SetPoint(0, 0.0f, 0.0f, 0.0f);
    line.SetPoint(1, 0.0f, 0.0f, 0.0f);
    line.SetPoint(2, 5.0f, 0.0f, 0.0f);
    line.SetStroke(2.0f, 0xFFFFFFFFu);
    line.Build();
    ASSERT_EQ(line.GetVertexCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::isfinite(Plain(line, i).x) && std::isfinite(Plain(line, i).y)) << i;
    }
    EXPECT_EQ(Plain(line, 1).y, 0.0f);  // the zero-length segment collapses
}

}  // namespace
