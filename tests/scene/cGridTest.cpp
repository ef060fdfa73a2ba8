// Tests of grids, slot collections and the primitive meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/ParticleFixture.h"
#include "scene/cBeam.h"
#include "scene/cGrid.h"
#include "scene/cHeightField.h"
#include "scene/cShape.h"
#include "scene/cSlotCollection.h"
#include "scene/cSphereMesh.h"
#include "scene/cTube.h"

namespace {

// Used with At, whose stride is the size of the struct, so its 16 bytes must equal the vertex size
// of the model read.
struct PlainVertex {
    float x, y, z;
    uint32_t colour;
};
struct LitVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// The caller picks T to fit the model's vertex format; a wrong choice is not detected and reads at
// wrong offsets.
template <typename T>
T At(cModel& model, int i) {
    T v;
    std::memcpy(&v, model.GetVertexData() + static_cast<size_t>(i) * sizeof(T), sizeof(T));
    return v;
}

TEST(cGridTest, TheDefaultGridHighlightsEveryFifthLineFromTheCentre) {
    cGrid grid;
    EXPECT_TRUE(grid.IsDrawnAsLines());
    ASSERT_EQ(grid.GetVertexCount(), 204);
    ASSERT_EQ(grid.GetIndexCount(0), 204);
    // The vertices come in four blocks of 51: the starts of the first set of lines, their ends,
    // then the starts and ends of the crossing set. Line k therefore joins vertex k to 51 + k, and
    // 102 + k to 153 + k, which the index checks below confirm.
    for (int k = 0; k <= 50; ++k) {
        const PlainVertex v = At<PlainVertex>(grid, k);
        EXPECT_FLOAT_EQ(v.x, k * 10.0f - 250.0f);
        EXPECT_FLOAT_EQ(v.y, -250.0f);
        // Lines are 10 apart and every fifth from the centre is highlighted, so x must be a
        // multiple of 50. The remainder is only compared with 0, so negative x needs no special
        // care.
        const bool highlight = static_cast<int>(std::lround(v.x)) % 50 == 0;
        EXPECT_EQ(v.colour, highlight ? 0xFF505050u : 0xFF303030u) << v.x;
        EXPECT_EQ(At<PlainVertex>(grid, 153 + k).colour, v.colour);
    }
    EXPECT_FLOAT_EQ(At<PlainVertex>(grid, 51).y, 250.0f);
    EXPECT_FLOAT_EQ(At<PlainVertex>(grid, 102).x, -250.0f);
    EXPECT_EQ(BuiltIndex(grid, 0), 0u);
    EXPECT_EQ(BuiltIndex(grid, 1), 51u);
    EXPECT_EQ(BuiltIndex(grid, 102), 102u);
    EXPECT_EQ(BuiltIndex(grid, 103), 153u);
}

TEST(cGridTest, SizeZeroAndFieldsFromScriptsOutOfRange) {
    struct Case {
        int size;
        int every;
        int vertices;
    };
    // A size n gives 8n + 4 vertices: 4 for size 0 and 20 for size 2. A negative size counts as 0,
    // and a period of 0 or less counts as 1.
    for (const Case& c : {Case{0, 5, 4}, Case{-3, 5, 4}, Case{2, 0, 20}, Case{2, -4, 20}}) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.every);
        cGrid grid;
        grid.size = c.size;
        grid.highlightEvery = c.every;
        grid.Build();
        ASSERT_EQ(grid.GetVertexCount(), c.vertices);
        for (int i = 0; i < c.vertices; ++i) {
            if (c.size <= 0) {
                EXPECT_EQ(At<PlainVertex>(grid, i).x, 0.0f);
            }
            // Every line highlighted with a period of one.
            EXPECT_EQ(At<PlainVertex>(grid, i).colour, 0xFF505050u);
        }
    }
}

TEST(cGridTest, AHugeSizeFromAScriptIsHeldAtTheLargestGrid) {
    cGrid grid;
    // The largest int: 8 * size + 4 would overflow if the size were not limited before the
    // vertices are counted.
    grid.size = 2147483647;
    grid.Build();
    ASSERT_EQ(grid.GetVertexCount(), 8 * cGrid::MAX_SIZE + 4);
    EXPECT_FLOAT_EQ(At<PlainVertex>(grid, 0).x, -10.0f * cGrid::MAX_SIZE);
}

TEST(cSlotCollectionTest, SlotsCopyTheirModelsAndEmptySlotsDrawNothing) {
    cShape triangle;
    triangle.SetPoint(0, 0, 0, 0);
    triangle.SetPoint(1, 1, 0, 0);
    triangle.SetPoint(2, 0, 1, 0);
    triangle.SetPosition(10.0f, 20.0f, 0.0f);
    triangle.Build();
    cShape quad;
    for (int i = 0; i < 4; ++i) {
        // Walks round the unit square: (0, 0), (1, 0), (1, 1), (0, 1).
        quad.SetPoint(i, (i == 1 || i == 2) ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f, 0.0f);
    }
    quad.Build();

    cSlotCollection collection;
    collection.SetVertexFormat(0);
    collection.verticesPerSlot = 4;
    collection.indicesPerSlot = 4;
    // The slots hold pointers, so the models must outlive their use by the collection; here they
    // are declared before it and destroyed after it.
    collection.slots.Add(&triangle);
    collection.slots.Add(nullptr);
    collection.slots.Add(&quad);
    // Three slots of four vertices make 12. Every slot keeps its full share even when empty or
    // when its model has fewer, so a slot's place depends only on its number.
    collection.SetUsedVertexCount(12, true);
    collection.SetUsedIndexCount(0, 12, true);
    collection.Build();
    std::vector<uint32_t> got;
    for (int i = 0; i < 12; ++i) {
        got.push_back(BuiltIndex(collection, i));
    }
    // The triangle's three indices and a zero; the empty slot all zero; the quad cut to four.
    EXPECT_EQ(got[3], 0u);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(got[i], 0u);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i], BuiltIndex(triangle, i));
        EXPECT_LT(got[i], 3u);
    }
    for (int i = 8; i < 12; ++i) {
        // Indices are shifted to the slot's own vertices: slot 2 starts at vertex 2 * 4 = 8. Slot
        // 0 needs no shift.
        EXPECT_EQ(got[i], BuiltIndex(quad, i - 8) + 8u);
    }
    // Vertices placed by the slot model's local matrix.
    EXPECT_FLOAT_EQ(At<PlainVertex>(collection, 1).x, 11.0f);
    // Point (1, 0) of the triangle moved by its position (10, 20) gives (11, 20). The quad has no
    // position set, so its x stays 1.
    EXPECT_FLOAT_EQ(At<PlainVertex>(collection, 1).y, 20.0f);
    EXPECT_FLOAT_EQ(At<PlainVertex>(collection, 10).x, 1.0f);
    collection.UpdateSlot(3);  // past the slots: nothing
}

TEST(cPrimitiveMeshTest, SphereBeamAndTube) {
    cSphereMesh sphere;
    sphere.radius = 2.0f;
    sphere.segments = 4;
    sphere.rings = 2;
    sphere.Build();
    // Each ring repeats its first vertex to close the texture: (4 + 1) * (2 + 1) = 15 vertices,
    // and 4 * 2 cells of six indices make 48.
    ASSERT_EQ(sphere.GetVertexCount(), 15);
    ASSERT_EQ(sphere.GetIndexCount(0), 48);
    // The first ring is the pole: its five vertices fall on one point at z = radius.
    for (int i = 0; i < 5; ++i) {
        const LitVertex v = At<LitVertex>(sphere, i);
        EXPECT_NEAR(v.x, 0.0f, 1e-6f);
        EXPECT_NEAR(v.y, 0.0f, 1e-6f);
        EXPECT_EQ(v.z, 2.0f);
        EXPECT_NEAR(v.nz, 1.0f, 1e-6f);
    }
    for (int i = 0; i < 15; ++i) {
        const LitVertex v = At<LitVertex>(sphere, i);
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 2.0f, 1e-5f);
    }
    EXPECT_NEAR(At<LitVertex>(sphere, 5).y, -2.0f, 1e-5f);  // equator, segment 0
    EXPECT_EQ(BuiltIndex(sphere, 1), 5u);

    cBeam beam;
    beam.start = cVector(0, 0, 5);
    beam.end = cVector(10, 0, 5);
    beam.startColor = 0xFF0000FFu;
    beam.endColor = 0xFFFF0000u;
    beam.Build();
    // Corners alternate between start and end, one unit to either side of the line. Both ends are
    // given at z 5, yet the vertices are expected at z 0.
    const float corners[4][2] = {{0, 1}, {10, 1}, {0, -1}, {10, -1}};
    for (int i = 0; i < 4; ++i) {
        const QuadWriter::cVertex v = BuiltVertex(beam, i);
        EXPECT_FLOAT_EQ(v.x, corners[i][0]);
        EXPECT_FLOAT_EQ(v.y, corners[i][1]);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.colour, i % 2 == 0 ? 0xFF0000FFu : 0xFFFF0000u);
    }

    cTube tube;
    tube.segments = 4;
    tube.radius = 3.0f;
    tube.start = cVector(0, 0, 0);
    tube.end = cVector(10, 0, 7);
    tube.flipU = true;
    tube.Build();
    ASSERT_EQ(tube.GetVertexCount(), 10);
    ASSERT_EQ(tube.GetIndexCount(0), 24);
    // Vertices come in pairs, one at each end, for 4 + 1 steps round the tube. The end ring is the
    // start ring moved by (10, 0, 7), so the rings stay upright and are not tilted to the sloping
    // axis. Flipping makes u run from 0 to -1.
    for (int u = 0; u <= 4; ++u) {
        const LitVertex a = At<LitVertex>(tube, 2 * u);
        const LitVertex b = At<LitVertex>(tube, 2 * u + 1);
        EXPECT_NEAR(std::hypot(a.y, a.z), 3.0f, 1e-5f);  // round the x axis
        EXPECT_NEAR(a.x, 0.0f, 1e-5f);
        EXPECT_NEAR(b.x - a.x, 10.0f, 1e-5f);
        EXPECT_NEAR(b.z - a.z, 7.0f, 1e-5f);
        EXPECT_FLOAT_EQ(a.u, -u / 4.0f);
        EXPECT_EQ(b.v, 1.0f);
    }
    EXPECT_NEAR(At<LitVertex>(tube, 0).z, 3.0f, 1e-5f);
}

TEST(cPrimitiveMeshTest, HeightFieldSamplesTheCentreAndWrapsRound) {
    // Each map cell holds its own index, so a vertex height tells which cell was read.
    std::vector<float> map(8 * 6);
    for (int i = 0; i < 48; ++i) {
        map[i] = static_cast<float>(i);
    }
    cHeightField field;
    field.mapWidth = 8;
    field.mapHeight = 6;
    field.columns = 4;
    field.rows = 3;
    field.heights = map.data();
    field.alpha = 0.5f;
    field.Build();
    ASSERT_EQ(field.GetVertexCount(), 12);
    ASSERT_EQ(field.GetIndexCount(0), 36);
    // Mesh vertex (0, 0) reads map cell (8/2 - 4/2, 6/2 - 3/2) = column 2, row 2.
    const QuadWriter::cVertex v = BuiltVertex(field, 0);
    // Row 2, column 2 is cell 18, scaled by 8 and negated because up is -z: -144.
    EXPECT_FLOAT_EQ(v.z, -(2 * 8 + 2) * 8.0f);
    EXPECT_FLOAT_EQ(v.x, -2.0f);
    EXPECT_FLOAT_EQ(v.y, -1.0f);
    // Alpha 0.5 gives 127.5 of 255, cut down to 127, which is 0x7F.
    EXPECT_EQ(v.colour, 0x7FFFFFFFu);
    EXPECT_FLOAT_EQ(v.u, 2.0f / 8.0f);
    // Scrolled by 7 columns the mesh wraps round the map's right edge.
    field.scrollX = -7.0f;
    field.Build();
    EXPECT_FLOAT_EQ(BuiltVertex(field, 0).z, -(2 * 8 + 1) * 8.0f);  // column 9 wraps to 1

    // A map of no size builds nothing and returns.
    for (int bad : {0, -2}) {
        cHeightField empty;
        empty.mapWidth = bad;
        empty.mapHeight = 6;
        empty.columns = 2;
        empty.rows = 2;
        empty.heights = map.data();
        empty.Build();
        EXPECT_EQ(empty.GetVertexCount(), 0);
    }
}

TEST(cPrimitiveMeshTest, PastSixtyFiveThousandVerticesTheIndicesAreThirtyTwoBits) {
    cSphereMesh sphere;
    sphere.segments = 299;
    // (299 + 1) * (299 + 1) = 90,000, past the 65,536 that 16-bit indices can address.
    sphere.rings = 299;  // 90,000 vertices
    sphere.Build();
    EXPECT_EQ(sphere.GetIndexFormat(), 1);
    uint32_t largest = 0;
    for (int i = 0; i < sphere.GetIndexCount(0); ++i) {
        largest = std::max(largest, BuiltIndex(sphere, i));
    }
    EXPECT_EQ(largest, 89999u);
    cGrid grid;
    grid.size = 8200;  // 65,604 vertices
    grid.Build();
    EXPECT_EQ(grid.GetIndexFormat(), 1);
    EXPECT_EQ(BuiltIndex(grid, grid.GetIndexCount(0) - 1), 65603u);
    // The same grid shrinks to 204 vertices, so the build must choose the index format anew and go
    // back to 16 bits.
    grid.size = 25;
    grid.Build();
    EXPECT_EQ(grid.GetIndexFormat(), 0);
    EXPECT_EQ(BuiltIndex(grid, 203), 203u);
}

}  // namespace
