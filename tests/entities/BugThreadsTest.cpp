// Bug classes loading on the job thread while the main thread runs frames, picks bees and runs
// script lines: the two threads meet only through the class-ready flag and the busy rule.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/cJobHandler.h"
#include "entities/BugFixture.h"
#include "root/cOrbel.h"
#include "scene/cAnimatedObject.h"

namespace {

// Six bees request one new class before the first frame, so its loading can overlap the main
// thread's frames, picks and script lines. The loop polls readiness before each frame, and the
// loaded values are then compared with the class script.
class BugThreads : public BugFixture {};

TEST_F(BugThreads, ClassesLoadOnTheJobThreadWhileTheMainThreadRunsFramesAndLines) {
    // The shell runs this line, so the single quotes keep paths with spaces in one piece.
    const std::string command =
        std::string("'") + MODELTOOL_BINARY + "' rig '" + work.Path() + "/Data' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    WriteData("Scripts/Bugs/bee_strong.osc",
              {"sp ScaleFactor 2", "sp Model test/rig", "sp AnimWalk test/rig_bend", "sp CanFly 1",
               "sp Speed 12", "sp Radius 2", "sp MaxHealth 5", "sp TextColorTop ff00ff"});
    constexpr int BEES = 6;
    std::vector<ceBug*> bees;
    for (int i = 0; i < BEES; ++i) {
        bees.push_back(Bee(("bee" + std::to_string(i)).c_str()));
        bees.back()->bugState = ceBug::STATE_WAIT;
    }
    Bed("bed1");
    cModule* mainModule = gInterpreter->GetCurrentModule();
    for (ceBug* bee : bees) {
        bee->SetBugClass("bee_strong", true);
    }

    cJobHandler* jobs = gEngine->GetJobHandler();
    // Bounds the wait: a load that hangs ends the loop after 60 s and fails the assertion after
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int frame = 0;
    // The ready flag alone is not enough: a bee may still have jobs pending, and the shared queue
    // must be empty too.
    auto allReady = [&] {
        for (ceBug* bee : bees) {
            if (!bee->IsClassReady() || bee->GetPendingJobs() != 0) {
                return false;
            }
        }
        return jobs->GetQueuedCount() == 0;
    };
    while (!allReady() && std::chrono::steady_clock::now() < deadline) {
        world->Update(0.01f, 0.01f);
        world->UpdateTransform(cMatrix(), true);
        Script(
            {"> bed1", "sp Position " + std::to_string(frame % 7) + " 0 0", "<", "SpawnEntity probe PROBE"});
        if (ceBug* picked = ceBug::PickBee(ceBug::STATE_WATER)) {
            EXPECT_TRUE(picked->IsClassReady());
        }
        ++frame;
        std::this_thread::yield();
    }
    ASSERT_TRUE(allReady());
    EXPECT_EQ(gInterpreter->GetCurrentModule(), mainModule)
        << "the job thread's scripts leave the main thread's";
    // The last bee may turn ready after the loop's last frame, so one more frame runs before the
    // values are read.
    world->Update(0.01f, 0.01f);
    for (ceBug* bee : bees) {
        EXPECT_STREQ(bee->GetClassName().GetText(), "bee_strong");
        EXPECT_FLOAT_EQ(bee->health, 5.0f);
        EXPECT_FLOAT_EQ(bee->speed, 12.0f);
        // The radius is the script's 2, not 4: ScaleFactor 2 does not multiply it.
        EXPECT_FLOAT_EQ(bee->GetRadius(), 2.0f);
        EXPECT_FALSE(bee->IsBusy());
        EXPECT_GT(bee->GetModel()->GetNodeCount(), 0);
    }
}

}  // namespace
