// Bug behaviour states: one step of each state under its conditions, the pouring and compost
// timings traced frame by frame, the smart bee's double delivery, and the time steps of a frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/cConsole.h"
#include "entities/BugFixture.h"
#include "entities/ceTextHolder.h"
#include "render/cRenderer.h"
#include "scene/cSprite.h"

namespace {

using enum ceBug::State;

// Lets a state run to its end without simulating the flights: the helper below puts the bee on its
// goal before every step, so frame counts depend on the work at a place and not on the distance to
// it.
class BugStatesTest : public BugFixture {
protected:
    // Frames until done (at most limit), each one arriving where the bee headed; the frame count.
    int RunUntil(ceBug* bug, float mdt, const std::function<bool()>& done, int limit = 200) {
        // Frames count from 1, so a success is always positive and callers can test for more than
        // 0; -1 means the limit ran out. The condition is checked after the step, so even a
        // condition that already holds costs one frame. The step inside Arrive may set a new goal,
        // which the next frame then jumps to.
        for (int frame = 1; frame <= limit; ++frame) {
            Arrive(bug, mdt);
            if (done()) {
                return frame;
            }
        }
        return -1;
    }
    int CountLogged(const std::string& part) {
        int n = 0;
        for (const std::string& line : ReadLogLines(gConsole)) {
            // The comparison adds 0 or 1, so a line counts once even if it holds the text twice.
            n += line.find(part) != std::string::npos;
        }
        return n;
    }
};

// Each row builds a fresh world, forces the bee into one state, arranges the conditions and takes
// a single step of 0.02 s. Rows that need an arrival therefore place the bee at the goal
// beforehand, since one step would not fly it there.
TEST_F(BugStatesTest, OneStepOfEachStateLeadsToItsNextState) {
    struct cRow {
        const char* name;
        ceBug::State state;
        // Called after the state has been written and before the transforms are updated, so a
        // setup may move the bee, spawn its targets and queue commands. It gets the test itself
        // because the spawn helpers belong to the fixture.
        std::function<void(BugStatesTest&, ceBug*)> setup;
        ceBug::State next;
    };
    const cRow rows[] = {
        {"start while waiting", STATE_START, [](BugStatesTest&, ceBug* b) { b->wait = 0.5f; }, STATE_START},
        {"start goes home", STATE_START, [](BugStatesTest&, ceBug*) {}, STATE_HOME},
        {"wait takes a command", STATE_WAIT,
         [](BugStatesTest&, ceBug* b) { b->QueueCommand(STATE_FETCHWATER, nullptr); }, STATE_FETCHWATER},
        {"wait until Wait runs out", STATE_WAIT,
         [](BugStatesTest&, ceBug* b) {
             // One second outlasts the step of 0.02 s, so the queued command has to stay where it
             // is.
             b->wait = 1.0f;
             b->QueueCommand(STATE_FETCHWATER, nullptr);
         },
         STATE_WAIT},
        {"home takes a command at once", STATE_HOME,
         [](BugStatesTest& t, ceBug* b) { b->QueueCommand(STATE_WATER, t.Bed("A", 300.0f, 0.0f)); },
         STATE_WATER},
        {"home and arrived", STATE_HOME, [](BugStatesTest&, ceBug*) {}, STATE_WAIT},
        {"home with a seed returns it", STATE_HOME,
         [](BugStatesTest& t, ceBug* b) {
             b->SetReference(ceBug::REF_COLLECTIBLE, t.Collectible("seed", 0, 0));
         },
         STATE_RETURNSEED},
        {"fetch water in the rain", STATE_FETCHWATER,
         [](BugStatesTest& t, ceBug*) {
             // The faucet stands within reach, so only the rain can be the reason for waiting.
             // Without it this row would pass for the same reason as the next one.
             t.Item("faucet", "faucet", 0.0f, 0.0f);
             t.level->rainTimer = 5.0f;
         },
         STATE_WAIT},
        {"fetch water without a faucet", STATE_FETCHWATER, [](BugStatesTest&, ceBug*) {}, STATE_WAIT},
        {"fetch water at the faucet", STATE_FETCHWATER,
         [](BugStatesTest& t, ceBug* b) {
             t.Item("faucet", "faucet", 0.0f, 0.0f);
             // This is the bee's goal at a faucet that stands at the origin, so the bee arrives,
             // fills up and takes the queued watering all within the one step.
             b->SetPosition(0.0f, 0.0f, -4.0f);
             b->QueueCommand(STATE_WATER, t.Bed("A", 300.0f, 0.0f));
         },
         STATE_WATER},
        {"water without a bed", STATE_WATER, [](BugStatesTest&, ceBug*) {}, STATE_HOME},
        {"water with nothing to pour", STATE_WATER,
         [](BugStatesTest& t, ceBug* b) { b->SetReference(ceBug::REF_COMMANDTARGET, t.Bed("A")); },
         STATE_HOME},
        {"fetch a seed without a box", STATE_FETCHSEED, [](BugStatesTest&, ceBug*) {}, STATE_WAIT},
        {"fetch a seed at an empty box", STATE_FETCHSEED,
         [](BugStatesTest& t, ceBug* b) {
             b->SetReference(ceBug::REF_COMMANDTARGET, t.Item("box", "seed", 0.0f, 0.0f));
             // The goal at a seed box lies beside it, not on it: for a box at the origin this
             // position counts as arrived.
             b->SetPosition(-8.0f, 0.0f, -4.0f);
         },
         STATE_HOME},
        {"plant a bed that is not planned", STATE_PLANT,
         [](BugStatesTest& t, ceBug* b) { b->SetReference(ceBug::REF_COMMANDTARGET, t.Bed("A")); },
         STATE_HOME},
        {"gather at a bed without nectar", STATE_GATHER,
         [](BugStatesTest& t, ceBug* b) { b->SetReference(ceBug::REF_COMMANDTARGET, t.Bed("A")); },
         STATE_WAIT},
        {"deliver without nectar", STATE_DELIVER, [](BugStatesTest&, ceBug*) {}, STATE_HOME},
        {"go to an item and arrive", STATE_GOTOITEM,
         [](BugStatesTest& t, ceBug* b) {
             ceItem* gym = t.Item("gym", "gym", 0.0f, 0.0f);
             gym->workerBee = b;
             b->SetReference(ceBug::REF_COMMANDTARGET, gym);
             b->SetPosition(0.0f, -5.0f, 0.0f);
         },
         STATE_INITEM},
        {"go to an item that has gone", STATE_GOTOITEM, [](BugStatesTest&, ceBug*) {}, STATE_GOTOITEM},
        {"inside an item", STATE_INITEM, [](BugStatesTest&, ceBug*) {}, STATE_INITEM},
        {"a waiting bumblebee finds nectar", STATE_WAIT,
         [](BugStatesTest& t, ceBug* b) {
             // The class changes after the spawn, through the script command on the open entity,
             // because the loop creates every row's bee as a plain one.
             t.Run({"> bee1", "SetBugClass bumblebee", "<"});
             GiveNectar(t.Bed("A", 90.0f, 0.0f), t.Collectible("drop1", 1, 0));
             GiveNectar(t.Bed("B", 30.0f, 0.0f), t.Collectible("drop2", 1, 0));
             // The nearest bed of the three, but without nectar. A at 90 and B at 30 hold some, so
             // B is the right choice. The fetch queued below must not win over the nectar.
             t.Bed("C", 10.0f, 0.0f);
             b->QueueCommand(STATE_FETCHWATER, nullptr);
         },
         STATE_GATHER},
        {"a waiting bumblebee roams", STATE_WAIT,
         [](BugStatesTest& t, ceBug*) {
             t.Run({"> bee1", "SetBugClass bumblebee", "<"});
         },
         STATE_FLYTO},
    };
    for (const cRow& row : rows) {
        SCOPED_TRACE(row.name);
        Load({});
        // The level object outlives the rows, so rain that one row started has to be stopped for
        // the next.
        level->rainTimer = 0.0f;
        ceBug* bug = Bee("bee1");
        // Written before the setup and directly, without going through the queue, so the bee
        // enters the state with no target unless the row gives it one.
        bug->bugState = row.state;
        row.setup(*this, bug);
        world->UpdateTransform(cMatrix(), true);
        Step(bug, 0.02f);
        EXPECT_EQ(bug->bugState, row.next);
        // The state alone does not show which bed was chosen, so the target is compared as well.
        if (row.next == STATE_GATHER && row.state == STATE_WAIT) {
            EXPECT_EQ(bug->GetReference(ceBug::REF_COMMANDTARGET), world->FindEntity("B")) << "the nearest";
        }
        if (row.next == STATE_FLYTO) {
            const cVector& tp = bug->targetPosition;
            // The roaming goal is not a fixed point, so only its box is checked: x from -45 to 20,
            // y from -60 to 35 and z from -35 to -15, each without its upper end.
            EXPECT_TRUE(tp.x >= -45.0f && tp.x < 20.0f && tp.y >= -60.0f && tp.y < 35.0f && tp.z >= -35.0f &&
                        tp.z < -15.0f);
            EXPECT_FLOAT_EQ(bug->flyToSpeed, bug->speed);
        }
    }
}

// Follows one bee through three exchanges in the same world: fetch and plant, return of a wrong
// seed, and gathering. Each part starts from what the one before left in the queue and the
// references, so the parts cannot be reordered freely.
TEST_F(BugStatesTest, SeedsAndNectarChangeHandsAtTheirPlaces) {
    ceBug* bug = Bee("bee1");
    ceItem* box = Item("box", "seed", 100.0f, 0.0f, 2.0f);
    // With a single seed in stock, the count of 0 further down proves that exactly one was taken.
    box->seeds = 1;
    ceFlower* bed = Bed("A", 0.0f, 100.0f);
    bed->state = ceFlower::STATE_PLANNED;
    bed->flowerIndex = 2;
    bug->bugState = STATE_WAIT;
    bug->QueueCommand(STATE_FETCHSEED, box);
    bug->QueueCommand(STATE_PLANT, bed);
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState == STATE_PLANT; }), 0);
    ceCollectible* seed = dynamic_cast<ceCollectible*>(bug->GetReference(ceBug::REF_COLLECTIBLE));
    ASSERT_NE(seed, nullptr) << "the box gave a seed";
    EXPECT_EQ(box->seeds, 0);
    EXPECT_EQ(seed->GetSubIndex(), 2);
    // The seed remembers the box it came from. Returning a seed relies on this reference, as the
    // second part shows by setting it by hand.
    EXPECT_EQ(seed->GetReference(), box);
    EXPECT_EQ(seed->GetTarget(), bug) << "the seed flies to the bee";
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState != STATE_PLANT; }), 0);
    EXPECT_EQ(bug->bugState, STATE_HOME);
    EXPECT_EQ(seed->GetTarget(), bed) << "and on into the bed";
    EXPECT_EQ(bug->GetReference(ceBug::REF_COLLECTIBLE), nullptr);

    // A seed of another species goes back to its box first, and the fetch comes again.
    ceItem* other = Item("box2", "seed", -100.0f, 0.0f, 4.0f);
    // The species is 2, while the box being visited has level 4, so the seed in hand does not fit.
    // Its reference names the first box, which makes the return trip lead there and not to the box
    // of the current command.
    ceCollectible* wrong = Collectible("seed", 0, 2);
    wrong->SetReference(box);
    bug->SetReference(ceBug::REF_COLLECTIBLE, wrong);
    bug->SetReference(ceBug::REF_COMMANDTARGET, other);
    bug->bugState = STATE_FETCHSEED;
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState != STATE_FETCHSEED; }), 0);
    EXPECT_EQ(bug->bugState, STATE_RETURNSEED);
    // The interrupted fetch has to go back into the queue with its own target, or the bee would
    // forget it after returning the seed.
    ASSERT_GT(bug->GetCommandCount(), 0);
    EXPECT_EQ(bug->GetCommand(0)->type, STATE_FETCHSEED);
    EXPECT_EQ(world->Resolve(bug->GetCommand(0)->target), other);
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState != STATE_RETURNSEED; }), 0);
    EXPECT_EQ(wrong->GetTarget(), box);
    EXPECT_EQ(bug->bugState, STATE_FETCHSEED) << "the pushed fetch is taken next";

    // Nectar: taken from a bed that holds it, and the delivery follows.
    ceFlower* blooming = Bed("B", 50.0f, 50.0f);
    ceCollectible* nectar = Collectible("nectar", 1, 2);
    GiveNectar(blooming, nectar);
    ASSERT_TRUE(blooming->HasNectar());
    // Popping also overwrites the state and the command target, so the queue is emptied before
    // these are set for the gathering.
    while (bug->PopCommand()) {
    }
    bug->SetReference(ceBug::REF_COLLECTIBLE, nullptr);
    bug->SetReference(ceBug::REF_COMMANDTARGET, blooming);
    bug->QueueCommand(STATE_DELIVER, nullptr);
    bug->bugState = STATE_GATHER;
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState != STATE_GATHER; }), 0);
    EXPECT_EQ(bug->bugState, STATE_DELIVER);
    EXPECT_EQ(bug->GetReference(ceBug::REF_COLLECTIBLE), nectar);
    EXPECT_FALSE(blooming->HasNectar());
    EXPECT_EQ(nectar->GetTarget(), bug);
}

TEST_F(BugStatesTest, APourWatersItsBedHalfASecondInAndEndsAfterTwo) {
    ceBug* bug = Bee("bee1");
    Item("faucet", "faucet", 100.0f, 0.0f);
    ceFlower* bed = Bed("A", 0.0f, 100.0f);
    Thirsty(bed);
    // The commands are queued directly on the bee, so the bed has to be told of its bee by hand.
    // The end of the pour is expected to clear this link.
    bed->SetWorkerBee(bug);
    bug->bugState = STATE_WAIT;
    bug->QueueCommand(STATE_FETCHWATER, nullptr);
    bug->QueueCommand(STATE_WATER, bed);
    const float mdt = 0.125f;  // exact in binary, so the trace has no rounding
    ASSERT_GT(RunUntil(bug, mdt, [&] { return bug->waterTimer > 0.0f; }), 0);
    EXPECT_EQ(bug->waterAmount, 1);
    EXPECT_FLOAT_EQ(bug->waterTimer, 2.0f);
    std::vector<int> wateringsLeft;
    // Sixteen frames of 0.125 s use up the 2 s of the pour, and the seventeenth lets its end take
    // effect. Entry i is read after i + 1 frames, so entry 2 stands for 0.375 s and entry 3 for
    // 0.5 s.
    for (int frame = 1; frame <= 17; ++frame) {
        Arrive(bug, mdt);
        wateringsLeft.push_back(bed->wateringsLeft);
    }
    EXPECT_EQ(wateringsLeft[2], 2) << "0.375 s into the pour";
    EXPECT_EQ(wateringsLeft[3], 1) << "0.5 s into the pour";
    EXPECT_EQ(bug->waterAmount, 0);
    EXPECT_EQ(bed->wateringsLeft, 1) << "one watering";
    // Only the bee is updated here, never the bed, so the refilled timer still holds its full 30 s
    // at the end.
    EXPECT_FLOAT_EQ(bed->waterTimer, 30.0f) << "the water timer starts again";
    EXPECT_EQ(bed->GetWorkerBee(), nullptr) << "the bed forgets its bee";
    EXPECT_EQ(bug->waterTimer, 0.0f);
    EXPECT_EQ(bug->bugState, STATE_HOME);
}

// One fetch is queued ahead of three waterings. Reaching home with every bed watered once
// therefore shows that a single filling served all three and was used up.
TEST_F(BugStatesTest, AStrongBeeWatersThreeBedsOnOneTripToTheFaucet) {
    ceBug* bug = Bee("bee1", "bee_strong");
    Item("faucet", "faucet", 100.0f, 0.0f);
    std::vector<ceFlower*> beds = {Bed("A", 0.0f, 100.0f), Bed("B", 0.0f, 150.0f), Bed("C", 0.0f, 200.0f)};
    bug->bugState = STATE_WAIT;
    bug->QueueCommand(STATE_FETCHWATER, nullptr);
    for (ceFlower* bed : beds) {
        Thirsty(bed);
        bug->QueueCommand(STATE_WATER, bed);
    }
    // The beds keep needing water: only the pour's end moves the bee on.
    ASSERT_GT(RunUntil(bug, 0.1f, [&] { return bug->bugState == STATE_HOME; }), 0);
    for (ceFlower* bed : beds) {
        EXPECT_EQ(bed->wateringsLeft, 1) << bed->GetName().GetText();
        EXPECT_FLOAT_EQ(bed->waterTimer, 30.0f) << bed->GetName().GetText();
    }
    EXPECT_EQ(bug->waterAmount, 0);
}

TEST_F(BugStatesTest, CompostGoesOnItsBedAtEightTenthsOfASecond) {
    ceBug* bug = Bee("bee1");
    ceItem* bin = Item("bin", "bin", 100.0f, 0.0f, 1.0f);
    // Adds just the difference, so the stock is 2 whatever a new bin holds: a bin that starts with
    // 1 gets 1 more. One fetch must then leave 1.
    bin->AddCompost(2 - bin->GetCompostStock());
    ceFlower* bed = Bed("A", 0.0f, 100.0f);
    bed->compostLeft = 2;
    bed->needTimer = 0.0f;
    ASSERT_TRUE(bed->NeedsCompost());
    bug->bugState = STATE_WAIT;
    bug->QueueCommand(STATE_FETCHCOMPOST, nullptr);
    bug->QueueCommand(STATE_COMPOST, bed);
    // Spreading compost runs on the same bee timer as pouring water, so a positive value marks its
    // start here too.
    ASSERT_GT(RunUntil(bug, 0.2f, [&] { return bug->waterTimer > 0.0f; }), 0);
    EXPECT_EQ(bin->GetCompostStock(), 1);
    std::vector<int> compostLeft;
    // Entry 2 is read at 0.6 s and entry 3 at 0.8 s. The fifth frame, at 1.0 s, shows that no
    // second portion follows.
    for (int frame = 1; frame <= 5; ++frame) {
        Arrive(bug, 0.2f);
        compostLeft.push_back(bed->compostLeft);
    }
    EXPECT_EQ(compostLeft[2], 2) << "0.6 s";
    EXPECT_EQ(compostLeft[3], 1) << "0.8 s";
    EXPECT_EQ(bed->compostLeft, 1) << "one delivery";
    EXPECT_EQ(bug->GetCompostAmount(), 0);
}

TEST_F(BugStatesTest, ASmartBeeDeliversTwoNectarsAndShowsTheDoubleScore) {
    ceBug* bug = Bee("bee1", "bee_smart");
    ceItem* funnel = Item("funnel", "funnel", 50.0f, 0.0f);
    ceCollectible* nectar = Collectible("drop", 1, 3);
    bug->SetReference(ceBug::REF_COLLECTIBLE, nectar);
    bug->bugState = STATE_DELIVER;
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState != STATE_DELIVER; }), 0);
    EXPECT_EQ(bug->bugState, STATE_HOME);
    EXPECT_EQ(bug->GetReference(ceBug::REF_COLLECTIBLE), nullptr);
    // Stepping only the bee does not advance the glow, so it gets its own 0.3 s before the colour
    // is read.
    nectar->GetGlow()->Update(0.3f);
    EXPECT_EQ(static_cast<cModel*>(nectar->GetGlow())->GetColor(), 0xFFFF8000u) << "highlighted";
    EXPECT_EQ(nectar->GetTarget(), funnel);
    // The delivered nectar is named "drop", so a search for "nectar" can only find the added twin.
    ceCollectible* twin = dynamic_cast<ceCollectible*>(world->FindEntity("nectar"));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetClassID(), 1);
    EXPECT_EQ(twin->GetSubIndex(), 3);
    EXPECT_EQ(twin->GetTarget(), funnel);
    ceTextHolder* text = dynamic_cast<ceTextHolder*>(world->FindEntity("Text"));
    ASSERT_NE(text, nullptr);
    // The text appears at the funnel's x of 50. Height is negative z in this world, so the
    // velocity of -2 below makes it rise.
    EXPECT_FLOAT_EQ(text->position.x, 50.0f);
    EXPECT_FLOAT_EQ(text->position.z, 5.0f);
    EXPECT_EQ(text->colourTop, 0x9080C0FFu);
    EXPECT_FLOAT_EQ(text->velocity.z, -2.0f);

    // A plain bee delivers one.
    Load({});
    ceBug* plain = Bee("bee2");
    Item("funnel", "funnel", 50.0f, 0.0f);
    plain->SetReference(ceBug::REF_COLLECTIBLE, Collectible("drop", 1, 3));
    plain->bugState = STATE_DELIVER;
    ASSERT_GT(RunUntil(plain, 0.02f, [&] { return plain->bugState != STATE_DELIVER; }), 0);
    EXPECT_EQ(world->FindEntity("nectar"), nullptr);
}

TEST_F(BugStatesTest, ABeeWithoutAFunnelKeepsItsNectarAndSaysSoOnce) {
    ceBug* bug = Bee("bee1");
    ceCollectible* nectar = Collectible("drop", 1, 0);
    bug->SetReference(ceBug::REF_COLLECTIBLE, nectar);
    bug->bugState = STATE_DELIVER;
    // Every step looks for a funnel in vain, yet the log may hold the message only once after all
    // five.
    for (int i = 0; i < 5; ++i) {
        Step(bug, 0.02f);
    }
    EXPECT_EQ(bug->bugState, STATE_DELIVER);
    EXPECT_EQ(bug->GetReference(ceBug::REF_COLLECTIBLE), nectar);
    EXPECT_EQ(CountLogged("Bee 'bee1' has no funnel to deliver to."), 1);
}

TEST_F(BugStatesTest, FramesWithoutModelTimeMoveTheBeeButStepNoState) {
    ceBug* bug = Bee("bee1");
    Item("faucet", "faucet", 0.0f, 0.0f);
    // The bee already stands at the faucet's goal, so any state step would fill it with water. An
    // amount of 0 afterwards proves that none ran.
    bug->SetPosition(0.0f, 0.0f, -4.0f);
    world->UpdateTransform(cMatrix(), true);
    bug->bugState = STATE_FETCHWATER;
    bug->SetVelocity(cVector(5.0f, 0.0f, 0.0f));
    bug->targetSpeed = 20.0f;  // what the last state step asked for
    bug->targetDirection = cVector(1.0f, 0.0f, 0.0f);
    const float x = bug->GetPhysicsPosition().x;
    // The frame lasts 0.02 s but brings no model time. The physics still takes its two fixed steps
    // of 0.01 s, which the internal timer adds up.
    world->Update(0.02f, 0.0f);
    EXPECT_EQ(bug->bugState, STATE_FETCHWATER);
    EXPECT_EQ(bug->waterAmount, 0);
    EXPECT_NE(bug->GetPhysicsPosition().x, x);
    EXPECT_FLOAT_EQ(bug->internalTimer, 0.02f);
}

TEST_F(BugStatesTest, AFlyingBeeKeepsTwentyFiveUnitsAboveAFarGoal) {
    ceBug* bug = Bee("bee1");
    Item("faucet", "faucet", 0.0f, 0.0f);  // the goal lies at (0, 0, -4)
    // The band is kept while the goal is 15 or more away across the ground: a bee right above its
    // goal at the band's height comes down.
    const struct {
        // One step covers a twentieth of the height that is missing. At 100 units away the bee
        // aims at -4 - 25 = -29 and gets from 0 to -1.45; at 13 it aims at -4 and gets to -0.2.
        // Right above the goal it sinks from -29 to -27.75, although it is still 25 away in a
        // straight line: only the distance across the ground decides.
        float y, z0;
        float z;  // after one step of 0.1 s
    } rows[] = {{100.0f, 0.0f, (-4.0f - 25.0f) * 0.05f},
                {13.0f, 0.0f, -4.0f * 0.05f},
                {0.0f, -29.0f, -29.0f + 25.0f * 0.05f}};
    for (const auto& row : rows) {
        bug->SetPosition(0.0f, row.y, row.z0);
        bug->bugState = STATE_FETCHWATER;
        world->UpdateTransform(cMatrix(), true);
        Step(bug, 0.1f);
        EXPECT_EQ(bug->bugState, STATE_FETCHWATER);
        EXPECT_NEAR(bug->GetPhysicsPosition().z, row.z, 1e-4f) << row.y;
    }
}

TEST_F(BugStatesTest, AFrameOf35MillisecondsStepsTheStateOnceAndSteersThreeTimes) {
    ceBug* bug = Bee("bee1");
    bug->bugState = STATE_WAIT;
    // A running wait keeps the bee in its state and also measures the step: it loses exactly the
    // model time that the state step received.
    bug->wait = 1.0f;
    // The counter runs on from earlier updates, so only its growth over this frame is compared.
    const int counted = gRenderer->GetStatistics().updates[cRenderer::STAT_ENTITY_UPDATES];
    world->Update(0.035f, 0.035f);
    EXPECT_EQ(gRenderer->GetStatistics().updates[cRenderer::STAT_ENTITY_UPDATES], counted + 1)
        << "the bee counts its one stepped update";
    EXPECT_FLOAT_EQ(bug->wait, 1.0f - 0.035f) << "one state step on the frame time";
    // Three steps of 0.01 s fit into 0.035 s; the remaining 0.005 s is not simulated in this
    // frame.
    EXPECT_FLOAT_EQ(bug->internalTimer, 0.03f) << "three fixed steps";
}

}  // namespace
