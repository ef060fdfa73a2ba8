// The level's field rules: pests at their start waypoints within the limits on live pests, weeds in
// empty beds, seeds for the seed boxes, the seed-kind and bed picks of bonus spots (also an order's),
// the power-ups with their hidden pick-ups and effects, the rescue seeds and the automatic spawners.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/cJobHandler.h"
#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceLight.h"
#include "game/HeldJob.h"
#include "game/LevelFixture.h"
#include "game/cProfile.h"
#include "gui/cText.h"
#include "root/cOrbel.h"

namespace {

// The word that the level's next draw turns into a float of value (in [0, 1)).
uint32_t SeedFor(double value) {
    // An odd number is its own inverse modulo 8, so the start value has 3 correct bits. Each step
    // doubles them: 6, 12, 24, 48, which passes the 32 needed; the fifth step changes nothing.
    uint32_t inverse = 69069u;  // Newton's steps for the inverse of the multiplier modulo 2^32
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - 69069u * inverse;
    }
    // The value must stay below 1, since 1.0 would give 2^32, which does not fit the word. 0.5
    // gives 2147483648.
    const uint32_t next = static_cast<uint32_t>(value * 4294967296.0);
    // Undoes the generator's step, next = seed x 69069 + 1 modulo 2^32. The unsigned wrap is
    // wanted: for a value of 0, next - 1 becomes 2^32 - 1 and the product is still right.
    return (next - 1u) * inverse;
}

// Builds the field from script lines and hands back the entities found by name, so each name has
// to be new within its world. Bug classes and weeds load on the job thread, which is why tests
// wait for the jobs before they delete bugs or end.
class LevelRulesTest : public LevelFixture {
protected:
    // As the fixture's, on a level reset as a load resets it: the power-up slots empty.
    void Begin(const std::vector<std::string>& levelLines) {
        // The order matters: the level must be the game's current one before its lines run, and
        // the world must be loaded before the interface can be taken from it.
        Start();
        level = NEW cObservedLevel();
        level->Reset();
        game->SetCurrentLevel(level);
        Run(levelLines);
        Load({});
        hud = world->GetGameInterface();
    }
    void TearDown() override {
        // The base class takes down the world, so loads still working on its entities have to be
        // done first.
        WaitForJobs();
        LevelFixture::TearDown();
    }
    // ASSERT_TRUE needs a function returning void and leaves just this function; on a time-out the
    // calling test is marked failed but runs on.
    static void WaitForJobs() {
        // The engine may be missing when a test stopped before its start, and TearDown still comes
        // through here.
        if (gEngine && gEngine->GetJobHandler()) {
            cJobHandler* jobs = gEngine->GetJobHandler();
            // A running job stays counted until it is done.
            ASSERT_TRUE(WaitFor([&] { return jobs->GetQueuedCount() == 0; }));
        }
    }
    cBody* WayPoint(const std::string& name, const char* property, int value, float x = 0.0f, float y = 0.0f,
                    float z = 0.0f) {
        // "> name" enters the entity, so that the sp lines set its properties and not the level's;
        // "<" leaves it again for the lines that follow.
        Script({"SpawnEntity " + name + " WAYPOINT", "> " + name,
                std::string("sp ") + property + " " + std::to_string(value),
                "sp Position " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z), "<"});
        return Find<cBody>(name.c_str());
    }
    // A bug whose class is set at once, as a saved world restores it.
    ceBug* Bug(const std::string& name, const char* bugClass) {
        Script({"SpawnEntity " + name + " BUG", "> " + name, std::string("SetBugClass ") + bugClass, "<"});
        return Find<ceBug>(name.c_str());
    }
    ceFlower* Bed(const std::string& name, int state = ceFlower::STATE_EMPTY, int species = 0) {
        Script({"SpawnEntity " + name + " FLOWER"});
        ceFlower* bed = Find<ceFlower>(name.c_str());
        // State and species are written straight to the fields, so the bed stands as wanted at
        // once, without growing or loading anything.
        bed->state = state;
        bed->flowerIndex = species;
        return bed;
    }
    ceItem* SeedBox(const std::string& name, int kind) {
        Script({"SpawnEntity " + name + " ITEM", "> " + name, "sp ItemClass seed",
                "sp ItemLevel " + std::to_string(kind), "<"});
        return Find<ceItem>(name.c_str());
    }
    // Keeps the order of the world's children, on which tests rely when they compare the pick-ups
    // by index.
    std::vector<ceCollectible*> Collectibles(const char* prefix) const {
        std::vector<ceCollectible*> found;
        for (int i = 0; i < world->GetChildCount(); ++i) {
            ceCollectible* c = dynamic_cast<ceCollectible*>(world->GetChild(i));
            // rfind with start 0 can match at the very beginning alone, so this tests for the
            // prefix without searching the rest of the name.
            if (c && std::string(c->GetName().GetText()).rfind(prefix, 0) == 0) {
                found.push_back(c);
            }
        }
        return found;
    }
    std::vector<ceBug*> Bugs() const {
        std::vector<ceBug*> bugs;
        for (int i = 0; i < world->GetChildCount(); ++i) {
            if (ceBug* bug = dynamic_cast<ceBug*>(world->GetChild(i))) {
                bugs.push_back(bug);
            }
        }
        return bugs;
    }
    void ClearBugs() {
        // A bug's class may still be loading, so the queue is emptied before the bugs go. Bugs()
        // gathers them into a list first, because deleting while walking the children would shift
        // the indices.
        WaitForJobs();
        for (ceBug* bug : Bugs()) {
            world->DeleteEntity(bug);
        }
    }
    int Spots() const {
        int spots = 0;
        for (int i = 0; i < world->GetChildCount(); ++i) {
            ceFlower* bed = dynamic_cast<ceFlower*>(world->GetChild(i));
            spots += bed && bed->IsBonusSpot() ? 1 : 0;
        }
        return spots;
    }
    // Slot 0 holds the type with all four pick-ups found.
    void Found(int powerUpType) {
        // In PowerUpFound00 to 03 the first digit is the slot and the second the pick-up.
        Run({"sp PowerUpType0 " + std::to_string(powerUpType), "sp PowerUpFound00 1", "sp PowerUpFound01 1",
             "sp PowerUpFound02 1", "sp PowerUpFound03 1"});
    }
    cProfile* Profile() {
        cProfile* profile = NEW cProfile();
        game->SetCurrentProfile(profile);
        return profile;
    }
};

// The first level allows six live pests and level_4_09 twelve. Kind 1, the runner, is also kept
// back by a live caterpillar, and kind 2 by a live runner, while a second runner may join the
// first.
TEST_F(LevelRulesTest, LivePestsLimitTheSpawns) {
    struct Row {
        const char* level;
        int bumblebees;  // live ones already on the field
        int bees;
        const char* other;  // a live pest of that class, or ""
        int kind;
        bool spawned;
    };
    const Row rows[] = {
        {"level_1_01", 5, 0, "", 0, true},
        {"level_1_01", 6, 0, "", 0, false},
        {"level_1_01", 0, 8, "", 0, true},  // bees are no pests
        {"level_4_09", 6, 0, "", 0, true},
        {"level_4_09", 11, 0, "", 0, true},
        {"level_4_09", 12, 0, "", 0, false},
        {"level_1_01", 0, 0, "caterpillar", 1, false},
        {"level_1_01", 0, 0, "caterpillar", 0, true},
        {"level_1_01", 0, 0, "runner", 2, false},
        {"level_1_01", 0, 0, "runner", 1, true},
    };
    Begin({});
    // The two waypoints serve kinds 1 and 0. With a start at hand for both, a refused spawn of
    // either comes from the limit and not from a lack of places.
    WayPoint("start1", "IsBugStart", 1);
    WayPoint("start2", "IsBugStart", 2);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.level) + " " + std::to_string(row.bumblebees) + " " + row.other +
                     " kind " + std::to_string(row.kind));
        ClearBugs();
        level->levelName = row.level;
        for (int i = 0; i < row.bumblebees; ++i) {
            Bug("old_bumblebee" + std::to_string(i), "bumblebee");
        }
        for (int i = 0; i < row.bees; ++i) {
            Bug("bee" + std::to_string(i), "bee");
        }
        if (*row.other) {
            Bug(std::string("old_") + row.other, row.other);
        }
        // The dead bug is there in each row. In the first it makes six bumblebees with five alive,
        // so counting it would refuse a spawn that is expected.
        Bug("dead_bumblebee", "bumblebee")->Kill();  // a dead pest does not count
        const size_t before = Bugs().size();
        EXPECT_EQ(level->SpawnPest(row.kind), row.spawned ? 1 : 0);
        EXPECT_EQ(Bugs().size(), before + (row.spawned ? 1u : 0u));
    }
}

TEST_F(LevelRulesTest, APestStartsAtAWaypointOfItsKind) {
    Begin({});
    EXPECT_EQ(level->SpawnPest(0), 0) << "no start waypoint";
    WayPoint("start1", "IsBugStart", 1, -5.0f, -6.0f);
    // IsBugStart 0 marks no start at all, and the value 1 above does not serve kind 0, so both
    // waypoints are passed over.
    WayPoint("other", "IsBugStart", 0);
    EXPECT_EQ(level->SpawnPest(0), 0) << "no waypoint for a bumblebee";
    WayPoint("start2", "IsBugStart", 2, 5.0f, 6.0f);

    // The job thread is held, so the class loads are still queued when the bugs are read.
    cHeldJob held;
    // Lets the job go on every way out of the test, also when an ASSERT returns early; TearDown
    // would otherwise wait for a job that does not end. Declared after held, it is destroyed
    // before it.
    struct cRelease {
        cHeldJob& job;
        ~cRelease() { job.hold.store(false); }
    } release{held};
    cJobHandler* jobs = gEngine->GetJobHandler();
    jobs->AddJob(&held, 0, "hold");
    // The job must already be running: only then is the thread surely taken and the loads below
    // surely queued behind it.
    ASSERT_TRUE(WaitFor([&] { return held.running.load(); }));
    Run({"spawnpest 0", "spawnpest 0", "spawnpest 1", "spawnpest 3", "spawnpest -1", "spawnpest 1e30"});
    ceBug* first = Find<ceBug>("bumblebee");
    // The second bug of a class gets a number after its name, as the first already holds the plain
    // one.
    ceBug* second = Find<ceBug>("bumblebee1");
    ceBug* runner = Find<ceBug>("runner");
    ASSERT_TRUE(first && second && runner);
    EXPECT_EQ(Bugs().size(), 3u) << "kinds outside 0 to 2 spawn nothing";
    for (ceBug* bug : {first, second, runner}) {
        EXPECT_EQ(bug->playerId, 1);
        EXPECT_GT(bug->GetPendingJobs(), 0) << "its class loads on the job thread";
    }
    EXPECT_FLOAT_EQ(first->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(first->GetPosition().y, 6.0f);
    EXPECT_FLOAT_EQ(runner->GetPosition().x, -5.0f);
    // The runner gets its start waypoint as its first goal and begins in the walking state; the
    // bumblebee gets no goal at its spawn.
    cBody* goal = runner->GetReference(ceBug::REF_TARGETWP);
    ASSERT_NE(goal, nullptr) << "a walking pest starts its walk";
    EXPECT_STREQ(goal->GetName().GetText(), "start1");
    EXPECT_EQ(runner->bugState, ceBug::STATE_WALK);
    EXPECT_EQ(first->GetReference(ceBug::REF_TARGETWP), nullptr);
    EXPECT_TRUE(Logged("Cannot spawn pest kind 3."));
    EXPECT_TRUE(Logged("Cannot spawn pest kind -1."));
    // Must come before the wait, which would otherwise run into its time limit. The class names
    // can be read once the loads are done.
    held.hold.store(false);
    WaitForJobs();
    EXPECT_STREQ(first->GetClassName().GetText(), "bumblebee");
    EXPECT_STREQ(runner->GetClassName().GetText(), "runner");
}

TEST_F(LevelRulesTest, WeedsGrowOnlyInEmptyBeds) {
    Begin({});
    ceFlower* a = Bed("a");
    ceFlower* b = Bed("b");
    ceFlower* growing = Bed("c", ceFlower::STATE_GROWN, 3);
    ceFlower* withered = Bed("d", ceFlower::STATE_WITHERED, 4);
    Run({"spawnweed 1"});
    // The draw decides which of the two beds is taken, so the sum is checked: exactly one of them
    // holds the weed.
    EXPECT_EQ((a->flowerIndex == ceFlower::WEED) + (b->flowerIndex == ceFlower::WEED), 1);
    WaitForJobs();
    // Five are asked for and one empty bed is left. The rest of the count lapses, and the grown
    // and the withered bed keep their species.
    Run({"spawnweed 5"});
    EXPECT_EQ(a->flowerIndex, ceFlower::WEED);
    EXPECT_EQ(b->flowerIndex, ceFlower::WEED) << "each bed takes the weed once, while its load runs";
    EXPECT_EQ(growing->flowerIndex, 3);
    EXPECT_EQ(withered->flowerIndex, 4);
    // With the count followed to its end this line would take two billion rounds.
    Run({"spawnweed 2000000000"});  // no empty bed left: the count ends at once
}

// Kind 2 has a box and gets both its seeds and its flag; kind 5 has none and gets the flag alone.
// The kinds 9, -1 and 1e30 must be turned away before they are used as an index.
TEST_F(LevelRulesTest, AddSeedFillsTheBoxOfItsKindAndMakesTheKindAvailable) {
    Begin({});
    ceItem* box = SeedBox("box", 2);
    Run({"addseed 2 3", "addseed 5 1", "addseed 9 1", "addseed -1 1", "addseed 1e30 1"});
    EXPECT_EQ(box->GetSeeds(), 3);
    EXPECT_TRUE(level->seedAvailable[2]);
    EXPECT_TRUE(level->seedAvailable[5]) << "no box: the flag only";
    // Counting the flags shows that the refused kinds set none: 2 and 5 are the two expected.
    int available = 0;
    for (bool flag : level->seedAvailable) {
        available += flag ? 1 : 0;
    }
    EXPECT_EQ(available, 2);
    EXPECT_TRUE(Logged("Cannot add seeds of kind 9."));
    EXPECT_TRUE(Logged("Cannot add seeds of kind -1."));
}

// The pick steps r places through the available kinds and starts over at the end, which comes to r
// modulo their number. For {1, 2, 6} and r = 4 the remainder is 1, so the second kind, 2, is
// taken. With nothing available the answer is 1.
TEST_F(LevelRulesTest, TheSeedKindPickWalksTheAvailableKinds) {
    struct Row {
        std::vector<int> available;
        int r;  // trunc(draw x 8)
        int kind;
    };
    const Row rows[] = {
        {{}, 0, 1},     {{}, 7, 1},     {{3}, 0, 3},    {{3}, 5, 3}, {{0, 4}, 0, 0},
        {{0, 4}, 1, 4}, {{0, 4}, 2, 0}, {{0, 4}, 7, 4}, {{7}, 7, 7}, {{1, 2, 6}, 4, 2},
    };
    Begin({});
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.r) + " over " + std::to_string(row.available.size()) + " kinds");
        // The flags of the row before would otherwise still take part in the walk.
        for (bool& flag : level->seedAvailable) {
            flag = false;
        }
        for (int kind : row.available) {
            level->seedAvailable[kind] = true;
        }
        // The half puts the draw in the middle of its eighth, so rounding cannot tip it into a
        // neighbour: r = 4 gives 0.5625, and 8 times that is 4.5, truncated to 4.
        level->seed = SeedFor((row.r + 0.5) / 8.0);
        EXPECT_EQ(level->PickSeedKind(), row.kind);
    }
}

TEST_F(LevelRulesTest, BonusSpotsGoToEmptyOrWitheredBedsFirst) {
    Begin({});
    ceFlower* empty = Bed("a");
    ceFlower* withered = Bed("b", ceFlower::STATE_WITHERED, 4);
    ceFlower* grown = Bed("c", ceFlower::STATE_GROWN, 5);
    // The numbers are the count of spots, whether each shows its text, and the kind. Two spots go
    // to the empty and the withered bed, so the grown one gets none although it has no spot
    // either.
    Run({"bonusspot 2 0 6"});
    EXPECT_EQ(empty->instantIndex, 6);
    EXPECT_EQ(withered->instantIndex, 4) << "a bed that is not empty keeps its species";
    EXPECT_EQ(grown->instantIndex, -1);
    EXPECT_TRUE(Texts().empty());

    // None empty or withered without a spot: the other beds without one.
    ceFlower* weed = Bed("d", ceFlower::STATE_GROWN, ceFlower::WEED);
    // Three are asked for, but two beds are left without a spot, hence two texts. The grown bed
    // keeps its species 5 and the weed bed takes kind 2.
    Run({"bonusspot 3 1 2"});
    EXPECT_EQ(grown->instantIndex, 5);
    EXPECT_EQ(weed->instantIndex, 2) << "a weed bed takes the spot's kind";
    EXPECT_EQ(empty->instantIndex, 6) << "a spot stays";
    EXPECT_EQ(Texts().size(), 2u) << "each new spot shows its text";
    Run({"bonusspot 2000000000 0 -1"});  // no bed left without a spot
    EXPECT_EQ(Spots(), 4);

    for (int tutorial : {1, 2}) {
        // Each round adds an empty bed, so the unchanged count comes from TutorialLevel and not
        // from a lack of beds.
        Bed("e" + std::to_string(tutorial));
        Run({"sp TutorialLevel " + std::to_string(tutorial), "bonusspot 1 0 -1"});
        EXPECT_EQ(Spots(), 4) << "none in TutorialLevel " << tutorial;
    }
    Run({"sp TutorialLevel 3", "bonusspot 1 0 -1"});
    EXPECT_EQ(Spots(), 5);
}

TEST_F(LevelRulesTest, ACompletedOrderMarksSpotsByItsFullJarsAndPaysTheTrophyValue) {
    struct Row {
        int jars;  // order jars standing full
        int tutorial;
        int spots;
    };
    // n full jars give 2n - 1 spots: 1, 3 and 5. TutorialLevel 2 suppresses them, while 3 gives
    // the usual number and adds a hint.
    const Row rows[] = {{1, 0, 1}, {2, 0, 3}, {3, 0, 5}, {3, 2, 0}, {2, 3, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.jars) + " jars, TutorialLevel " + std::to_string(row.tutorial));
        // The order's last two numbers are a bonus of 50 and a time bonus of 0, so the payment is
        // exactly 50 however much time is left.
        Begin({"OrderSetup 0 0 1 2 60 100 50 0", "setorder 0 100",
               "sp TutorialLevel " + std::to_string(row.tutorial), "sp DayTime 1000"});
        cProfile* profile = Profile();
        // Eight beds are more than the five spots of the largest row, so the beds do not limit the
        // count.
        for (int i = 0; i < 8; ++i) {
            Bed("bed" + std::to_string(i));
        }
        Play();
        level->orderTimer = 0.001f;
        Frames(1);
        ASSERT_GT(level->GetOrderTimeOut(), 0.0f);
        for (int i = 0; i < 3; ++i) {
            // The other jars stay called and empty. They do not hold up completion: the order pays
            // with one jar standing full.
            world->GetJar(i)->state = i < row.jars ? ceJar::STATE_STANDING : ceJar::STATE_CALLED;
            world->GetJar(i)->fillLevel = i < row.jars ? ceJar::SLOTS : 0;
        }
        Frames(1);
        EXPECT_EQ(Spots(), row.spots);
        EXPECT_FLOAT_EQ(profile->GetProperty("TrophyValue3"), 50.0f);
        EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), 50.0f);
        if (row.tutorial == 3) {
            EXPECT_STREQ(hud->GetLatestHintId().GetText(), "HINT_BOX_BONUSSPOT");
            EXPECT_EQ(hud->GetLatestPortrait(), 0);
        }
        delete game;
        game = nullptr;
    }
}

TEST_F(LevelRulesTest, InitPowerUpHidesFourPickUpsForAFreeSlot) {
    Begin({});
    // Five places for four pick-ups leave the draw a choice. They lie 10 apart in x, so comparing
    // x is enough to tell them apart.
    for (int i = 0; i < 5; ++i) {
        WayPoint("hide" + std::to_string(i), "IsHidden", 2, 10.0f * i, 0.0f, -2.0f);
    }
    WayPoint("tutorialplace", "IsHidden", 1);
    Run({"initpowerup 0", "initpowerup 0"});
    EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType0"), 0.0f);
    EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType1"), 6.0f) << "the same type twice fills one slot";
    std::vector<ceCollectible*> pickUps = Collectibles("hidden");
    ASSERT_EQ(pickUps.size(), 4u);
    std::vector<float> places;
    for (int i = 0; i < 4; ++i) {
        ceCollectible* c = pickUps[i];
        EXPECT_EQ(c->GetClassID(), ceCollectible::CLASS_POWERUP);
        EXPECT_EQ(c->GetSubIndex(), i);
        EXPECT_EQ(std::string(c->texture.GetText()), "gui/main/hidden_rain_point_0" + std::to_string(i + 1));
        EXPECT_TRUE(c->Collides());
        // The places are at z -2 and the pick-up 1.5 above, up being -z. One at the tutorial's
        // place, at z 0, would show -1.5 instead.
        EXPECT_FLOAT_EQ(c->GetPosition().z, -3.5f) << "above its place";
        EXPECT_FLOAT_EQ(c->GetPosition().y, 0.0f);
        for (float x : places) {
            EXPECT_NE(x, c->GetPosition().x) << "each at a place of its own";
        }
        places.push_back(c->GetPosition().x);
    }
    Run({"initpowerup 3"});
    pickUps = Collectibles("hidden");
    // Eight pick-ups share five places, so the places differ within one power-up but can repeat
    // between two.
    ASSERT_EQ(pickUps.size(), 8u);
    EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType1"), 3.0f);
    // The sub-index is slot x 4 + pick-up, so slot 1 holds 4 to 7.
    EXPECT_EQ(pickUps[4]->GetSubIndex(), 4);
    EXPECT_EQ(pickUps[7]->GetSubIndex(), 7);
    EXPECT_STREQ(pickUps[4]->texture.GetText(), "gui/main/hidden_money_point_01");

    // Refused types change nothing.
    Run({"initpowerup 6", "initpowerup -1", "initpowerup 1e30"});
    // 6 is the value that marks an empty slot, which is why it cannot be a type.
    EXPECT_TRUE(Logged("Cannot start power-up type 6."));
    EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType2"), 6.0f);

    // The main tutorial hides only at its own places: with one of them, the slot is set and no
    // pick-up comes, so it can never be used.
    level->levelName = "tutorial_x";
    Run({"sp TutorialLevel 1", "initpowerup 5"});
    EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType2"), 5.0f);
    EXPECT_EQ(Collectibles("hidden").size(), 8u);
    EXPECT_TRUE(Logged("Level 'tutorial_x' has 1 hidden places, fewer than four"));
    // The slot filled just before without any pick-ups still counts as taken, so all three are
    // full.
    Run({"initpowerup 4"});
    EXPECT_EQ(Collectibles("hidden").size(), 8u) << "no slot free";
}

TEST_F(LevelRulesTest, APowerUpWorksOnceAllFourPickUpsAreFound) {
    Begin({});
    // Pick-up 02 is the one left out. The money goal is set so that a payment, had the power-up
    // worked, would show in LevelMoney.
    Run({"sp PowerUpType0 3", "sp PowerUpFound00 1", "sp PowerUpFound01 1", "sp PowerUpFound03 1",
         "sp MoneyGoal 1000"});
    level->UsePowerUp(0);
    EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), 0.0f) << "one pick-up still hidden";
    EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType0"), 3.0f);
    level->UsePowerUp(1);  // an empty slot
    level->UsePowerUp(3);
    level->UsePowerUp(-1);
    EXPECT_TRUE(Logged("Cannot use power-up slot 3."));
    EXPECT_TRUE(Logged("Cannot use power-up slot -1."));
    EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), 0.0f);
}

TEST_F(LevelRulesTest, EachPowerUpHasItsEffectAndEmptiesItsSlot) {
    struct Row {
        int powerUpType;
        uint32_t flash;
    };
    const Row rows[] = {{0, 0xFF0000FFu}, {1, 0xFFFF6000u}, {2, 0xFF00FF00u},
                        {3, 0xFFFFCFC0u}, {4, 0xFFC0FF80u}, {5, 0xFFFF8060u}};
    for (const Row& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.powerUpType));
        Begin({"sp MoneyGoal 1005", "sp DayTime 50", "sp CompletionLevel_PowerUp 1"});
        cProfile* profile = Profile();
        // Starting from 7 shows that the money is added to the trophy value and does not replace
        // it.
        profile->SetProperty("TrophyValue3", 0, 7.0f);
        ceBug* bee = Bug("bee", "bee");
        ceBug* pest = Bug("pest", "caterpillar");
        pest->health = 30.0f;
        // The dropped seeds of type 5 need a seed place to fly to.
        WayPoint("place", "IsSeedPlace", 1);
        level->orderTimeOut = 50.0f;
        level->orderTimeOutMax = 68.0f;
        level->waitMode = cLevel::WAIT_NONE;
        Found(row.powerUpType);
        // Called directly, with no frame in between, so the clock and the order's time can be
        // compared exactly.
        level->UsePowerUp(0);

        EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType0"), 6.0f);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(level->GetProperty(("PowerUpFound0" + std::to_string(i)).c_str()), 0.0f);
        }
        ceLight* light = world->GetExplosionLight();
        EXPECT_EQ(light->flashColour, row.flash);
        EXPECT_EQ(light->flashForm, 0);
        EXPECT_FLOAT_EQ(light->flashIntensity, 50.0f);
        EXPECT_FLOAT_EQ(light->flashReach, 150.0f);
        EXPECT_FLOAT_EQ(light->life, 1.0f);
        EXPECT_FLOAT_EQ(light->GetPosition().z, -50.0f);

        EXPECT_EQ(level->rainTimer != 0.0f, row.powerUpType == 0);
        EXPECT_FLOAT_EQ(level->GetProperty("CompletionLevel_PowerUp"), row.powerUpType == 0 ? 2.0f : 1.0f);
        EXPECT_FLOAT_EQ(bee->speedUpTimer, row.powerUpType == 1 ? 20.0f : 0.0f);
        EXPECT_FLOAT_EQ(pest->speedUpTimer, 0.0f) << "pests are not sped up";
        // The health drops by 10, from 30 to 20.
        EXPECT_FLOAT_EQ(pest->health, row.powerUpType == 2 ? 20.0f : 30.0f);
        // The payment is a tenth of the money goal: 1005 gives 100.5. The text further down shows
        // it cut to whole dollars, +$100.
        EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), row.powerUpType == 3 ? 100.5f : 0.0f);
        EXPECT_FLOAT_EQ(profile->GetProperty("TrophyValue3"), row.powerUpType == 3 ? 107.5f : 7.0f);
        // 30 s are added: 50 becomes 80 on the clock. The order would reach 80 too but stops at
        // its maximum of 68.
        EXPECT_FLOAT_EQ(level->GetProperty("DayTime"), row.powerUpType == 4 ? 80.0f : 50.0f);
        EXPECT_FLOAT_EQ(level->GetOrderTimeOut(), row.powerUpType == 4 ? 68.0f : 50.0f)
            << "up to its maximum";
        EXPECT_EQ(Collectibles("seed_dropped").size(), row.powerUpType == 5 ? 3u : 0u);
        const std::vector<ceTextHolder*> texts = Texts();
        if (row.powerUpType >= 3) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_FALSE(texts[0]->inWorld);
            EXPECT_FLOAT_EQ(texts[0]->position.y, row.powerUpType == 4 ? 128.0f : 200.0f);
            EXPECT_FLOAT_EQ(texts[0]->size, 64.0f);
            if (row.powerUpType == 3) {
                EXPECT_EQ(texts[0]->GetText()->GetText(), "+$100");
            }
        } else {
            EXPECT_TRUE(texts.empty());
        }
        delete game;
        game = nullptr;
    }
}

// A wait for money is left alone, as more time does not bring it nearer. The other modes become a
// timed wait with 30 s added to their value: 5 becomes 35, and a shop wait of 0 becomes 30.
TEST_F(LevelRulesTest, TheTimePowerUpAddsToTheScriptWait) {
    struct Row {
        int waitMode;
        float waitValue;
        int modeAfter;
        float valueAfter;
    };
    const Row rows[] = {
        {cLevel::WAIT_SHOP, 0.0f, cLevel::WAIT_TIME, 30.0f},
        {cLevel::WAIT_MONEY, 500.0f, cLevel::WAIT_MONEY, 500.0f},
        {cLevel::WAIT_TIME, 5.0f, cLevel::WAIT_TIME, 35.0f},
        {cLevel::WAIT_TIME, 0.0f, cLevel::WAIT_TIME, 30.0f},  // an endless "wait 0" ends
        {cLevel::WAIT_NONE, 0.0f, cLevel::WAIT_TIME, 30.0f},
    };
    Begin({});
    for (const Row& row : rows) {
        SCOPED_TRACE("wait mode " + std::to_string(row.waitMode));
        level->waitMode = row.waitMode;
        level->waitValue = row.waitValue;
        // Each use empties the slot, so it is filled again for every row.
        Found(4);
        level->UsePowerUp(0);
        EXPECT_EQ(level->waitMode, row.modeAfter);
        EXPECT_FLOAT_EQ(level->waitValue, row.valueAfter);
    }
    EXPECT_FLOAT_EQ(level->GetOrderTimeOut(), 0.0f) << "no order runs: its time stays 0";
}

TEST_F(LevelRulesTest, RescueSeedsFlyTowardTheNearestSeedPlace) {
    Begin({});
    // With a single kind available the pick cannot vary, so all three seeds must be of kind 4.
    level->seedAvailable[4] = true;
    WayPoint("far", "IsSeedPlace", 1, -200.0f, -200.0f);
    WayPoint("near", "IsSeedPlace", 1, -20.0f, -5.0f);
    WayPoint("plain", "IsSeedPlace", 0, -20.0f, -5.0f);
    // Exactly 2 s is already too late; at 3 s the seeds come.
    Run({"sp DayTime 2"});
    level->DropSeeds();
    EXPECT_TRUE(Collectibles("seed_dropped").empty()) << "not in the last two seconds";
    EXPECT_TRUE(Texts().empty());

    Run({"sp DayTime 3"});
    level->DropSeeds();
    const std::vector<ceCollectible*> seeds = Collectibles("seed_dropped");
    ASSERT_EQ(seeds.size(), 3u);
    for (ceCollectible* s : seeds) {
        EXPECT_EQ(s->GetClassID(), ceCollectible::CLASS_SEED);
        EXPECT_EQ(s->GetSubIndex(), 4);
        const cVector p = s->GetPosition();
        // The start lies within 20 of the place at (-20, -5): x from -40 up to but not including
        // 0, y from -25 up to 15. The end lies within 3 of it, and the fall goes from z -50 to -1.
        EXPECT_GE(p.x, -40.0f);
        EXPECT_LT(p.x, 0.0f);
        EXPECT_GE(p.y, -25.0f);
        EXPECT_LT(p.y, 15.0f);
        EXPECT_FLOAT_EQ(p.z, -50.0f);
        EXPECT_FLOAT_EQ(s->startPosition.x, p.x);
        EXPECT_NEAR(s->endPosition.x, -20.0f, 3.0f);
        EXPECT_NEAR(s->endPosition.y, -5.0f, 3.0f);
        EXPECT_FLOAT_EQ(s->endPosition.z, -1.0f);
        EXPECT_FLOAT_EQ(s->maxFlyTime, 1.5f);
        EXPECT_EQ(s->state, 2);
        EXPECT_EQ(s->GetTarget(), nullptr);
        EXPECT_TRUE(s->Collides());
    }
    EXPECT_EQ(world->GetExplosionLight()->flashColour, 0xFFFF8060u);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_FLOAT_EQ(Texts()[0]->position.x, static_cast<float>(HalfWidth()) - 800.0f);
    EXPECT_FLOAT_EQ(Texts()[0]->position.y, 200.0f);
}

TEST_F(LevelRulesTest, TheSpawnersRunOnTheirTimersWhileTheLevelPlays) {
    // The first two numbers of each line are the shortest and longest wait, here both 1 s. The
    // weights after them leave one outcome each, type 3 and kind 1, and the last line asks for two
    // weeds at a time.
    Begin({"autopowerup 1 1 0 0 0 100 0 0", "autospawnpests 1 1 0 100 0", "autospawnweed 1 1 2"});
    WayPoint("start1", "IsBugStart", 1);
    ceFlower* beds[3] = {Bed("a"), Bed("b"), Bed("c")};
    // Two seconds would be enough for each timer to run out, so the empty slot shows that they
    // stand still before play.
    Frames(100);
    EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType0"), 6.0f) << "not outside play";
    Play();
    // 45 frames are 0.9 s, short of the wait. Ten more make 1.1 s, past the first round but well
    // before a second, hence exactly one bug.
    Frames(45);  // the first frame arms the timers at 1 s
    EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType0"), 6.0f);
    EXPECT_TRUE(Bugs().empty());
    Frames(10);
    EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType0"), 3.0f);
    ASSERT_EQ(Bugs().size(), 1u);
    EXPECT_STREQ(Bugs()[0]->GetName().GetText(), "runner");
    int weeds = 0;
    for (ceFlower* bed : beds) {
        weeds += bed->flowerIndex == ceFlower::WEED ? 1 : 0;
    }
    EXPECT_EQ(weeds, 2);
    WaitForJobs();

    // Weights without a positive value draw nothing; the timer still runs.
    Run({"autopowerup 1 1 0 0 0 0 0 0", "sp PowerUpType0 6"});
    // The lowest value seen proves that the timer ran: 120 frames are 2.4 s, enough for a full
    // round of 1 s to come down close to 0.
    float lowest = 1.0f;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        lowest = std::min(lowest, level->powerUpTimer);
    }
    EXPECT_FLOAT_EQ(level->GetProperty("PowerUpType0"), 6.0f);
    EXPECT_LT(lowest, 0.05f);
    // With every slot taken the power-up timer does not run.
    Run({"autopowerup 1 1 100 0 0 0 0 0", "sp PowerUpType0 1", "sp PowerUpType1 2", "sp PowerUpType2 4"});
    // Were the timer running, the first frame would arm it at 1 s, so a value still at 0 shows
    // that it was left alone.
    level->powerUpTimer = 0.0f;
    Frames(60);
    EXPECT_FLOAT_EQ(level->powerUpTimer, 0.0f);
    WaitForJobs();
}

TEST_F(LevelRulesTest, SeedsPaidAtTheEndOfTheClockCountForTheTrophyValue) {
    Begin({"sp DayTime 1.5", "starttimer"});
    cProfile* profile = Profile();
    // Four seeds of kind 1 bring 20, that is 5 each. After the one frame below the clock still
    // shows 1.48 s, so the payment comes before it reaches 0.
    SeedBox("box", 1)->AddSeeds(4);
    Play();
    Frames(1);
    EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), 20.0f);
    EXPECT_FLOAT_EQ(profile->GetProperty("TrophyValue3"), 20.0f);
}

// The day ends (its banner and the saved sum) while its clock still shows under a second; a closing
// level's script runs the rules on under the result. An order filled, seeds left in a box and a
// money power-up then pay nothing: the results show the banner's sum.
TEST_F(LevelRulesTest, NothingIsPaidOnceTheDayIsOver) {
    // The wait of 500 s keeps a second order from starting after the first one ends.
    Begin({"OrderSetup 0 0 -1 -1 60 100 50 0", "setorder 0 100", "setorderwait 500 500", "sp DayTime 100",
           "sp MoneyGoal 200", "sp MoneyExpert 400", "starttimer", "start"});
    cProfile* profile = Profile();
    profile->Load("profile0");
    Play();
    level->orderTimer = 0.001f;
    Frames(1);
    ASSERT_GT(level->GetOrderTimeOut(), 0.0f);
    level->SetProperty("LevelMoney", 0, 150.0f);
    // Half a second reads as 0:00 on the clock, which ends the day although the level's own value
    // is still above 0.
    level->SetProperty("DayTime", 0, 0.5f);
    hud->Update(0.02f, 0.02f);
    ASSERT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT) << "the day ends at 0:00 on the clock";
    // Read after the day's end, so a later payment would show as a difference.
    const float trophy = profile->GetProperty("TrophyValue3");
    EXPECT_FLOAT_EQ(profile->GetProperty("TotalMoney"), 150.0f);

    level->waitMode = cLevel::WAIT_TIME;  // the script runs on, so do the rules
    level->waitValue = 10.0f;
    // Now all three sources are ready to pay: 50 for the order, 20 for the seeds and 20, a tenth
    // of the goal, for the power-up. Any of them would move LevelMoney from 150.
    world->GetJar(0)->state = ceJar::STATE_STANDING;
    world->GetJar(0)->fillLevel = ceJar::SLOTS;
    SeedBox("box", 1)->AddSeeds(4);
    Found(3);
    Frames(1);
    level->UsePowerUp(0);
    Frames(5);
    for (const ceTextHolder* text : Texts()) {
        ASSERT_NE(text->GetText(), nullptr);
        EXPECT_NE(std::string(text->GetText()->GetText().GetText()).rfind("+$", 0), 0u)
            << "no sum shown where nothing is paid";
    }
    EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), 150.0f);
    EXPECT_FLOAT_EQ(profile->GetProperty("TrophyValue3"), trophy);
    EXPECT_FLOAT_EQ(level->GetProperty("Stat_CompletedOrders"), 0.0f);
    EXPECT_FLOAT_EQ(level->GetOrderTimeOut(), 0.0f) << "the order ended all the same";
}

// State 1 is locked, 2 offered and 3 owned. The command raises an item to 2 but does not lower an
// owned one, and an item the profile has no state for yet is offered as well.
TEST_F(LevelRulesTest, UnlockItemOffersALockedItemOnTheCurrentProfile) {
    Begin({"unlockitem shed"});  // no profile: nothing
    cProfile* profile = Profile();
    profile->SetItemState("hive", 3);
    profile->SetItemState("old", 1);
    Run({"unlockitem shed", "unlockitem hive", "unlockitem old"});
    EXPECT_EQ(profile->GetItemState("shed"), 2);
    EXPECT_EQ(profile->GetItemState("hive"), 3) << "an owned item stays owned";
    EXPECT_EQ(profile->GetItemState("old"), 2);
}

}  // namespace
