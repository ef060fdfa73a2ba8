// Tests of the clocks: the fixed step from the environment or a test, the manual clock with
// backward steps, and the system clock's units.
#include <algorithm>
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

// Held (headless runs only), the fixed clock's frames still read their step but its tick count
// stands still, and goes on from there once released.
TEST_F(ClockTest, HeldTestTimingStopsTheFixedTickCountInHeadlessRunsOnly) {
    for (const char* headless : {"1", "0"}) {
        SCOPED_TRACE(headless);
        const bool held = std::string(headless) == "1";
        ScopedEnv env("QUILLIMET_HEADLESS", headless);
        ScopedEnv display("DISPLAY", held ? nullptr : ":0");  // a display makes a run not headless
        plat::SetFixedClock(0.02, 100);
        plat::QueryPerformanceCounter();
        EXPECT_EQ(plat::GetTickCount(), 120u);
        plat::HoldTestTiming(true);
        const int64_t before = plat::QueryPerformanceCounter();
        const int64_t after = plat::QueryPerformanceCounter();
        EXPECT_EQ(after - before, plat::QueryPerformanceFrequency() / 50);
        EXPECT_EQ(plat::IsTestTimingHeld(), held);
        EXPECT_EQ(plat::GetTickCount(), held ? 120u : 160u);
        plat::HoldTestTiming(false);
        plat::QueryPerformanceCounter();
        EXPECT_EQ(plat::GetTickCount(), held ? 140u : 180u);
        EXPECT_FALSE(plat::IsTestTimingHeld());
    }
}

// The frames of play alone set the tick count, however many frames a hold lasts: with a step of no
// whole milliseconds, the held frames must not shift where the next milliseconds fall (a seed read
// after a load once came out a millisecond apart between two runs).
TEST_F(ClockTest, HeldFramesDoNotShiftTheTickCountOfTheFramesOfPlay) {
    ScopedEnv env("QUILLIMET_HEADLESS", "1");
    ScopedEnv display("DISPLAY", nullptr);
    for (const int heldFrames : {0, 1, 2, 3, 4, 7}) {
        SCOPED_TRACE(heldFrames);
        plat::SetFixedClock(0.0166667, 100000);
        for (int frame = 0; frame < 10; ++frame) {
            plat::QueryPerformanceCounter();
        }
        EXPECT_EQ(plat::GetTickCount(), 100166u);  // 10 frames of 16.6667 ms
        plat::HoldTestTiming(true);
        for (int frame = 0; frame < heldFrames; ++frame) {
            plat::QueryPerformanceCounter();
        }
        EXPECT_EQ(plat::GetTickCount(), 100166u);
        plat::HoldTestTiming(false);
        for (int frame = 0; frame < 10; ++frame) {
            plat::QueryPerformanceCounter();
        }
        EXPECT_EQ(plat::GetTickCount(), 100333u);  // 20 frames of play, as if never held
    }
}

TEST_F(ClockTest, EnvironmentChoosesTheFixedClock) {
    struct Case {
        const char* dt;
        const char* tick0;
        bool fixed;
        uint32_t tick;  // after two counter reads, when fixed
        bool refused;   // one line on stderr
    };
    const Case cases[] = {
        {"0.25", "1000", true, 1500, false},
        {"0.5", nullptr, true, 1000, false},
        {"0.5", "4294967295", true, 999, false},
        // A start that is no 32-bit tick count is refused and counts as 0.
        {"0.5", "many", true, 1000, true},
        {"0.5", "4294967296", true, 1000, true},
        {"0.5", "-1", true, 1000, true},
        // A step that is unreadable, not positive, not finite or beyond the counter leaves the system clock.
        {"0.5s", "1000", false, 0, true},
        {"-1", "1000", false, 0, true},
        {"0", "1000", false, 0, true},
        {"1e-12", "1000", false, 0, true},
        {"nan", "1000", false, 0, true},
        {"inf", "1000", false, 0, true},
        {"1e300", "1000", false, 0, true},
        {"1e10", "1000", false, 0, true},
        {nullptr, "1000", false, 0, false},
    };
    for (const Case& c : cases) {
        ScopedEnv dt("QUILLIMET_FIXED_DT", c.dt);
        ScopedEnv tick0("QUILLIMET_TICK0", c.tick0);
        testing::internal::CaptureStderr();
        plat::ResetClock();
        const std::string errors = testing::internal::GetCapturedStderr();
        const int64_t first = plat::QueryPerformanceCounter();
        const int64_t second = plat::QueryPerformanceCounter();
        const std::string name = std::string(c.dt ? c.dt : "unset") + " " + (c.tick0 ? c.tick0 : "unset");
        EXPECT_EQ(plat::IsSystemClock(), !c.fixed) << name;
        if (c.fixed) {
            EXPECT_EQ(second - first, static_cast<int64_t>(std::stod(c.dt) * 1e9)) << name;
            EXPECT_EQ(plat::GetTickCount(), c.tick) << name;
        } else {
            EXPECT_NE(second - first, 500000000) << name;
            EXPECT_GE(second, first);
        }
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), c.refused ? 1 : 0)
            << name << ": " << errors;
    }
}

TEST_F(ClockTest, TheCounterStopsAtItsEndInsteadOfOverflowing) {
    // A step the counter can hold once but not twice.
    ScopedEnv dt("QUILLIMET_FIXED_DT", "9e9");
    plat::ResetClock();
    const int64_t first = plat::QueryPerformanceCounter();
    EXPECT_EQ(first, static_cast<int64_t>(9e18));
    EXPECT_EQ(plat::QueryPerformanceCounter(), INT64_MAX);
    EXPECT_EQ(plat::QueryPerformanceCounter(), INT64_MAX);

    plat::SetManualClock(0);
    plat::AdvanceClock(1e300);
    EXPECT_EQ(plat::QueryPerformanceCounter(), INT64_MAX);
    plat::AdvanceClock(-1e300);
    plat::AdvanceClock(-1e300);
    EXPECT_EQ(plat::QueryPerformanceCounter(), INT64_MIN);
}

TEST_F(ClockTest, ManualClockMovesOnlyWhenTold) {
    plat::SetManualClock(100);
    EXPECT_FALSE(plat::IsSystemClock());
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
