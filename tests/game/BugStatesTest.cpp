// Bug behaviour states: one step of each state under its conditions, the pouring and compost
// timings traced frame by frame, the smart bee's double delivery, and the time steps of a frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/cConsole.h"
#include "entities/ceTextHolder.h"
#include "game/BugFixture.h"
#include "render/cRenderer.h"
#include "scene/cSprite.h"

namespace {

// Puts a bug into a numbered state with the commands, references and places that state looks at,
// then advances it and reads the state it ends in. Commands wait in a queue and become the next
// state when the bug is free; references carry the target and the load from one state to the next.
// Step and RunUntil advance the bug by itself, while the last tests also run the whole world to
// compare frame time with model time. Beds, boxes, bins and collectibles are changed by the bug,
// so their counters are checked along with it.
class BugStatesTest : public BugFixture {
protected:
    // Frames until done (at most limit), each one arriving where the bee headed; the frame count.
    int RunUntil(ceBug* bug, float mdt, const std::function<bool()>& done, int limit = 200) {
        for (int frame = 1; frame <= limit; ++frame) {
            // The step comes before the check, so a condition that already holds still costs one
            // frame and a successful run returns at least 1.
            Arrive(bug, mdt);
            if (done()) {
                return frame;
            }
        }
        // A bug that gets stuck gives -1. The callers ask for a count above 0, so it fails the
        // test instead of looping forever.
        return -1;
    }
    int CountLogged(const std::string& part) {
        int n = 0;
        for (const std::string& line : ReadLogLines(gConsole)) {
            // The comparison adds 0 or 1, so a line counts once however often it holds the text.
            n += line.find(part) != std::string::npos;
        }
        return n;
    }
};

TEST_F(BugStatesTest, OneStepOfEachStateLeadsToItsNextState) {
    // The setup runs after the bug has been put into state, and next is the state expected after a
    // single step.
    struct cRow {
        const char* name;
        int state;
        std::function<void(BugStatesTest&, ceBug*)> setup;
        int next;
    };
    const cRow rows[] = {
        {"start while waiting", 1, [](BugStatesTest&, ceBug* b) { b->wait = 0.5f; }, 1},
        {"start goes home", 1, [](BugStatesTest&, ceBug*) {}, 5},
        {"wait takes a command", 2, [](BugStatesTest&, ceBug* b) { b->QueueCommand(9, nullptr); }, 9},
        {"wait until Wait runs out", 2,
         [](BugStatesTest&, ceBug* b) {
             // The same queued command as in the row before, so the wait alone keeps the bug from
             // taking it.
             b->wait = 1.0f;
             b->QueueCommand(9, nullptr);
         },
         2},
        {"home takes a command at once", 5,
         [](BugStatesTest& t, ceBug* b) { b->QueueCommand(10, t.Bed("A", 300.0f, 0.0f)); }, 10},
        {"home and arrived", 5, [](BugStatesTest&, ceBug*) {}, 2},
        {"home with a seed returns it", 5,
         [](BugStatesTest& t, ceBug* b) {
             // The carried seed outranks the arrival at home: without it this bug would go on to
             // state 2, as in the row before.
             b->SetReference(ceBug::REF_COLLECTIBLE, t.Collectible("seed", 0, 0));
         },
         7},
        {"fetch water in the rain", 9,
         [](BugStatesTest& t, ceBug*) {
             // The faucet exists, so the rain alone can send the bee back to waiting.
             t.Item("faucet", "faucet", 0.0f, 0.0f);
             t.level->rainTimer = 5.0f;
         },
         2},
        {"fetch water without a faucet", 9, [](BugStatesTest&, ceBug*) {}, 2},
        {"fetch water at the faucet", 9,
         [](BugStatesTest& t, ceBug* b) {
             t.Item("faucet", "faucet", 0.0f, 0.0f);
             // The goal lies 4 units above the faucet, so the bee has arrived from the start. It
             // fills up and takes the queued command within the same step.
             b->SetPosition(0.0f, 0.0f, -4.0f);
             b->QueueCommand(10, t.Bed("A", 300.0f, 0.0f));
         },
         10},
        {"water without a bed", 10, [](BugStatesTest&, ceBug*) {}, 5},
        {"water with nothing to pour", 10,
         [](BugStatesTest& t, ceBug* b) { b->SetReference(ceBug::REF_COMMANDTARGET, t.Bed("A")); }, 5},
        {"fetch a seed without a box", 6, [](BugStatesTest&, ceBug*) {}, 2},
        {"fetch a seed at an empty box", 6,
         [](BugStatesTest& t, ceBug* b) {
             // The box holds no seeds, so the bee gives up although it stands at the place where
             // it would fetch one.
             b->SetReference(ceBug::REF_COMMANDTARGET, t.Item("box", "seed", 0.0f, 0.0f));
             b->SetPosition(-8.0f, 0.0f, -4.0f);
         },
         5},
        {"plant a bed that is not planned", 8,
         [](BugStatesTest& t, ceBug* b) { b->SetReference(ceBug::REF_COMMANDTARGET, t.Bed("A")); }, 5},
        {"gather at a bed without nectar", 13,
         [](BugStatesTest& t, ceBug* b) { b->SetReference(ceBug::REF_COMMANDTARGET, t.Bed("A")); }, 2},
        {"deliver without nectar", 14, [](BugStatesTest&, ceBug*) {}, 5},
        {"go to an item and arrive", 15,
         [](BugStatesTest& t, ceBug* b) {
             ceItem* gym = t.Item("gym", "gym", 0.0f, 0.0f);
             // The item must name this bee as its worker for the bee to go inside in this setup.
             gym->workerBee = b;
             b->SetReference(ceBug::REF_COMMANDTARGET, gym);
             b->SetPosition(0.0f, -5.0f, 0.0f);
         },
         16},
        {"go to an item that has gone", 15, [](BugStatesTest&, ceBug*) {}, 15},
        {"inside an item", 16, [](BugStatesTest&, ceBug*) {}, 16},
        {"a waiting bumblebee finds nectar", 2,
         [](BugStatesTest& t, ceBug* b) {
             t.Run({"> bee1", "SetBugClass bumblebee", "<"});
             // Two beds hold nectar, at 90 and 30 units; the farther one is made first, so taking
             // the first match would pick the wrong one.
             GiveNectar(t.Bed("A", 90.0f, 0.0f), t.Collectible("drop1", 1, 0));
             GiveNectar(t.Bed("B", 30.0f, 0.0f), t.Collectible("drop2", 1, 0));
             // Nearer than both but without nectar, so distance alone must not decide.
             t.Bed("C", 10.0f, 0.0f);
             // A bumblebee looks for nectar and leaves this command alone; a bee in the same state
             // would go to 9.
             b->QueueCommand(9, nullptr);
         },
         13},
        {"a waiting bumblebee roams", 2,
         [](BugStatesTest& t, ceBug*) {
             t.Run({"> bee1", "SetBugClass bumblebee", "<"});
         },
         4},
    };
    for (const cRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh world for every row, or the faucets and beds of earlier rows would still be
        // found.
        Load({});
        // Rain would send the water rows to state 2 for the wrong reason; the row about rain sets
        // its timer afterwards.
        level->rainTimer = 0.0f;
        ceBug* bug = Bee("bee1");
        bug->bugState = row.state;
        row.setup(*this, bug);
        // Carries the places set up above into the world transforms before the step measures any
        // distance.
        world->UpdateTransform(cMatrix(), true);
        Step(bug, 0.02f);
        EXPECT_EQ(bug->bugState, row.next);
        // Other rows also involve state 13, so the target is checked only for the bug that chose
        // it while waiting.
        if (row.next == 13 && row.state == 2) {
            EXPECT_EQ(bug->GetReference(ceBug::REF_COMMANDTARGET), world->FindEntity("B")) << "the nearest";
        }
        if (row.next == 4) {
            const cVector& tp = bug->targetPosition;
            // The roaming goal is drawn at random, so only its box can be checked: the lower
            // bounds belong to it and the upper ones do not.
            EXPECT_TRUE(tp.x >= -45.0f && tp.x < 20.0f && tp.y >= -60.0f && tp.y < 35.0f && tp.z >= -35.0f &&
                        tp.z < -15.0f);
            EXPECT_FLOAT_EQ(bug->flyToSpeed, bug->speed);
        }
    }
}

TEST_F(BugStatesTest, SeedsAndNectarChangeHandsAtTheirPlaces) {
    ceBug* bug = Bee("bee1");
    ceItem* box = Item("box", "seed", 100.0f, 0.0f, 2.0f);
    // A single seed, so the count must fall to exactly 0 when the bee takes it.
    box->seeds = 1;
    ceFlower* bed = Bed("A", 0.0f, 100.0f);
    bed->state = ceFlower::STATE_PLANNED;
    // The planned species 2 matches the level of the box, and the seed handed out carries it as
    // its sub index.
    bed->flowerIndex = 2;
    bug->bugState = 2;
    // The fetch is queued before the planting, because the bed can only take a seed the bee
    // already carries.
    bug->QueueCommand(6, box);
    bug->QueueCommand(8, bed);
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState == 8; }), 0);
    ceCollectible* seed = dynamic_cast<ceCollectible*>(bug->GetReference(ceBug::REF_COLLECTIBLE));
    ASSERT_NE(seed, nullptr) << "the box gave a seed";
    EXPECT_EQ(box->seeds, 0);
    EXPECT_EQ(seed->GetSubIndex(), 2);
    // The seed remembers its box, which is how a return finds the way back.
    EXPECT_EQ(seed->GetReference(), box);
    EXPECT_EQ(seed->GetTarget(), bug) << "the seed flies to the bee";
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState != 8; }), 0);
    EXPECT_EQ(bug->bugState, ceBug::STATE_HOME);
    EXPECT_EQ(seed->GetTarget(), bed) << "and on into the bed";
    EXPECT_EQ(bug->GetReference(ceBug::REF_COLLECTIBLE), nullptr);

    // A seed of another species goes back to its box first, and the fetch comes again.
    ceItem* other = Item("box2", "seed", -100.0f, 0.0f, 4.0f);
    // Sub index 2 does not fit the box of level 4, so this seed has to be returned before another
    // is fetched.
    ceCollectible* wrong = Collectible("seed", 0, 2);
    wrong->SetReference(box);
    bug->SetReference(ceBug::REF_COLLECTIBLE, wrong);
    bug->SetReference(ceBug::REF_COMMANDTARGET, other);
    bug->bugState = 6;
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState != 6; }), 0);
    EXPECT_EQ(bug->bugState, ceBug::STATE_RETURNSEED);
    // Stops the test on an empty queue, as the next lines read its first command.
    ASSERT_GT(bug->GetCommandCount(), 0);
    EXPECT_EQ(bug->GetCommand(0)->type, 6);
    // The command keeps its target in a form that the world has to resolve into an entity.
    EXPECT_EQ(world->Resolve(bug->GetCommand(0)->target), other);
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState != 7; }), 0);
    EXPECT_EQ(wrong->GetTarget(), box);
    EXPECT_EQ(bug->bugState, 6) << "the pushed fetch is taken next";

    // Nectar: taken from a bed that holds it, and the delivery follows.
    ceFlower* blooming = Bed("B", 50.0f, 50.0f);
    ceCollectible* nectar = Collectible("nectar", 1, 2);
    GiveNectar(blooming, nectar);
    ASSERT_TRUE(blooming->HasNectar());
    // Clears what the seed part left behind; an old command would be taken before the delivery
    // queued below.
    while (bug->PopCommand()) {
    }
    bug->SetReference(ceBug::REF_COLLECTIBLE, nullptr);
    bug->SetReference(ceBug::REF_COMMANDTARGET, blooming);
    bug->QueueCommand(14, nullptr);
    bug->bugState = 13;
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState != 13; }), 0);
    EXPECT_EQ(bug->bugState, 14);
    EXPECT_EQ(bug->GetReference(ceBug::REF_COLLECTIBLE), nectar);
    EXPECT_FALSE(blooming->HasNectar());
    EXPECT_EQ(nectar->GetTarget(), bug);
}

TEST_F(BugStatesTest, APourWatersItsBedHalfASecondInAndEndsAfterTwo) {
    ceBug* bug = Bee("bee1");
    Item("faucet", "faucet", 100.0f, 0.0f);
    ceFlower* bed = Bed("A", 0.0f, 100.0f);
    Thirsty(bed);
    // The bed holds on to its bee until the pour is over, so the empty link below is a result of
    // the pour.
    bed->SetWorkerBee(bug);
    bug->bugState = 2;
    bug->QueueCommand(9, nullptr);
    bug->QueueCommand(10, bed);
    const float mdt = 0.125f;  // exact in binary, so the trace has no rounding
    // Stops in the frame that starts the pour, so the timer still shows its full 2 s.
    ASSERT_GT(RunUntil(bug, mdt, [&] { return bug->waterTimer > 0.0f; }), 0);
    EXPECT_EQ(bug->waterAmount, 1);
    EXPECT_FLOAT_EQ(bug->waterTimer, 2.0f);
    std::vector<int> wateringsLeft;
    // Sixteen frames of 0.125 s make up the 2 s of the pour, and the seventeenth leaves room for
    // what follows it.
    for (int frame = 1; frame <= 17; ++frame) {
        Arrive(bug, mdt);
        wateringsLeft.push_back(bed->wateringsLeft);
    }
    EXPECT_EQ(wateringsLeft[2], 2) << "0.375 s into the pour";
    // Frame 4 has index 3 and ends at 4 * 0.125 = 0.5 s, which is when the bed gets its water.
    EXPECT_EQ(wateringsLeft[3], 1) << "0.5 s into the pour";
    EXPECT_EQ(bug->waterAmount, 0);
    EXPECT_EQ(bed->wateringsLeft, 1) << "one watering";
    EXPECT_FLOAT_EQ(bed->waterTimer, 30.0f) << "the water timer starts again";
    EXPECT_EQ(bed->GetWorkerBee(), nullptr) << "the bed forgets its bee";
    EXPECT_EQ(bug->waterTimer, 0.0f);
    EXPECT_EQ(bug->bugState, ceBug::STATE_HOME);
}

TEST_F(BugStatesTest, AStrongBeeWatersThreeBedsOnOneTripToTheFaucet) {
    ceBug* bug = Bee("bee1", "bee_strong");
    Item("faucet", "faucet", 100.0f, 0.0f);
    std::vector<ceFlower*> beds = {Bed("A", 0.0f, 100.0f), Bed("B", 0.0f, 150.0f), Bed("C", 0.0f, 200.0f)};
    bug->bugState = 2;
    // One fetch for three pours: the load has to last for all the beds, and it is used up at the
    // end.
    bug->QueueCommand(9, nullptr);
    for (ceFlower* bed : beds) {
        Thirsty(bed);
        bug->QueueCommand(10, bed);
    }
    // The beds keep needing water: only the pour's end moves the bee on.
    ASSERT_GT(RunUntil(bug, 0.1f, [&] { return bug->bugState == ceBug::STATE_HOME; }), 0);
    for (ceFlower* bed : beds) {
        EXPECT_EQ(bed->wateringsLeft, 1) << bed->GetName().GetText();
        EXPECT_FLOAT_EQ(bed->waterTimer, 30.0f) << bed->GetName().GetText();
    }
    EXPECT_EQ(bug->waterAmount, 0);
}

TEST_F(BugStatesTest, CompostGoesOnItsBedAtEightTenthsOfASecond) {
    ceBug* bug = Bee("bee1");
    ceItem* bin = Item("bin", "bin", 100.0f, 0.0f, 1.0f);
    // Adds just what is missing, so the stock is 2 whatever the bin began with.
    bin->AddCompost(2 - bin->GetCompostStock());
    ceFlower* bed = Bed("A", 0.0f, 100.0f);
    bed->compostLeft = 2;
    // With the timer at 0 and deliveries left, the bed asks for compost at once.
    bed->needTimer = 0.0f;
    ASSERT_TRUE(bed->NeedsCompost());
    bug->bugState = 2;
    bug->QueueCommand(11, nullptr);
    bug->QueueCommand(12, bed);
    // Compost uses the same timer as water, so a value above 0 marks the start of the delivery
    // here too.
    ASSERT_GT(RunUntil(bug, 0.2f, [&] { return bug->waterTimer > 0.0f; }), 0);
    EXPECT_EQ(bin->GetCompostStock(), 1);
    std::vector<int> compostLeft;
    for (int frame = 1; frame <= 5; ++frame) {
        Arrive(bug, 0.2f);
        compostLeft.push_back(bed->compostLeft);
    }
    EXPECT_EQ(compostLeft[2], 2) << "0.6 s";
    // Frame 4 has index 3: 4 * 0.2 = 0.8 s. The fifth frame shows that no second delivery follows.
    EXPECT_EQ(compostLeft[3], 1) << "0.8 s";
    EXPECT_EQ(bed->compostLeft, 1) << "one delivery";
    EXPECT_EQ(bug->GetCompostAmount(), 0);
}

TEST_F(BugStatesTest, ASmartBeeDeliversTwoNectarsAndShowsTheDoubleScore) {
    ceBug* bug = Bee("bee1", "bee_smart");
    ceItem* funnel = Item("funnel", "funnel", 50.0f, 0.0f);
    ceCollectible* nectar = Collectible("drop", 1, 3);
    bug->SetReference(ceBug::REF_COLLECTIBLE, nectar);
    bug->bugState = 14;
    ASSERT_GT(RunUntil(bug, 0.02f, [&] { return bug->bugState != 14; }), 0);
    EXPECT_EQ(bug->bugState, ceBug::STATE_HOME);
    EXPECT_EQ(bug->GetReference(ceBug::REF_COLLECTIBLE), nullptr);
    // The glow is moved on by hand for 0.3 s before its colour is read.
    nectar->GetGlow()->Update(0.3f);
    EXPECT_EQ(static_cast<cModel*>(nectar->GetGlow())->GetColor(), 0xFFFF8000u) << "highlighted";
    EXPECT_EQ(nectar->GetTarget(), funnel);
    // The carried nectar is named "drop", so a search for "nectar" can only find the second one
    // made during the delivery.
    ceCollectible* twin = dynamic_cast<ceCollectible*>(world->FindEntity("nectar"));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetClassID(), 1);
    // The second nectar takes over the species of the first, not just its class.
    EXPECT_EQ(twin->GetSubIndex(), 3);
    EXPECT_EQ(twin->GetTarget(), funnel);
    ceTextHolder* text = dynamic_cast<ceTextHolder*>(world->FindEntity("Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(text->position.x, 50.0f);
    EXPECT_FLOAT_EQ(text->position.z, 5.0f);
    EXPECT_EQ(text->colourTop, 0x9080C0FFu);
    // Negative z is up, so the score rises from the funnel.
    EXPECT_FLOAT_EQ(text->velocity.z, -2.0f);

    // A plain bee delivers one.
    Load({});
    ceBug* plain = Bee("bee2");
    Item("funnel", "funnel", 50.0f, 0.0f);
    plain->SetReference(ceBug::REF_COLLECTIBLE, Collectible("drop", 1, 3));
    plain->bugState = 14;
    ASSERT_GT(RunUntil(plain, 0.02f, [&] { return plain->bugState != 14; }), 0);
    // The world was loaded anew, so the second nectar of the smart bee cannot be what is found
    // here.
    EXPECT_EQ(world->FindEntity("nectar"), nullptr);
}

TEST_F(BugStatesTest, ABeeWithoutAFunnelKeepsItsNectarAndSaysSoOnce) {
    ceBug* bug = Bee("bee1");
    ceCollectible* nectar = Collectible("drop", 1, 0);
    bug->SetReference(ceBug::REF_COLLECTIBLE, nectar);
    bug->bugState = 14;
    // Several steps in the same state, since a message written on every step would be counted five
    // times.
    for (int i = 0; i < 5; ++i) {
        Step(bug, 0.02f);
    }
    EXPECT_EQ(bug->bugState, 14);
    EXPECT_EQ(bug->GetReference(ceBug::REF_COLLECTIBLE), nectar);
    EXPECT_EQ(CountLogged("Bee 'bee1' has no funnel to deliver to."), 1);
}

TEST_F(BugStatesTest, FramesWithoutModelTimeMoveTheBeeButStepNoState) {
    ceBug* bug = Bee("bee1");
    Item("faucet", "faucet", 0.0f, 0.0f);
    // Already at the faucet's goal: one state step would fill the bee and leave state 9, so any
    // step taken by mistake shows below.
    bug->SetPosition(0.0f, 0.0f, -4.0f);
    world->UpdateTransform(cMatrix(), true);
    bug->bugState = 9;
    bug->SetVelocity(cVector(5.0f, 0.0f, 0.0f));
    bug->targetSpeed = 20.0f;  // what the last state step asked for
    bug->targetDirection = cVector(1.0f, 0.0f, 0.0f);
    const float x = bug->GetPhysicsPosition().x;
    // The frame has 0.02 s of real time but no model time.
    world->Update(0.02f, 0.0f);
    EXPECT_EQ(bug->bugState, 9);
    EXPECT_EQ(bug->waterAmount, 0);
    EXPECT_NE(bug->GetPhysicsPosition().x, x);
    // The steering and physics still ran for the full 0.02 s.
    EXPECT_FLOAT_EQ(bug->internalTimer, 0.02f);
}

TEST_F(BugStatesTest, AFlyingBeeKeepsTwentyFiveUnitsAboveAFarGoal) {
    ceBug* bug = Bee("bee1");
    Item("faucet", "faucet", 0.0f, 0.0f);  // the goal lies at (0, 0, -4)
    // The band is kept while the goal is 15 or more away across the ground: a bee right above its
    // goal at the band's height comes down.
    const struct {
        float y, z0;
        float z;  // after one step of 0.1 s
    } rows[] = {{100.0f, 0.0f, (-4.0f - 25.0f) * 0.05f},
                {13.0f, 0.0f, -4.0f * 0.05f},
                {0.0f, -29.0f, -29.0f + 25.0f * 0.05f}};
    for (const auto& row : rows) {
        bug->SetPosition(0.0f, row.y, row.z0);
        // Set again for each row, so that it starts from the same state as the first.
        bug->bugState = 9;
        world->UpdateTransform(cMatrix(), true);
        Step(bug, 0.1f);
        EXPECT_EQ(bug->bugState, 9);
        EXPECT_NEAR(bug->GetPhysicsPosition().z, row.z, 1e-4f) << row.y;
    }
}

TEST_F(BugStatesTest, AFrameOf35MillisecondsStepsTheStateOnceAndSteersThreeTimes) {
    ceBug* bug = Bee("bee1");
    bug->bugState = 2;
    bug->wait = 1.0f;
    // Taken before the frame, because the statistics may already hold counts.
    const int counted = gRenderer->GetStatistics().updates[cRenderer::STAT_ENTITY_UPDATES];
    world->Update(0.035f, 0.035f);
    EXPECT_EQ(gRenderer->GetStatistics().updates[cRenderer::STAT_ENTITY_UPDATES], counted + 1)
        << "the bee counts its one stepped update";
    // A state step for each fixed step would take off 0.03 instead of 0.035.
    EXPECT_FLOAT_EQ(bug->wait, 1.0f - 0.035f) << "one state step on the frame time";
    // 35 ms hold three whole steps of 10 ms; the 5 ms left over are not yet in the timer.
    EXPECT_FLOAT_EQ(bug->internalTimer, 0.03f) << "three fixed steps";
}

}  // namespace
