// WallClock: the calendar time in UTC, for names that carry the moment of a save. Tests install a
// fixed moment so that such names repeat.
#pragma once

#include <cstdint>

namespace plat {

struct UtcTime {
    int32_t year = 1970;
    int32_t month = 1;  // 1 .. 12
    int32_t day = 1;    // 1 .. 31
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// The system's time in UTC, or the moment the test installed.
UtcTime GetUtcTime();
// Tests: while set (not null), GetUtcTime answers this moment; null goes back to the system's time.
void SetUtcTimeForTesting(const UtcTime* time);

}  // namespace plat
