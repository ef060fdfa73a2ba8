// WallClock: the system's calendar time broken down in UTC, or a moment installed by a test.
#include "platform/WallClock.h"

#include <ctime>
#include <mutex>

namespace plat {

namespace {

std::mutex gWallLock;  // guards the two below: both threads may name a save
bool gFixed = false;
UtcTime gFixedTime;

}  // namespace

UtcTime GetUtcTime() {
    {
        std::lock_guard<std::mutex> guard(gWallLock);
        if (gFixed) {
            return gFixedTime;
        }
    }
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    UtcTime result;
    if (gmtime_r(&now, &parts) == nullptr) {
        return result;
    }
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    return result;
}

void SetUtcTimeForTesting(const UtcTime* time) {
    std::lock_guard<std::mutex> guard(gWallLock);
    gFixed = time != nullptr;
    if (time) {
        gFixedTime = *time;
    }
}

}  // namespace plat
