// The CPU mip levels: the rounded 2 x 2 mean for even sizes, the linear filter's taps at the texel
// centres for odd ones, every channel alike.
#include "platform/MipChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(MipChainTest, LevelsAreSampledFromTheLevelAbove) {
    struct Case {
        const char* name;
        Bytes source;
        uint32_t width, height, bytesPerTexel;
        Bytes expected;
    };
    const Case cases[] = {
        {"2x2 to 1x1, four channels, the mean rounded",
         {0, 10, 255, 1, 1, 10, 255, 1, 2, 10, 255, 1, 3, 11, 255, 2},
         2,
         2,
         4,
         {2, 10, 255, 1}},
        {"4x2 to 2x1, one channel", {0, 4, 100, 101, 8, 12, 102, 103}, 4, 2, 1, {6, 102}},
        {"3x1 to 1x1: the middle texel's centre", {10, 50, 90}, 3, 1, 1, {50}},
        {"5x1 to 2x1: between texels", {10, 50, 90, 130, 170}, 5, 1, 1, {40, 140}},
        {"1x3 to 1x1: down alone", {0, 200, 7}, 1, 3, 1, {200}},
        {"2x1 to 1x1: a row", {254, 255}, 2, 1, 1, {255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes level;
        const uint32_t w = plat::NextLevelSize(c.width), h = plat::NextLevelSize(c.height);
        plat::DownsampleLevel(c.source.data(), c.width, c.height, c.bytesPerTexel, level, w, h);
        EXPECT_EQ(level, c.expected);
    }
    EXPECT_EQ(plat::NextLevelSize(1), 1u);
    EXPECT_EQ(plat::NextLevelSize(7), 3u);
}

}  // namespace
