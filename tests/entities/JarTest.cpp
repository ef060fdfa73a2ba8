// Honey jars: the conveyor ride in and out, the payment of a full jar by kinds and values, the mix
// jar's emptying, repeated set-ups and damaged saved values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/PestFixture.h"

namespace {

// Drives jars taken from the test world frame by frame with 0.02 s updates and checks their state,
// fill level, position and payment. The ride tests lay a chain of waypoints first, since a jar
// finds its start by the JarWaypointID matching its index: 1, 2 and 3 for jars 0, 1 and 2. The
// payment tests give the species a Value, fill the jar, then run one Update, after which the jar
// is capped and the money, the recorded level commands and the pop-ups can be compared.
class JarTest : public PestFixture {
protected:
    // Frames of 0.02 s until the jar is in that state (at most limit); the frame count or -1.
    static int RunUntilState(ceJar* jar, int state, std::vector<int>& trace, int limit = 2000) {
        // Update runs before the state is tested, so even a jar already in the wanted state uses
        // one frame and a success is at least 1. The trace gets a state only when it differs from
        // the last entry, so an empty trace begins with the state after the first Update.
        for (int frame = 1; frame <= limit; ++frame) {
            jar->Update(0.02f, 0.02f);
            if (trace.empty() || trace.back() != jar->GetState()) {
                trace.push_back(jar->GetState());
            }
            if (jar->GetState() == state) {
                return frame;
            }
        }
        return -1;
    }
    // No Update runs between the portions, so a test decides itself in which frame the full jar is
    // handled.
    static void Fill(ceJar* jar, const std::vector<int>& kinds) {
        for (int kind : kinds) {
            jar->AddHoney(kind);
        }
    }
};

TEST_F(JarTest, AnOrderJarRidesToItsStopWaitsAndRidesOffEmptied) {
    // Jar index 2 starts at JarWaypointID 3 and stops at 6.
    WayPoint("end", 60.0f, 0.0f);
    // The chain is laid from its end backwards, so each ConnectTo names a waypoint that already
    // exists.
    WayPoint("stop", 40.0f, 0.0f, {"sp JarWaypointID 6", "ConnectTo end"});
    WayPoint("middle", 20.0f, 0.0f, {"ConnectTo stop"});
    WayPoint("start", 0.0f, 0.0f, {"sp JarWaypointID 3", "ConnectTo middle"});
    ceJar* jar = world->GetJar(2);
    jar->Setup(2, 1);
    EXPECT_EQ(jar->GetState(), ceJar::STATE_PARKED);
    EXPECT_EQ(jar->GetCurrentWaypoint(), Find<cBody>("start"));
    std::vector<int> trace = {jar->GetState()};
    jar->Start();
    bool ran = false;
    // RunUntilState would miss the belt, which has to be sampled during the ride because it is off
    // again at the stop. 2000 frames allow 40 s.
    for (int frame = 0; frame < 2000 && jar->GetState() != ceJar::STATE_STANDING; ++frame) {
        jar->Update(0.02f, 0.02f);
        ran = ran || jar->conveyorRunning;
        if (trace.back() != jar->GetState()) {
            trace.push_back(jar->GetState());
        }
    }
    EXPECT_EQ(trace, (std::vector<int>{0, 2, 3}));
    EXPECT_LT((jar->GetPhysicsPosition() - cVector(40.0f, 0.0f, 0.0f)).Length(), 0.25f);
    EXPECT_TRUE(ran) << "the belt ran under the third order jar";
    EXPECT_FALSE(jar->conveyorRunning) << "and stopped at the funnel";
    EXPECT_TRUE(jar->GetLabel()->IsVisible());

    jar->AddHoney(1);
    jar->AddHoney(1);
    jar->Dismiss();
    // Seeded straight after Dismiss, before any Update, so the trace shows that the jar enters
    // state 4 at once and then parks as 0.
    trace = {jar->GetState()};
    EXPECT_GT(RunUntilState(jar, ceJar::STATE_PARKED, trace), 0);
    EXPECT_EQ(trace, (std::vector<int>{4, 0}));
    EXPECT_EQ(jar->fillLevel, 0) << "emptied at the end of the ride";
    EXPECT_EQ(jar->GetHoneyIndex(0), -1);
    jar->Update(0.02f, 0.02f);
    EXPECT_TRUE(jar->GetGlass()->IsBusy()) << "hidden while parked";
}

TEST_F(JarTest, AChainWithoutAStopEndsParkedAndOnlyTheThirdJarRunsTheBelt) {
    // Neither waypoint carries a stop ID for this jar, so the standing state 3 is missing from the
    // expected trace and the ride goes directly from 2 to 0.
    WayPoint("end", 30.0f, 0.0f);
    WayPoint("start", 0.0f, 0.0f, {"sp JarWaypointID 2", "ConnectTo end"});
    ceJar* jar = world->GetJar(1);
    jar->Setup(1, 0);
    jar->Start();
    std::vector<int> trace;
    EXPECT_GT(RunUntilState(jar, ceJar::STATE_PARKED, trace), 0);
    EXPECT_EQ(trace, (std::vector<int>{2, 0}));
    EXPECT_FALSE(jar->conveyorRunning);
    EXPECT_EQ(jar->GetLoopChannel(), nullptr) << "no conveyor sound from jar index 1";
}

TEST_F(JarTest, AFullJarPaysByItsKindsValuesAndTheDay) {
    // Each of the five portions pays a fifth of its kind's Value without the fraction, and the sum
    // grows with the number of kinds: Value 50 gives 5 x 10 = 50 for one kind, 100 for three and
    // 200 for five. Value 12 gives 12 / 5 = 2.4, so 2 a portion and 10 in all. With DayTime 0 the
    // bonus command still runs, but no money or pop-up follows.
    const struct {
        const char* name;
        int jarIndex;  // -1 the mix jar
        std::vector<int> kinds;
        float value;
        float dayTime;
        float money;
        const char* bonus;  // "" none
        int popUps;
    } rows[] = {
        {"one kind", -1, {0, 0, 0, 0, 0}, 50.0f, 100.0f, 50.0f, "bonusspot 1 1", 1},
        {"three kinds", -1, {0, 0, 1, 1, 2}, 50.0f, 100.0f, 100.0f, "bonusspot 2 1", 1},
        {"five kinds", -1, {0, 1, 2, 3, 4}, 50.0f, 100.0f, 200.0f, "bonusspot 4 1", 1},
        {"value 12 gives 2 a portion", -1, {0, 0, 0, 0, 0}, 12.0f, 100.0f, 10.0f, "bonusspot 1 1", 1},
        {"after the day", -1, {0, 1, 2, 3, 4}, 50.0f, 0.0f, 0.0f, "bonusspot 4 1", 0},
        {"an order jar", 0, {0, 0, 0, 0, 0}, 50.0f, 100.0f, 50.0f, "", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Load({});
        // All kinds share one Value, so within a row only the mixture can change the factor.
        for (int k = 0; k < 5; ++k) {
            Species(k, row.value);
        }
        level->SetProperty("DayTime", 0, row.dayTime);
        level->SetProperty("LevelMoney", 0, 0.0f);
        recording->lines.clear();
        ceJar* jar = world->GetJar(row.jarIndex);
        jar->Setup(row.jarIndex, row.jarIndex == -1 ? -1 : 0);
        Fill(jar, row.kinds);
        jar->Update(0.02f, 0.02f);
        EXPECT_TRUE(jar->capped);
        EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), row.money);
        EXPECT_EQ(recording->lines, std::string(row.bonus).empty() ? std::vector<std::string>{}
                                                                   : std::vector<std::string>{row.bonus});
        EXPECT_EQ(CountNamed("Text"), row.popUps) << "a pop-up only when it is shown";
        // The jar is still full and capped in this second frame, so a payment tied to fullness
        // alone would double the money.
        jar->Update(0.02f, 0.02f);
        EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), row.money) << "paid once";
    }
}

TEST_F(JarTest, AFullMixJarEmptiesAfterFiveSecondsAndADropRestartsIt) {
    Species(0, 50.0f);
    ceJar* mix = world->GetJar(-1);
    Fill(mix, {0, 0, 0, 0, 0});
    int frames = 0;
    // The frame limit of 20 s ends the loop if the jar never empties; the time check below then
    // fails instead of the test hanging.
    while (mix->fillLevel != 0 && frames < 1000) {
        mix->Update(0.02f, 0.02f);
        ++frames;
    }
    EXPECT_GE(frames * 0.02f, 5.0f);
    EXPECT_LE(frames * 0.02f, 5.1f);
    EXPECT_FALSE(mix->capped);

    Fill(mix, {0, 0, 0, 0, 0});
    mix->Update(0.02f, 0.02f);
    ASSERT_TRUE(mix->capped);
    // Added while the jar is still capped, well before the five seconds are over: the level goes
    // from 5 to 1 and the new kind takes slot 0.
    mix->AddHoney(3);
    EXPECT_EQ(mix->fillLevel, 1) << "a drop into the full jar starts a new filling";
    EXPECT_EQ(mix->GetHoneyIndex(0), 3);
    EXPECT_FALSE(mix->capped);
}

TEST_F(JarTest, AFullMixJarWithoutALevelIsCappedAndPaysNothing) {
    Species(0, 50.0f);
    // Only the Update that caps the jar runs without a level; the fixture's level is back before
    // the checks.
    game->SetCurrentLevel(nullptr);
    ceJar* mix = world->GetJar(-1);
    Fill(mix, {0, 0, 0, 0, 0});
    mix->Update(0.02f, 0.02f);
    game->SetCurrentLevel(level);
    EXPECT_TRUE(mix->capped);
    EXPECT_TRUE(recording->lines.empty()) << "no bonus spot without a running level";
    EXPECT_EQ(CountNamed("Text"), 0);
}

TEST_F(JarTest, ARepeatedSetupChangesNothing) {
    WayPoint("start", 10.0f, 5.0f, {"sp JarWaypointID 1"});
    ceJar* jar = world->GetJar(0);
    jar->Setup(0, 0);
    cAnimatedObject* glass = jar->GetGlass();
    EXPECT_FLOAT_EQ(jar->GetPhysicsPosition().x, 10.0f);
    // Moved off its waypoint so that a set-up which really ran again would show, by putting x back
    // to 10.
    jar->SetPosition(cVector(-5.0f, 0.0f, 0.0f));
    jar->Setup(0, 0);
    EXPECT_EQ(jar->GetGlass(), glass);
    EXPECT_FLOAT_EQ(jar->GetPhysicsPosition().x, -5.0f);
    jar->Setup(0, 2);
    EXPECT_NE(jar->GetGlass(), nullptr);
    EXPECT_FLOAT_EQ(jar->GetPhysicsPosition().x, 10.0f) << "a new species sets the jar up again";
}

TEST_F(JarTest, DamagedSavedValuesStayInsideTheJar) {
    ceJar* jar = world->GetJar(-1);
    // One above the five portions of a full jar, one below empty, and far out of range. The bounds
    // are checked after loading and again after a drop, because AddHoney works from the restored
    // level.
    for (float saved : {6.0f, -1.0f, 99.0f}) {
        jar->SetProperty("Save_DiscreteLevel", 0, saved);
        EXPECT_GE(jar->fillLevel, 0);
        EXPECT_LE(jar->fillLevel, ceJar::SLOTS);
        jar->AddHoney(1);
        EXPECT_GE(jar->fillLevel, 1);
        EXPECT_LE(jar->fillLevel, ceJar::SLOTS);
    }
    ceJar* order = world->GetJar(0);
    order->SetProperty("Save_FlowerIndex", 0, 99.0f);
    EXPECT_EQ(order->GetFlowerIndex(), 99) << "kept, but without an icon";
    // Nothing is asserted after this call: the test is that a frame with a species index that has
    // no entry completes.
    order->Update(0.02f, 0.02f);
}

}  // namespace
