// Tests of the environment settings: what counts as a headless run.
#include <gtest/gtest.h>

#include "platform/Environment.h"
#include "platform/ScopedEnv.h"

namespace {

TEST(EnvironmentTest, HeadlessWhenAskedOrWithoutADisplay) {
    struct Case {
        const char* headless;
        const char* display;
        const char* wayland;
        bool expected;
    };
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
    ScopedEnv set("QUILLIMET_TEST_SET", "a b\xff");
    EXPECT_EQ(plat::GetEnv("QUILLIMET_TEST_UNSET"), "");
    EXPECT_EQ(plat::GetEnv("QUILLIMET_TEST_SET"), "a b\xff");
    EXPECT_EQ(plat::GetEnv(nullptr), "");
}

}  // namespace
