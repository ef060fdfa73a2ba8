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
    // Wide rows go many texels at a time: every texel, the last ones of a row too, is the same
    // rounded mean as one texel at a time.
    const struct {
        uint32_t width, height, bytesPerTexel;
    } wide[] = {{64, 4, 4}, {38, 6, 4}, {2, 2, 4}, {64, 2, 1}, {38, 4, 1}, {14, 2, 1}};
    uint32_t seed = 12345;
    for (const auto& c : wide) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " of " << c.bytesPerTexel);
        Bytes source(size_t(c.width) * c.height * c.bytesPerTexel);
        for (uint8_t& byte : source) {
            seed = seed * 1664525u + 1013904223u;
            byte = uint8_t(seed >> 24);
        }
        source[0] = source[c.bytesPerTexel] = 255;  // the largest sum
        source[size_t(c.width) * c.bytesPerTexel] = source[size_t(c.width + 1) * c.bytesPerTexel] = 255;
        const uint32_t w = c.width / 2, h = c.height / 2, n = c.bytesPerTexel;
        Bytes expected;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                for (uint32_t k = 0; k < n; ++k) {
                    auto at = [&](uint32_t sx, uint32_t sy) {
                        return source[(size_t(sy) * c.width + sx) * n + k];
                    };
                    const uint32_t sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                         at(2 * x + 1, 2 * y + 1);
                    expected.push_back(uint8_t((sum + 2) / 4));
                }
            }
        }
        Bytes level;
        plat::DownsampleLevel(source.data(), c.width, c.height, n, level, w, h);
        EXPECT_EQ(level, expected);
    }
    EXPECT_EQ(plat::NextLevelSize(1), 1u);
    EXPECT_EQ(plat::NextLevelSize(7), 3u);
}

}  // namespace
