// Flower beds: species loads, the life cycle with its timers and rain, deliveries, the status text
// and a saved bed restored.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/cJobHandler.h"
#include "entities/FlowerFixture.h"
#include "entities/ceCollectible.h"
#include "entities/ceTextHolder.h"
#include "game/cGameInterface.h"
#include "root/cOrbel.h"
#include "scene/cAnimatedObject.h"

namespace {

// Takes flower beds through planting, compost, water, bloom, nectar, drooping and withering. The
// helpers step one bed by 0.01 s a frame until a condition holds and return the frame number, so
// timers are checked as frame counts: 1 s is about frame 100. Tests write the species script
// first, because the bed loads it when given its species. They then call the Receive methods in
// place of a bee, or write the bed's fields to jump to a moment. Others cover status texts, a
// saved bed replayed into a second one, and a load held up on the job thread.
class FlowerLife : public FlowerFixture {
protected:
    // The frame at which the bed first asks for compost / water; 0 when it never does.
    static int UntilCompost(ceFlower* bed, int frames = 1000) {
        return StepUntil(bed, frames, [bed] { return bed->NeedsCompost(); });
    }
    static int UntilWater(ceFlower* bed, int frames = 1000) {
        return StepUntil(bed, frames, [bed] { return bed->NeedsWater(); });
    }
    static int UntilState(ceFlower* bed, int state, int frames = 2000) {
        // Gives up after 2000 frames, or 20 s of bed time, and returns 0. Callers that ignore the
        // result rely on a later check to notice that the state was not reached.
        return StepUntil(bed, frames, [bed, state] { return bed->state == state; });
    }
    ceTextHolder* LastText() const {
        ceTextHolder* last = nullptr;
        // Goes through all children without stopping at a match, so of several pop-ups the last in
        // child order is returned. It is null when there is none.
        for (int i = 0; i < world->GetChildCount(); ++i) {
            if (ceTextHolder* text = dynamic_cast<ceTextHolder*>(world->GetChild(i))) {
                last = text;
            }
        }
        return last;
    }
    // Planted and grown to its first bloom with deliveries called at once.
    ceFlower* Blooming(const char* name) {
        // Needs PlainSpecies(0) written beforehand: the two composts and one water below are just
        // what its CompostNeed 2 and WaterNeed 1 ask for. Growing then leads to STATE_GROWN, where
        // one more water brings on the bloom.
        ceFlower* bed = Bed(name, 0);
        bed->ReceiveCollectible();
        bed->ReceiveCompost();
        bed->ReceiveCompost();
        bed->ReceiveWater();
        UntilState(bed, ceFlower::STATE_GROWN);
        bed->ReceiveWater();
        UntilState(bed, ceFlower::STATE_BLOOMING);
        return bed;
    }
};

// Frame counts of a 1 s timer at 0.01 s steps may land one frame late through float sums.
#define EXPECT_FRAME(actual, expected) EXPECT_NEAR(actual, expected, 1)

TEST_F(FlowerLife, CompostTwiceThenWaterEachAfterTheNeedTimerAndFasterInRain) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    EXPECT_EQ(bed->state, ceFlower::STATE_EMPTY);
    EXPECT_TRUE(bed->IsSpeciesReady());
    bed->ReceiveCollectible();
    ASSERT_EQ(bed->state, ceFlower::STATE_GROWING);
    EXPECT_FRAME(UntilCompost(bed), 100);
    // 3000 frames are 30 s, far beyond the plain species' WaterTime of 4 s, so a compost need with
    // a time limit would have shown itself by now.
    EXPECT_EQ(UntilWater(bed, 3000), 0) << "a compost need never times out";
    EXPECT_EQ(bed->state, ceFlower::STATE_GROWING);
    bed->ReceiveCompost();
    EXPECT_FALSE(bed->NeedsCompost());
    EXPECT_FRAME(UntilCompost(bed), 100);
    level->rainTimer = 5.0f;  // raining
    bed->ReceiveCompost();
    // The need timer of 1 s at triple speed takes 0.333 s, which the 0.01 s steps first pass at
    // frame 34.
    EXPECT_FRAME(UntilWater(bed), 34) << "rain runs the need timer three times as fast";
    EXPECT_EQ(bed->compostLeft, 0);
    EXPECT_EQ(bed->wateringsLeft, 1);
    // The need for water arose in the frame before. It takes one more update for the rain to serve
    // it, which uses up the last watering and starts the 1 s growing time.
    bed->Update(0.01f, 0.01f);
    EXPECT_EQ(bed->wateringsLeft, 0) << "rain waters a running water timer";
    EXPECT_FLOAT_EQ(bed->needTimer, 1.0f);
    level->rainTimer = 0.0f;
    EXPECT_FRAME(UntilState(bed, ceFlower::STATE_GROWN), 100) << "then GrowTime";
    // The grown stage begins with a watering of its own, and the two bloomings are untouched
    // because no bloom has started yet.
    EXPECT_EQ(bed->wateringsLeft, 1);
    EXPECT_EQ(bed->bloomingsLeft, 2);
}

TEST_F(FlowerLife, AWaterNeedLeftAloneDriesThePlantOut) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    bed->ReceiveCollectible();
    // Drops the compost needs, so the need timer started by planting leads straight to the water
    // need after its 1 s.
    bed->compostLeft = 0;
    EXPECT_FRAME(UntilWater(bed), 100);
    // WaterTime 4 at 0.01 s a frame is 400 frames, counted from the frame in which the need arose.
    EXPECT_FRAME(UntilState(bed, ceFlower::STATE_EMPTY), 400) << "WaterTime";
    EXPECT_FLOAT_EQ(bed->waterTimerMax, 0.0f);
    ceTextHolder* text = LastText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->colourTop, 0x90FF0000u);
    EXPECT_EQ(text->colourBottom, 0xCFFF8080u);
    EXPECT_FLOAT_EQ(text->velocity.z, 1.0f);
    EXPECT_STREQ(world->GetGameInterface()->GetLatestHintId().GetText(), "HINT_BOX_DRYED");
    EXPECT_EQ(world->GetGameInterface()->GetLatestPortrait(), 3);

    // In the second stage it withers instead.
    bed->ReceiveCollectible();
    bed->compostLeft = 0;
    // With neither compost nor water owed, the plant grows to the second stage without a delivery,
    // which leaves the new need there as the first one to be neglected.
    bed->wateringsLeft = 0;
    UntilState(bed, ceFlower::STATE_GROWN);
    // WaterMidTime 1 s makes 100 frames and WaterTime 4 s another 400. One more frame is allowed
    // for on top, and the macro accepts 500 to 502.
    EXPECT_FRAME(UntilState(bed, ceFlower::STATE_WITHERED), 501) << "WaterMidTime, then WaterTime";
    // The pop-up for a withered plant has a darker red at the top than the 0x90FF0000 of one that
    // dried out in its first stage.
    EXPECT_EQ(LastText()->colourTop, 0x90800000u);
}

TEST_F(FlowerLife, TwoBloomingsWithRewateringThenTheEndOfLifeDropsASeed) {
    PlainSpecies(0);
    ceFlower* bed = Blooming("bed");
    // Starting a bloom takes one from the count: the species has two, and the bloom reached by the
    // helper has used the first.
    EXPECT_EQ(bed->bloomingsLeft, 1);
    std::vector<int> states = {bed->state};
    for (int bloom = 0; bloom < 2; ++bloom) {
        for (int portion = 0; portion < 2; ++portion) {
            // StepUntil returns 0 when the nectar never comes, hence the check for more than 0.
            // The 200 frames leave room for twice the NectarMidTime of 1 s.
            ASSERT_GT(StepUntil(bed, 200, [bed] { return bed->HasNectar(); }), 0) << bloom << " " << portion;
            ceCollectible* nectar = bed->TakeNectar();
            ASSERT_NE(nectar, nullptr);
            EXPECT_EQ(nectar->classId, 1);
            EXPECT_EQ(bed->TakeNectar(), nullptr) << "handed over once";
        }
        EXPECT_FLOAT_EQ(bed->nectarTimer, 0.0f) << "none left: the timer stays";
        // One frame after the last portion is taken the bed droops, and that state is recorded
        // before the next watering.
        bed->Update(0.01f, 0.01f);
        states.push_back(bed->state);
        UntilWater(bed);
        bed->ReceiveWater();
        bed->Update(0.01f, 0.01f);
        states.push_back(bed->state);
    }
    // Read as blooming at the start, drooping after the first two nectars, blooming again once
    // watered, drooping after the next two, and still drooping after the last water, because
    // bloomingsLeft is then 0.
    EXPECT_EQ(states, (std::vector<int>{4, 5, 4, 5, 5}));
    EXPECT_FRAME(UntilState(bed, ceFlower::STATE_WITHERED), 100)
        << "no bloomings left: the need timer ends it";
    EXPECT_EQ(CountEntities("seed_dropped"), 1);
    EXPECT_FALSE(bed->NeedsWater());
}

TEST_F(FlowerLife, TheWeedGrowsByItselfNeverDriesInTheSecondStageAndDropsNothing) {
    // An ExtraSeedChance of 100 would give any plant that drops seeds a second one, so the checks
    // at the end show that the weed is left out of seed dropping altogether.
    Species(ceFlower::WEED,
            {"sp WaterNeed 1", "sp RewaterNeed 1", "sp WaterMidTime 1", "sp WaterTime 2", "sp GrowTime 1",
             "sp NectarMidTime 4", "sp Nectars 1", "sp Bloomings 1", "sp ExtraSeedChance 100"});
    ceFlower* weed = Bed("weed", ceFlower::WEED);
    EXPECT_EQ(weed->state, ceFlower::STATE_GROWING) << "at load";
    EXPECT_EQ(weed->compostLeft, 0);
    EXPECT_EQ(weed->wateringsLeft, 1);
    UntilWater(weed);
    weed->ReceiveWater();
    EXPECT_GT(UntilState(weed, ceFlower::STATE_GROWN), 0);
    // No ReceiveWater call is made in the second stage, so reaching the bloom shows that the weed
    // gets past its water need unaided.
    EXPECT_GT(UntilState(weed, ceFlower::STATE_BLOOMING, 1000), 0) << "watered by itself";
    const int spores = StepUntil(weed, 500, [this] { return CountEntities("weed_projectile") > 0; });
    // The bloom's nectar time is 4 s, and 4 - 2.5 = 1.5 s is 150 frames. The remaining 2.5 s are
    // the 250 frames to drooping checked below.
    EXPECT_FRAME(spores, 150) << "the spore at 2.5 s left";
    EXPECT_FALSE(weed->HasNectar());
    EXPECT_FRAME(UntilState(weed, ceFlower::STATE_DROOPING), 250);
    EXPECT_EQ(CountEntities("weed_projectile"), 1) << "once per bloom";
    EXPECT_GT(UntilState(weed, ceFlower::STATE_WITHERED), 0);
    EXPECT_EQ(CountEntities("seed_dropped"), 0);
    EXPECT_EQ(CountEntities("Text"), 0) << "no second-seed pop-up for a weed";
}

TEST_F(FlowerLife, DeliveriesAndWithdrawals) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    ceBug* bee = Bee("bee1");
    bed->state = ceFlower::STATE_PLANNED;
    bed->SetWorkerBee(bee);
    // Given a value so that the zero expected after CancelJob shows that the timer was cleared and
    // not merely never set.
    bed->waterTimer = bed->waterTimerMax = 3.0f;
    bee->QueueCommand(ceBug::STATE_PLANT, bed);
    bed->CancelJob();
    EXPECT_EQ(bed->state, ceFlower::STATE_EMPTY);
    EXPECT_EQ(bed->GetWorkerBee(), nullptr);
    EXPECT_EQ(bee->GetCommandCount(), 1) << "a planned bed does not tell its bee";
    EXPECT_FLOAT_EQ(bed->waterTimerMax, 0.0f);
    // Empties the queue by popping until nothing is returned. The target reference is cleared
    // separately below, so the next part starts with neither.
    while (bee->PopCommand()) {
    }
    bee->SetReference(ceBug::REF_COMMANDTARGET, nullptr);

    bed->ReceiveCollectible();
    bed->SetWorkerBee(bee);
    ceFlower* other = Bed("other", 0);
    bee->QueueCommand(ceBug::STATE_FETCHCOMPOST, nullptr);
    bee->QueueCommand(ceBug::STATE_COMPOST, bed);
    bee->QueueCommand(ceBug::STATE_WATER, other);
    bed->CancelJob();
    // Of the three commands the middle one, compost for this bed, is removed. The fetch before it
    // stays at index 0 and the water order for the other bed moves up from 2 to 1, its order kept.
    ASSERT_EQ(bee->GetCommandCount(), 2) << "the bee drops only its command for the bed";
    EXPECT_EQ(bee->GetCommand(0)->type, ceBug::STATE_FETCHCOMPOST);
    EXPECT_EQ(world->Resolve(bee->GetCommand(1)->target), other);
    EXPECT_EQ(bed->GetWorkerBee(), nullptr);
    EXPECT_NE(bed->state, ceFlower::STATE_EMPTY) << "the growing plant stays";
    while (bee->PopCommand()) {
    }

    bed->SetWorkerBee(bee);
    bed->ReceiveCollectible();
    EXPECT_EQ(bed->compostLeft, 2) << "a second seed on a growing plant changes nothing";
    EXPECT_EQ(bed->GetWorkerBee(), bee);
    // With no watering owed, the delivery must still release the bee, and the count must stay at 0
    // and not drop to -1.
    bed->wateringsLeft = 0;
    bed->ReceiveWater();
    EXPECT_EQ(bed->GetWorkerBee(), nullptr) << "forgotten in any case";
    EXPECT_EQ(bed->wateringsLeft, 0);

    world->DespawnEntity("bee1");
    // The new bee has the name of the one just despawned. The bed must find this one now, and null
    // once it is gone, even when a third bee takes the name.
    bed->SetWorkerBee(Bee("bee1"));
    ceBug* second = Find<ceBug>("bee1");
    EXPECT_EQ(bed->GetWorkerBee(), second);
    world->DespawnEntity("bee1");
    EXPECT_EQ(bed->GetWorkerBee(), nullptr) << "a deleted bee reads null";
    Bee("bee1");
    EXPECT_EQ(bed->GetWorkerBee(), nullptr) << "and a new one of the same name is another bee";
}

TEST_F(FlowerLife, ClearBedKillsTheWaitingNectar) {
    PlainSpecies(0);
    ceFlower* bed = Blooming("bed");
    StepUntil(bed, 200, [bed] { return bed->HasNectar(); });
    // GetNectar leaves the nectar with the bed, whereas TakeNectar would hand it over and leave
    // ClearBed nothing to kill.
    ceCollectible* nectar = bed->GetNectar();
    ASSERT_NE(nectar, nullptr);
    bed->ClearBed();
    EXPECT_TRUE(nectar->IsDead());
    EXPECT_FALSE(bed->HasNectar());
    EXPECT_EQ(bed->state, ceFlower::STATE_EMPTY);
    EXPECT_FLOAT_EQ(bed->stageFade[0], 0.0f);
}

TEST_F(FlowerLife, StatusTexts) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    ceBug* bee = Bee("bee1");
    struct cCase {
        int state;
        int compost;
        float water;
        float need;
        int bloomings;
        bool bee;
        const char* text;
    };
    // The rows come in contrasting groups. Compost owed reads as a need at need timer 0 but as
    // growing at 1, a worker bee adds the second line, and a drooping plant mentions its seed when
    // no bloomings are left. No frame is stepped, so the text follows from these fields alone.
    const cCase cases[] = {
        {0, 0, 0.0f, 0.0f, 0, false, ""},
        {1, 0, 0.0f, 0.0f, 0, false, "FLOWERSTATE_PLANNED"},
        {2, 1, 0.0f, 0.0f, 0, true, "FLOWERSTATE_NEEDSCOMPOST\nFLOWERSTATE_COMPOST"},
        {2, 1, 0.0f, 1.0f, 0, false, "FLOWERSTATE_GROWING"},
        {3, 0, 2.0f, 0.0f, 0, false, "FLOWERSTATE_NEEDSWATER"},
        {3, 0, 2.0f, 0.0f, 0, true, "FLOWERSTATE_NEEDSWATER\nFLOWERSTATE_WATERING"},
        {4, 0, 0.0f, 0.0f, 1, true, "FLOWERSTATE_BLOOMING\nFLOWERSTATE_GATHER"},
        {5, 0, 0.0f, 0.0f, 1, false, "FLOWERSTATE_DROOPING"},
        {5, 0, 0.0f, 0.0f, 0, false, "FLOWERSTATE_DROOPING\nFLOWERSTATE_SEED"},
        {6, 0, 0.0f, 0.0f, 0, false, "FLOWERSTATE_WITHERED"},
    };
    for (const cCase& c : cases) {
        bed->state = c.state;
        bed->compostLeft = c.compost;
        bed->waterTimer = bed->waterTimerMax = c.water;
        bed->needTimer = c.need;
        bed->bloomingsLeft = c.bloomings;
        bed->SetWorkerBee(c.bee ? bee : nullptr);
        EXPECT_STREQ(bed->GetStatusText().GetText(), c.text) << c.state;
    }
}

TEST_F(FlowerLife, ASavedBloomingBedRestoresToAnEqualDumpAndSavedStatesOutOfRangeAreHarmless) {
    PlainSpecies(0);
    ceFlower* bed = Blooming("bed");
    // Stops part way through a timer, so the dump has to carry fractions of a second and not just
    // starting values.
    Step(bed, 37);
    bed->SetWorkerBee(Bee("bee1"));
    cString saved;
    bed->WriteScript(saved, "", false);
    ceFlower* copy = Bed("copy");
    cModule* before = gInterpreter->GetCurrentModule();
    // Saved lines act on the interpreter's current module, so the copy is made current for the
    // replay and the former module is put back afterwards.
    gInterpreter->SetCurrentModule(copy);
    std::string lines(saved.GetText());
    // Feeds the dump line by line. The split relies on each line, the last one included, ending in
    // "\r\n", and end + 2 skips that pair.
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find("\r\n", at);
        gInterpreter->ExecuteLine(lines.substr(at, end - at).c_str());
        at = end + 2;
    }
    gInterpreter->SetCurrentModule(before);
    cString again;
    copy->WriteScript(again, "", false);
    EXPECT_STREQ(again.GetText(), saved.GetText());
    EXPECT_EQ(copy->state, ceFlower::STATE_BLOOMING);
    EXPECT_EQ(copy->GetWorkerBee(), bed->GetWorkerBee());
    EXPECT_NE(std::string(saved.GetText()).find("Save_FlowerIndex"), std::string::npos);
    // Loading a species can set the state by itself, as the weed's load starts it growing, so a
    // state restored before the species could be overwritten.
    EXPECT_LT(std::string(saved.GetText()).find("Save_FlowerIndex"),
              std::string(saved.GetText()).find("Save_State"))
        << "the species first";

    // Two values lie just outside the state numbers and two lie far outside the range of an int,
    // so both the conversion and the later use as an index are exercised.
    for (float state : {9.0f, -3.0f, 1e20f, -1e20f}) {
        copy->SetProperty("Save_State", 0, state);
        EXPECT_EQ(copy->GetCurrentStageModel(), nullptr);
        Step(copy, 3);  // no stage model, no timed step
        copy->ReceiveWater();
        copy->TakeNectar();
        copy->ClearBed();
        EXPECT_EQ(copy->state, ceFlower::STATE_EMPTY);
    }
    copy->SetProperty("Save_State", 0, 5.0f);
    copy->SetProperty("Save_WateringsLeft", 0, 0.0f);
    // -1e20 is stored as the lowest int. The step below starts a bloom, which takes one off the
    // count, and this must not wrap round to a large positive number.
    copy->SetProperty("Save_BloomingsLeft", 0, -1e20f);
    Step(copy, 1);
    EXPECT_EQ(copy->state, ceFlower::STATE_BLOOMING);
    EXPECT_EQ(copy->bloomingsLeft, INT32_MIN) << "a count at the bottom of the range stays there";
    copy->SetProperty("Save_FlowerIndex", 0, 12.0f);
    EXPECT_EQ(copy->flowerIndex, 12) << "stored without a load";
}

// A worker whose job holds the job thread until it is let go.
class cHeldWorker : public cWorker {
public:
    void RunJob(cJob* job) override {
        (void)job;
        entered.store(true);
        // Limits the hold to 20 s, so a test that ends early without clearing the flag does not
        // block the job thread for good.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (hold.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Atomic because the test thread clears it while the job thread is polling it.
    std::atomic<bool> hold{true};
    std::atomic<bool> entered{false};
};

// Adds nothing to FlowerLife but a suite name of its own, by which a gtest filter can pick the job
// thread tests.
class FlowerThreads : public FlowerLife {};

TEST_F(FlowerThreads, AnAsyncLoadKeepsTheBedBusyAndStillUntilItEnds) {
    PlainSpecies(1);
    Species(ceFlower::WEED, {"sp WaterNeed 1", "sp WaterTime 5"});
    ceFlower* bed = Bed("bed", 1);
    bed->ReceiveCollectible();
    ASSERT_NE(bed->needTimer, 0.0f);
    cJobHandler* jobs = gEngine->GetJobHandler();
    ASSERT_NE(jobs, nullptr);
    cHeldWorker held;
    // Must be queued before the species load: the load then waits behind this job, and the bed can
    // be observed in between for as long as the flag holds.
    jobs->AddJob(&held, 0, "Hold");
    bed->SetFlowerIndex(ceFlower::WEED, true);
    EXPECT_TRUE(bed->IsBusy());
    EXPECT_EQ(bed->GetPendingJobs(), 1);
    const float need = bed->needTimer;
    Step(bed, 20);
    EXPECT_FLOAT_EQ(bed->needTimer, need) << "no life-cycle step while the load waits";
    EXPECT_TRUE(bed->IsBusy());
    held.hold.store(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The bed is not stepped while waiting, so the count falls to 0 through the job thread alone.
    // The bed is still to take over the result, which happens in the single step below.
    while (bed->GetPendingJobs() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(bed->GetPendingJobs(), 0);
    EXPECT_EQ(bed->state, ceFlower::STATE_GROWING);
    Step(bed, 1);
    EXPECT_FALSE(bed->IsBusy());
    EXPECT_TRUE(bed->IsSpeciesReady());
    EXPECT_EQ(bed->flowerIndex, ceFlower::WEED);
    EXPECT_EQ(bed->state, ceFlower::STATE_GROWING);
    // The running water time is now the weed's WaterTime of 5 s, not the 4 s of the plain species
    // the bed held before.
    EXPECT_FLOAT_EQ(bed->waterTimerMax, 5.0f);

    bed->SpawnWeed();
    EXPECT_FALSE(bed->IsBusy()) << "only an empty bed takes a weed";

    // Fetched while the bed exists, because the sphere is examined after its bed has been
    // despawned.
    ceMouseDetectorSphere* sphere = bed->GetDetector(0);
    world->DespawnEntity("bed");
    EXPECT_EQ(sphere->GetOwner(), nullptr) << "a sphere left behind names no bed";
}

// Beds spawned under one name (a flower container's "flower" in each slot) are renamed by the world
// after their Init: each one's spheres still name it, so a click on them reaches that bed.
TEST_F(FlowerLife, ASpawnedBedWhoseNameWasTakenKeepsItsSpheres) {
    ceFlower* beds[3] = {};
    // Bound by reference so that each spawned bed is written into its slot of the array for the
    // checks below.
    for (ceFlower*& bed : beds) {
        bed = dynamic_cast<ceFlower*>(world->SpawnEntity("flower", "FLOWER"));
        ASSERT_NE(bed, nullptr);
    }
    EXPECT_EQ(beds[2]->GetName(), cString("flower2"));
    for (ceFlower* bed : beds) {
        for (int k = 0; k < 2; ++k) {
            ASSERT_NE(bed->GetDetector(k), nullptr);
            EXPECT_EQ(bed->GetDetector(k)->GetOwner(), bed) << bed->GetName().GetText() << " " << k;
        }
    }
}

}  // namespace
