// Flower beds in play: clicks and the bee dispatch, removal into the bin, nectar, seeds, bonus
// spots, defence, and what the bed shows (detector heights, need icons, warning beeps).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/cJobHandler.h"
#include "entities/FlowerFixture.h"
#include "entities/ceCollectible.h"
#include "entities/ceTextHolder.h"
#include "game/cGameInterface.h"
#include "render/cResourceManager.h"
#include "root/cOrbel.h"
#include "scene/ModelFiles.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSkin.h"
#include "scene/cSprite.h"

namespace {

// Plays flower beds the way a player and the bees do. A click or hover is set as a flag on a
// detector sphere, and the bed's next update turns it into commands for a bee, a removal into the
// bin, or nothing. Tests therefore set the flag, step one frame, then read the bee's queue, the
// bed's state and the level's tutorial hint. Others jump to a state through the saved properties
// or the fields and check seeds, bonus spots, shooting, icons, rings and tints. Teardown waits for
// queued species loads before the game goes.
class FlowerPlay : public FlowerFixture {
protected:
    void TearDown() override {
        // A planting click queues a species load: let it end before the game goes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The pointers are tested first because the engine or its job handler may not exist here.
        // The deadline keeps a stuck job from hanging the whole test run.
        while (gEngine && gEngine->GetJobHandler() && gEngine->GetJobHandler()->GetQueuedCount() != 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FlowerFixture::TearDown();
    }
    static void Click(ceFlower* bed, int detector = 0) { bed->GetDetector(detector)->SetClicked(); }
    // The bin's use effect plays its model's animation.
    static bool UseEffectPlayed(ceItem* bin) {
        return bin->GetItemModel() && bin->GetItemModel()->IsAnimationPlaying();
    }
    static void Hover(ceFlower* bed) { bed->GetDetector(0)->SetHovered(); }
    static bool Queued(ceBug* bee, int at, int type, cBody* target) {
        // The count is compared first, so GetCommand is not asked for an index beyond the queue. A
        // null target matches a command whose target resolves to nothing.
        return bee->GetCommandCount() > at && bee->GetCommand(at)->type == type &&
               bee->GetWorld()->Resolve(bee->GetCommand(at)->target) == target;
    }
    ceFlower* Withered(const char* name) {
        ceFlower* bed = Bed(name, 0);
        // Writes the withered state as a save file would, which spares the test the whole life of
        // the plant.
        bed->SetProperty("Save_State", 0, 6.0f);
        return bed;
    }
    // The item level of a seed item is the species index: SeedBox(1) is the box that an order to
    // plant species 1 fetches from.
    ceItem* SeedBox(int species) {
        Script({"SpawnEntity box ITEM", "> box", "sp ItemClass seed",
                "sp ItemLevel " + std::to_string(species), "<"});
        return Find<ceItem>("box");
    }
};

TEST_F(FlowerPlay, ClicksOrderTheNeedOfTheMomentFromTheBestBee) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    bed->ReceiveCollectible();
    // A need timer at 0 with compost still owed is what makes the bed ask, so the usual wait of 1
    // s is skipped.
    bed->needTimer = 0.0f;  // asks for compost
    ceBug* bee = Bee("bee1");

    Click(bed);
    Step(bed, 1);
    // The bed refuses before any bee is chosen, although an idle one is there. The click must not
    // linger either, or it would order compost once a bin appears.
    EXPECT_EQ(bee->GetCommandCount(), 0) << "compost needed but none free: the click is consumed";
    EXPECT_FALSE(bed->GetDetector(0)->IsClicked());
    EXPECT_EQ(bed->GetWorkerBee(), nullptr);

    ceItem* bin = Bin(1, 2);
    Click(bed);
    Step(bed, 1);
    // The fetch command names no target, so the bin does not appear in it. Only the compost
    // command that follows is tied to the bed.
    EXPECT_TRUE(Queued(bee, 0, ceBug::STATE_FETCHCOMPOST, nullptr));
    EXPECT_TRUE(Queued(bee, 1, ceBug::STATE_COMPOST, bed));
    EXPECT_EQ(bed->GetWorkerBee(), bee);
    EXPECT_EQ(level->tutorialSteps, 0);
    (void)bin;

    // Water: no bee at all still reports the tutorial step.
    bed->ReceiveCompost();
    // Clears the second compost as well, so that the timer at 0 now means water.
    bed->compostLeft = 0;
    bed->needTimer = 0.0f;
    world->DespawnEntity("bee1");
    Click(bed);
    Step(bed, 1);
    EXPECT_STREQ(level->lastTutorialStep.GetText(), "HINT_ARROW_WATER");
    EXPECT_EQ(bed->GetWorkerBee(), nullptr);
    ceBug* second = Bee("bee2");
    // Uses the other sphere this time: both detectors of a bed have to give the same order.
    Click(bed, 1);
    Step(bed, 1);
    EXPECT_TRUE(Queued(second, 0, ceBug::STATE_FETCHWATER, nullptr));
    EXPECT_TRUE(Queued(second, 1, ceBug::STATE_WATER, bed));
}

TEST_F(FlowerPlay, NectarClicksAndABloomWhoseNectarIsFetched) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    bed->SetProperty("Save_State", 0, 4.0f);
    bed->nectarsLeft = 1;
    ceBug* bee = Bee("bee1");
    Step(bed, 2);
    ASSERT_TRUE(bed->HasNectar());
    Click(bed);
    Step(bed, 1);
    EXPECT_TRUE(Queued(bee, 0, ceBug::STATE_GATHER, bed));
    EXPECT_TRUE(Queued(bee, 1, ceBug::STATE_DELIVER, nullptr));
    EXPECT_STREQ(level->lastTutorialStep.GetText(), "HINT_ARROW_NECTAR");
    // The bed has its worker bee now, so the second click must add nothing to the two commands
    // already queued.
    Click(bed);
    Step(bed, 1);
    EXPECT_EQ(bee->GetCommandCount(), 2) << "a bee is on its way: nothing more";
    EXPECT_FALSE(bed->GetDetector(0)->IsClicked()) << "an unused click is lost at the end of the frame";
}

TEST_F(FlowerPlay, WithoutALevelTheDispatchStillRuns) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    bed->ReceiveCollectible();
    bed->compostLeft = 0;
    bed->needTimer = 0.0f;
    ceBug* bee = Bee("bee1");
    // The game has to let go of the level before it is deleted. The fixture's own pointer is
    // cleared as well, because the level no longer exists from here on.
    game->SetCurrentLevel(nullptr);
    delete level;
    level = nullptr;
    Click(bed);
    Step(bed, 1);
    EXPECT_EQ(bed->GetWorkerBee(), bee);
}

TEST_F(FlowerPlay, ABeeThatGaveUpIsReleasedAndAnotherTakesTheOrderInTheSameFrame) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    bed->ReceiveCollectible();
    bed->compostLeft = 0;
    bed->needTimer = 0.0f;
    ceBug* idle = Bee("bee1");
    ceBug* other = Bee("bee2");
    other->SpeedUp(5.0f);  // scores above the waiting bee
    // A worker that is back in the waiting state without having delivered counts as having given
    // up, and the bed may release it.
    idle->bugState = ceBug::STATE_WAIT;
    bed->SetWorkerBee(idle);
    // No click is set. The order for the second bee follows from the release in this very update,
    // since the water need still stands.
    Step(bed, 1);
    EXPECT_EQ(bed->GetWorkerBee(), other);
    EXPECT_TRUE(Queued(other, 0, 9, nullptr));
    EXPECT_TRUE(Queued(other, 1, 10, bed));
    EXPECT_EQ(idle->GetCommandCount(), 0);
}

TEST_F(FlowerPlay, PlantingAnEmptyBedAndTheClicksThatDoNothing) {
    PlainSpecies(0);
    PlainSpecies(1);
    ceFlower* bed = Bed("bed");
    ceBug* bee = Bee("bee1");
    ceItem* box = SeedBox(1);
    Click(bed);
    Step(bed, 1);
    EXPECT_EQ(bee->GetCommandCount(), 0) << "no species chosen";
    EXPECT_FALSE(bed->GetDetector(0)->IsClicked());

    world->SelectSeed(1);
    // Both spheres are flagged before a single step, as when one click hits both. The bed must
    // plant once and clear the two flags together.
    Click(bed, 0);
    Click(bed, 1);
    Step(bed, 1);
    EXPECT_EQ(bed->state, ceFlower::STATE_PLANNED);
    EXPECT_TRUE(Queued(bee, 0, ceBug::STATE_FETCHSEED, box));
    EXPECT_TRUE(Queued(bee, 1, ceBug::STATE_PLANT, bed));
    EXPECT_STREQ(level->lastTutorialStep.GetText(), "HINT_ARROW_PLANT");
    EXPECT_EQ(level->tutorialSteps, 2);
    EXPECT_FALSE(bed->GetDetector(1)->IsClicked()) << "the second flag is cleared, not used";
    Step(bed, 1);
    EXPECT_EQ(bee->GetCommandCount(), 2) << "both flags in one frame give one order";
}

TEST_F(FlowerPlay, RemovalIntoTheBin) {
    PlainSpecies(0);
    struct cCase {
        bool bin;
        int itemLevel;
        int stock;
        int stockAfter;
    };
    // A level 1 bin gains one compost from the plant, a level 0 bin gains none, and a level 2 bin
    // already holding 3 stays at 3. Without a bin the plant still disappears in the same time.
    const cCase cases[] = {{true, 1, 0, 1}, {true, 0, 0, 0}, {true, 2, 3, 3}, {false, 0, 0, 0}};
    for (const cCase& c : cases) {
        ceItem* bin = c.bin ? Bin(c.itemLevel, c.stock) : nullptr;
        ceFlower* bed = Withered("bed");
        Click(bed);
        Step(bed, 1);
        EXPECT_TRUE(bed->IsBeingRemoved());
        const int gone = StepUntil(bed, 200, [bed] { return bed->state == ceFlower::STATE_EMPTY; });
        // The step after the click was the first frame of the removal, hence the + 1. The flight
        // takes about 100 frames, or 1 s, and a plant that never went would give 0 + 1 and fail.
        EXPECT_NEAR(gone + 1, 100, 1) << c.itemLevel;
        EXPECT_FLOAT_EQ(bed->waterTimerMax, 0.0f);
        EXPECT_FALSE(bed->IsBeingRemoved());
        if (bin) {
            EXPECT_EQ(bin->GetCompostStock(), c.stockAfter) << c.itemLevel << " " << c.stock;
            EXPECT_TRUE(UseEffectPlayed(bin));
            // Both entities are despawned in each pass, because the next one spawns under the same
            // names and looks them up by name.
            world->DespawnEntity("bin");
        }
        world->DespawnEntity("bed");
    }
}

TEST_F(FlowerPlay, TheUseEffectPlaysAsTheFlightPassesItsThreshold) {
    PlainSpecies(0);
    for (int itemLevel : {0, 1}) {
        ceItem* bin = Bin(itemLevel, 0);
        ceFlower* bed = Withered("bed");
        Click(bed);
        Step(bed, 1);
        const int frame = StepUntil(bed, 200, [bin] { return UseEffectPlayed(bin); }) + 1;
        // A level 0 bin reacts at about 0.45 s of the flight and a level 1 bin at 0.1 s. If the
        // effect never played, the frame would read 1 and miss both ranges.
        EXPECT_NEAR(frame, itemLevel == 0 ? 45 : 10, 1);
        world->DespawnEntity("bin");
        world->DespawnEntity("bed");
    }
}

TEST_F(FlowerPlay, PlantingOverARemovalFinishesItInTheSameFrame) {
    PlainSpecies(0);
    PlainSpecies(1);
    ceItem* bin = Bin(1, 0);
    ceFlower* bed = Withered("bed");
    ceBug* bee = Bee("bee1");
    SeedBox(1);
    Click(bed);
    // 20 frames are about a fifth of the flight, so the compost cannot have reached the bin before
    // the planting click cuts the removal short.
    Step(bed, 20);
    ASSERT_TRUE(bed->IsBeingRemoved());
    world->SelectSeed(1);
    Click(bed);
    Step(bed, 1);
    // The interrupted removal still pays its compost, and just once, before the bed goes on to its
    // planned state in the same update.
    EXPECT_EQ(bin->GetCompostStock(), 1);
    EXPECT_FALSE(bed->IsBeingRemoved());
    EXPECT_EQ(bed->state, ceFlower::STATE_PLANNED);
    EXPECT_EQ(bed->GetWorkerBee(), bee);
}

TEST_F(FlowerPlay, SeedsAtTheEndOfLifeFlyToSeedPlaces) {
    // The second waypoint lacks IsSeedPlace and stands at the origin, so a seed that chose from
    // all waypoints could end up there and fail the position check.
    Script({"SpawnEntity place WAYPOINT", "> place", "sp IsSeedPlace 1", "sp Position 30 0 0", "<",
            "SpawnEntity other WAYPOINT", "> other", "sp Position 0 0 0", "<"});
    // Chances of 0 and 100 settle the random draw, which makes the number of seeds predictable:
    // one, then two.
    for (int chance : {0, 100}) {
        Species(0, {"sp Bloomings 1", "sp WaterMidTime 0.05", "sp WaterTime 1",
                    "sp ExtraSeedChance " + std::to_string(chance)});
        ceFlower* bed = Bed("bed", 0);
        bed->SetProperty("Save_State", 0, 5.0f);
        bed->needTimer = 0.05f;
        bed->waterTimer = bed->waterTimerMax = 1.0f;
        bed->wateringsLeft = 1;
        StepUntil(bed, 100, [bed] { return bed->state == ceFlower::STATE_WITHERED; });
        ASSERT_EQ(bed->state, ceFlower::STATE_WITHERED);
        int seeds = 0;
        for (int i = 0; i < world->GetChildCount(); ++i) {
            ceCollectible* seed = dynamic_cast<ceCollectible*>(world->GetChild(i));
            // Skips children that are not collectibles, and the nectar, which is a collectible too
            // but no seed.
            if (!seed || seed->GetName() == "nectar") {
                continue;
            }
            ++seeds;
            EXPECT_TRUE(seed->clickable);
            EXPECT_EQ(seed->state, 2);
            // Seeds scatter around the place by up to 3 in x and y, so with the place at x = 30
            // they may land between 27 and 33.
            EXPECT_LE(std::fabs(seed->endPosition.x - 30.0f), 3.0f);
            EXPECT_LE(std::fabs(seed->endPosition.y), 3.0f);
            EXPECT_FLOAT_EQ(seed->endPosition.z, -1.0f);
            world->DeleteEntity(seed);
            // Deleting a child moves the following ones down by one, so the index steps back to
            // look at the same slot again.
            --i;
        }
        EXPECT_EQ(seeds, chance == 0 ? 1 : 2);
        EXPECT_EQ(CountEntities("Text"), chance == 0 ? 0 : 1) << "the second seed's pop-up";
        world->DespawnEntity("bed");
    }
}

TEST_F(FlowerPlay, ASeedOnABonusSpotOfItsSpeciesBloomsAtOnce) {
    PlainSpecies(2);
    ceFlower* bed = Bed("bed", 2);
    bed->SetInstantIndex(2, false);
    EXPECT_EQ(CountEntities("Text"), 0) << "no pop-up";
    cTexture* sign = gResourceManager->CreateTexture("gui/gizmos/instant_03", 4, 4, 3, 0, false);
    // Set a second time because the sign's texture did not exist at the first call. The texture
    // name counts from 1, so species index 2 uses instant_03.
    bed->SetInstantIndex(2, false);
    EXPECT_EQ(bed->GetGizmo()->GetTexture(0, 0), sign);
    bed->state = ceFlower::STATE_PLANNED;
    bed->ReceiveCollectible();
    EXPECT_EQ(bed->state, ceFlower::STATE_BLOOMING);
    // The instant bloom is counted like an ordinary one, leaving one of the species' two, and it
    // starts with both nectars.
    EXPECT_EQ(bed->bloomingsLeft, 1);
    EXPECT_EQ(bed->nectarsLeft, 2);
    EXPECT_FALSE(bed->IsBonusSpot()) << "a bonus spot serves once";
    EXPECT_EQ(CountEntities("Text"), 1) << "GUI_INSTANTBLOOM";

    ceFlower* other = Bed("other", 1);
    other->SetProperty("Save_InstantIndex", 0, 2.0f);
    EXPECT_EQ(CountEntities("Text"), 2) << "a saved bonus spot says so";
    other->ReceiveCollectible();
    EXPECT_EQ(other->state, ceFlower::STATE_GROWING) << "another species only grows";
    // The spot is used up by any planting, even when the species does not match and the seed gets
    // no instant bloom.
    EXPECT_EQ(other->instantIndex, -1);
}

TEST_F(FlowerPlay, TheCactusShootsAtCrawlingPestsNearIt) {
    Species(ceFlower::CACTUS, {"sp Nectars 0", "sp NectarMidTime 100"});
    ceFlower* bed = Bed("bed", ceFlower::CACTUS);
    bed->SetProperty("Save_State", 0, 4.0f);
    // A long nectar time holds the bed in its bloom for the whole test, and the reload timer at 0
    // lets it look for a target in the first frame.
    bed->nectarTimer = 100.0f;
    bed->reloadTimer = 0.0f;
    ceBug* far = Bee("pest1", "runner");
    // At 40 this pest is inside the 45 that thorns reach, yet alone it does not set the cactus
    // off.
    far->SetPosition(40.0f, 0.0f, 0.0f);
    Step(bed, 1);
    EXPECT_EQ(CountEntities("cactus_projectile"), 0);
    EXPECT_FLOAT_EQ(bed->reloadTimer, 0.5f) << "looks again after half a second";
    ceBug* near = Bee("pest2", "caterpillar");
    // The pest at 30 is near enough to trigger the shot, and the volley then takes in the one at
    // 40 as well, which gives two thorns. It comes after the half second of waiting, about 50
    // frames.
    near->SetPosition(0.0f, 30.0f, 0.0f);
    EXPECT_NEAR(StepUntil(bed, 60, [this] { return CountEntities("cactus_projectile") > 0; }), 50, 1);
    EXPECT_EQ(CountEntities("cactus_projectile"), 2) << "one thorn at each pest within 45";
    EXPECT_FLOAT_EQ(bed->reloadTimer, 2.0f);
}

TEST_F(FlowerPlay, TheRoseMarksOnlyABumblebeeItShootsAt) {
    Species(ceFlower::ROSE, {"sp Nectars 0", "sp NectarMidTime 100"});
    ceFlower* bed = Bed("bed", ceFlower::ROSE);
    bed->SetProperty("Save_State", 0, 4.0f);
    bed->nectarTimer = 100.0f;
    bed->reloadTimer = 0.0f;
    ceBug* bumble = Bee("bumble1", "bumblebee");
    bumble->SetPosition(10.0f, 0.0f, 0.0f);
    // The mark has to depend on a shot really fired. A bumblebee marked without one would be
    // passed over by later searches.
    Step(bed, 1);
    EXPECT_FALSE(bumble->targeted) << "no shoot node: nothing fired, nothing marked";
    EXPECT_EQ(CountEntities("rose_projectile"), 0);

    cBone* node = NEW cBone();
    node->SetName("shoot");
    // Stage model 3 is the one shown in state 4, the blooming state, so this is where the shot
    // looks for its starting point.
    bed->GetStageModel(3)->AddChild(node);
    // Reset before each attempt, because the attempt before has set the timer and the rose would
    // not look again in the next frame.
    bed->reloadTimer = 0.0f;
    Step(bed, 1);
    EXPECT_TRUE(bumble->targeted);
    EXPECT_EQ(CountEntities("rose_projectile"), 1);
    bed->reloadTimer = 0.0f;
    Step(bed, 1);
    EXPECT_EQ(CountEntities("rose_projectile"), 1) << "a marked bumblebee is not chosen";
    EXPECT_FLOAT_EQ(bed->reloadTimer, 0.5f);
}

TEST_F(FlowerPlay, AWeedBeingRemovedReleasesNoSpore) {
    Species(ceFlower::WEED, {"sp NectarMidTime 3"});
    ceFlower* weed = Bed("weed", ceFlower::WEED);
    weed->SetProperty("Save_State", 0, 4.0f);
    // The spore is due at 2.5 s left, which is 0.5 s or 50 frames from here. The 62 frames stepped
    // in all pass that moment and still lie within the removal's 100 or so.
    weed->nectarTimer = 3.0f;
    weed->needTimer = 1.0f;
    weed->waterTimer = weed->waterTimerMax = 3.0f;
    Click(weed);
    Step(weed, 1);
    ASSERT_TRUE(weed->IsBeingRemoved());
    Step(weed, 1);
    EXPECT_FLOAT_EQ(weed->waterTimerMax, 0.0f) << "its water needs stop";
    EXPECT_STREQ(level->lastTutorialStep.GetText(), "HINT_ARROW_WEED");
    Step(weed, 60);
    EXPECT_EQ(CountEntities("weed_projectile"), 0);
}

TEST_F(FlowerPlay, DetectorHeights) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    bed->SetPosition(10.0f, 20.0f, 0.0f);
    struct cCase {
        int state;
        int species;
        int seed;
        float water;
        float height;
        float heightB;
    };
    // The fourth and sixth rows differ only in the seed held: with one selected the upper sphere
    // of a thirsty plant drops from 7.777778 to 2. An empty bed has both spheres at 1, and
    // otherwise the second one stays at 2.5.
    const cCase cases[] = {
        {0, 0, -1, 0.0f, 1.0f, 1.0f}, {2, ceFlower::WEED, -1, 0.0f, 4.0f, 2.5f},
        {1, 0, -1, 0.0f, 2.0f, 2.5f}, {3, 0, 2, 5.0f, 2.0f, 2.5f},
        {6, 0, -1, 0.0f, 4.5f, 2.5f}, {3, 0, -1, 5.0f, 7.777778f, 2.5f},
        {4, 0, -1, 0.0f, 4.5f, 2.5f},
    };
    for (const cCase& c : cases) {
        bed->state = c.state;
        bed->flowerIndex = c.species;
        bed->compostLeft = 0;
        bed->needTimer = 0.0f;
        bed->wateringsLeft = 1;
        bed->waterTimer = bed->waterTimerMax = c.water;
        world->SelectSeed(c.seed);
        // A step this short leaves the timers practically as set above. Heights are measured along
        // negative z, so a height of 4.5 is read as z = -4.5.
        bed->Update(0.0f, 0.001f);
        EXPECT_FLOAT_EQ(bed->GetDetector(0)->GetPosition().z, -c.height) << c.state << " " << c.species;
        EXPECT_FLOAT_EQ(bed->GetDetector(1)->GetPosition().z, -c.heightB);
        EXPECT_FLOAT_EQ(bed->GetDetector(0)->GetPosition().x, 10.0f);
    }
}

TEST_F(FlowerPlay, TheWarningBeepsFasterAsTheWaterRunsOut) {
    struct cCase {
        float start;
        int beeps;
    };
    // Each row runs for one second: from 2.5 s left there are five beeps, one every 0.2 s on
    // average, from 10.5 s there is one, and from 20.5 s none yet.
    for (const cCase& c : {cCase{2.5f, 5}, cCase{10.5f, 1}, cCase{20.5f, 0}}) {
        int beeps = 0;
        float w = c.start;
        for (int i = 0; i < 100; ++i) {
            // The time is lowered before the call, so the function gets the water left after the
            // frame together with the frame's length.
            w -= 0.01f;
            beeps += ceFlower::WarningBeeps(w, 0.01f) ? 1 : 0;
        }
        EXPECT_EQ(beeps, c.beeps) << c.start;
    }
}

TEST_F(FlowerPlay, TheDropEmptiesWithTheWaterTimerAndTheWarningShowsLate) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    bed->state = ceFlower::STATE_GROWN;
    bed->wateringsLeft = 1;
    bed->waterTimerMax = 40.0f;
    // 20 of 40 s is half, so both the top edge of the sprite and the top of its texture move to
    // 0.5. Moving the two together crops the drop and does not squash it.
    bed->waterTimer = 20.0f;
    bed->Update(0.0f, 0.001f);
    cSprite* fill = bed->GetIcon(ceFlower::ICON_WATER_FILL);
    EXPECT_TRUE(fill->IsVisible());
    EXPECT_NEAR(fill->GetTextureTop(), 0.5f, 1e-3f) << "half full: cropped to (0, 0.5, 1, 1)";
    EXPECT_NEAR(fill->GetEdgeTop(), 0.5f, 1e-3f);
    EXPECT_FALSE(bed->GetIcon(ceFlower::ICON_WARNING)->IsVisible()) << "20 s left";
    bed->waterTimer = 10.0f;
    bed->Update(0.0f, 0.001f);
    EXPECT_TRUE(bed->GetIcon(ceFlower::ICON_WARNING)->IsVisible());
    // The top byte of a colour is its alpha, here 192 of 255.
    EXPECT_EQ(bed->GetIcon(ceFlower::ICON_WATER_BACK)->GetColor() >> 24, 192u);
}

TEST_F(FlowerPlay, ACompostNeedWithNoFreeCompostIsDarkRedAndRedWhenHovered) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    bed->ReceiveCollectible();
    bed->needTimer = 0.0f;
    // A little over a second, after which the icon is expected to show its settled colour exactly.
    Step(bed, 110);
    cSprite* compost = bed->GetIcon(ceFlower::ICON_COMPOST);
    EXPECT_TRUE(compost->IsVisible());
    EXPECT_EQ(compost->GetColor(), 0xA0800000u);
    Hover(bed);
    Step(bed, 1);
    EXPECT_EQ(compost->GetColor(), 0xE0FF0000u);
    // The pipe icon depends on compost being available, so hovering alone does not bring it up.
    EXPECT_FALSE(bed->GetIcon(ceFlower::ICON_PIPE)->IsVisible());

    Bin(1, 1);
    Step(bed, 1);
    EXPECT_EQ(compost->GetColor(), 0xE0FFFFFFu) << "compost to be had";
    EXPECT_TRUE(bed->GetIcon(ceFlower::ICON_PIPE)->IsVisible());
}

TEST_F(FlowerPlay, NoIconsAtTheEndOfLife) {
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    bed->state = ceFlower::STATE_GROWN;
    bed->wateringsLeft = 1;
    bed->waterTimer = bed->waterTimerMax = 5.0f;
    Step(bed, 1);
    // Makes sure that an icon was showing, as otherwise the loop below would pass on a bed that
    // never displayed one.
    ASSERT_TRUE(bed->GetIcon(ceFlower::ICON_WATER_BACK)->IsVisible());
    bed->state = ceFlower::STATE_WITHERED;
    // Withered with no bloomings left is the end of life, and the water timer still running from
    // before must not keep its icons up.
    bed->bloomingsLeft = 0;
    Step(bed, 1);
    for (int i = 0; i < ceFlower::ICONS; ++i) {
        EXPECT_FALSE(bed->GetIcon(i)->IsVisible()) << i;
    }
}

TEST_F(FlowerPlay, AnEmptyBedShowsOneGrowingRingAndTwoContractingOnesWhenHovered) {
    ceFlower* bed = Bed("bed");
    Step(bed, 150);
    EXPECT_TRUE(bed->GetBubble(0)->IsVisible());
    EXPECT_FALSE(bed->GetBubble(1)->IsVisible());
    // Widths are compared over 10 frames and not with fixed numbers, so the test checks the
    // direction of the movement alone.
    const float before = bed->GetBubble(0)->GetWidth();
    Step(bed, 10);
    EXPECT_GT(bed->GetBubble(0)->GetWidth(), before) << "grows";
    Hover(bed);
    Step(bed, 1);
    EXPECT_TRUE(bed->GetBubble(1)->IsVisible());
    // Taken after one hovered frame, so the later width is compared with a ring that has already
    // switched to contracting.
    const float hovered = bed->GetBubble(0)->GetWidth();
    Hover(bed);
    Step(bed, 10);
    EXPECT_LT(bed->GetBubble(0)->GetWidth(), hovered) << "contracts";
}

// Colours alike within one step per channel: a fade that starts again at its own colour reads a
// step low until it ends.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        // The channels are widened to signed ints because x - y may be negative, which unsigned
        // bytes packed in a word could not show.
        const int x = int((a >> shift) & 0xFFu), y = int((b >> shift) & 0xFFu);
        if (x - y > 1 || y - x > 1) {
            return false;
        }
    }
    return true;
}

// The skin colour of a stage model: its first mesh node's.
uint32_t StageColour(cAnimatedObject* stage) {
    for (int i = 0; i < stage->GetNodeCount(); ++i) {
        if (cSkin* skin = cAnimatedObject::GetSkin(stage->GetNode(i))) {
            return skin->GetColor();
        }
    }
    // No mesh was found. Colour 0 is not within one step of any tint expected below, so a model
    // without a skin fails the comparison.
    return 0;
}

TEST_F(FlowerPlay, StageModelsFadeToTheTintOfTheirState) {
    // These are the names that PlainSpecies leads to, post from PostModel and plain_01 to plain_05
    // from Model. The files must exist before the bed loads its species.
    for (const char* name : {"post", "plain_01", "plain_02", "plain_03", "plain_04", "plain_05"}) {
        WriteBytes(std::string("Data/Models/") + name + ".o3dt", SmallModelText());
    }
    PlainSpecies(0);
    ceFlower* bed = Bed("bed", 0);
    // The rows with nectar refer to this entity by name through Save_NectarID, so it has to be in
    // the world beforehand.
    Script({"SpawnEntity nectar COLLECTIBLE"});
    struct cCase {
        int state;
        bool hovered;
        bool attacked;
        bool nectar;
        int bloomings;
        uint32_t colour;
    };
    // An attack outranks hovering: both rows with it end in the same red. Waiting nectar warms the
    // grey slightly, and a drooping plant turns darker once it has no bloomings left.
    const cCase cases[] = {
        {4, false, false, false, 1, 0xFF808080u}, {4, false, false, true, 1, 0xFF989080u},
        {4, true, false, false, 1, 0xFFFFFFFFu},  {4, false, true, false, 1, 0xFFFF4040u},
        {4, true, true, false, 1, 0xFFFF4040u},   {5, false, false, false, 1, 0xFF808080u},
        {5, false, false, false, 0, 0xFF404040u}, {6, false, false, false, 0, 0xFF605020u},
        {6, true, false, false, 0, 0xFFB0A080u},
    };
    for (const cCase& c : cases) {
        bed->state = c.state;
        bed->bloomingsLeft = c.bloomings;
        // 100 s is far more than the 0.6 s each row runs, so no timer moves the bed out of the
        // state being checked.
        bed->nectarTimer = bed->needTimer = 100.0f;
        bed->nectarsLeft = bed->wateringsLeft = 1;
        bed->attackTimer = 0.0f;
        bed->SetStringProperty("Save_NectarID", c.nectar ? "nectar" : "");
        for (int frame = 0; frame < 60; ++frame) {
            if (c.hovered) {
                Hover(bed);
            } else {
                // The same bed serves all rows, so a hover left from the row before has to be
                // cleared or it would lighten this one.
                bed->GetDetector(0)->ClearHovered();
            }
            if (c.attacked) {
                // Repeated in each frame to keep the flash from fading before the colour is read.
                bed->FlashAttacked();
            }
            Step(bed, 1);
        }
        cAnimatedObject* current = bed->GetCurrentStageModel();
        EXPECT_TRUE(Near(StageColour(current), c.colour))
            << std::hex << StageColour(current) << " " << c.state << c.hovered << c.attacked << c.nectar;
        EXPECT_FALSE(current->IsBusy());
    }
    // The model of the blooming stage was left when the rows moved on to states 5 and 6. It is
    // hidden while its alpha is still 0x0E, so the fade does not run down to 0.
    EXPECT_TRUE(Near(StageColour(bed->GetStageModel(3)), 0x0E808080u)) << "a stage left behind fades out";
    EXPECT_TRUE(bed->GetStageModel(3)->IsBusy()) << "and is hidden";
}

}  // namespace
