// Tests of the debug checks: the engine assert and the range checks of array and string indexing.
// The checks exist in builds without NDEBUG; there a failure names file, line and expression.
#include "base/Assert.h"

#include <gtest/gtest.h>

#include "base/cArray.h"
#include "base/cString.h"

namespace {

TEST(AssertTest, TheExpressionIsEvaluatedOnlyInDebugBuilds) {
    int evaluated = 0;
    ENGINE_ASSERT(++evaluated == 1);
#if defined(NDEBUG)
    EXPECT_EQ(evaluated, 0);
#else
    EXPECT_EQ(evaluated, 1);
#endif
}

#if defined(NDEBUG)
TEST(AssertDeathTest, FailuresStopTheProgram) {
    GTEST_SKIP() << "the checks are compiled in without NDEBUG";
}
#else
TEST(AssertDeathTest, FailuresStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int line = __LINE__ + 1;
    EXPECT_DEATH(ENGINE_ASSERT(1 + 1 == 3),
                 "AssertTest.cpp:" + std::to_string(line) + ": assertion failed: 1 \\+ 1 == 3");

    // Indexing outside 0 .. count - 1 of an array, and outside the text and its zero of a string.
    cArray<int> numbers;
    numbers.Add(5);
    numbers.Add(6);
    const cArray<int>& constNumbers = numbers;
    EXPECT_EQ(numbers[1], 6);
    EXPECT_DEATH(numbers[2] = 0, "cArray.h:[0-9]+: assertion failed: i >= 0 && i < count");
    EXPECT_DEATH(static_cast<void>(constNumbers[-1]), "i >= 0 && i < count");
    numbers.SetCount(0);
    EXPECT_DEATH(numbers[0] = 1, "i < count") << "storage kept past the count is out of range";

    const cString text("Bee");
    EXPECT_EQ(text[0], 'B');
    EXPECT_EQ(text[3], 0) << "the terminating zero is readable";
    EXPECT_EQ(cString()[0], 0);
    EXPECT_DEATH(static_cast<void>(text[4]), "cString.h:[0-9]+: assertion failed: i >= 0 && i <= length");
    EXPECT_DEATH(static_cast<void>(text[-1]), "i >= 0 && i <= length");
}
#endif

}  // namespace
