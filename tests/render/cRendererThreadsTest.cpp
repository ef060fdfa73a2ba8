// The in-frame flag as the job thread polls it while the main thread draws.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "RecordingFixture.h"

namespace {

class cRendererThreads : public RecordingFixture {};

TEST_F(cRendererThreads, TheInFrameFlagIsReadWhileFramesAreDrawn) {
    ASSERT_TRUE(Start(800, 600, true));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread poller([&] {
        while (!stop.load()) {
            reads += renderer->IsInFrame() ? 1 : 0;  // the value itself races by design
            std::this_thread::yield();
        }
    });
    for (int frame = 0; frame < 200; ++frame) {
        renderer->RenderFrame(0.01f);
    }
    stop = true;
    poller.join();
    EXPECT_FALSE(renderer->IsInFrame());
    EXPECT_EQ(state->GetLogStartingWith({"Present"}).size(), 200u);
}

}  // namespace
