// A loaded skin's surface: which index groups close a surface wound outward or make a doubled sheet
// (the renderer leaves out their back faces), and whether every vertex colour is opaque.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/InterpreterFixture.h"
#include "scene/cSkin.h"

namespace {

using Corner = std::array<float, 3>;
using Triangle = std::array<int, 3>;

// A unit cube's corners (bit 0: x, bit 1: y, bit 2: z) and its twelve triangles, each wound so
// that its normal, (b - a) x (c - a), points out of the cube.
const Corner CUBE[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                        {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
const Triangle CUBE_FACES[12] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                 {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

class cSkinSurfaceTest : public InterpreterFixture {
protected:
    void TearDown() override {
        delete skin;
        skin = nullptr;
        InterpreterFixture::TearDown();
    }
    // A skin whose group 0 holds the triangles. Flat shaded, as the models are: every triangle has
    // corners of its own, at the places given (nudged by `nudge` on x for corners of index 7).
    void Make(const std::vector<Triangle>& triangles, float nudge = 0.0f, uint8_t alpha = 0xFF,
              int groups = 1) {
        skin = NEW cSkin();
        skin->SetUsedVertexCount(int(triangles.size()) * 3, true);
        const int stride = skin->GetStride();
        for (size_t t = 0; t < triangles.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                const int corner = triangles[t][size_t(k)];
                Corner p = CUBE[corner];
                if (corner == 7 && t % 2 == 1) {
                    p[0] += nudge;
                }
                uint8_t* vertex = skin->GetVertexData() + (t * 3 + size_t(k)) * size_t(stride);
                std::memcpy(vertex, p.data(), sizeof(p));
                const uint32_t colour = uint32_t(alpha) << 24 | 0xFFFFFFu;
                std::memcpy(vertex + cSkin::COLOUR_OFFSET, &colour, sizeof(colour));
            }
        }
        for (int g = 0; g < groups; ++g) {
            skin->SetUsedIndexCount(g, int(triangles.size()) * 3, true);
            uint16_t* indices = reinterpret_cast<uint16_t*>(skin->GetIndexData(g));
            for (size_t i = 0; i < triangles.size() * 3; ++i) {
                indices[i] = uint16_t(i);
            }
        }
        skin->ExamineSurface();
    }
    static std::vector<Triangle> Cube() { return std::vector<Triangle>(CUBE_FACES, CUBE_FACES + 12); }
    bool Closed(int group = 0) { return skin->GetGroup(group)->closed; }
    cSkin* skin = nullptr;
};

TEST_F(cSkinSurfaceTest, OnlyAWholeOutwardSurfaceOrADoubledSheetIsClosed) {
    std::vector<Triangle> inverted = Cube();
    for (Triangle& t : inverted) {
        std::swap(t[1], t[2]);
    }
    std::vector<Triangle> open = Cube();
    open.pop_back();
    std::vector<Triangle> doubled = Cube();
    doubled.push_back(CUBE_FACES[0]);
    doubled.push_back(CUBE_FACES[1]);
    std::vector<Triangle> flipped = Cube();  // one face wound against its neighbours
    std::swap(flipped[0][1], flipped[0][2]);
    std::vector<Triangle> withSliver = Cube();
    withSliver.push_back({0, 0, 1});  // draws nothing
    std::vector<Triangle> twoCubes = Cube();
    // A sheet of two triangles, each followed by its twin wound the other way (the twins' corner 7
    // is the one a nudge moves).
    const std::vector<Triangle> sheet = {{1, 3, 7}, {1, 7, 3}, {1, 7, 5}, {1, 5, 7}};
    std::vector<Triangle> sheetMissingATwin = sheet;
    sheetMissingATwin.pop_back();
    std::vector<Triangle> sheetTwiceOneWay = sheet;
    sheetTwiceOneWay.push_back({1, 3, 7});
    const struct {
        const char* what;
        std::vector<Triangle> triangles;
        float nudge;
        bool closed;
    } cases[] = {
        {"a cube", Cube(), 0.0f, true},
        {"a ring's end at its start within rounding", Cube(), 1e-6f, true},
        {"a corner a tenth of the size away", Cube(), 0.1f, false},
        {"wound inward", inverted, 0.0f, false},
        {"a triangle missing", open, 0.0f, false},
        {"a face drawn twice", doubled, 0.0f, false},
        {"a face wound against the others", flipped, 0.0f, false},
        {"with a degenerate triangle", withSliver, 0.0f, true},
        {"a single triangle", {CUBE_FACES[0]}, 0.0f, false},
        {"a doubled sheet", sheet, 0.0f, true},
        {"a doubled sheet whose twins lie a rounding apart", sheet, 1e-6f, false},
        {"a sheet with a twin missing", sheetMissingATwin, 0.0f, false},
        {"a sheet with one triangle three times", sheetTwiceOneWay, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.triangles, c.nudge);
        EXPECT_EQ(Closed(), c.closed);
        delete skin;
        skin = nullptr;
    }
}

TEST_F(cSkinSurfaceTest, EveryGroupOnItsOwnAndNewIndicesForgetIt) {
    Make(Cube(), 0.0f, 0xFF, 2);
    EXPECT_TRUE(Closed(0));
    EXPECT_TRUE(Closed(1));
    skin->SetUsedIndexCount(1, 33, false);  // the group's indices are no longer the examined ones
    EXPECT_TRUE(Closed(0));
    EXPECT_FALSE(Closed(1));
}

TEST_F(cSkinSurfaceTest, CornersThatFollowOtherBonesAreApart) {
    Make(Cube());
    skin->EnableSkinning();
    for (int v = 0; v < skin->GetVertexCount(); ++v) {
        float p[3];
        std::memcpy(p, skin->GetVertexData() + v * skin->GetStride(), sizeof(p));
        skin->AddSourceVertex(p[0], p[1], p[2]);
        skin->AddWeight(v, 0, 1.0f);
    }
    skin->ExamineSurface();
    EXPECT_TRUE(Closed());
    skin->AddWeight(5, 1, 1.0f);  // one corner of one triangle moves with another bone too
    skin->ExamineSurface();
    EXPECT_FALSE(Closed());
}

TEST_F(cSkinSurfaceTest, OpaqueVerticesAsLoadedAndAsRecoloured) {
    Make(Cube(), 0.0f, 0xFF);
    EXPECT_TRUE(skin->HasOpaqueVertices());
    skin->SetColor(0x80FFFFFFu);  // a fade under way
    skin->Build();
    EXPECT_FALSE(skin->HasOpaqueVertices());
    skin->SetColor(0);  // white
    skin->Build();
    EXPECT_TRUE(skin->HasOpaqueVertices());
    delete skin;
    skin = nullptr;
    Make(Cube(), 0.0f, 0xFE);
    EXPECT_FALSE(skin->HasOpaqueVertices());
}

}  // namespace
