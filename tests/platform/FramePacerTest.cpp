// FramePacer: the wait before each frame keeps frames an interval apart, and a late frame is never
// made up by short ones.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "platform/FramePacer.h"
#include "platform/MessagePump.h"

namespace {

constexpr int64_t MS = 1000000;  // nanoseconds
constexpr double FRAME = 0.020;  // seconds: 50 frames a second

TEST(FramePacerTest, WaitsWhatIsLeftOfTheIntervalSinceTheLastFrameBegan) {
    struct Step {
        int64_t now;  // ms at which the frame asks
        double wait;  // seconds it is told to wait
    };
    // Frames begin at 1000, 1020, 1040 and 1060 while they ask in time; one asking 5 ms late (1085,
    // due at 1080) begins at once and keeps the rhythm (the next is due at 1100); one a whole
    // interval late (1141) starts the count again.
    const Step steps[] = {{1000, 0.0}, {1008, 0.012}, {1020, 0.020}, {1045, 0.015},
                          {1085, 0.0}, {1090, 0.010}, {1141, 0.0},   {1150, 0.011}};
    plat::FramePacer pacer;
    for (const Step& step : steps) {
        EXPECT_NEAR(pacer.Delay(step.now * MS, FRAME), step.wait, 1e-9) << "at " << step.now << " ms";
    }
}

TEST(FramePacerTest, NoIntervalOrAClockGoingBackStartsAfresh) {
    plat::FramePacer pacer;
    EXPECT_EQ(pacer.Delay(1000 * MS, FRAME), 0.0);
    EXPECT_EQ(pacer.Delay(1005 * MS, 0.0), 0.0);  // uncapped: no wait, the last frame forgotten
    EXPECT_EQ(pacer.Delay(1006 * MS, FRAME), 0.0);
    EXPECT_NEAR(pacer.Delay(1016 * MS, FRAME), 0.010, 1e-9);
    EXPECT_EQ(pacer.Delay(900 * MS, FRAME), 0.0);  // before the last frame: a new start
    EXPECT_NEAR(pacer.Delay(910 * MS, FRAME), 0.010, 1e-9);
}

// A frame said to begin at a moment of its own (one drawn at once, one timed to a change of the
// picture) has the next one due an interval after that moment.
TEST(FramePacerTest, AFrameBegunAtItsOwnMomentTimesTheNext) {
    plat::FramePacer pacer;
    EXPECT_EQ(pacer.Delay(1000 * MS, FRAME), 0.0);
    pacer.Begin(1013 * MS);  // began late, not at 1000
    EXPECT_NEAR(pacer.Delay(1020 * MS, FRAME), 0.013, 1e-9);
    EXPECT_EQ(pacer.Delay(1040 * MS, 0.0), 0.0);  // drawn at once
    pacer.Begin(1040 * MS);
    EXPECT_NEAR(pacer.Delay(1045 * MS, FRAME), 0.015, 1e-9) << "the frame after it is not drawn at once too";
}

// An idle frame's wait ends at the first event queued, which stays queued for the frame; without
// the event system the wait is slept whole.
TEST(FramePacerTest, AnEventEndsAnIdleWait) {
    using Clock = std::chrono::steady_clock;
    const double interval = 0.2;
    plat::FramePacer pacer;
    pacer.Wait(interval, true);  // the first frame: no wait
    Clock::time_point start = Clock::now();
    pacer.Wait(interval, true);
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), interval - 0.01)
        << "no event system";

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    const double longWait = 30.0;  // far longer than the event takes to come, however loaded
    plat::FramePacer idle;
    idle.Wait(longWait, true);  // its first frame: no wait
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
    });
    start = Clock::now();
    idle.Wait(longWait, true);
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    sender.join();
    EXPECT_LT(waited, longWait / 2);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1) << "left queued";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
