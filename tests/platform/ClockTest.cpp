// Tests of the clocks: the fixed step from the environment or a test, the manual clock with
// backward steps, and the system clock's units.
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

#include "ScopedEnv.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { plat::ResetClock(); }
};

TEST_F(ClockTest, FixedClockStepsEveryCounterReadExactly) {
    plat::SetFixedClock(0.01, 500);
    EXPECT_EQ(plat::GetTickCount(), 500u);
    const int64_t frequency = plat::QueryPerformanceFrequency();
    int64_t last = plat::QueryPerformanceCounter();
    for (int frame = 0; frame < 5; ++frame) {
        const int64_t now = plat::QueryPerformanceCounter();
        EXPECT_EQ(static_cast<double>(now - last) / static_cast<double>(frequency), 0.01);
        last = now;
    }
    // Six reads of 10 ms; reading the tick count does not move the counter.
    EXPECT_EQ(plat::GetTickCount(), 560u);
    EXPECT_EQ(plat::GetTickCount(), 560u);
}

TEST_F(ClockTest, EnvironmentChoosesTheFixedClock) {
    struct Case {
        const char* dt;
        const char* tick0;
        bool fixed;
        uint32_t tick;  // after two counter reads, when fixed
    };
    const Case cases[] = {
        {"0.25", "1000", true, 1500}, {"0.5", nullptr, true, 1000},
        {"0.5", "many", true, 1000},  // an unreadable start counts as 0
        {"0.5s", "1000", false, 0},   // an unreadable step leaves the system clock
        {"-1", "1000", false, 0},     {nullptr, "1000", false, 0},
    };
    for (const Case& c : cases) {
        ScopedEnv dt("QUILLIMET_FIXED_DT", c.dt);
        ScopedEnv tick0("QUILLIMET_TICK0", c.tick0);
        plat::ResetClock();
        const int64_t first = plat::QueryPerformanceCounter();
        const int64_t second = plat::QueryPerformanceCounter();
        if (c.fixed) {
            EXPECT_EQ(second - first, static_cast<int64_t>(std::stod(c.dt) * 1e9)) << c.dt;
            EXPECT_EQ(plat::GetTickCount(), c.tick) << c.dt;
        } else {
            EXPECT_NE(second - first, 500000000) << (c.dt ? c.dt : "unset");
            EXPECT_GE(second, first);
        }
    }
}

TEST_F(ClockTest, ManualClockMovesOnlyWhenTold) {
    plat::SetManualClock(100);
    EXPECT_EQ(plat::QueryPerformanceCounter(), 0);
    EXPECT_EQ(plat::QueryPerformanceCounter(), 0);
    EXPECT_EQ(plat::GetTickCount(), 100u);

    plat::AdvanceClock(0.016);
    EXPECT_EQ(plat::QueryPerformanceCounter(), 16000000);
    EXPECT_EQ(plat::GetTickCount(), 116u);

    // The counter runs backwards; the tick count keeps its value.
    plat::AdvanceCounter(-0.010);
    EXPECT_EQ(plat::QueryPerformanceCounter(), 6000000);
    EXPECT_EQ(plat::GetTickCount(), 116u);

    // Half milliseconds add up to a whole tick.
    plat::AdvanceClock(0.0005);
    EXPECT_EQ(plat::GetTickCount(), 116u);
    plat::AdvanceClock(0.0005);
    EXPECT_EQ(plat::GetTickCount(), 117u);
}

TEST_F(ClockTest, TickCountWrapsAround) {
    plat::SetManualClock(0xFFFFFFFFu - 5);
    plat::AdvanceClock(0.010);
    EXPECT_EQ(plat::GetTickCount(), 4u);
}

TEST_F(ClockTest, SystemClockCountsNanosecondsAndMilliseconds) {
    ScopedEnv dt("QUILLIMET_FIXED_DT", nullptr);
    plat::ResetClock();
    EXPECT_EQ(plat::QueryPerformanceFrequency(), 1000000000);
    const int64_t counter = plat::QueryPerformanceCounter();
    const uint32_t tick = plat::GetTickCount();
    plat::Sleep(20);
    EXPECT_GE(plat::QueryPerformanceCounter() - counter, 20000000);
    EXPECT_GE(static_cast<uint32_t>(plat::GetTickCount() - tick), 19u);
}

}  // namespace
