// FramePacer: keeps frames a given interval apart on the system's monotonic clock. Before each frame
// the engine asks it to wait; it sleeps what is left of the interval since the last frame began. A
// frame that comes late starts the count afresh, so a slow frame is never made up by short ones.
#pragma once

#include <cstdint>

namespace plat {

class FramePacer {
public:
    // Seconds to wait before a frame asked for at now (nanoseconds of a monotonic clock) so that
    // frames begin interval seconds apart; records when that frame begins. An interval of 0 or less
    // asks for no wait (and forgets the last frame).
    double Delay(int64_t now, double interval);
    // Sleeps the Delay of the present moment of the monotonic clock; with wakeOnEvent an event the
    // window system queues ends the wait early (MessagePump.h's WaitForEvent), and the frame after
    // it begins at once.
    void Wait(double interval, bool wakeOnEvent = false);
    // The frame begins at now (or the present moment): the next one is due its interval after it,
    // not after the moment this one was due.
    void Begin(int64_t now) { last = now; }
    void Begin();

private:
    static void Sleep(double seconds);

    int64_t last = 0;  // nanoseconds: when the last paced frame began; 0 none
};

}  // namespace plat
