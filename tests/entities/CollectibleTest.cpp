// Collectibles: deliveries by target, thorns and spores with their pests and bees, the flight's
// arc and end, hidden power-ups found, the class look written back, and damaged saved values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "entities/PestFixture.h"

namespace {

// Launches collectibles at items, beds, pests and bees and checks what the arrival changes in the
// target and in the collectible. Most tests step the collectible alone through Fly, so the world
// neither moves the others nor removes the dead one; the test of removal steps the whole world
// instead. Flight times are in seconds, so at 0.02 s a frame a flight of 0.5 s takes about 25
// frames.
class CollectibleTest : public PestFixture {
protected:
    // Frames of 0.02 s of the collectible alone until done or dead (at most limit).
    static void Fly(ceCollectible* c, const std::function<bool()>& done, int limit = 500) {
        // The conditions are checked before each step, so a dead collectible gets no further
        // update. The limit of 500 frames is 10 s of flight; a collectible that never arrives
        // leaves the loop and fails the caller's expectations instead of hanging the test.
        for (int frame = 0; frame < limit && !c->IsDead() && !done(); ++frame) {
            c->Update(0.02f, 0.02f);
        }
    }
};

TEST_F(CollectibleTest, DeliveriesGoWhereTheirTargetTakesThem) {
    ceItem* funnel = Item("funnel", "funnel", 0.0f, 0.0f);
    ceItem* box = Item("box", "seed", 30.0f, 0.0f, 2.0f);
    // Nectar that jar_2 cannot take goes to the mix jar: with five portions already inside, jar_2
    // stays at 5 and the mix gets 1. The seed rows leave both jars at 0.
    const struct {
        const char* name;
        int classId;
        int species;
        int jarFill;     // portions already in jar_2, which waits for species 1
        const char* to;  // "funnel", "box" or "bed"
        int jar2, mix;   // portions afterwards
    } rows[] = {
        {"nectar of the waiting jar's species", 1, 1, 0, "funnel", 1, 0},
        {"nectar when that jar is full", 1, 1, 5, "funnel", 5, 1},
        {"nectar of another species", 1, 2, 0, "funnel", 0, 1},
        {"a seed back to its box", 0, 2, 0, "box", 0, 0},
        {"a seed into a planned bed", 0, 2, 0, "bed", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ceJar* jar2 = world->GetJar(1);
        ceJar* mix = world->GetJar(-1);
        // The jars belong to the world and outlive a row, so both are reset here. Without that,
        // the five portions of the second row would still be in jar_2 when the third expects 0.
        jar2->Setup(1, 1);
        jar2->state = ceJar::STATE_STANDING;
        jar2->Empty();
        mix->Empty();
        for (int i = 0; i < row.jarFill; ++i) {
            jar2->AddHoney(1);
        }
        // Adding portions is not relied on to cap the jar, so the full row sets the flag itself.
        jar2->capped = row.jarFill == 5;
        ceFlower* bed = Bed("bed", -30.0f, 0.0f);
        bed->state = ceFlower::STATE_PLANNED;
        // The box is shared by all rows and keeps the seed of the fourth one, so the check is on
        // the difference and not on a total.
        const int seedsBefore = box->GetSeeds();
        ceCollectible* c = Collectible("drop", row.classId, row.species);
        cBody* to = std::string(row.to) == "funnel"
                        ? funnel
                        : (std::string(row.to) == "box" ? static_cast<cBody*>(box) : bed);
        c->Launch(cVector(0.0f, 40.0f, -10.0f), to->GetPosition(), to, 0.5f, ceCollectible::FLIGHT_STRAIGHT);
        Fly(c, [] { return false; });
        EXPECT_TRUE(c->IsDead()) << "delivered and gone";
        EXPECT_EQ(jar2->fillLevel, row.jar2);
        EXPECT_EQ(mix->fillLevel, row.mix);
        EXPECT_EQ(box->GetSeeds(), seedsBefore + (std::string(row.to) == "box" ? 1 : 0));
        EXPECT_EQ(bed->state,
                  std::string(row.to) == "bed" ? ceFlower::STATE_GROWING : ceFlower::STATE_PLANNED);
        // The next row creates its bed and drop under the same names, so this row's pair has to go
        // first.
        world->DeleteEntity(bed);
        world->DeleteEntity(c);
    }
}

// The world keeps stepping a collectible in the fixed steps after the one it arrived in and
// deletes it only once it is removable: a seed back in its box counts once, and it goes.
TEST_F(CollectibleTest, ADeliveredSeedCountsOnceInItsBoxAndLeavesTheWorld) {
    ceItem* box = Item("box", "seed", 30.0f, 0.0f, 2.0f);
    ceCollectible* c = Collectible("drop", ceCollectible::CLASS_SEED, 2);
    c->Launch(cVector(0.0f, 40.0f, -10.0f), box->GetPosition(), box, 0.5f, ceCollectible::FLIGHT_STRAIGHT);
    // Twenty frames of 0.1 s make 2 s, while the flight ends after 0.5 s. The remaining steps
    // would count the seed again if a delivered collectible still acted.
    for (int frame = 0; frame < 20; ++frame) {
        world->Update(0.1f, 0.1f);  // ten fixed steps a frame
    }
    EXPECT_EQ(box->GetSeeds(), 1);
    EXPECT_EQ(world->FindEntity("drop"), nullptr) << "deleted once delivered";
}

TEST_F(CollectibleTest, AThornHurtsALivingPestByOneAndDiesWithAGoneOne) {
    ceBug* pest = Pest("pest", "runner", 40.0f, 0.0f, 3.0f);
    ceCollectible* thorn = Collectible("cactus_projectile", ceCollectible::CLASS_THORN, 0);
    thorn->Launch(cVector(), pest->GetPosition(), pest, 0.5f, ceCollectible::FLIGHT_STRAIGHT);
    Fly(thorn, [] { return false; });
    EXPECT_TRUE(thorn->IsDead());
    EXPECT_FLOAT_EQ(pest->health, 2.0f) << "exactly one";

    ceCollectible* late = Collectible("cactus_projectile", ceCollectible::CLASS_THORN, 1);
    late->Launch(cVector(), pest->GetPosition(), pest, 1.0f, ceCollectible::FLIGHT_STRAIGHT);
    // One frame of the 1 s flight runs while the pest is alive, so the thorn is already under way
    // when its target is deleted. The next update has to notice the loss without touching the
    // deleted pest.
    late->Update(0.02f, 0.02f);
    world->DeleteEntity(pest);  // the pest dies in flight and is removed
    late->Update(0.02f, 0.02f);
    EXPECT_TRUE(late->IsDead()) << "gone the next frame";
}

// A thorn that delivered itself is spent: the frames after its delivery hurt nothing again and mark
// it for the world to remove (a seed's box: ADeliveredSeedCountsOnceInItsBoxAndLeavesTheWorld).
TEST_F(CollectibleTest, ASpentThornHurtsOnceAndIsRemoved) {
    ceBug* pest = Pest("pest", "runner", 40.0f, 0.0f, 3.0f);
    ceCollectible* thorn = Collectible("cactus_projectile", ceCollectible::CLASS_THORN, 0);
    thorn->Launch(cVector(), pest->GetPosition(), pest, 0.1f, ceCollectible::FLIGHT_STRAIGHT);
    // Fly would stop at the thorn's death, so this loop steps it regardless. The flight of 0.1 s
    // takes about 5 of the 50 frames; the others update a spent thorn.
    for (int frame = 0; frame < 50; ++frame) {
        thorn->Update(0.02f, 0.02f);
    }
    EXPECT_FLOAT_EQ(pest->health, 2.0f) << "hurt once";
    EXPECT_TRUE(thorn->IsRemovable());
}

// Up is negative z. The line from (0, 0) to (30, 40) is 50 long, so the peak lies 25 above its
// middle: x is 15 and z is -25.
TEST_F(CollectibleTest, AnArcPeaksHalfItsLengthAboveTheLineAndEndsExactly) {
    ceCollectible* seed = Collectible("seed_dropped", 0, 0);
    const cVector start(0.0f, 0.0f, 0.0f);
    const cVector end(30.0f, 40.0f, 0.0f);  // 50 long
    seed->Launch(start, end, nullptr, 1.0f, ceCollectible::FLIGHT_ARC);
    // 25 frames of 0.02 s are 0.5 s, half of the 1 s flight, where the arc peaks.
    for (int i = 0; i < 25; ++i) {
        seed->Update(0.02f, 0.02f);
    }
    EXPECT_NEAR(seed->GetPhysicsPosition().z, -25.0f, 0.01f);
    EXPECT_NEAR(seed->GetPhysicsPosition().x, 15.0f, 0.01f);
    Fly(seed, [seed] { return seed->state == ceCollectible::FLIGHT_NONE; });
    // Compared exactly, not within a tolerance: the flight must finish on the given end point
    // itself, as a position summed from steps could miss it by rounding.
    EXPECT_EQ(seed->GetPhysicsPosition().x, end.x);
    EXPECT_EQ(seed->GetPhysicsPosition().y, end.y);
    EXPECT_EQ(seed->GetPhysicsPosition().z, end.z);
    EXPECT_FALSE(seed->IsDead()) << "without a target a seed rests";
}

TEST_F(CollectibleTest, SporesPickFreeBeesBeforeSlowedOnesAndNeverTheSameOne) {
    ceBug* nearSlowed = Bee("near", "bee", 5.0f, 0.0f, 0.0f);
    ceBug* far = Bee("far", "bee", 80.0f, 0.0f, 0.0f);
    nearSlowed->slowDownTimer = 10.0f;
    // Makes a new spore and steps it once, which is when it chooses its target. Earlier spores are
    // not stepped again, so they keep their claim on a bee while the next one chooses.
    auto spore = [this] {
        ceCollectible* s = Collectible("weed_projectile", ceCollectible::CLASS_SPORE, 0);
        s->size = 4.0f;  // grown past 3: it seeks
        s->Update(0.02f, 0.02f);
        return s;
    };
    ceCollectible* first = spore();
    EXPECT_EQ(first->GetTarget(), far) << "a free bee before a nearer slowed one";
    // This flag is what keeps the second spore off the same bee.
    EXPECT_TRUE(far->targeted);
    ceCollectible* second = spore();
    EXPECT_EQ(second->GetTarget(), nearSlowed) << "the slowed one only when no other is free";
    ceCollectible* third = spore();
    EXPECT_EQ(third->GetTarget(), nullptr) << "no bee twice";

    Fly(first, [] { return false; });
    EXPECT_TRUE(first->IsDead());
    EXPECT_TRUE(far->IsSlowedDown()) << "the spore slows the bee it reaches";
    // Arrival releases the claim, so the bee can be targeted again, now as a slowed one.
    EXPECT_FALSE(far->targeted);
}

// The two digits are the group and the place in it, in groups of four: 9 is 2 * 4 + 1 and gives
// 21, 11 is 2 * 4 + 3 and gives 23.
TEST_F(CollectibleTest, AClickedHiddenPowerUpIsFoundInItsGroup) {
    const struct {
        int subIndex;
        const char* property;
    } rows[] = {{9, "PowerUpFound21"}, {0, "PowerUpFound00"}, {11, "PowerUpFound23"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        ceCollectible* hidden = Collectible("hidden", ceCollectible::CLASS_POWERUP, row.subIndex);
        hidden->SetClickable(true);
        hidden->SetClicked();
        // A single frame handles the click: it records the find and ends clickability, while the
        // shrinking takes further frames.
        hidden->Update(0.02f, 0.02f);
        EXPECT_FLOAT_EQ(level->GetProperty(row.property), 1.0f);
        EXPECT_FALSE(hidden->IsClickable());
        Fly(hidden, [] { return false; });
        EXPECT_TRUE(hidden->IsDead()) << "it shrinks away";
    }
    EXPECT_EQ(level->lastTutorialStep, "HINT_ARROW_POWERUP");
}

TEST_F(CollectibleTest, WritingTheClassReappliesItsLook) {
    ceCollectible* c = Collectible("c", ceCollectible::CLASS_NECTAR, 0);
    // A size other than 0, so that the reset by the class write shows.
    c->size = 3.0f;
    // The write restarts growth: size falls from 3 to 0 and the new class sets the target size 5
    // and radius 3.5.
    c->SetProperty("Save_ClassID", 0, 2.0f);
    EXPECT_EQ(c->GetClassID(), ceCollectible::CLASS_POWERUP);
    EXPECT_FLOAT_EQ(c->size, 0.0f);
    EXPECT_FLOAT_EQ(c->targetSize, 5.0f);
    EXPECT_FLOAT_EQ(c->GetRadius(), 3.5f);
    // Class 4 is drawn as a model, so the sprite has to be hidden or both would show.
    c->SetProperty("Save_ClassID", 0, 4.0f);
    EXPECT_FLOAT_EQ(c->targetSize, 4.0f);
    EXPECT_FLOAT_EQ(c->GetRadius(), 2.5f);
    EXPECT_NE(c->GetThornModel(), nullptr);
    EXPECT_FALSE(c->GetSprite()->IsVisible());
}

TEST_F(CollectibleTest, SeedsOfDamagedSpeciesTakeTheBlankColour) {
    Species(2, 50.0f, 0x000000FFu);
    EXPECT_EQ(ceCollectible::SpeciesColour(2), 0x000000FFu);
    // One value below the valid species and two above it; all must give the blank colour instead
    // of reading outside the species data.
    for (float saved : {-7.0f, 8.0f, 99.0f}) {
        SCOPED_TRACE(saved);
        EXPECT_EQ(ceCollectible::SpeciesColour(static_cast<int>(saved)), 0x00FFFFFFu);
        ceCollectible* seed = Collectible("seed", 0, 0);
        seed->SetProperty("Save_SubIndex", 0, saved);
        seed->Update(0.02f, 0.02f);
        // The damaged index is kept as saved, 99 stays 99, so the guard belongs to the colour
        // lookup and other users of the index must check it themselves.
        EXPECT_EQ(seed->GetSubIndex(), static_cast<int>(saved));
    }
}

}  // namespace
