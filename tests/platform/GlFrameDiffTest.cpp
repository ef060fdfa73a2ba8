// GlFrameDiff: the pixels a draw may touch, and the area a frame is clipped to as a picture moves.
#include <gtest/gtest.h>

#include <vector>

#include "platform/GlFrameDiff.h"

using namespace plat;

namespace {

constexpr uint32_t W = 64, H = 48;
const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Pixel coordinates: x right, y down.
const float PIXELS[16] = {2.0f / W, 0, 0, 0, 0, -2.0f / H, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
// Perspective: w is the eye's z.
const float PERSPECTIVE[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};

bool Same(const GfxRect& a, const GfxRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(GlFrameDiffTest, DrawBoundsCoverTheVerticesWithAPixelToSpare) {
    struct Case {
        const char* name;
        const float* projection;
        std::vector<float> positions;  // x, y, z of each vertex
        const GfxRect* scissor;
        GfxRect expected;
    };
    const GfxRect cut{0, 0, 12, 12};
    const Case cases[] = {
        {"a square in pixels", PIXELS, {8, 10, 0, 20, 10, 0, 20, 30, 0}, nullptr, {7, 9, 22, 32}},
        {"cut by the scissor", PIXELS, {8, 10, 0, 20, 10, 0, 20, 30, 0}, &cut, {7, 9, 12, 12}},
        {"off the target, clamped",
         PIXELS,
         {-30, -30, 0, 100, 100, 0},
         nullptr,
         {0, 0, int32_t(W), int32_t(H)}},
        {"in front of the eye", PERSPECTIVE, {0, 0, 2, 0.5f, 0.5f, 2}, nullptr, {31, 17, 42, 26}},
        {"a vertex behind the eye: anywhere",
         PERSPECTIVE,
         {0, 0, 2, 1, 1, -1},
         nullptr,
         {0, 0, int32_t(W), int32_t(H)}},
        {"no vertices", PIXELS, {}, nullptr, {}},
    };
    for (const Case& c : cases) {
        const GfxRect r = GlFrameDiff::DrawBounds(IDENTITY, IDENTITY, c.projection, c.positions.data(), 0,
                                                  uint32_t(c.positions.size() / 3), 12, W, H, c.scissor);
        EXPECT_TRUE(Same(r, c.expected) || (GlFrameDiff::IsEmpty(r) && GlFrameDiff::IsEmpty(c.expected)))
            << c.name << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
}

// Areas stay apart: one that overlaps another joins it (and what that then overlaps), and past the
// most allowed the two whose union adds least become one.
TEST(GlFrameDiffTest, AreasJoinWhereTheyOverlapAndPastTheMostAllowed) {
    struct Case {
        const char* name;
        std::vector<GfxRect> added;
        size_t most;
        std::vector<GfxRect> expected;  // in the order they end up
    };
    const Case cases[] = {
        {"apart", {{0, 0, 4, 4}, {10, 0, 14, 4}}, 4, {{0, 0, 4, 4}, {10, 0, 14, 4}}},
        {"touching edges stay apart", {{0, 0, 4, 4}, {4, 0, 8, 4}}, 4, {{0, 0, 4, 4}, {4, 0, 8, 4}}},
        {"overlapping", {{0, 0, 4, 4}, {3, 3, 8, 8}}, 4, {{0, 0, 8, 8}}},
        {"a join that reaches a third", {{0, 0, 4, 4}, {10, 0, 14, 4}, {2, 0, 11, 2}}, 4, {{0, 0, 14, 4}}},
        {"past the most, the nearest pair",
         {{0, 0, 4, 4}, {40, 0, 44, 4}, {6, 0, 10, 4}},
         2,
         {{40, 0, 44, 4}, {0, 0, 10, 4}}},
        {"empty ones are not kept", {{5, 5, 5, 9}}, 4, {}},
    };
    for (const Case& c : cases) {
        std::vector<GfxRect> areas;
        for (const GfxRect& r : c.added) {
            GlFrameDiff::AddArea(areas, r, c.most);
        }
        ASSERT_EQ(areas.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < areas.size(); ++i) {
            EXPECT_TRUE(Same(areas[i], c.expected[i])) << c.name << " " << i;
        }
    }
}

// One operation that moves a little each frame after one alike: the clip follows it without a miss
// once two frames have shown how it moves; one that jumps is a miss, after which a few frames go
// unclipped; a copy of the back buffer rules the clip out.
TEST(GlFrameDiffTest, TheClipFollowsASteadyMoveAndAJumpIsAMiss) {
    GlFrameDiff diff;
    const GfxRect whole{0, 0, int32_t(W), int32_t(H)};
    auto frame = [&](int32_t x, GlFrameDiff::Kind kind, bool& missed) {
        std::vector<GfxRect> clip;
        diff.Note(1, 7, GlFrameDiff::PIXELS, whole);  // alike in every frame
        diff.Note(1, uint64_t(x), kind, GfxRect{x, 10, x + 6, 16});
        missed = diff.Missed();
        const bool clipped = diff.EndFrame(0, W, H, clip);
        missed = missed || diff.Missed();
        diff.BeginFrame(1, clipped, clip);
        return clipped;
    };
    diff.BeginFrame(0, false, {});
    bool missed = false;
    EXPECT_FALSE(frame(10, GlFrameDiff::PIXELS, missed));  // nothing to compare with yet
    int32_t x = 12;
    for (int f = 0; f < 8; ++f, x += 2) {
        EXPECT_TRUE(frame(x, GlFrameDiff::PIXELS, missed)) << "frame " << f;
        EXPECT_FALSE(missed) << "frame " << f;
        ASSERT_EQ(diff.GetClip().size(), 1u) << "frame " << f;
        EXPECT_LT(diff.GetClip()[0].right - diff.GetClip()[0].left, 40) << "frame " << f;
    }
    EXPECT_FALSE(frame(50, GlFrameDiff::PIXELS, missed));
    EXPECT_TRUE(missed);
    // Drawn unclipped for eight frames, then clipped again.
    for (int f = 0; f < 8; ++f, x += 2) {
        EXPECT_FALSE(frame(x, GlFrameDiff::PIXELS, missed)) << "frame " << f;
    }
    EXPECT_TRUE(frame(x, GlFrameDiff::PIXELS, missed));
    EXPECT_FALSE(frame(x + 2, GlFrameDiff::WHOLE_FRAME, missed));
    EXPECT_TRUE(missed);
}

}  // namespace
