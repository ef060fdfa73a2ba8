// Clock: the system's monotonic clock, or a fixed or manual clock installed by the environment or
// by tests. All clock state sits behind one lock: both threads read the clock.
#include "platform/Clock.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>

#include "platform/Environment.h"

namespace plat {

namespace {

enum class ClockMode { UNSET, SYSTEM, FIXED, MANUAL };

struct ClockState {
    ClockMode mode = ClockMode::UNSET;
    int64_t counter = 0;  // counts of CLOCK_FREQUENCY since the injected clock was installed
    // Counts the tick count has followed: the counter's moves but those of held frames (fixed
    // clock) and of AdvanceCounter (manual clock). Counted apart, and not as whole milliseconds
    // taken back, so that the tick count after a hold does not depend on how many frames it held.
    int64_t tickCounter = 0;
    int64_t step = 0;    // fixed clock: counts added by each counter read
    uint32_t tick0 = 0;  // tick count when the injected clock was installed
};

std::mutex gClockLock;  // guards gClock
ClockState gClock;
std::atomic<bool> gTimingHeld{false};  // HoldTestTiming

constexpr int64_t COUNTS_PER_MS = CLOCK_FREQUENCY / 1000;

// Counts of seconds, stopping at the counter's ends (NaN gives 0).
int64_t ToCounts(double seconds) {
    const double counts = std::round(seconds * static_cast<double>(CLOCK_FREQUENCY));
    // 2^63 is the first double beyond the counter's range.
    constexpr double LIMIT = 9223372036854775808.0;
    if (std::isnan(counts)) {
        return 0;
    }
    if (counts >= LIMIT) {
        return std::numeric_limits<int64_t>::max();
    }
    if (counts < -LIMIT) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(counts);
}

// A counter moves by counts, stopping at its ends rather than overflowing.
void MoveCounter(int64_t& counter, int64_t counts) {
    if (__builtin_add_overflow(counter, counts, &counter)) {
        counter = counts > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
}

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Reads the environment's choice into gClock; called with the lock held. A step that is not a
// positive number of seconds the counter can count leaves the system clock; a start that is no
// 32-bit tick count is taken as 0. Either is said on stderr.
void ChooseFromEnvironment() {
    gClock = ClockState();
    gClock.mode = ClockMode::SYSTEM;
    const std::string dtText = GetEnv("QUILLIMET_FIXED_DT");
    if (dtText.empty()) {
        return;
    }
    double dt = 0.0;
    const auto [dtEnd, dtError] = std::from_chars(dtText.data(), dtText.data() + dtText.size(), dt);
    const int64_t step = dtError == std::errc() ? ToCounts(dt) : 0;
    if (dtError != std::errc() || dtEnd != dtText.data() + dtText.size() || !std::isfinite(dt) || step <= 0 ||
        step == std::numeric_limits<int64_t>::max()) {
        std::fprintf(stderr,
                     "QUILLIMET_FIXED_DT=%s refused: not a positive step in seconds below %.0f; the system "
                     "clock runs\n",
                     dtText.c_str(),
                     static_cast<double>(std::numeric_limits<int64_t>::max() / CLOCK_FREQUENCY));
        return;
    }
    uint32_t tick0 = 0;
    const std::string tickText = GetEnv("QUILLIMET_TICK0");
    if (!tickText.empty()) {
        uint32_t parsed = 0;
        const auto [tickEnd, tickError] =
            std::from_chars(tickText.data(), tickText.data() + tickText.size(), parsed);
        if (tickError == std::errc() && tickEnd == tickText.data() + tickText.size()) {
            tick0 = parsed;
        } else {
            std::fprintf(stderr,
                         "QUILLIMET_TICK0=%s refused: not a tick count from 0 to 4294967295; 0 is used\n",
                         tickText.c_str());
        }
    }
    gClock.mode = ClockMode::FIXED;
    gClock.step = step;
    gClock.tick0 = tick0;
}

ClockMode CurrentMode() {
    if (gClock.mode == ClockMode::UNSET) {
        ChooseFromEnvironment();
    }
    return gClock.mode;
}

}  // namespace

int64_t SystemNanoseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

uint32_t GetTickCount() {
    std::lock_guard<std::mutex> guard(gClockLock);
    if (CurrentMode() == ClockMode::SYSTEM) {
        return static_cast<uint32_t>(FloorDiv(SystemNanoseconds(), COUNTS_PER_MS));
    }
    const int64_t ms = FloorDiv(gClock.tickCounter, COUNTS_PER_MS);
    return gClock.tick0 + static_cast<uint32_t>(ms);  // wraps modulo 2^32
}

int64_t QueryPerformanceCounter() {
    std::lock_guard<std::mutex> guard(gClockLock);
    switch (CurrentMode()) {
        case ClockMode::FIXED: {
            // Held, the tick count stays where it is while the frames still read their step.
            MoveCounter(gClock.counter, gClock.step);
            if (!gTimingHeld.load()) {
                MoveCounter(gClock.tickCounter, gClock.step);
            }
            return gClock.counter;
        }
        case ClockMode::MANUAL:
            return gClock.counter;
        default:
            return SystemNanoseconds();
    }
}

int64_t QueryPerformanceFrequency() {
    return CLOCK_FREQUENCY;
}

bool IsSystemClock() {
    std::lock_guard<std::mutex> guard(gClockLock);
    return CurrentMode() == ClockMode::SYSTEM;
}

void SetFixedClock(double dt, uint32_t tick0) {
    std::lock_guard<std::mutex> guard(gClockLock);
    gClock = ClockState();
    gClock.mode = ClockMode::FIXED;
    gClock.step = ToCounts(dt);
    gClock.tick0 = tick0;
}

void SetManualClock(uint32_t tick0) {
    std::lock_guard<std::mutex> guard(gClockLock);
    gClock = ClockState();
    gClock.mode = ClockMode::MANUAL;
    gClock.tick0 = tick0;
}

void AdvanceClock(double seconds) {
    std::lock_guard<std::mutex> guard(gClockLock);
    if (gClock.mode == ClockMode::MANUAL) {
        const int64_t counts = ToCounts(seconds);
        MoveCounter(gClock.counter, counts);
        MoveCounter(gClock.tickCounter, counts);
    }
}

void AdvanceCounter(double seconds) {
    std::lock_guard<std::mutex> guard(gClockLock);
    if (gClock.mode == ClockMode::MANUAL) {
        MoveCounter(gClock.counter, ToCounts(seconds));
    }
}

void HoldTestTiming(bool held) {
    if (IsHeadless()) {
        gTimingHeld.store(held);
    }
}

bool IsTestTimingHeld() {
    return gTimingHeld.load();
}

bool IsFixedClock() {
    std::lock_guard<std::mutex> guard(gClockLock);
    return CurrentMode() == ClockMode::FIXED;
}

void ResetClock() {
    std::lock_guard<std::mutex> guard(gClockLock);
    ChooseFromEnvironment();
}

}  // namespace plat
