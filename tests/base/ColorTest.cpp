// Tests of the ARGB colour functions against hand-computed channel values.
#include "base/Color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs each colour function over a table of inputs with literal expected results, so that
// rounding, clamping and the treatment of alpha are fixed bit for bit. The blends divide by 256
// with a shift while their weights sum to 255, so a full channel comes out as 254, not 255.
struct LerpCase {
    uint32_t from;
    uint32_t to;
    float t;
    uint32_t expected;
};

TEST(ColorTest, LerpColor) {
    const LerpCase cases[] = {
        {0xFFFFFFFFu, 0x00000000u, 0.0f, 0xFEFEFEFEu},  // 255 x 255 >> 8 = 254
        {0xFFFFFFFFu, 0x00000000u, 1.0f, 0x00000000u},  {0x00000000u, 0xFFFFFFFFu, 1.0f, 0xFEFEFEFEu},
        {0xFFFFFFFFu, 0x00000000u, -1.0f, 0xFEFEFEFEu},  // clamped to 0
        {0xFFFFFFFFu, 0x00000000u, 2.0f, 0x00000000u},   // clamped to 1
        {0xFFFFFFFFu, 0x00000000u, NAN, 0xFEFEFEFEu},    // counts as 0
        {0xFFFFFFFFu, 0x00000000u, 0.5f, 0x7F7F7F7Fu},   // w = 127: 255 x 128 >> 8
        {0xFF000000u, 0x00FF8000u, 0.5f, 0x7F7E3F00u},   // per channel: 127, 126, 63, 0
    };
    for (const LerpCase& c : cases) {
        EXPECT_EQ(LerpColor(c.from, c.to, c.t), c.expected)
            << std::hex << c.from << " " << c.to << " " << c.t;
    }
}

// Shared by the three tests below; amount is the brightness step or the new alpha, and stays an
// unused 0 for DesaturateColor.
struct ColorCase {
    uint32_t color;
    int32_t amount;
    uint32_t expected;
};

TEST(ColorTest, DesaturateColor) {
    const ColorCase cases[] = {
        {0xFFFF0000u, 0, 0xFF7E3F3Fu},  // avg 85: red 126, green and blue 63
        {0x80FFFFFFu, 0, 0x80FEFEFEu},  // alpha stays; 255 x 255 >> 8
        {0x00000000u, 0, 0x00000000u},
        {0x12030201u, 0,
         0x12020101u},  // avg 2: (189 + 384) >> 8 = 2, (126 + 384) >> 8 = 1, (63 + 384) >> 8 = 1
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(DesaturateColor(c.color), c.expected) << std::hex << c.color;
    }
}

TEST(ColorTest, BrightenColor) {
    // Each colour channel is clamped by itself and alpha is kept: F0 + 32 = 272 becomes FF, and F0
    // - 250 = -10 becomes 00. INT32_MAX plus 10 hex would overflow 32 bits, so the function must
    // not form that sum in an int32_t.
    const ColorCase cases[] = {
        {0x80F0F0F0u, 32, 0x80FFFFFFu},        {0x80F0F0F0u, -250, 0x80000000u},
        {0x80102030u, 16, 0x80203040u},        {0xFF102030u, INT32_MAX, 0xFFFFFFFFu},
        {0xFF102030u, INT32_MIN, 0xFF000000u},
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(BrightenColor(c.color, c.amount), c.expected) << std::hex << c.color << " " << c.amount;
    }
}

TEST(ColorTest, SetColorAlpha) {
    // Alpha is clamped to 0 .. 255 before it is placed: 300 gives FF, and -5 gives 00 where its
    // low byte would give FB.
    const ColorCase cases[] = {
        {0x12345678u, 0x80, 0x80345678u},
        {0x12345678u, 300, 0xFF345678u},
        {0x12345678u, 0, 0x00345678u},
        {0x12345678u, -5, 0x00345678u},  // a negative alpha must not set the high bits
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(SetColorAlpha(c.color, c.amount), c.expected) << c.amount;
    }
}

}  // namespace
