// FramePacer: the wait before a frame, and the sleep.
#include "platform/FramePacer.h"

#include <cerrno>
#include <ctime>

#include "platform/Clock.h"
#include "platform/MessagePump.h"

namespace plat {

namespace {

constexpr double NS_PER_SECOND = 1e9;

}  // namespace

double FramePacer::Delay(int64_t now, double interval) {
    if (!(interval > 0.0)) {
        last = 0;
        return 0.0;
    }
    const int64_t step = int64_t(interval * NS_PER_SECOND);
    const int64_t due = last + step;
    // The first frame, and one that comes a whole interval late, begin at once.
    if (last == 0 || now >= due + step || now < last) {
        last = now;
        return 0.0;
    }
    // A frame due now or a little late begins on time: the next one is still due a step after it.
    last = due;
    return now >= due ? 0.0 : double(due - now) / NS_PER_SECOND;
}

void FramePacer::Wait(double interval, bool wakeOnEvent) {
    const double seconds = Delay(SystemNanoseconds(), interval);
    if (seconds <= 0.0) {
        return;
    }
    if (wakeOnEvent && WaitForEvent(seconds)) {
        last = SystemNanoseconds();  // the frame the event asks for begins now
        return;
    }
    // What is left: all of it where no event could be waited for.
    const double rest = wakeOnEvent ? double(last - SystemNanoseconds()) / NS_PER_SECOND : seconds;
    if (rest > 0.0) {
        Sleep(rest);
    }
}

void FramePacer::Begin() {
    Begin(SystemNanoseconds());
}

void FramePacer::Sleep(double seconds) {
    timespec rest{time_t(seconds), long((seconds - double(time_t(seconds))) * NS_PER_SECOND)};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

}  // namespace plat
