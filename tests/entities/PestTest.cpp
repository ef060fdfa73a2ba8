// Pests, power-ups and talk: the runner's food choice, a caterpillar's walk and meal, damage and
// death with their rewards and the dropped seed, the weed's revenge, the traffic rule, speed-up and
// slow-down sequences, the talk text's fades and the walk to a start marker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "entities/PestFixture.h"
#include "entities/ceTextHolder.h"
#include "game/cGameInterface.h"
#include "gui/cText.h"
#include "render/cModel.h"

namespace {

// Puts one bug into a small world, steps it by hand and reads back what it decided, lost or left
// behind. The tests spawn waypoints, beds and collectibles through the fixture's helpers, write
// the bug's state and timers directly, and then call Frame or Step, so a situation that would take
// long to reach in play is there at once. What they check is mostly the bug's public state:
// bugState, its references, its timers, and the entities its update spawned. Tests with a table
// call Load({}) at the start of a row, before they spawn anything, because the rows reuse the same
// entity names.
class PestTest : public PestFixture {
protected:
    // One frame of the bug on its own at 0.02 s.
    static void Frame(ceBug* bug, float dt = 0.02f) { bug->Update(dt, dt); }
    // The waypoint has to be spawned before this is called, since GoToWaypoint returns null for a
    // name it does not find. The check is an EXPECT because gtest's ASSERT macros return without a
    // value and so do not compile in a function that returns a pointer.
    ceBug* Walker(const char* bugClass, const char* waypoint, float x = 0.0f, float y = 0.0f) {
        ceBug* pest = Pest("pest", bugClass, x, y);
        EXPECT_NE(pest->GoToWaypoint(waypoint), nullptr);
        return pest;
    }
};

// The waypoint lies exactly under the runner, so it arrives in its first frame and must choose at
// once between eating and waiting. With hungerTimer at 2 a bed 3.9 away is taken and one 10 away
// is not; with the timer at 0 the reach grows, to somewhere between 14 and 15.5. The last three
// rows keep the bed at 2, well within reach, so only its state or its flower can be the reason for
// the refusal.
TEST_F(PestTest, ARunnerEatsWhatItsHungerAndTheBedAllow) {
    const struct {
        const char* name;
        float hunger;
        float distance;
        int bedState;
        int flowerIndex;
        bool eats;
    } rows[] = {
        {"sated, close by", 2.0f, 3.9f, ceFlower::STATE_GROWING, 1, true},
        {"sated, further off", 2.0f, 10.0f, ceFlower::STATE_GROWING, 1, false},
        {"hungry, further off", 0.0f, 14.0f, 4, 1, true},
        {"hungry, out of reach", 0.0f, 15.5f, 4, 1, false},
        {"a bed that defends itself", 0.0f, 2.0f, 4, 6, false},
        {"an empty bed", 0.0f, 2.0f, ceFlower::STATE_EMPTY, 1, false},
        {"a planned bed", 0.0f, 2.0f, ceFlower::STATE_PLANNED, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Load({});
        WayPoint("wp", 0.0f, 0.0f);
        ceFlower* bed = Bed("bed", row.distance, 0.0f);
        // State and flower are written straight into the bed, and this must happen before the
        // frame below, in which the runner looks at them.
        bed->state = row.bedState;
        bed->flowerIndex = row.flowerIndex;
        ceBug* runner = Walker("runner", "wp");
        runner->hungerTimer = row.hunger;
        // One millisecond is enough for the decision and too short to run down a hungerTimer of 2,
        // so the row's hunger still holds when the runner chooses.
        Frame(runner, 0.001f);
        EXPECT_EQ(runner->bugState, row.eats ? ceBug::STATE_EAT : ceBug::STATE_WAIT);
        // The reference is checked as well as the state: a bed that was looked at and refused must
        // not stay behind as the target.
        EXPECT_EQ(runner->GetReference(ceBug::REF_TARGETFLOWER), row.eats ? bed : nullptr);
    }
}

// The walk is simulated frame by frame until the pest reports that it waits, and the meal is
// measured on the way.
TEST_F(PestTest, ACaterpillarWalksItsChainEatsASeedOnTheWayAndStopsAtTheEnd) {
    // Built from the end backwards, so that each ConnectTo names a waypoint that already exists.
    WayPoint("w3", 100.0f, 0.0f);
    WayPoint("w2", 50.0f, 0.0f, {"ConnectTo w3"});
    WayPoint("w1", 0.0f, 0.0f, {"ConnectTo w2"});
    ceCollectible* seed = Collectible("seed_dropped", 0, 4);
    // Ten units to the side of w2 and off the straight line between the waypoints, so the pest has
    // to notice the seed and cannot simply run over it.
    seed->SetPosition(cVector(50.0f, 10.0f, 0.0f));
    seed->SetClickable(true);
    ceBug* pest = Walker("caterpillar", "w1");
    float chewing = 0.0f;
    bool ate = false;
    int frame = 0;
    // 5000 frames of 0.02 s cap the walk at 100 simulated seconds. A pest that gets stuck
    // therefore fails the state check after the loop and does not hang the test.
    for (; frame < 5000 && pest->bugState != ceBug::STATE_WAIT; ++frame) {
        Frame(pest);
        // Only the bug is stepped by Frame and no world update runs here, so the seed needs its
        // own update, and gets it only while it lives.
        if (!seed->IsDead()) {
            seed->Update(0.02f, 0.02f);
        }
        // Adds up the frames that end with the chow timer still running, and stops once the seed
        // is gone. A 1.5 s meal is 75 frames; the limit of 1.6 s below leaves room for five more.
        if (pest->chowTimer > 0.0f && !ate) {
            chewing += 0.02f;
        }
        if (seed->IsDead() && !ate) {
            // The flag lets the checks run once, in the first frame that finds the seed dead;
            // without it they would repeat in every later frame of the walk.
            ate = true;
            EXPECT_LE(chewing, 1.6f) << "a seed is eaten in 1.5 s";
            EXPECT_EQ(pest->eatenSeedId, 4);
        }
    }
    EXPECT_TRUE(ate);
    EXPECT_EQ(pest->bugState, ceBug::STATE_WAIT) << "it stands at the end of its path";
    EXPECT_EQ(pest->GetReference(ceBug::REF_TARGETWP), nullptr);
    // The pest stops near its goal and not exactly on it, so the distance is compared with a
    // tolerance.
    EXPECT_LT((pest->GetPhysicsPosition() - cVector(100.0f, 0.0f, 0.0f)).Length(), 2.5f);
}

// Every row deals exactly one point of damage. A bug with health 1 drops to 0 and starts dying,
// one with health 3 drops to 2 and walks on, and one that may not be hurt must keep both its
// health and its state.
TEST_F(PestTest, DamageKillsOnlyWhatItMayAndPaysInOneLevel) {
    const struct {
        const char* name;
        const char* levelName;
        const char* bugClass;
        float health;
        ceBug::State state;
        // The fields ending in 2 hold what is expected after the hit, those without it what the
        // bug starts with.
        float health2;
        ceBug::State state2;
        float money;
        int popUps;
    } rows[] = {
        {.name = "a click kills a weak caterpillar in the pest level",
         .levelName = "level_4_09",
         .bugClass = "caterpillar",
         .health = 1.0f,
         .state = ceBug::STATE_WALK,
         .health2 = 0.0f,
         .state2 = ceBug::STATE_DYING,
         .money = 100.0f,
         .popUps = 1},
        {.name = "a bumblebee there is worth 50",
         .levelName = "level_4_09",
         .bugClass = "bumblebee",
         .health = 1.0f,
         .state = ceBug::STATE_WAIT,
         .health2 = 0.0f,
         .state2 = ceBug::STATE_DYING,
         .money = 50.0f,
         .popUps = 1},
        {.name = "elsewhere nothing is paid",
         .levelName = "level_1_01",
         .bugClass = "caterpillar",
         .health = 1.0f,
         .state = ceBug::STATE_WALK,
         .health2 = 0.0f,
         .state2 = ceBug::STATE_DYING,
         .money = 0.0f,
         .popUps = 0},
        {.name = "a stronger pest only loses health",
         .levelName = "level_4_09",
         .bugClass = "runner",
         .health = 3.0f,
         .state = ceBug::STATE_WALK,
         .health2 = 2.0f,
         .state2 = ceBug::STATE_WALK,
         .money = 0.0f,
         .popUps = 0},
        {.name = "a dying bug takes nothing",
         .levelName = "level_4_09",
         .bugClass = "runner",
         .health = 1.0f,
         .state = ceBug::STATE_DYING,
         .health2 = 1.0f,
         .state2 = ceBug::STATE_DYING,
         .money = 0.0f,
         .popUps = 0},
        {.name = "the queen takes nothing",
         .levelName = "level_4_09",
         .bugClass = "bee_queen_actor",
         .health = 1.0f,
         .state = ceBug::STATE_WAIT,
         .health2 = 1.0f,
         .state2 = ceBug::STATE_WAIT,
         .money = 0.0f,
         .popUps = 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Load({});
        // The level script is written empty, so nothing in it can set a reward. The first and the
        // third row start with the same bug and differ only in the level name, which shows that
        // the name decides whether a kill pays.
        WriteData(std::string("Scripts/Levels/") + row.levelName + ".osc", {});
        level->Load(row.levelName, false);
        level->SetProperty("DayTime", 0, 100.0f);
        // Starting from zero makes the property after the hit equal to the reward itself.
        level->SetProperty("LevelMoney", 0, 0.0f);
        ceBug* bug = Pest("bug", row.bugClass, 0.0f, 0.0f, row.health);
        // Forced after the spawn, because the dying row needs a bug that still has health 1 and
        // yet is already in its dying state.
        bug->bugState = row.state;
        bug->TakeDamage(1.0f, false);
        EXPECT_FLOAT_EQ(bug->health, row.health2);
        EXPECT_EQ(bug->bugState, row.state2);
        EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), row.money);
        // Money and pop-up are checked together: a kill that pays nothing must not show a text
        // either.
        EXPECT_EQ(CountNamed("Text"), row.popUps);
        // Only a paying row has a text holder to look up; for the others there is nothing to
        // dereference.
        if (row.popUps) {
            ceTextHolder* text = Find<ceTextHolder>("Text");
            EXPECT_EQ(text->GetText()->GetText(), "+$" + cString(static_cast<int>(row.money), 0));
        }
    }
}

// Two waypoints are offered, a plain one 5 away and one marked as a seed place 40 away. The seed
// has to fly to the marked one, so a choice by distance alone would fail here.
TEST_F(PestTest, ADyingPestDropsItsEatenSeedOntoASeedPlace) {
    WayPoint("place", 40.0f, 0.0f, {"sp IsSeedPlace 1"});
    WayPoint("path", 5.0f, 0.0f);
    ceBug* pest = Pest("pest", "caterpillar", 0.0f, 0.0f, 1.0f);
    pest->eatenSeedId = 3;
    // With health 1 this hit kills, and the seed is looked up before any frame has run: the drop
    // happens inside TakeDamage and not in a later update.
    pest->TakeDamage(1.0f, false);
    ceCollectible* seed = Find<ceCollectible>("seed_dropped");
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->GetClassID(), ceCollectible::CLASS_SEED);
    EXPECT_EQ(seed->GetSubIndex(), 3);
    EXPECT_EQ(seed->state, ceCollectible::FLIGHT_ARC);
    // The landing point may be scattered around the place by up to 3 units on each axis, while its
    // height is fixed. The seed is still in its arc, so the end position is compared and not the
    // present one.
    EXPECT_LE(std::fabs(seed->endPosition.x - 40.0f), 3.0f);
    EXPECT_LE(std::fabs(seed->endPosition.y), 3.0f);
    EXPECT_FLOAT_EQ(seed->endPosition.z, -1.0f);
    EXPECT_TRUE(seed->IsClickable());

    // 60 frames of 0.02 s make 1.2 s, a little more than the second that the dying takes.
    for (int i = 0; i < 60; ++i) {
        Frame(pest);
    }
    EXPECT_TRUE(pest->IsDead()) << "gone a second after its death";
}

// The runner is put into the middle of a meal on a weed. With an eatenSeedId of -1, meaning no
// earlier meal, nothing may drop; with 2 a seed of kind 2 must drop. In neither case does the weed
// itself, flower 8, come back as a seed.
TEST_F(PestTest, ARunnerKilledByAWeedDropsOnlyAnEarlierMeal) {
    for (int earlier : {-1, 2}) {
        SCOPED_TRACE(earlier);
        Load({});
        WayPoint("place", 10.0f, 0.0f, {"sp IsSeedPlace 1"});
        ceFlower* weed = Bed("weed", 4.0f, 0.0f);
        weed->state = 4;
        weed->flowerIndex = 8;
        ceBug* runner = Pest("runner", "runner", 0.0f, 0.0f, 5.0f);
        runner->eatenSeedId = earlier;
        runner->bugState = ceBug::STATE_EAT;
        runner->SetReference(ceBug::REF_TARGETFLOWER, weed);
        // Its own position is the target, so no walk stands between the runner and the meal.
        runner->targetPosition = runner->GetPhysicsPosition();
        runner->chowTimer = 3.0f;
        // A single frame of 0.02 s settles it although the chow timer stands at 3 s and the runner
        // has health 5: the weed kills neither by damage points nor at the end of the meal.
        Frame(runner);
        EXPECT_EQ(weed->state, ceFlower::STATE_EMPTY);
        EXPECT_EQ(runner->bugState, ceBug::STATE_DYING);
        ceCollectible* seed = Find<ceCollectible>("seed_dropped");
        if (earlier == -1) {
            EXPECT_EQ(seed, nullptr);
        } else {
            ASSERT_NE(seed, nullptr);
            EXPECT_EQ(seed->GetSubIndex(), earlier);
        }
    }
}

// Bug a looks along +x at b, which stands 10 ahead of it. In the head-on row b looks back at a,
// each has the other in front, and neither waits, so the two cannot block each other for good. In
// the crossing row b looks along +y, a is at its side and not in front, and only a waits.
TEST_F(PestTest, OfTwoCaterpillarsHeadOnTheOneBehindWaits) {
    const struct {
        const char* name;
        cVector otherDirection;
        bool firstWaits, otherWaits;
    } rows[] = {
        {"head-on, equal", cVector(-1.0f, 0.0f, 0.0f), false, false},
        {"crossing", cVector(0.0f, 1.0f, 0.0f), true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Load({});
        // Far enough away that neither bug can arrive during the test and change state for that
        // reason.
        WayPoint("far", 500.0f, 0.0f);
        ceBug* a = Pest("a", "caterpillar", 0.0f, 0.0f);
        ceBug* b = Pest("b", "caterpillar", 10.0f, 0.0f);
        for (ceBug* bug : {a, b}) {
            bug->GoToWaypoint("far");
        }
        // Set after GoToWaypoint, so that the row's directions replace any heading the bugs took
        // towards the waypoint.
        a->SetDirection(cVector(1.0f, 0.0f, 0.0f));
        b->SetDirection(row.otherDirection);
        // The contact is made by hand because no physics pass runs here. Both bugs get the same
        // record, in which a is always the first party, so b has to recognise itself as the
        // second.
        cContact touch;
        touch.hit = true;
        touch.a = a;
        touch.b = b;
        a->GetContacts().Add(touch);
        b->GetContacts().Add(touch);
        Frame(a, 0.001f);
        Frame(b, 0.001f);
        EXPECT_EQ(a->wait > 0.0f, row.firstWaits);
        EXPECT_EQ(b->wait > 0.0f, row.otherWaits);
    }
}

// The originals of 100 and 10 make the factors easy to read: a speed-up gives 400 and 25, which is
// 4 times and 2.5 times, and a slow-down gives 50 and 7.5, which is half and three quarters. Both
// are taken from the originals and not from the current values, so the order of the calls leaves
// no trace.
TEST_F(PestTest, SpeedUpAndSlowDownExcludeEachOtherAndExpire) {
    ceBug* bee = Bee("bee", "bee");
    bee->originalAcceleration = 100.0f;
    bee->originalDirectionFactor = 10.0f;
    cGameInterface* hud = world->GetGameInterface();

    // The running time is longer than the 20 s asked for below, so a call that simply overwrote
    // the timer would be caught. Multiplying the current value twice would give an acceleration of
    // 1600.
    bee->speedUpTimer = 30.0f;
    bee->SpeedUp(20.0f);
    bee->SpeedUp(20.0f);
    EXPECT_FLOAT_EQ(bee->speedUpTimer, 30.0f) << "the longer time is kept";
    EXPECT_FLOAT_EQ(bee->acceleration, 400.0f) << "from the original, not multiplied twice";
    EXPECT_FLOAT_EQ(bee->directionFactor, 25.0f);

    bee->SlowDown();
    EXPECT_FLOAT_EQ(bee->speedUpTimer, 0.0f) << "a slow-down ends the speed-up at once";
    EXPECT_FLOAT_EQ(bee->slowDownTimer, 20.0f);
    EXPECT_FLOAT_EQ(bee->acceleration, 50.0f);
    EXPECT_FLOAT_EQ(bee->directionFactor, 7.5f);
    EXPECT_EQ(hud->GetLatestHintId(), "HINT_BOX_WEED");
    EXPECT_EQ(hud->GetLatestPortrait(), 3);

    // A different hint is put in place as a marker; had the second slow-down shown its hint again,
    // the marker would be gone.
    hud->SetHintText(0, "OTHER");
    bee->slowDownTimer = 5.0f;
    bee->SlowDown();
    EXPECT_EQ(hud->GetLatestHintId(), "OTHER") << "a second hit shows no hint";
    EXPECT_FLOAT_EQ(bee->slowDownTimer, 20.0f) << "and restarts the time";

    // 21 steps of one second outlast the 20 s, and the timer must stop at 0 and not run on to -1.
    for (int i = 0; i < 21; ++i) {
        Step(bee, 1.0f);
    }
    EXPECT_FLOAT_EQ(bee->slowDownTimer, 0.0f);
    EXPECT_FLOAT_EQ(bee->acceleration, 100.0f) << "expiry restores the class's own";
    EXPECT_FLOAT_EQ(bee->directionFactor, 10.0f);
    // A class load during a speed-up runs it on for 45 s with the new class's factors.
    WriteData("Scripts/Bugs/bee_strong.osc", {"sp Acceleration 200", "sp DirectionFactor 4"});
    // The new class brings 200 and 4, which become 800 and 10 with the speed-up factors. The 10 is
    // 4 times 2.5 and only happens to equal the old class's original, so the acceleration is the
    // telling value.
    bee->speedUpTimer = 5.0f;
    bee->SetBugClass("bee_strong", false);
    EXPECT_FLOAT_EQ(bee->speedUpTimer, 45.0f);
    EXPECT_FLOAT_EQ(bee->acceleration, 800.0f);
    EXPECT_FLOAT_EQ(bee->directionFactor, 10.0f);
}

// A talk of 6 s is sampled at 0.5, 2, 5 and 6 s. Full opacity is 207; at 0.5 s and again one
// second before the end it is half of that, 103.5, cut to 103. At 6 s the text is hidden and the
// talk time is exactly 0.
TEST_F(PestTest, TalkFadesInHoldsAndFadesOut) {
    ceBug* bee = Bee("bee", "bee");
    bee->Talk("Hello", 6.0f);
    EXPECT_TRUE(bee->IsTalkingLong());
    const struct {
        float step;
        int alpha;  // -1 hidden
    } frames[] = {{0.5f, 103}, {1.5f, 207}, {3.0f, 103}, {1.0f, -1}};
    float at = 0.0f;
    for (const auto& f : frames) {
        at += f.step;
        SCOPED_TRACE(at);
        Step(bee, f.step);
        cText* text = bee->GetTalkText();
        if (f.alpha < 0) {
            EXPECT_FALSE(text->IsVisible());
            EXPECT_FLOAT_EQ(bee->talkTime, 0.0f);
        } else {
            EXPECT_TRUE(text->IsVisible());
            // The alpha is the top byte of the colour, so the shift leaves a value from 0 to 255.
            EXPECT_EQ(text->GetColor() >> 24, static_cast<uint32_t>(f.alpha));
        }
    }

    // A 2 s talk must not count as long at any time. The question comes before each step, so the
    // very first moment is covered as well.
    bee->Talk("Hi", 2.0f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(bee->IsTalkingLong());
        Step(bee, 0.2f);
    }

    level->SetStringProperty("Type", "menu");
    bee->Talk("Menu", 6.0f);
    EXPECT_FLOAT_EQ(bee->talkTime, 0.0f) << "nothing in a menu level";
}

// The talk and warning texts face the camera in the world: their glyphs are laid out the world's
// way up, each glyph's top edge above its bottom edge (laid out the screen's way, the billboard shows
// the camera its back and nothing is drawn).
TEST_F(PestTest, TheTalkAndWarningTextsAreLaidOutTheWorldsWayUp) {
    ceBug* bee = Bee("bee", "bee");
    bee->Talk("Hello", 6.0f);
    Step(bee, 1.5f);
    for (cText* text : {bee->GetTalkText(), bee->GetWarningText()}) {
        // Both texts get the same visible string, so that the warning text, which nothing has
        // filled in this test, has glyphs to measure too.
        text->SetText("Hi");
        text->Rebuild();
        cModel* glyphs = text->GetGlyphModel();
        // One glyph needs four vertices; this stops the test before the loop below could read past
        // the end of the vertex data.
        ASSERT_GE(glyphs->GetVertexBytesUsed(), 4 * glyphs->GetStride());
        float y[4];
        for (int i = 0; i < 4; ++i) {
            // The y coordinate is the second float of a vertex, hence the offset of one float.
            // Copying the bytes avoids reading a float through a pointer of another type.
            std::memcpy(&y[i], glyphs->GetVertexData() + i * glyphs->GetStride() + sizeof(float),
                        sizeof(float));
        }
        // Vertex 0 lies on the glyph's top edge and vertex 2 on its bottom edge, and y grows
        // upwards in the world's layout.
        EXPECT_GT(y[0], y[2]) << text->GetName().GetText();
    }
}

// Hiding sets the colour to 0 as well as the visibility, and a later frame must restore neither.
// The size is still kept up: a radius of 4 gives a width of 12, three times the radius.
TEST_F(PestTest, AHiddenShadowStaysHiddenButFollowsTheRadius) {
    ceBug* bug = Pest("actor", "caterpillar", 0.0f, 0.0f);
    bug->HideShadow();
    EXPECT_FALSE(bug->GetShadow()->IsVisible());
    EXPECT_EQ(bug->GetShadow()->GetColor(), 0u);
    bug->SetProperty("Radius", 0, 4.0f);
    Frame(bug);
    EXPECT_FLOAT_EQ(bug->GetShadow()->GetWidth(), 12.0f);
    EXPECT_FALSE(bug->GetShadow()->IsVisible());
    EXPECT_EQ(bug->GetShadow()->GetColor(), 0u) << "the frames leave it alone";
}

// The marker is a START entity and not a waypoint. GoToWaypoint accepts it and returns something,
// yet the waypoint reference stays null, so success has to be read from the return value and not
// from the reference.
TEST_F(PestTest, AWalkToAStartMarkerEndsThere) {
    Script({"SpawnEntity home START", "> home", "sp Position 0 0 0", "<"});
    ceBug* pest = Pest("pest", "caterpillar", 0.0f, 0.0f);
    EXPECT_EQ(pest->GoToWaypoint("nowhere"), nullptr);
    EXPECT_NE(pest->bugState, ceBug::STATE_WALK) << "an unknown name changes nothing";
    EXPECT_NE(pest->GoToWaypoint("home"), nullptr);
    EXPECT_EQ(pest->bugState, ceBug::STATE_WALK);
    EXPECT_EQ(pest->GetReference(ceBug::REF_TARGETWP), nullptr);
    // The marker stands where the pest stands, so one frame is enough to arrive; with no waypoint
    // there is no next leg, and the pest waits.
    Frame(pest);
    EXPECT_EQ(pest->bugState, ceBug::STATE_WAIT);
}

}  // namespace
