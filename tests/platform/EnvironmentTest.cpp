// Tests of the environment settings: what counts as a headless run, the desktop size.
#include <gtest/gtest.h>

#include "platform/Environment.h"
#include "platform/ScopedEnv.h"

namespace {

// Each test sets the process environment through ScopedEnv, calls the plat function that reads it,
// and compares the result with a table row or a literal. A null in a row stands for an unset
// variable, which keeps unset apart from empty. The guards are built inside the loops, so each row
// starts with its own settings.
TEST(EnvironmentTest, HeadlessWhenAskedOrWithoutADisplay) {
    struct Case {
        const char* headless;
        const char* display;
        const char* wayland;
        bool expected;
    };
    // "0" does not ask for a headless run, and "1" wins even with both displays present. One
    // display of either kind is enough to be not headless, while an empty display name counts as
    // none.
    const Case cases[] = {
        {nullptr, ":0", nullptr, false}, {nullptr, nullptr, "wayland-0", false}, {"0", ":0", nullptr, false},
        {"1", ":0", "wayland-0", true},  {nullptr, nullptr, nullptr, true},      {nullptr, "", "", true},
        {"yes", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        ScopedEnv headless("QUILLIMET_HEADLESS", c.headless);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(plat::IsHeadless(), c.expected)
            << (c.headless ? c.headless : "-") << " " << (c.display ? c.display : "-") << " "
            << (c.wayland ? c.wayland : "-");
    }
}

TEST(EnvironmentTest, GetEnvGivesEmptyForUnset) {
    ScopedEnv unset("QUILLIMET_TEST_UNSET", nullptr);
    // The byte 0xff is not valid UTF-8, so the value has to come back byte for byte.
    ScopedEnv set("QUILLIMET_TEST_SET", "a b\xff");
    EXPECT_EQ(plat::GetEnv("QUILLIMET_TEST_UNSET"), "");
    EXPECT_EQ(plat::GetEnv("QUILLIMET_TEST_SET"), "a b\xff");
    EXPECT_EQ(plat::GetEnv(nullptr), "");
}

TEST(EnvironmentTest, TheDesktopSizeIsReadOrItsValueNamed) {
    struct Case {
        const char* value;
        bool read;
        uint32_t width, height;
    };
    // Both bounds are inclusive: 16384 is taken and 16385 refused. 4294967297 is 2^32 + 1 and
    // would turn into a valid 1 if cut to 32 bits before the range check.
    const Case cases[] = {
        {nullptr, false, 7, 9},    {"1280x800", true, 1280, 800}, {"1x16384", true, 1, 16384},
        {"0x0", false, 7, 9},      {"abc", false, 7, 9},          {"1280x", false, 7, 9},
        {"-5x600", false, 7, 9},   {"800x600x", false, 7, 9},     {"16385x600", false, 7, 9},
        {" 800x600", false, 7, 9}, {"4294967297x1", false, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        ScopedEnv desktop("QUILLIMET_DESKTOP", c.value);
        // The start values 7 and 9 reappear in the rows that are not read: a refused or unset
        // value must leave both outputs untouched.
        uint32_t width = 7, height = 9;
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::DesktopFromEnvironment(width, height), c.read);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        const bool named = c.value != nullptr && !c.read;
        EXPECT_EQ(errors, named ? "QUILLIMET_DESKTOP: '" + std::string(c.value) +
                                      "' ignored; it takes <width>x<height>, each 1 to 16384\n"
                                : std::string());
    }
}

}  // namespace
