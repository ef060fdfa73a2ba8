// Bugs in a world: property commits, the set-up, the class load on the job thread, the saved form,
// the command queue with its cancels and scores, and the behaviour states.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/MathUtil.h"
#include "engine/cJobHandler.h"
#include "entities/BugFixture.h"
#include "entities/ceAnimated.h"
#include "entities/ceTextHolder.h"
#include "game/HeldJob.h"
#include "game/cGameInterface.h"
#include "gui/cText.h"
#include "root/cOrbel.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSkin.h"
#include "scene/cSprite.h"

namespace {

using enum ceBug::State;

// The test rig with a "grab" node, as the bug and its props look for it.
void WriteRigWithGrab(const std::string& dataFolder) {
    // The quotes keep paths with spaces in one piece for the shell, and the tool's normal output
    // is dropped so that it does not mix with the test log.
    const std::string command = std::string("'") + MODELTOOL_BINARY + "' rig '" + dataFolder + "' >/dev/null";
    // A failed assertion leaves only this helper. The calling test goes on and then fails at its
    // own check of the model.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class BugTest : public BugFixture {};

// ---------------------------------------------------------------------------------------------------
// Properties and set-up

TEST_F(BugTest, CommitsConvertAndReactByProperty) {
    ceBug* bug = Bee("bee1");
    ceFlower* bed = Bed("bed1");
    // Set beforehand, so that the commit of the player id has something to clear.
    bug->returning = true;
    // The fraction is cut off and not rounded, so 7.9 becomes 7.
    bug->SetProperty("Save_PlayerID", 0, 7.9f);
    EXPECT_EQ(bug->playerId, 7);
    EXPECT_FALSE(bug->returning) << "setting the player id clears Returning";

    bug->SetStringProperty("TextColorTop", "ff00ff");
    // Six hex digits fill the three colour bytes and leave the top byte at 0. Reading back gives
    // the same six digits, without that byte.
    EXPECT_EQ(bug->textColorTop, 0x00FF00FFu);
    EXPECT_STREQ(bug->GetStringProperty("TextColorTop").GetText(), "ff00ff");
    EXPECT_STREQ(bug->GetStringProperty("TextColorBottom").GetText(), "ffffff") << "the default reads back";

    bug->SetStringProperty("Save_CommandTargetID", "bed1");
    EXPECT_EQ(bug->GetReference(ceBug::REF_COMMANDTARGET), bed);
    // A name that no entity bears leaves the reference null, and the property then reads back as
    // empty text instead of repeating the unknown name.
    bug->SetStringProperty("Save_CollectibleID", "nobody");
    EXPECT_EQ(bug->GetReference(ceBug::REF_COLLECTIBLE), nullptr);
    EXPECT_STREQ(bug->GetStringProperty("Save_CollectibleID").GetText(), "");

    // Saved integers never convert undefined values.
    const struct {
        const char* property;
        float value;
        int32_t expected;
    } integers[] = {
        {"Save_BugState", std::numeric_limits<float>::quiet_NaN(), 0},
        {"Save_WaterAmount", 1e20f, INT32_MAX},
        {"Save_EatenSeedID", -1e20f, INT32_MIN},
        {"Save_CompostAmount", 2.9f, 2},
    };
    for (const auto& row : integers) {
        bug->SetProperty(row.property, 0, row.value);
        // A float cannot hold INT32_MAX exactly; the nearest value is 2147483648, one too many for
        // the type. The value read back therefore needs the same limiting conversion and not a
        // plain cast.
        EXPECT_EQ(TruncateToInt(bug->GetProperty(row.property)), row.expected) << row.property;
    }
    // The middle argument picks the component of a vector property: 2 is z.
    bug->SetProperty("Save_BasePosition", 2, -4.0f);
    EXPECT_FLOAT_EQ(bug->GetBasePosition().z, -4.0f);
}

TEST_F(BugTest, ModelAnimationsTintsAndShadowFollowTheirProperties) {
    // The files have to exist before the model property is set, since that commit loads the model
    // at once.
    WriteRigWithGrab(work.Path() + "/Data");
    ceBug* bug = Bee("bee1");
    bug->SetStringProperty("Model", "test/rig");
    cAnimatedObject* model = bug->GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->GetNodeCount(), 0);
    bug->SetStringProperty("AnimIdle2", "0");
    bug->SetStringProperty("AnimIdle", "");
    bug->SetStringProperty("AnimWalk", "test/rig_bend");
    cBone* node = model->GetNode(0);
    ASSERT_NE(node, nullptr);
    // A track may be absent or present without keys, and both count as not loaded. That is why
    // each check looks at the pointer and at the key count.
    EXPECT_TRUE(node->FindTrack(0) && node->FindTrack(0)->GetKeyCount() > 0) << "walk into track 0";
    EXPECT_FALSE(node->FindTrack(1) && node->FindTrack(1)->GetKeyCount() > 0) << "\"\" loads nothing";
    EXPECT_FALSE(node->FindTrack(2) && node->FindTrack(2)->GetKeyCount() > 0) << "\"0\" loads nothing";

    // Committing the timer starts the tint on the skins, without any update of the bug.
    bug->SetProperty("Save_SlowDownTimer", 0, 3.0f);
    int skins = 0;
    for (int i = 0; i < model->GetNodeCount(); ++i) {
        if (cSkin* skin = cAnimatedObject::GetSkin(model->GetNode(i))) {
            ++skins;
            // Two seconds run well past the one-second change, so the colour read next is the
            // final one.
            skin->Update(2.0f);
            EXPECT_EQ(skin->GetColor(), 0xFFCF30FFu) << "the slow-down tint after its second";
        }
    }
    // Without this check a model that has no skins would pass the loop above without testing
    // anything.
    EXPECT_GT(skins, 0);

    bug->SetProperty("Radius", 0, 2.0f);
    EXPECT_FLOAT_EQ(bug->GetRadius(), 2.0f);
    EXPECT_FLOAT_EQ(bug->GetProperty("Radius"), 2.0f);
    EXPECT_FLOAT_EQ(bug->GetShadow()->GetWidth(), 6.0f) << "the shadow is 3 radii across";
}

// A larger interval stands for less frequent skinning, and 0 is what a fast flyer or a bug under
// the cinematic bars gets. The rows for walkers differ in a single field where possible: the
// flying flag alone turns a waiting walker's 2 into 3, and so does walking in place of waiting.
TEST_F(BugTest, TheSkinningRateFollowsSpeedStateAndTheCinematicBars) {
    WriteRigWithGrab(work.Path() + "/Data");
    const struct {
        const char* name;
        bool canFly, flying, bars;
        ceBug::State state;
        float speed;
        int interval;
    } rows[] = {
        {"slow flyer", true, true, false, STATE_WAIT, 0.0f, 2},
        {"fast flyer", true, true, false, STATE_WAIT, 50.0f, 0},
        {"under the bars", true, true, true, STATE_WAIT, 0.0f, 0},
        {"walker waiting", false, false, false, STATE_WAIT, 0.0f, 2},
        {"walker waiting, flying flag", false, true, false, STATE_WAIT, 0.0f, 3},
        {"walker walking slowly", false, false, false, STATE_WALK, 0.0f, 3},
        {"walker in another state", false, false, false, STATE_GOTOITEM, 0.0f, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Load({});
        ceBug* bug = Bee("bee1");
        bug->SetStringProperty("Model", "test/rig");
        bug->canFly = row.canFly;
        bug->flying = row.flying;
        bug->bugState = row.state;
        bug->activeMode = 1;
        if (row.state == STATE_WALK) {
            bug->targetPosition = cVector(500.0f, 0.0f, 0.0f);  // still on its way, waiting
            bug->wait = 5.0f;
        }
        // Set in every row, also to false, so that bars shown for one row cannot stay up for the
        // next.
        world->GetGameInterface()->SetLetterbox(row.bars, true);
        // The speed is written last before the step, because the step derives the interval from
        // it.
        bug->SetVelocity(cVector(row.speed, 0.0f, 0.0f));
        Step(bug, 0.01f);
        cAnimatedObject* model = bug->GetModel();
        int checked = 0;
        for (int i = 0; i < model->GetNodeCount(); ++i) {
            if (cSkin* skin = cAnimatedObject::GetSkin(model->GetNode(i))) {
                EXPECT_EQ(skin->GetSkinInterval(), row.interval);
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
    }
}

TEST_F(BugTest, InitBuildsTheSubObjectsAndTheCarriedPropsAsHiddenWorldEntities) {
    ceBug* bug = Bee("bee1");
    // Spawning and restoring do not step the state, so the bug is still where its set-up left it.
    EXPECT_EQ(bug->bugState, STATE_START);
    EXPECT_TRUE(bug->FindGroup("Bugs") && bug->FindGroup("PhysicsEntities"));
    EXPECT_FALSE(bug->GetHoverMarker()->IsVisible());
    EXPECT_TRUE(bug->GetShadow()->IsVisible());
    EXPECT_FALSE(bug->GetTalkText()->IsVisible());
    EXPECT_FALSE(bug->GetWarningText()->IsVisible());
    const char* names[3] = {"can_small", "can_big", "compost_bag"};
    for (int i = 0; i < 3; ++i) {
        ceAnimated* prop = bug->GetProp(i);
        ASSERT_NE(prop, nullptr) << names[i];
        // Finding a prop by its own name shows that it is a real entity of the world and not just
        // a part of the bug. It is kept out of saved games, since every bug builds its props anew
        // in its set-up.
        EXPECT_EQ(world->FindEntity(prop->GetName()), prop);
        EXPECT_TRUE(prop->IsBusy());
        EXPECT_FALSE(prop->IsSaveable());
    }
    // The props die within the call itself; no world update is needed in between.
    bug->Kill();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(bug->GetProp(i)->IsDead()) << "a removed bug takes its props along";
    }

    ceBug* other = Bee("bee2");
    // The pointers are copied before the despawn, because the bug must not be asked for its props
    // once it is gone.
    ceAnimated* props[3] = {other->GetProp(0), other->GetProp(1), other->GetProp(2)};
    Script({"DespawnEntity bee2"});
    for (ceAnimated* prop : props) {
        EXPECT_TRUE(prop->IsDead()) << "also when the bug is despawned";
    }
}

// Blocks the job thread with a job that waits for a flag, so the class load stays queued and the
// time before it can be inspected at leisure. Releasing the flag lets the load run, after which
// the bug has its new class but remains busy until its own next update.
TEST_F(BugTest, AnAsyncClassLoadWaitsForTheJobThreadAndTheFirstUpdateEndsTheSuspension) {
    WriteData("Scripts/Bugs/bumblebee.osc", {"sp MaxHealth 4", "sp CanFly 1"});
    ceBug* bug = Bee("bee1", "bee");
    cHeldJob held;
    cJobHandler* jobs = gEngine->GetJobHandler();
    jobs->AddJob(&held, 0, "hold");
    // Waits until the thread has really taken the holding job. Only then is it certain that a job
    // added later stays behind it.
    ASSERT_TRUE(WaitFor([&] { return held.running.load(); }));

    bug->SetBugClass("bumblebee", true);
    EXPECT_STREQ(bug->GetClassName().GetText(), "bee");
    EXPECT_TRUE(bug->IsBee()) << "still the old class";
    EXPECT_FALSE(bug->IsClassReady());
    EXPECT_TRUE(bug->IsBusy());
    // The only bug in the world is loading, so there is no candidate at all, although its old
    // class is still a bee's.
    EXPECT_EQ(ceBug::PickBee(STATE_WATER), nullptr) << "a loading bug is never picked";

    ceBug* killed = Bee("bee2", "bee");
    killed->SetBugClass("bumblebee", true);
    killed->Kill();
    // An update normally lets a dead bug be removed. Here the pending job still refers to it, so
    // deleting it now would leave the job with a dangling pointer.
    killed->Update(0.01f, 0.01f);
    EXPECT_FALSE(killed->IsRemovable()) << "its class job still waits for it";

    held.hold.store(false);
    // The queue count includes the running job, so 0 means that the holding job has ended too. The
    // bug's own count is checked as well, since it shows that the load has been finished for this
    // bug.
    ASSERT_TRUE(WaitFor([&] { return jobs->GetQueuedCount() == 0 && bug->GetPendingJobs() == 0; }));
    ASSERT_EQ(killed->GetPendingJobs(), 0);
    // The removal is decided in an update, so the dead bug needs another one now that its job is
    // done.
    killed->Update(0.01f, 0.01f);
    EXPECT_TRUE(killed->IsRemovable());
    EXPECT_TRUE(bug->IsClassReady());
    EXPECT_FALSE(bug->IsBee());
    // The new class script sets a maximum of 4, and the load also fills the health up to it.
    EXPECT_FLOAT_EQ(bug->health, 4.0f);
    EXPECT_TRUE(bug->IsBusy());
    // The job thread never ends the suspension itself; that is left to the next update of the bug.
    bug->Update(0.01f, 0.01f);
    EXPECT_FALSE(bug->IsBusy());
}

TEST_F(BugTest, ABugDespawnedWithItsClassLoadQueuedIsNeverReachedByIt) {
    WriteData("Scripts/Bugs/bumblebee.osc", {"sp MaxHealth 4"});
    cHeldJob held;
    cJobHandler* jobs = gEngine->GetJobHandler();
    jobs->AddJob(&held, 0, "hold");
    ASSERT_TRUE(WaitFor([&] { return held.running.load(); }));
    Bee("bee1", "bee")->SetBugClass("bumblebee", true);
    Bee("bee2", "bee")->SetBugClass("bumblebee", true);
    Script({"DespawnEntity bee1"});
    // Three jobs were there: the holding one, which counts although it is running, and one for
    // each bug. Despawning the first bug takes its load out of the queue.
    EXPECT_EQ(jobs->GetQueuedCount(), 2);
    world->ClearWorld();
    EXPECT_EQ(jobs->GetQueuedCount(), 1) << "only the holding job is left";
    held.hold.store(false);
    // The holding job is a local variable that the job thread still uses, so the test may not
    // return before the queue is empty.
    ASSERT_TRUE(WaitFor([&] { return jobs->GetQueuedCount() == 0; }));
}

TEST_F(BugTest, TheSavedFormListsClassQueueThenPropertiesAndReadsBack) {
    Bed("bed1");
    ceBug* bug = Bee("bee1");
    bug->SetProperty("Save_PlayerID", 0, 3.0f);
    // The queue command takes the state as a number, 13 for gathering and 14 for delivering, and
    // the word null where there is no target.
    Script({"> bee1", "Queue 13 bed1", "Queue 14 null", "<"});
    ASSERT_EQ(bug->GetCommandCount(), 2);
    cString text;
    bug->WriteScript(text, "", false);
    const std::string script = text.GetText();
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. The class comes first, then the queue in order, and an empty line parts them from
    // the properties.
    EXPECT_EQ(script.rfind("SetBugClass bee\r\nQueue 13 bed1\r\nQueue 14 null\r\n\r\n", 0), 0u) << script;
    const size_t player = script.find("Save_PlayerID");
    const size_t scale = script.find("ScaleFactor");
    const size_t modelLine = script.find("Model");
    const size_t state = script.find("Save_BugState");
    ASSERT_NE(player, std::string::npos);
    // The order matters to the reader of the script, which commits the properties line by line.
    // The player id, for example, clears the returning flag when it is set.
    EXPECT_LT(player, scale);
    EXPECT_LT(scale, modelLine);
    EXPECT_LT(modelLine, state);

    // The lines replayed onto a fresh bug give the same queue.
    ceBug* copy = Bee("copy");
    std::vector<std::string> lines = {"> copy"};
    size_t at = 0;
    // The lines are cut at their \r\n, which every line must have, the last one included;
    // otherwise the search finds no end and the position does not advance properly.
    while (at < script.size()) {
        const size_t end = script.find("\r\n", at);
        lines.push_back(script.substr(at, end - at));
        at = end + 2;
    }
    lines.push_back("<");
    Script(lines);
    ASSERT_EQ(copy->GetCommandCount(), 2);
    EXPECT_EQ(copy->GetCommand(0)->type, STATE_GATHER);
    EXPECT_EQ(world->Resolve(copy->GetCommand(0)->target), world->FindEntity("bed1"));
    EXPECT_EQ(copy->GetCommand(1)->type, STATE_DELIVER);
    // The word null in the script has to come back as an empty target and not as an entity of that
    // name.
    EXPECT_TRUE(copy->GetCommand(1)->target.IsNull());
    EXPECT_EQ(copy->playerId, 3);
}

TEST_F(BugTest, ReferencesReadNullOnceTheWorldDeletesTheirEntity) {
    ceBug* bug = Bee("bee1");
    ceFlower* bed = Bed("bed1");
    bug->SetReference(ceBug::REF_COMMANDTARGET, bed);
    bug->QueueCommand(STATE_WATER, bed);
    world->DeleteEntity(bed);
    // The new bed has the same name on purpose: references follow the entity itself, so they must
    // not jump to its namesake.
    Bed("bed1");  // a new entity under the same name
    EXPECT_EQ(bug->GetReference(ceBug::REF_COMMANDTARGET), nullptr);
    EXPECT_TRUE(world->Resolve(bug->GetCommand(0)->target) == nullptr);
    EXPECT_STREQ(bug->GetStringProperty("Save_CommandTargetID").GetText(), "");
    bug->bugState = STATE_WATER;
    Step(bug, 0.02f);
    // The state is the same before and after, so it proves nothing alone. The empty queue below
    // shows that the first watering was given up and the queued one taken. Its target is null as
    // well, which ends it in the following step.
    EXPECT_EQ(bug->bugState, STATE_WATER) << "no target: the queued watering is taken next";
    EXPECT_EQ(bug->GetCommandCount(), 0);
    Step(bug, 0.02f);
    EXPECT_EQ(bug->bugState, STATE_HOME) << "and ends as well, its bed gone";
}

// ---------------------------------------------------------------------------------------------------
// Queue and scores

TEST_F(BugTest, ScoresAddTheCommonTermsThenTheTypesOwn) {
    // Each row names the bee's situation and the command type to score. Where the expected value
    // is written as a sum, its numbers are the single terms. A free bee starts from 5: with 2
    // units of water on board it scores 5 - 2 = 3 for planting, but 5 + 2 = 7 for watering, less 1
    // if it also carries something, which gives 6. Compost on board lifts spreading from 5 to 15.
    const struct {
        const char* bugClass;
        ceBug::State state;
        std::vector<ceBug::State> queued;
        bool spedUp;
        int water, compost;
        bool carrying;
        ceBug::State type;
        float expected;
    } rows[] = {
        {.bugClass = "bee",
         .state = STATE_HOME,
         .queued = {},
         .spedUp = false,
         .water = 0,
         .compost = 0,
         .carrying = false,
         .type = STATE_PLANT,
         .expected = 5.0f},
        {.bugClass = "bee_strong",
         .state = STATE_WATER,
         .queued = {STATE_FETCHWATER, STATE_PLANT},
         .spedUp = false,
         .water = 0,
         .compost = 0,
         .carrying = false,
         .type = STATE_PLANT,
         .expected = -1.0f},
        {.bugClass = "bee",
         .state = STATE_WAIT,
         .queued = {STATE_GOTOITEM},
         .spedUp = true,
         .water = 0,
         .compost = 0,
         .carrying = false,
         .type = STATE_GOTOITEM,
         .expected = -10.0f},
        {.bugClass = "bee_smart",
         .state = STATE_PLANT,
         .queued = {},
         .spedUp = false,
         .water = 0,
         .compost = 0,
         .carrying = false,
         .type = STATE_PLANT,
         .expected = -1.0f},
        {.bugClass = "bee",
         .state = STATE_WAIT,
         .queued = {},
         .spedUp = false,
         .water = 2,
         .compost = 0,
         .carrying = false,
         .type = STATE_PLANT,
         .expected = 3.0f},
        {.bugClass = "bee",
         .state = STATE_WAIT,
         .queued = {},
         .spedUp = false,
         .water = 2,
         .compost = 0,
         .carrying = true,
         .type = STATE_WATER,
         .expected = 5.0f + 2.0f - 1.0f},
        {.bugClass = "bee_strong",
         .state = STATE_RETURNSEED,
         .queued = {STATE_WATER},
         .spedUp = false,
         .water = 0,
         .compost = 0,
         .carrying = false,
         .type = STATE_WATER,
         .expected = -1.0f + 2.0f + 3.0f + 1.0f},
        {.bugClass = "bee_smart",
         .state = STATE_HOME,
         .queued = {},
         .spedUp = false,
         .water = 0,
         .compost = 0,
         .carrying = false,
         .type = STATE_WATER,
         .expected = 4.0f},
        {.bugClass = "bee",
         .state = STATE_HOME,
         .queued = {},
         .spedUp = false,
         .water = 0,
         .compost = 1,
         .carrying = false,
         .type = STATE_COMPOST,
         .expected = 15.0f},
        {.bugClass = "bee_smart",
         .state = STATE_FETCHWATER,
         .queued = {STATE_COMPOST},
         .spedUp = false,
         .water = 0,
         .compost = 0,
         .carrying = true,
         .type = STATE_COMPOST,
         .expected = -1.0f + 2.0f - 1.0f - 1.0f + 1.0f},
        {.bugClass = "bee_smart",
         .state = STATE_HOME,
         .queued = {STATE_DELIVER},
         .spedUp = false,
         .water = 1,
         .compost = 0,
         .carrying = false,
         .type = STATE_GATHER,
         .expected = 5.0f - 1.0f - 1.0f + 4.0f + 2.0f},
        {.bugClass = "bee_strong",
         .state = STATE_HOME,
         .queued = {},
         .spedUp = false,
         .water = 0,
         .compost = 0,
         .carrying = false,
         .type = STATE_GATHER,
         .expected = 4.0f},
        {.bugClass = "bee_strong",
         .state = STATE_HOME,
         .queued = {},
         .spedUp = false,
         .water = 1,
         .compost = 0,
         .carrying = true,
         .type = STATE_GOTOITEM,
         .expected = 5.0f - 1.0f - 1.0f - 3.0f},
        {.bugClass = "bee",
         .state = STATE_WALK,
         .queued = {},
         .spedUp = true,
         .water = 0,
         .compost = 0,
         .carrying = false,
         .type = STATE_FETCHSEED,
         .expected = 8.0f},
    };
    // One bee serves all the rows, so the loop has to overwrite everything that enters a score:
    // class, state, queue, timer, loads and carried object.
    ceBug* bug = Bee("bee1");
    ceCollectible* drop = Collectible("nectar", 1, 0);
    for (const auto& row : rows) {
        gInterpreter->ExecuteLine((std::string("SetBugClass ") + row.bugClass).c_str(), bug);
        bug->bugState = row.state;
        while (bug->PopCommand()) {
        }
        // Popping the leftovers of the previous row overwrites the state each time, so it is
        // written again once the queue is empty.
        bug->bugState = row.state;
        for (ceBug::State t : row.queued) {
            // The target is left out because the score asks only for the types in the queue.
            bug->QueueCommand(t, nullptr);
        }
        bug->speedUpTimer = row.spedUp ? 5.0f : 0.0f;
        bug->waterAmount = row.water;
        bug->compostAmount = row.compost;
        bug->SetReference(ceBug::REF_COLLECTIBLE, row.carrying ? drop : nullptr);
        EXPECT_FLOAT_EQ(bug->ScoreCommand(row.type), row.expected)
            << row.bugClass << " state " << row.state << " type " << row.type;
    }
}

// The queue as (type, target name) pairs; "null" for none.
std::vector<std::string> QueueOf(cGameWorld* world, const ceBug* bug) {
    std::vector<std::string> out;
    for (int i = 0; i < bug->GetCommandCount(); ++i) {
        // Goes through the world and does not store pointers, so a command whose target was
        // deleted shows as null, just like one that never had a target. A gathering at bed B reads
        // "13 B".
        cBody* target = world->Resolve(bug->GetCommand(i)->target);
        out.push_back(std::to_string(bug->GetCommand(i)->type) + " " +
                      (target ? target->GetName().GetText() : "null"));
    }
    return out;
}

TEST_F(BugTest, PopTakesTheFirstCommandAndAnEmptyQueueLeavesTheStateAlone) {
    ceBug* bug = Bee("bee1");
    ceFlower* bed = Bed("A");
    bug->bugState = STATE_RETURNSEED;
    bug->SetReference(ceBug::REF_COMMANDTARGET, bed);
    // The return value is the only sign of an empty queue; state and target keep their old values.
    // The caller has to decide what follows, and NextCommandOrIdle below chooses to go home.
    EXPECT_FALSE(bug->PopCommand());
    EXPECT_EQ(bug->bugState, STATE_RETURNSEED);
    EXPECT_EQ(bug->GetReference(ceBug::REF_COMMANDTARGET), bed);
    bug->NextCommandOrIdle();
    EXPECT_EQ(bug->bugState, STATE_HOME);

    ceItem* box = Item("box", "seed");
    bug->QueueCommand(STATE_PLANT, bed);
    bug->PushFetchCommand(box);
    // The fetch (6) was added last but stands before the planting (8): pushing puts a command at
    // the front, queueing at the end.
    EXPECT_EQ(QueueOf(world, bug), (std::vector<std::string>{"6 box", "8 A"}));
    EXPECT_TRUE(bug->PopCommand());
    EXPECT_EQ(bug->bugState, STATE_FETCHSEED);
    EXPECT_EQ(bug->GetReference(ceBug::REF_COMMANDTARGET), box);
    EXPECT_EQ(bug->GetCommandCount(), 1);
}

// Only commands that name the target go. In the first row the watering and composting of A
// disappear, while their two fetches stay, as these have no target. If the current command is for
// the target as well, the next one left in the queue replaces it, and with nothing left the bee
// goes home.
TEST_F(BugTest, CancelsDropTheWorkForOneTargetAndKeepTheRestInOrder) {
    struct cRow {
        const char* name;
        std::vector<std::pair<ceBug::State, const char*>> queue;
        const char* current;  // the current target, "" none
        const char* cancel;
        std::vector<std::string> left;
        ceBug::State state;  // afterwards
    };
    const cRow rows[] = {
        {"pairs for one bed",
         {{STATE_FETCHWATER, ""}, {STATE_WATER, "A"}, {STATE_FETCHCOMPOST, ""}, {STATE_COMPOST, "A"}},
         "",
         "A",
         {"9 null", "11 null"},
         STATE_WAIT},
        {"two adjacent",
         {{STATE_WATER, "A"}, {STATE_COMPOST, "A"}, {STATE_GATHER, "B"}},
         "",
         "A",
         {"13 B"},
         STATE_WAIT},
        {"unknown target",
         {{STATE_GATHER, "B"}, {STATE_DELIVER, ""}},
         "",
         "C",
         {"13 B", "14 null"},
         STATE_WAIT},
        {"current with a follower",
         {{STATE_GATHER, "B"}, {STATE_DELIVER, ""}},
         "A",
         "A",
         {"14 null"},
         STATE_GATHER},
        {"current alone", {{STATE_WATER, "B"}}, "A", "A", {}, STATE_WATER},
        {"current, nothing queued", {}, "A", "A", {}, STATE_HOME},
    };
    for (const cRow& row : rows) {
        SCOPED_TRACE(row.name);
        Load({});
        ceBug* bug = Bee("bee1");
        for (const char* bed : {"A", "B", "C"}) {
            Bed(bed);
        }
        for (const auto& [commandType, target] : row.queue) {
            bug->QueueCommand(commandType, world->FindEntity(target));
        }
        // Most rows start from waiting, with no current command, so a cancel must leave the state
        // alone there. Rows that name a current target switch to watering below.
        bug->bugState = STATE_WAIT;
        if (*row.current) {
            bug->bugState = STATE_WATER;
            bug->SetReference(ceBug::REF_COMMANDTARGET, world->FindEntity(row.current));
        }
        bug->CancelCommandsFor(world->FindEntity(row.cancel), false);
        EXPECT_EQ(QueueOf(world, bug), row.left);
        // In the row "current alone" the state is watering before and after. The empty queue tells
        // the cases apart, since the watering of B has moved from the queue into the current
        // command.
        EXPECT_EQ(bug->bugState, row.state);
    }
}

// The bee cancels at the bed and the bed cancels at the bee again, so the second call runs while
// the first is still at work on the same queue. Nothing may be freed twice or skipped because of
// it.
TEST_F(BugTest, ACancelThatReachesBackThroughTheBedFreesEachRecordOnce) {
    ceBug* bug = Bee("bee1");
    ceFlower* a = Bed("A");
    ceFlower* b = Bed("B");
    a->state = 4;  // past planning: its cancel calls back into its bee
    a->SetWorkerBee(bug);
    bug->bugState = STATE_WATER;
    bug->SetReference(ceBug::REF_COMMANDTARGET, a);
    bug->QueueCommand(STATE_COMPOST, a);
    bug->QueueCommand(STATE_GATHER, b);
    bug->QueueCommand(STATE_WATER, a);
    bug->QueueCommand(STATE_DELIVER, nullptr);
    bug->CancelCommandsFor(a, true);
    // After the three commands for A are gone, gathering at B becomes current and the delivery
    // stays queued. A second replacement would lose the gathering and make the delivery current.
    EXPECT_EQ(bug->bugState, STATE_GATHER) << "the current command is replaced once";
    EXPECT_EQ(bug->GetReference(ceBug::REF_COMMANDTARGET), b);
    EXPECT_EQ(QueueOf(world, bug), (std::vector<std::string>{"14 null"}));
    EXPECT_EQ(a->GetWorkerBee(), nullptr);
}

TEST_F(BugTest, CancelPlantingDropsEachPlantingWithItsFetchAndFreesTheBeds) {
    ceBug* bug = Bee("bee1");
    ceItem* box = Item("box", "seed");
    ceFlower* a = Bed("A");
    ceFlower* b = Bed("B");
    ceFlower* c = Bed("C");
    // Two beds are only planned and one is further on. Cancelling the planting has to empty the
    // planned ones and leave the third as it is.
    a->state = c->state = ceFlower::STATE_PLANNED;
    b->state = 4;
    // Each planting directly follows the fetch of its seed, and the gathering with its delivery
    // lies between the two pairs. What is left must be this middle pair, in its old order.
    const std::pair<ceBug::State, cBody*> queue[] = {{STATE_FETCHSEED, box}, {STATE_PLANT, a},
                                                     {STATE_GATHER, b},      {STATE_DELIVER, nullptr},
                                                     {STATE_FETCHSEED, box}, {STATE_PLANT, c}};
    for (const auto& [commandType, target] : queue) {
        bug->QueueCommand(commandType, target);
    }
    bug->bugState = STATE_WAIT;
    bug->CancelPlanting();
    EXPECT_EQ(QueueOf(world, bug), (std::vector<std::string>{"13 B", "14 null"}));
    EXPECT_EQ(a->state, ceFlower::STATE_EMPTY);
    EXPECT_EQ(c->state, ceFlower::STATE_EMPTY);
    EXPECT_EQ(b->state, 4);
    // The bee was waiting and had no current command, so dropping queued work must not send it
    // anywhere.
    EXPECT_EQ(bug->bugState, STATE_WAIT);
}

TEST_F(BugTest, PickingABeeTakesTheBestLiveBeeAndTheEarlierOnATie) {
    ceBug* first = Bee("bee_a");
    ceBug* second = Bee("bee_b");
    ceBug* pest = Bee("pest", "bumblebee");
    // All three get the same state, so that the scores of the two bees are equal at first.
    first->bugState = second->bugState = pest->bugState = STATE_WAIT;
    EXPECT_EQ(ceBug::PickBee(STATE_PLANT), first) << "equal scores: the earlier in the group";
    // A queued command lowers the score, which breaks the tie in favour of the second bee.
    first->QueueCommand(STATE_FETCHWATER, nullptr);
    EXPECT_EQ(ceBug::PickBee(STATE_PLANT), second);
    // The filter limits the candidates before the scores are compared, so the busier bee wins
    // although the other one would score higher.
    EXPECT_EQ(ceBug::PickBee(STATE_PLANT, [first](ceBug* bug) { return bug == first; }), first)
        << "the filter";
    second->Kill();
    EXPECT_EQ(ceBug::PickBee(STATE_PLANT), first) << "a dead bee is skipped";
    first->Kill();
    // Only the bumblebee is still alive, and waiting with an empty queue does not make it a
    // candidate.
    EXPECT_EQ(ceBug::PickBee(STATE_PLANT), nullptr) << "pests never count";
}

}  // namespace
