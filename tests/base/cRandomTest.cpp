// Tests of the seed-word random generator: its sequence, the draw forms and their ranges.
#include "base/cRandom.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Seeds whose next step gives 0xFFFFFFFF and 0, the two ends of the draw range.
constexpr uint32_t SEED_BEFORE_MAX = 0xB43AB1F6u;
constexpr uint32_t SEED_BEFORE_ZERO = 0x5A1D58FBu;

TEST(cRandomTest, SequenceFromSeedOne) {
    cRandom random(1);
    EXPECT_EQ(random.Int(10), 5);  // 69070 >> 1 = 34535
    EXPECT_EQ(random.GetSeed(), 69070u);
    EXPECT_EQ(random.IntRange(3, 3), 3);
    EXPECT_EQ(random.GetSeed(), 69070u);  // an empty range does not step
    EXPECT_EQ(random.IntRange(0, 9), 5);  // 475628535 mod 10
    EXPECT_EQ(random.GetSeed(), 475628535u);
    EXPECT_FLOAT_EQ(random.Float(1.0f), 3277404108.0f / 4294967296.0f);
    EXPECT_FLOAT_EQ(random.FloatRange(-10.0f, 10.0f), -10.0f + 20.0f * (772999773.0f / 4294967296.0f));
    EXPECT_EQ(random.Step(), 772999773u * 69069u + 1u);
}

TEST(cRandomTest, IntRangeCountsUnsignedFromLo) {
    cRandom random(1);
    EXPECT_EQ(random.IntRange(-3, 3), -2);  // 69070 mod 7 = 1
}

TEST(cRandomTest, DegenerateCountsDoNotDivideByZero) {
    cRandom random(1);
    EXPECT_EQ(random.Int(0), 0);
    EXPECT_EQ(random.GetSeed(), 69070u);
    // hi - lo + 1 wraps to 0: the whole 32-bit range.
    random.SetSeed(1);
    EXPECT_EQ(random.IntRange(INT_MIN, INT_MAX), static_cast<int32_t>(0x80000000u + 69070u));
    random.SetSeed(1);
    EXPECT_EQ(random.IntRange(5, 4), 5 + 69070);
}

TEST(cRandomTest, FloatsStayInsideTheirRange) {
    cRandom random(SEED_BEFORE_ZERO);
    EXPECT_EQ(random.FloatRange(-10.0f, 10.0f), -10.0f);
    random.SetSeed(SEED_BEFORE_MAX);
    EXPECT_LT(random.FloatRange(-10.0f, 10.0f), 10.0f);
    random.SetSeed(SEED_BEFORE_MAX);
    EXPECT_LT(random.Float(1.0f), 1.0f);
    random.SetSeed(SEED_BEFORE_MAX);
    EXPECT_GT(random.FloatRange(10.0f, -10.0f), -10.0f);

    random.SetSeed(12345);
    for (int i = 0; i < 10000; ++i) {
        const float f = random.FloatRange(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LT(f, 3.0f);
    }
}

}  // namespace
