// Clock: the millisecond tick count and the performance counter, from the system's monotonic clock
// or from an injected clock so that frame times, timings and random seeds repeat.
//
// QUILLIMET_FIXED_DT=<seconds> installs the fixed clock at the first read: every read of the
// performance counter advances it by exactly that step, and the tick count is QUILLIMET_TICK0
// (default 0) plus the milliseconds the counter has advanced. A step that is not a positive, finite
// number of seconds the counter can hold is refused (the system clock runs), and a start that is no
// 32-bit tick count counts as 0; each refusal is one line on stderr. The injected counters stop at
// their ends instead of overflowing. Tests install clocks directly.
#pragma once

#include <cstdint>

namespace plat {

// Counts per second of the injected clocks (and of the system clock): nanoseconds.
constexpr int64_t CLOCK_FREQUENCY = 1000000000;

uint32_t GetTickCount();            // milliseconds; wraps around after 2^32
int64_t QueryPerformanceCounter();  // counts of QueryPerformanceFrequency per second
int64_t QueryPerformanceFrequency();
// Whether the clocks read the system's time: false under QUILLIMET_FIXED_DT and while a test's
// clock is installed, where frames are never held to the screen's pace.
bool IsSystemClock();
// The system's monotonic clock in nanoseconds, whatever clock is installed: for waits and idle
// times that are the user's, never the game's.
int64_t SystemNanoseconds();

// Fixed clock: the counter starts at 0 and each counter read first advances it by round(dt *
// CLOCK_FREQUENCY), so the difference of two reads in a row is exactly dt seconds. The tick count
// is tick0 + counter / 1 ms and does not move the counter.
void SetFixedClock(double dt, uint32_t tick0);
// Manual clock: counter 0 and tick count tick0, standing still between the Advance calls.
void SetManualClock(uint32_t tick0);
// Manual clock: counter and tick count both move by seconds (negative moves both back).
void AdvanceClock(double seconds);
// Manual clock: only the counter moves (negative makes it run backwards; the tick count stays).
void AdvanceCounter(double seconds);
// Headless runs only (nothing otherwise): while held, the fixed clock's tick count stands still,
// though each frame still reads its step, and goes on after as if the held frames had not been (to
// the millisecond, whatever their number); so do the frame counts of QUILLIMET_INPUT and
// QUILLIMET_CAPTURE (QUILLIMET_QUIT_AFTER counts every frame). The game holds them while it loads,
// so that those files and the random seeds count frames of play whatever a load takes.
void HoldTestTiming(bool held);
bool IsTestTimingHeld();
// The fixed clock of QUILLIMET_FIXED_DT (or SetFixedClock) is in use.
bool IsFixedClock();
// Back to the clock the environment chooses, read again from QUILLIMET_FIXED_DT and QUILLIMET_TICK0.
void ResetClock();

}  // namespace plat
