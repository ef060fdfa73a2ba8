// Tests of foliage: blade geometry, atlas cells, the draw order, seeds from the tick count, the
// sway and the 32-bit index switch.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Clock.h"
#include "scene/ParticleFixture.h"
#include "scene/cFoliage.h"

namespace {

// Matches the 36-byte vertex the model writes: six floats, a 32-bit colour and two floats, 24 + 4
// + 8 bytes with no padding. A change of the vertex format must be followed here.
struct FoliageVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// Copies the bytes out instead of casting the pointer, which avoids alignment and aliasing
// trouble. The index is not checked, so the model must be built and have more than i vertices.
FoliageVertex Vertex36(cModel& model, int i) {
    FoliageVertex v;
    std::memcpy(&v, model.GetVertexData() + static_cast<size_t>(i) * 36, sizeof(v));
    return v;
}

class cFoliageTest : public testing::Test {
protected:
    // Blades are seeded from the tick count, so the clock is held by hand to make them repeatable.
    // It is given back after each test, or later tests would run on a frozen clock.
    void SetUp() override { plat::SetManualClock(1234); }
    void TearDown() override { plat::ResetClock(); }
};

TEST_F(cFoliageTest, ABladeIsAnUprightQuadAcrossItsDirection) {
    cFoliage foliage;
    // All ranges are zero, which puts the single blade's base at the origin; the corner checks
    // below can then leave out the base.
    foliage.AddRectPatch(1, -1, 10.0f, 10.0f, 0xFF00FF00u, 7, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, cVector(0, 1, 0));
    ASSERT_EQ(foliage.GetBlades().GetCount(), 1);
    const cFoliage::cFoliageBlade& b = foliage.GetBlades()[0];
    EXPECT_NEAR(b.direction.Length(), 1.0f, 1e-6f);
    // The side is the direction turned by a quarter in the ground plane, (x, y) to (y, -x), so the
    // quad stands across its direction.
    EXPECT_EQ(b.side.x, b.direction.y);
    EXPECT_EQ(b.side.y, -b.direction.x);
    EXPECT_EQ(b.width, 10.0f);
    EXPECT_EQ(foliage.GetPatches()[0].function, 7);
    foliage.Build();
    ASSERT_EQ(foliage.GetStride(), 36);
    ASSERT_EQ(foliage.GetVertexCount(), 4);
    ASSERT_EQ(foliage.GetIndexCount(0), 6);
    const FoliageVertex c0 = Vertex36(foliage, 0);
    const FoliageVertex c1 = Vertex36(foliage, 1);
    // The foot corners are 10 apart round the base, and the tops 10 up (up is -z).
    EXPECT_NEAR(std::hypot(c1.x - c0.x, c1.y - c0.y), 10.0f * b.side.Length(), 1e-5f);
    // The first foot corner lies half the width from the base against the side: 10 / 2 = 5.
    EXPECT_NEAR(c0.x, -5.0f * b.side.x, 1e-5f);
    EXPECT_NEAR(c0.y, -5.0f * b.side.y, 1e-5f);
    EXPECT_EQ(c0.z, 0.0f);
    EXPECT_EQ(Vertex36(foliage, 2).z, -10.0f);
    EXPECT_EQ(Vertex36(foliage, 3).z, -10.0f);
    EXPECT_EQ(c0.nz, -1.0f);
    EXPECT_EQ(c0.colour, 0xFF00FF00u);
    EXPECT_TRUE(foliage.IsDirty());  // rebuilt on every pass
}

TEST_F(cFoliageTest, AtlasCells) {
    struct Case {
        int perRow;
        int frame;
        float u0, v0, u1, v1;  // top-left and bottom-right of the cell
    };
    // A cell is 1 / perRow wide and high. Frame 3 with two per row is column 3 % 2 = 1, row 3 / 2
    // = 1, so it covers 0.5 to 1 both ways. Frame -1 takes the whole texture. With one per row
    // frame 1 falls in row 1, so v runs from 1 to 2.
    const Case cases[] = {{2, 3, 0.5f, 0.5f, 1.0f, 1.0f},
                          {2, -1, 0, 0, 1, 1},
                          {2, 0, 0, 0, 0.5f, 0.5f},
                          {0, 1, 0, 1, 1, 2}};  // no frames per row counts as one
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.perRow << " " << c.frame);
        cFoliage foliage;
        foliage.SetFramesPerRow(c.perRow);
        foliage.AddDiscPatch(1, c.frame, 4.0f, 8.0f, 0xFFFFFFFFu, 0, 0.0f, 0.0f, 0.0f, 5.0f,
                             cVector(1, 0, 0));
        foliage.Build();
        // Vertex 2 is the first top corner and vertex 1 the second foot corner; being opposite
        // corners, the two fix the whole cell.
        EXPECT_FLOAT_EQ(Vertex36(foliage, 2).u, c.u0);  // top of the blade: top of the cell
        EXPECT_FLOAT_EQ(Vertex36(foliage, 2).v, c.v0);
        EXPECT_FLOAT_EQ(Vertex36(foliage, 1).u, c.u1);
        EXPECT_FLOAT_EQ(Vertex36(foliage, 1).v, c.v1);
    }
}

TEST_F(cFoliageTest, SortingPutsTheSmallestBaseYFirstAndClearStartsAfresh) {
    cFoliage foliage;
    foliage.AddRectPatch(40, -1, 1.0f, 2.0f, 0xFFFFFFFFu, 0, 0.0f, 100.0f, 0.0f, 100.0f, 0.0f,
                         cVector(0, 1, 0));
    foliage.AddDiscPatch(0, -1, 1.0f, 2.0f, 0xFFFFFFFFu, 0, 0.0f, 0.0f, 0.0f, 5.0f, cVector(0, 1, 0));
    EXPECT_EQ(foliage.GetPatches().GetCount(), 2);  // a patch of no blades is still a patch
    EXPECT_EQ(foliage.GetBlades().GetCount(), 40);
    foliage.AddRectPatch(-5, -1, 1.0f, 2.0f, 0xFFFFFFFFu, 0, 0, 1, 0, 1, 0, cVector(0, 1, 0));
    EXPECT_EQ(foliage.GetBlades().GetCount(), 40);  // a negative count counts as 0
    // Sorting arranges a list of blade indices and not the blades, so blades have to be read
    // through the draw order from here on.
    foliage.SortBlades();
    const cArray<int>& order = foliage.GetDrawOrder();
    float smallest = 1e9f;
    for (int i = 0; i < 40; ++i) {
        smallest = std::min(smallest, foliage.GetBlades()[i].base.y);
        if (i > 0) {
            // Equal values are allowed, since two blades may share a base y.
            ASSERT_LE(foliage.GetBlades()[order[i - 1]].base.y, foliage.GetBlades()[order[i]].base.y);
        }
    }
    foliage.Build();
    // Vertex 0 belongs to the first blade in draw order, which shows that the build follows the
    // sorted list.
    EXPECT_FLOAT_EQ(Vertex36(foliage, 0).y, foliage.GetBlades()[order[0]].corner0.y);
    EXPECT_EQ(foliage.GetBlades()[order[0]].base.y, smallest);

    foliage.Clear();
    EXPECT_EQ(foliage.GetBlades().GetCount(), 0);
    foliage.Build();
    EXPECT_EQ(foliage.GetVertexCount(), 0);
    // Until the next sort, blades are drawn in the order they were added. The 40 sorted entries
    // from before must be gone, or these three would not read 0, 1, 2.
    foliage.AddRectPatch(3, -1, 1.0f, 2.0f, 0xFFFFFFFFu, 0, 0, 1, 0, 1, 0, cVector(0, 1, 0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(foliage.GetDrawOrder()[i], i);
    }
}

TEST_F(cFoliageTest, EqualTicksGiveEqualBlades) {
    cFoliage a;
    cFoliage b;
    a.AddDiscPatch(10, 1, 2.0f, 6.0f, 0xFFFFFFFFu, 0, 5.0f, 5.0f, 1.0f, 20.0f, cVector(0, 1, 0));
    b.AddDiscPatch(10, 1, 2.0f, 6.0f, 0xFFFFFFFFu, 0, 5.0f, 5.0f, 1.0f, 20.0f, cVector(0, 1, 0));
    // Five milliseconds are enough to change the tick count and with it the seed, so the same
    // arguments now give other blades.
    plat::AdvanceClock(0.005);
    cFoliage c;
    c.AddDiscPatch(10, 1, 2.0f, 6.0f, 0xFFFFFFFFu, 0, 5.0f, 5.0f, 1.0f, 20.0f, cVector(0, 1, 0));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(std::memcmp(&a.GetBlades()[i], &b.GetBlades()[i], sizeof(cFoliage::cFoliageBlade)), 0);
        EXPECT_LE(std::hypot(a.GetBlades()[i].base.x - 5.0f, a.GetBlades()[i].base.y - 5.0f), 20.0f + 1e-4f);
    }
    EXPECT_NE(a.GetBlades()[0].base.x, c.GetBlades()[0].base.x);
}

TEST_F(cFoliageTest, SwayMovesOnlyTheTopsAndFollowsTheSharedClock) {
    cFoliage foliage;
    foliage.AddRectPatch(5, -1, 8.0f, 8.0f, 0xFFFFFFFFu, 0, 0.0f, 50.0f, 0.0f, 50.0f, 0.0f, cVector(0, 1, 0));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(foliage.GetBlades()[i].sway.x, 0.0f);  // unswayed until the first update
    }
    // A step of zero computes the sway without moving the clock. The clock is shared by all
    // foliage, so its value is read afterwards and not assumed to be 0.
    foliage.Update(0.0f);
    const float t = cFoliage::GetClock();
    for (int i = 0; i < 5; ++i) {
        const cFoliage::cFoliageBlade& b = foliage.GetBlades()[i];
        // The sway reaches a quarter of the blade's size, 8 * 0.25 = 2. The base position enters
        // the phase, so blades apart from each other do not move in step.
        const float e = std::sin(1.1f * t + 0.01f * b.base.x + 0.025f * b.base.y) * 8.0f * 0.25f;
        EXPECT_FLOAT_EQ(b.sway.x, e);
        EXPECT_FLOAT_EQ(b.sway.y, std::sin(0.7f * t) * e);  // along x only while the clock is 0
        EXPECT_EQ(b.sway.z, 0.0f);
    }
    foliage.Update(0.5f);
    EXPECT_FLOAT_EQ(cFoliage::GetClock(), t + 0.5f);
    foliage.Build();
    const cFoliage::cFoliageBlade& b = foliage.GetBlades()[foliage.GetDrawOrder()[0]];
    EXPECT_FLOAT_EQ(Vertex36(foliage, 0).x, b.corner0.x);  // feet stay
    EXPECT_FLOAT_EQ(Vertex36(foliage, 2).x, b.top0.x + b.sway.x);
    EXPECT_FLOAT_EQ(Vertex36(foliage, 2).y, b.top0.y + b.sway.y);
}

TEST_F(cFoliageTest, PastSixteenThousandBladesTheIndicesAreThirtyTwoBits) {
    struct Case {
        int blades;
        int format;
    };
    // Four vertices a blade: 16384 blades end at index 65535, the largest that 16 bits hold, while
    // 20000 end at 79999 and need the wide format.
    for (const Case& c : {Case{16384, 0}, Case{20000, 1}}) {
        SCOPED_TRACE(c.blades);
        cFoliage foliage;
        foliage.AddRectPatch(c.blades, 0, 1.0f, 2.0f, 0xFFFFFFFFu, 0, 0, 100, 0, 100, 0, cVector(0, 1, 0));
        foliage.Build();
        EXPECT_EQ(foliage.GetIndexFormat(), c.format);
        ASSERT_EQ(foliage.GetIndexCount(0), 6 * c.blades);
        EXPECT_EQ(foliage.GetIndexBytesUsed(0), 6 * c.blades * foliage.GetIndexSize());
        uint32_t largest = 0;
        for (int i = 0; i < 6 * c.blades; ++i) {
            largest = std::max(largest, BuiltIndex(foliage, i));
        }
        // Indices cut to 16 bits would fail here: 79999 would turn into 14463.
        EXPECT_EQ(largest, static_cast<uint32_t>(4 * c.blades - 1));
    }
}

}  // namespace
