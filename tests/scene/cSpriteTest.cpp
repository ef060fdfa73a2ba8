// Tests of sprites, shapes and radial polygons: corners, texture cells, fades, the ear rule and the
// rings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "render/cDeviceInfo.h"
#include "render/cTexture.h"
#include "scene/ParticleFixture.h"
#include "scene/cRadialPoly.h"
#include "scene/cShape.h"
#include "scene/cSprite.h"

namespace {

// Sets up sprites, shapes and radial polygons, calls Build and reads the vertices and indices it
// wrote. Setters come first and Build after them, because the buffers show a change only once they
// are rebuilt. PlainVertex matches the 16-byte vertex of shapes and radial polygons, a position
// and a colour; sprite vertices also carry u and v and are read through BuiltVertex. Corners run
// top left, top right, bottom left, bottom right, so corners 0 and 3 alone fix a sprite's
// rectangle.
struct PlainVertex {
    float x, y, z;
    uint32_t colour;
};

// Steps through the buffer 16 bytes at a time, so it suits only models with the plain layout, and
// i must be below the vertex count. The copy avoids reading a struct out of raw bytes.
PlainVertex Plain(cModel& model, int i) {
    PlainVertex v;
    std::memcpy(&v, model.GetVertexData() + static_cast<size_t>(i) * 16, sizeof(v));
    return v;
}

TEST(cSpriteTest, CornersCentredOrAnchoredInScreenOrWorldSpace) {
    struct Case {
        bool anchored;
        bool screen;
        float l, t, r, b;  // edge offsets
        float x0, y0, x3, y3;
    };
    // The default sprite is 256 by 256. World y points up and screen y down, so the top edge is
    // 128 in one and -128 in the other. Edge offsets are fractions of the size, positive to the
    // right and down: a left offset of 0.25 moves -128 to -64, and a bottom offset of 0.125 moves
    // -128 to -160 in the world but 256 to 288 on an anchored screen sprite.
    const Case cases[] = {
        {false, false, 0, 0, 0, 0, -128, 128, 128, -128},
        {true, true, 0, 0, 0, 0, 0, 0, 256, 256},
        {false, true, 0, 0, 0, 0, -128, -128, 128, 128},
        {true, false, 0, 0, 0, 0, 0, 256, 256, 0},
        {false, false, 0.25f, 0.5f, -0.25f, 0.125f, -64, 0, 64, -160},
        {true, true, 0.25f, 0.5f, -0.25f, 0.125f, 64, 128, 192, 288},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchored << c.screen << c.l);
        cSprite sprite;
        EXPECT_TRUE(sprite.IsDirty());
        EXPECT_TRUE(sprite.IsBillboard());
        sprite.SetAnchored(c.anchored);
        if (c.screen) {
            sprite.SetScreenSpace();
        }
        sprite.SetEdgeOffsets(c.l, c.t, c.r, c.b);
        sprite.Build();
        ASSERT_EQ(sprite.GetVertexCount(), 4);
        const QuadWriter::cVertex v0 = BuiltVertex(sprite, 0);
        const QuadWriter::cVertex v1 = BuiltVertex(sprite, 1);
        const QuadWriter::cVertex v2 = BuiltVertex(sprite, 2);
        const QuadWriter::cVertex v3 = BuiltVertex(sprite, 3);
        EXPECT_FLOAT_EQ(v0.x, c.x0);
        EXPECT_FLOAT_EQ(v0.y, c.y0);
        EXPECT_FLOAT_EQ(v3.x, c.x3);
        EXPECT_FLOAT_EQ(v3.y, c.y3);
        // Corners 1 and 2 mix the coordinates of 0 and 3, which proves the sprite an upright
        // rectangle.
        EXPECT_FLOAT_EQ(v1.x, c.x3);
        EXPECT_FLOAT_EQ(v1.y, c.y0);
        EXPECT_FLOAT_EQ(v2.x, c.x0);
        EXPECT_FLOAT_EQ(v2.y, c.y3);
    }
    cSprite sprite;
    sprite.Build();
    // The two triangles share the diagonal from corner 1 to corner 2, and this order winds both
    // the same way.
    const uint32_t expected[6] = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(BuiltIndex(sprite, i), expected[i]);
    }
}

TEST(cSpriteTest, TextureCellsOfTheAtlasAndTheRectangle) {
    struct Case {
        int frame;
        int perRow;
        float u0, v0, u3, v3;
    };
    // Column is frame modulo frames per row, row is the quotient, and a cell is 1 / frames per row
    // on both axes. Frame 5 with 4 per row is column 1, row 1, so u and v run from 0.25 to 0.5.
    // Frame -1 maps the whole texture. A count below 1 acts as 1, so frame 2 is row 2 and v runs
    // from 2 to 3, past the texture's edge without being clamped.
    const Case cases[] = {
        {-1, 1, 0.0f, 0.0f, 1.0f, 1.0f}, {5, 4, 0.25f, 0.25f, 0.5f, 0.5f},
        {3, 2, 0.5f, 0.5f, 1.0f, 1.0f},  {0, 0, 0.0f, 0.0f, 1.0f, 1.0f},  // no frames per row: one
        {2, -1, 0.0f, 2.0f, 1.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.perRow);
        cSprite sprite;
        sprite.SetFrame(c.frame);
        sprite.SetFramesPerRow(c.perRow);
        sprite.Build();
        EXPECT_FLOAT_EQ(BuiltVertex(sprite, 0).u, c.u0);
        EXPECT_FLOAT_EQ(BuiltVertex(sprite, 0).v, c.v0);
        EXPECT_FLOAT_EQ(BuiltVertex(sprite, 3).u, c.u3);
        EXPECT_FLOAT_EQ(BuiltVertex(sprite, 3).v, c.v3);
    }
    cSprite sprite;
    sprite.SetTextureRect(0.25f, 0.5f, 0.75f, 1.0f);
    sprite.Build();
    // The rectangle is given as left, top, right, bottom: corner 1 takes the right edge and corner
    // 2 the bottom one.
    EXPECT_FLOAT_EQ(BuiltVertex(sprite, 1).u, 0.75f);
    EXPECT_FLOAT_EQ(BuiltVertex(sprite, 2).v, 1.0f);
}

TEST(cSpriteTest, AStageZeroTextureTurnsVAndATextureOfNoContentUsesFactorOne) {
    cTexture texture;
    texture.Create(cString("sprite-test"), cTexture::FORMAT_ARGB32, 1024, 1024, 0, false);
    // Created, not loaded: no picture inside, so the whole rectangle is mapped, upside down.
    cSprite sprite;
    sprite.SetTexture(0, &texture, 0);
    sprite.Build();
    // A content size of zero must not reach a division, which would leave infinities or NaN in u
    // and v.
    for (int i = 0; i < 4; ++i) {
        const QuadWriter::cVertex v = BuiltVertex(sprite, i);
        EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
    }
    // Without a texture the top corners have v = 0; a texture in stage 0 swaps top and bottom.
    EXPECT_FLOAT_EQ(BuiltVertex(sprite, 0).v, 1.0f);
    EXPECT_FLOAT_EQ(BuiltVertex(sprite, 3).v, 0.0f);
    EXPECT_FLOAT_EQ(BuiltVertex(sprite, 3).u, 1.0f);
    // A texture of no size at all.
    cTexture empty;
    sprite.SetTexture(0, &empty, 0);
    sprite.Build();
    EXPECT_FLOAT_EQ(BuiltVertex(sprite, 0).v, 1.0f);
    EXPECT_FLOAT_EQ(BuiltVertex(sprite, 1).u, 1.0f);
    // Takes the texture off the sprite while both local objects still exist.
    sprite.ClearTexture(0, 0);
}

TEST(cSpriteTest, TheContentSizeOfALoadedTextureFileLimitsUAndV) {
    // A 640 x 480 picture in a 1024 x 1024 texture file: the header carries the content size.
    const std::string path = testing::TempDir() + "sprite-content.otx";
    ASSERT_TRUE(WriteOtx(path, 1024, 1024, 640, 480, std::vector<uint8_t>(1024 * 1024 * 4, 0x80)));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    // The size limit is global, so it is saved here and put back straight after the load.
    // ASSERT_TRUE leaves the test on failure, which is why the result waits in a variable until
    // the limit is restored.
    const int largest = gDeviceInfo.maxTextureSize;
    gDeviceInfo.maxTextureSize = 1024;
    cTexture texture;
    const bool loaded = texture.LoadOtxBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                             "sprite-content", 0, false);
    gDeviceInfo.maxTextureSize = largest;
    ASSERT_TRUE(loaded);
    ASSERT_EQ(texture.GetContentWidth(), 640);
    ASSERT_EQ(texture.GetContentHeight(), 480);
    cSprite sprite;
    sprite.SetTexture(0, &texture, 0);
    sprite.Build();
    // The mapping ends one texel short of the content's size: 639 / 1024 is about 0.624 and 479 /
    // 1024 about 0.468, not 0.625 and 0.469.
    const float maxU = 639.0f / 1024.0f;
    const float maxV = 479.0f / 1024.0f;
    const float u[4] = {0.0f, maxU, 0.0f, maxU};
    const float v[4] = {maxV, maxV, 0.0f, 0.0f};  // the top corners take the content's far v
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(BuiltVertex(sprite, i).u, u[i]) << i;
        EXPECT_FLOAT_EQ(BuiltVertex(sprite, i).v, v[i]) << i;
    }
    sprite.ClearTexture(0, 0);
}

TEST(cSpriteTest, TheModelColourFadeTintsTheSprite) {
    cSprite sprite;
    sprite.SetColor(0xFF000000u);
    sprite.FadeToColor(0xFFFFFFFFu, 1.0f);
    // Halfway through the one-second fade the colour must have left its start without reaching its
    // target; the exact blend is left open.
    sprite.Update(0.5f);
    sprite.Build();
    const uint32_t middle = BuiltVertex(sprite, 0).colour;
    EXPECT_NE(middle, 0xFF000000u);
    EXPECT_NE(middle, 0xFFFFFFFFu);
    // This brings the total to 1.5 seconds, past the end of the fade, where the colour rests on
    // the target.
    sprite.Update(1.0f);
    sprite.Build();
    EXPECT_EQ(BuiltVertex(sprite, 3).colour, 0xFFFFFFFFu);
    EXPECT_EQ(sprite.GetColor(), 0xFFFFFFFFu);
}

TEST(cShapeModelTest, AConvexQuadGivesTwoTrianglesAndTwoPointsNothing) {
    cShape shape;
    shape.SetColor(0xFF00FF00u);
    shape.SetPoint(0, 0.0f, 0.0f, 0.0f);
    shape.SetPoint(1, 10.0f, 0.0f, 5.0f);
    shape.Build();
    // Two points enclose no area, so Build writes neither vertices nor indices.
    EXPECT_EQ(shape.GetVertexCount(), 0);
    EXPECT_EQ(shape.GetIndexCount(0), 0);
    // Points may be set out of order: index 3 stretches the list to four.
    shape.SetPoint(3, 0.0f, 10.0f, 0.0f);  // point 2 grows in as zero
    shape.SetPoint(2, 10.0f, 10.0f, 0.0f);
    shape.Build();
    ASSERT_EQ(shape.GetVertexCount(), 4);
    ASSERT_EQ(shape.GetIndexCount(0), 6);
    // Point 1 was given z = 5, which Build drops.
    EXPECT_EQ(Plain(shape, 1).z, 0.0f);  // flat
    EXPECT_EQ(Plain(shape, 2).colour, 0xFF00FF00u);
    // The corners with a non-positive turn go first.
    std::vector<uint32_t> indices;
    for (int i = 0; i < 6; ++i) {
        indices.push_back(BuiltIndex(shape, i));
    }
    float area = 0.0f;
    for (int t = 0; t < 2; ++t) {
        const PlainVertex a = Plain(shape, static_cast<int>(indices[3 * t]));
        const PlainVertex b = Plain(shape, static_cast<int>(indices[3 * t + 1]));
        const PlainVertex c = Plain(shape, static_cast<int>(indices[3 * t + 2]));
        // Half the cross product of two edges is a triangle's area, here 50 for each. The absolute
        // value keeps the sum free of the winding.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0f;
    }
    EXPECT_FLOAT_EQ(area, 100.0f);  // the two triangles cover the square
    shape.ClearPoints();
    // Building without points has to empty the buffers filled before, or the old square would
    // still be drawn.
    shape.Build();
    EXPECT_EQ(shape.GetIndexCount(0), 0);
}

TEST(cRadialPolyTest, FourSidesAndOneRingMakeASquareFannedFromTheCentre) {
    cRadialPoly poly;
    EXPECT_FALSE(poly.IsDirty());  // built by its constructor
    poly.SetSides(4);
    poly.SetRing(0, 10.0f, 0.0f, 0xFFFF0000u);
    poly.Build();
    // Each ring has an inner and an outer circle of 4 vertices, 8 in all. Every side takes two
    // triangles: 4 * 2 * 3 = 24 indices.
    ASSERT_EQ(poly.GetVertexCount(), 8);
    ASSERT_EQ(poly.GetIndexCount(0), 24);
    for (int i = 0; i < 4; ++i) {
        // The inner circle has radius 0, so vertices 0 to 3 fall together at the centre.
        EXPECT_EQ(Plain(poly, i).x, 0.0f);
        const PlainVertex v = Plain(poly, 4 + i);
        EXPECT_NEAR(std::hypot(v.x, v.y), 10.0f, 1e-4f);
        EXPECT_EQ(v.colour, 0xFFFF0000u);
    }
    // Angle pi turns (0, 10) to (0, -10); the world flips y back.
    EXPECT_NEAR(Plain(poly, 4).y, 10.0f, 1e-4f);
    // Side 0 joins outer 4 and 5 to inner 0, then outer 5 to inner 1 and 0. With the inner circle
    // at one point the second triangle has no area.
    const uint32_t first[6] = {4, 5, 0, 5, 1, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(BuiltIndex(poly, i), first[i]);
    }
    // The last side starts at index 3 * 6 = 18 and wraps from outer vertex 7 back to 4, which
    // closes the ring.
    EXPECT_EQ(BuiltIndex(poly, 18), 7u);
    EXPECT_EQ(BuiltIndex(poly, 19), 4u);
}

TEST(cRadialPolyTest, SideOffsetsShapeTheRingAndOnesPastTheSidesAreIgnored) {
    cRadialPoly poly;
    poly.SetSides(3);
    poly.SetRing(0, 2, 0, 0xFFFFFFFFu);
    poly.SetSideOffset(1, 1.0f, 0.0f, 0.5f);
    // Three sides have offsets 0 to 2, so 3 is the first index past the end.
    poly.SetSideOffset(3, 9.0f, 9.0f, 9.0f);   // ignored
    poly.SetSideOffset(-1, 9.0f, 9.0f, 9.0f);  // ignored
    poly.Build();
    ASSERT_EQ(poly.GetVertexCount(), 6);
    // Once one side has an offset, sides without one count as zero and collapse to the centre
    // instead of keeping the circle.
    EXPECT_EQ(Plain(poly, 3).x, 0.0f);  // offset 0 stays (0, 0, 0)
    // The offset is multiplied by the radius of 2, which gives (2, 0, 1). The half turn then flips
    // x to -2 and leaves z at 1.
    const PlainVertex v = Plain(poly, 4);
    EXPECT_NEAR(v.x, -2.0f, 1e-5f);  // (2, 0) turned by pi
    EXPECT_NEAR(v.z, 1.0f, 1e-6f);
}

}  // namespace
