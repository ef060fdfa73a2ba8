// The HUD's shared helpers: the bounded formatter for language texts and the trophy table.
#include <gtest/gtest.h>

#include "game/HudTerms.h"

namespace {

TEST(HudTermsTest, FormatIntsReadsOnlyWholeNumbersAndPercent) {
    const int32_t one[] = {40};
    const int32_t two[] = {7, -3};
    struct Case {
        const char* format;
        const int32_t* args;
        int count;
        const char* out;
    };
    // Arguments are taken in order, and a %d beyond the count prints 0, so "%d %d" with the single
    // 40 gives "40 0" and a null array is fine when the count is 0. Other specifiers and a lone %
    // come out unchanged.
    const Case cases[] = {
        {"You grew %d flowers.", one, 1, "You grew 40 flowers."},
        {"%s and %x", one, 1, "%s and %x"},
        {"%d %d", one, 1, "40 0"},
        {"%d/%d", two, 2, "7/-3"},
        {"100%% %d", one, 1, "100% 40"},
        {"%", one, 1, "%"},
        {"50%", one, 1, "50%"},
        {"", one, 1, ""},
        {"%d", nullptr, 0, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(hud::FormatInts(c.format, c.args, c.count).GetText(), c.out) << c.format;
    }
}

TEST(HudTermsTest, TrophyThresholds) {
    EXPECT_EQ(hud::TrophyThreshold(0, 0), 2);
    EXPECT_EQ(hud::TrophyThreshold(1, 2), 40);
    EXPECT_EQ(hud::TrophyThreshold(3, 2), 100000);
    EXPECT_EQ(hud::TrophyThreshold(4, 1), 4);
    EXPECT_EQ(hud::TrophyThreshold(7, 0), 100);
    // An index out of range yields 0 rather than a threshold. Subtracting 5 turns the values into
    // -6, 3 and 995, so the second index is tried below its range, at 3 just past the 2 used
    // above, and far beyond.
    for (int outside : {-1, 8, 1000}) {
        EXPECT_EQ(hud::TrophyThreshold(outside, 0), 0);
        EXPECT_EQ(hud::TrophyThreshold(0, outside - 5), 0);
    }
}

}  // namespace
