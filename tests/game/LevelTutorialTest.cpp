// The level's tutorial: which arrow each TutorialLevel shows for the state of the field and its
// progress, the one-second cooldown between checks, the hint boxes, the steps the entities report,
// and an arrow deleted under the level.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "game/LevelFixture.h"
#include "game/cProfile.h"
#include "gui/cText.h"

namespace {

// The items read the states and the money of this profile.
class cProfileRoad : public ceItem::cProfileAccess {
public:
    // The profile is a member of this object, so the pointer stays good just as long as the road
    // does. The fixture keeps the road for the whole test and clears the static access in
    // TearDown.
    cModule* GetProfile() override { return &profile; }
    int GetItemState(const cString& itemName) override { return profile.GetItemState(itemName); }
    void SetItemState(const cString& itemName, int state) override { profile.SetItemState(itemName, state); }
    cProfile profile;
};

// Fixture for the tutorial tests. BeginTutorial starts a level with chosen progress, the helpers
// put beds, items and collectibles at known coordinates, and a test then runs frames and compares
// the arrow's position with an offset from those coordinates. The road outlives the separate games
// a table test builds, so item states set for one row are still in the profile for the next; rows
// that set states therefore use item names of their own.
class LevelTutorialTest : public LevelFixture {
protected:
    // The static access points into this fixture, so it has to be cleared before the fixture is
    // destroyed, or the next test would start with a dangling pointer. The base goes first, so the
    // road is still reachable while the level is taken down.
    void TearDown() override {
        LevelFixture::TearDown();
        ceItem::SetProfileAccess(nullptr);
    }
    // A level of the tutorial variant with its progress (planting, watering, honey, power-up), started.
    void BeginTutorial(int tutorialLevel, const int progress[4]) {
        // "start" comes last, so the tutorial level and its four progress values are already in
        // place when the level starts.
        Begin({"sp TutorialLevel " + std::to_string(tutorialLevel),
               "sp CompletionLevel_Planting " + std::to_string(progress[0]),
               "sp CompletionLevel_WateringThrowing " + std::to_string(progress[1]),
               "sp CompletionLevel_Honey " + std::to_string(progress[2]),
               "sp CompletionLevel_PowerUp " + std::to_string(progress[3]), "start"});
        // The shop rows count on exactly this sum: prices of 50 and 80 are within reach, 500 is
        // not. Set on each call, it also puts the money back for the next row, since the profile
        // is shared by the rows.
        road.profile.SetProperty("TotalMoney", 0, 100.0f);
        ceItem::SetProfileAccess(&road);
        Play();
    }
    // The transform is updated at once, so that a world matrix read before the next frame, as At
    // does, already holds the new position.
    void Place(cBody* body, float x, float y, float z = 0.0f) {
        body->SetPosition(x, y, z);
        world->UpdateTransform(cMatrix(), true);
    }
    // Puts a bed straight into the wanted state by writing its fields, without planting or waiting
    // for growth. Species matters for the weed rows, which pass ceFlower::WEED; the others keep 0.
    ceFlower* Bed(const std::string& name, float x, float y, int state = ceFlower::STATE_EMPTY,
                  int species = 0) {
        ceFlower* bed = dynamic_cast<ceFlower*>(world->SpawnEntity(name.c_str(), "FLOWER"));
        bed->state = state;
        bed->flowerIndex = species;
        Place(bed, x, y);
        return bed;
    }
    // Spawns an item from a script written for it on the spot. For a seed box the item level is
    // the kind of seed: level 1 answers the first planting step, level 2 does not. Where a test
    // needs a shop state, it stores it in the profile under the same name before calling this.
    ceItem* Item(const std::string& name, const char* itemClass, float x, float y, float itemLevel = 1.0f,
                 float price = 0.0f) {
        // Items keep their shop state by their script's name.
        WriteData("Scripts/Items/" + name + ".osc",
                  {std::string("sp ItemClass ") + itemClass, "sp ItemLevel " + std::to_string(itemLevel),
                   "sp Price " + std::to_string(price)});
        ceItem* item = dynamic_cast<ceItem*>(world->SpawnEntity(name.c_str(), "ITEM"));
        // The script has to be on disk up to this call, which builds the item from it; the file is
        // removed only afterwards.
        item->Build(name.c_str());
        // Gone again, so that the next game does not make it a prototype of every world.
        std::filesystem::remove("Data/Scripts/Items/" + name + ".osc");
        // The item is its own reference node, so the points expected in the tests are plain
        // offsets from the place given here.
        item->SetRefNode(item);
        Place(item, x, y);
        return item;
    }
    // The z matters to the caller: collectible arrows are placed relative to it, and between two
    // low power-ups the larger z wins.
    ceCollectible* Collectible(const std::string& name, int classId, float x, float y, float z) {
        ceCollectible* c = dynamic_cast<ceCollectible*>(world->SpawnEntity(name.c_str(), "COLLECTIBLE"));
        c->SetClassID(classId);
        Place(c, x, y, z);
        return c;
    }
    // For bodies the test did not place itself, such as the jars, whose coordinates are not
    // written down here.
    static cVector At(const cBody* body) { return body->GetWorldMatrix().GetTranslation(); }

    cProfileRoad road;
};

// Each row starts a new game, builds its field, runs one frame and compares the arrow and the hint
// box. The progress values decide which step is asked for, and the field decides whether that step
// has a target. Extra objects in a row are there to be passed over.
TEST_F(LevelTutorialTest, EachTutorialShowsTheArrowTheFieldAndProgressAskFor) {
    struct Row {
        const char* name;
        int tutorialLevel;
        int progress[4];
        bool shop;
        // Builds the field; returns the arrow's point (for a screen arrow, the screen point).
        std::function<cVector()> field;
        const char* arrow;  // nullptr: none
        // World arrows use small sizes such as 2.5, the screen arrow 64, so the value has to be
        // read together with inWorld.
        float size;
        bool inWorld;
        const char* box;  // nullptr: the box is left alone
        int boxStyle;
    };
    const Row rows[] = {
        {.name = "pick a seed",
         .tutorialLevel = 1,
         .progress = {0, 0, 0, 0},
         .shop = false,
         .field =
             [this] {
                 // A seed box's arrow sits at (-1.5, 0, -5) from the box: 10 - 1.5 = 8.5 and 0 - 5
                 // = -5.
                 Item("box1", "seed", 10.0f, 20.0f, 1.0f);
                 return cVector(8.5f, 20.0f, -5.0f);
             },
         .arrow = "HINT_ARROW_PICKSEED",
         .size = 2.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "pick again without a seed held",
         .tutorialLevel = 1,
         .progress = {1, 0, 0, 0},
         .shop = false,
         .field =
             [this] {
                 // Planting stands at 1, but no seed was selected, so the arrow goes back to the
                 // box although an empty bed is waiting.
                 Item("box1", "seed", 10.0f, 20.0f, 1.0f);
                 Bed("b1", 0.0f, 0.0f);
                 return cVector(8.5f, 20.0f, -5.0f);
             },
         .arrow = "HINT_ARROW_PICKSEED",
         .size = 2.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "plant the held seed",
         .tutorialLevel = 1,
         .progress = {1, 0, 0, 0},
         .shop = false,
         .field =
             [this] {
                 // With a seed selected the arrow moves to the beds, at (1, 0, -6) from the chosen
                 // one. b3 comes last but is grown, so b2 is taken: 4 + 1 = 5.
                 world->SelectSeed(1);
                 Bed("b1", 0.0f, 0.0f);
                 Bed("b2", 4.0f, 0.0f);
                 Bed("b3", 8.0f, 0.0f, ceFlower::STATE_GROWN);
                 return cVector(5.0f, 0.0f, -6.0f);  // the last empty bed
             },
         .arrow = "HINT_ARROW_PLANT",
         .size = 2.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "plant more",
         .tutorialLevel = 1,
         .progress = {2, 0, 0, 0},
         .shop = false,
         .field =
             [this] {
                 // At progress 2 the bed gets its arrow although no seed has been selected in this
                 // row.
                 Bed("b1", 0.0f, 3.0f);
                 return cVector(1.0f, 3.0f, -6.0f);
             },
         .arrow = "HINT_ARROW_PLANTMORE",
         .size = 2.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "no seed box of kind 1: the next rows",
         .tutorialLevel = 1,
         .progress = {0, 0, 0, 0},
         .shop = false,
         .field =
             [this] {
                 // A box of level 2 is no target for the first planting step. That step then gives
                 // no arrow, and the check moves on to watering instead of stopping there.
                 Item("box2", "seed", 10.0f, 20.0f, 2.0f);
                 ceFlower* bed = Bed("dry", 3.0f, 3.0f, ceFlower::STATE_GROWN);
                 // These values make the grown bed one that asks for water. Its arrow is at (1, 0,
                 // -14) from the bed, which gives x 3 + 1 = 4.
                 bed->waterTimer = bed->waterTimerMax = 5.0f;
                 bed->needTimer = 0.0f;
                 bed->compostLeft = 0;
                 return cVector(4.0f, 3.0f, -14.0f);
             },
         .arrow = "HINT_ARROW_WATER",
         .size = 2.5f,
         .inWorld = true,
         .box = "HINT_BOX_WATER",
         .boxStyle = 2},
        {.name = "withered",
         .tutorialLevel = 1,
         .progress = {3, 1, 0, 0},
         .shop = false,
         .field =
             [this] {
                 // Watering progress 1 asks for the withered bed, with the same (1, 0, -14) offset
                 // as the watering arrow.
                 Bed("w", 2.0f, 2.0f, ceFlower::STATE_WITHERED);
                 return cVector(3.0f, 2.0f, -14.0f);
             },
         .arrow = "HINT_ARROW_WITHERED",
         .size = 2.5f,
         .inWorld = true,
         .box = "HINT_BOX_SEEDS",
         .boxStyle = 0},
        {.name = "collect a seed",
         .tutorialLevel = 1,
         .progress = {3, 2, 0, 0},
         .shop = false,
         .field =
             [this] {
                 // The offset (1, 0, -7) starts from the collectible's own z: -1 - 7 = -8.
                 Collectible("seed", ceCollectible::CLASS_SEED, 3.0f, 4.0f, -1.0f);
                 return cVector(4.0f, 4.0f, -8.0f);
             },
         .arrow = "HINT_ARROW_COLLECTSEED",
         .size = 2.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "nectar",
         .tutorialLevel = 1,
         .progress = {3, 3, 0, 0},
         .shop = false,
         .field =
             [this] {
                 ceFlower* bed = Bed("n", 6.0f, 1.0f, ceFlower::STATE_BLOOMING);
                 Collectible("nectar", 1, 6.0f, 1.0f, -2.0f);
                 // The bed finds its nectar by the name stored in this property. The arrow is
                 // measured from the bed and not from the nectar: z is 0 - 14 = -14, where the
                 // nectar's -2 would have given -16.
                 bed->SetStringProperty("Save_NectarID", "nectar");
                 return cVector(7.0f, 1.0f, -14.0f);
             },
         .arrow = "HINT_ARROW_NECTAR",
         .size = 2.5f,
         .inWorld = true,
         .box = "HINT_BOX_LOVENECTAR",
         .boxStyle = 1},
        {.name = "fill the mix jar",
         .tutorialLevel = 1,
         .progress = {3, 3, 1, 0},
         .shop = false,
         .field =
             [this] {
                 // Index -1 is the mix jar. The world chooses where it stands, so the expected
                 // point is worked out from its current matrix.
                 world->GetJar(-1)->fillLevel = 1;
                 return At(world->GetJar(-1)) + cVector(-1.0f, 0.0f, -8.0f);
             },
         .arrow = "HINT_ARROW_FILLMIXJAR",
         .size = 2.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "fill the order",
         .tutorialLevel = 1,
         .progress = {3, 3, 3, 0},
         .shop = false,
         .field =
             [this] {
                 // Jar 2 is the order jar, and it has to be standing to be pointed at.
                 world->GetJar(2)->state = ceJar::STATE_STANDING;
                 return At(world->GetJar(2)) + cVector(-1.0f, 0.0f, -8.0f);
             },
         .arrow = "HINT_ARROW_FILLORDER",
         .size = 2.5f,
         .inWorld = true,
         .box = "HINT_BOX_FIRSTORDER",
         .boxStyle = 4},
        {.name = "a power-up low on the field",
         .tutorialLevel = 1,
         .progress = {3, 3, 4, 0},
         .shop = false,
         .field =
             [this] {
                 // Both lie at y -40, where the arrow is twice the usual size and sits at (1, 0,
                 // -7). hidden1 wins with z -1 against -2, so the point is x 0 + 1 and z -1 - 7 =
                 // -8.
                 Collectible("hidden", ceCollectible::CLASS_POWERUP, 5.0f, -40.0f, -2.0f);
                 Collectible("hidden1", ceCollectible::CLASS_POWERUP, 0.0f, -40.0f, -1.0f);
                 return cVector(1.0f, -40.0f, -8.0f);  // the largest z
             },
         .arrow = "HINT_ARROW_POWERUP",
         .size = 5.0f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "a power-up on the field",
         .tutorialLevel = 1,
         .progress = {3, 3, 4, 0},
         .shop = false,
         .field =
             [this] {
                 // Higher up the offset is (2, -1, -9) and the size is the usual 2.5: y is 10 - 1
                 // = 9 and z is -1 - 9 = -10.
                 Collectible("hidden", ceCollectible::CLASS_POWERUP, 0.0f, 10.0f, -1.0f);
                 return cVector(2.0f, 9.0f, -10.0f);
             },
         .arrow = "HINT_ARROW_POWERUP",
         .size = 2.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "all done",
         .tutorialLevel = 1,
         .progress = {3, 3, 4, 4},
         .shop = false,
         .field =
             [this] {
                 // A seed box and an empty bed would both draw an arrow at lower planting
                 // progress; at 3 they no longer do.
                 Item("box1", "seed", 10.0f, 20.0f, 1.0f);
                 Bed("b1", 0.0f, 0.0f);
                 return cVector();
             },
         .arrow = nullptr,
         .size = 0.0f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "buy in the shop",
         .tutorialLevel = 2,
         .progress = {0, 0, 0, 0},
         .shop = true,
         .field =
             [this] {
                 // Three reasons for and against an arrow: the shed is offered at 50 out of 100,
                 // the palace is offered but costs 500, and the hut is cheap but already owned.
                 // Only the shed may be pointed at.
                 road.profile.SetItemState("shed", ceItem::STATE_OFFERED);
                 road.profile.SetItemState("palace", ceItem::STATE_OFFERED);
                 road.profile.SetItemState("hut", ceItem::STATE_OWNED);
                 Item("shed", "bin", 3.0f, 3.0f, 1.0f, 50.0f);
                 Item("palace", "bin", 9.0f, 9.0f, 1.0f, 500.0f);  // too dear
                 Item("hut", "bin", 6.0f, 6.0f, 1.0f, 10.0f);      // owned
                 return cVector(3.0f, 3.0f, -7.0f);
             },
         .arrow = "GUI_CLICKTOBUY",
         .size = 2.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "a pest outside the shop",
         .tutorialLevel = 2,
         .progress = {0, 0, 0, 0},
         .shop = false,
         .field =
             [this] {
                 // The pest's arrow is a screen arrow: its point follows from the half width of
                 // the screen, whatever the bug's position.
                 Script({"SpawnEntity bumblebee BUG", "> bumblebee", "SetBugClass bumblebee", "<"});
                 return cVector(static_cast<float>(HalfWidth()) - 800.0f, 850.0f, 0.0f);
             },
         .arrow = "HINT_ARROW_PEST",
         .size = 64.0f,
         .inWorld = false,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "a knocked-out pest",
         .tutorialLevel = 2,
         .progress = {0, 0, 0, 0},
         .shop = false,
         .field =
             [this] {
                 Script({"SpawnEntity bumblebee BUG", "> bumblebee", "SetBugClass bumblebee", "<"});
                 // The same bug as in the row before, but dying, which is enough for no arrow to
                 // appear.
                 Find<ceBug>("bumblebee")->bugState = ceBug::STATE_DYING;
                 return cVector();
             },
         .arrow = nullptr,
         .size = 0.0f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "a weed",
         .tutorialLevel = 3,
         .progress = {0, 0, 0, 0},
         .shop = false,
         .field =
             [this] {
                 // Of the three weeds just the grown one counts. The species alone is not enough,
                 // as weed_c shows with an empty state.
                 Bed("weed_a", 6.0f, 6.0f, ceFlower::STATE_GROWN, ceFlower::WEED);
                 Bed("weed_b", 9.0f, 9.0f, ceFlower::STATE_GROWING, ceFlower::WEED);  // still sprouting
                 Bed("weed_c", 12.0f, 9.0f, ceFlower::STATE_EMPTY, ceFlower::WEED);
                 return cVector(7.0f, 6.0f, -14.0f);
             },
         .arrow = "HINT_ARROW_WEED",
         .size = 2.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "rest",
         .tutorialLevel = 5,
         .progress = {0, 0, 0, 0},
         .shop = false,
         .field =
             [this] {
                 // The rest item has to be owned in the profile. Its arrow sits straight in front,
                 // at z 0 - 7 = -7.
                 road.profile.SetItemState("hive_w1_rest", ceItem::STATE_OWNED);
                 Item("hive_w1_rest", "rest", 4.0f, 5.0f);
                 return cVector(4.0f, 5.0f, -7.0f);
             },
         .arrow = "HINT_ARROW_REST",
         .size = 4.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
        {.name = "upgrade in the shop",
         .tutorialLevel = 6,
         .progress = {0, 0, 0, 0},
         .shop = true,
         .field =
             [this] {
                 road.profile.SetItemState("hive", ceItem::STATE_OWNED);
                 road.profile.SetItemState("hive2", ceItem::STATE_OFFERED);
                 // The owned hive names its upgrade. The arrow needs hive2 to be offered and
                 // affordable, 80 out of 100, yet points at the hive to be upgraded and not at
                 // hive2. The property is set after Item has built the hive, so the build cannot
                 // overwrite it.
                 Item("hive", "hive", 2.0f, 8.0f)->SetStringProperty("Upgrade", "hive2");
                 Item("hive2", "hive", 30.0f, 30.0f, 2.0f, 80.0f);
                 return cVector(2.0f, 8.0f, -7.0f);
             },
         .arrow = "GUI_CLICKTOUPGRADE",
         .size = 4.5f,
         .inWorld = true,
         .box = nullptr,
         .boxStyle = 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // This has to come before the row's field, whose helpers spawn into the world of the game
        // just started.
        BeginTutorial(row.tutorialLevel, row.progress);
        if (row.shop) {
            hud->SetMode(cGameInterface::MODE_SHOP);
        }
        const cVector point = row.field();
        // One frame is enough: a new level has no cooldown left to wait for, so its first check
        // comes at once.
        Frames(1);
        if (!row.arrow) {
            EXPECT_EQ(level->hintArrow, nullptr);
            // No text holder of any kind may exist, which also catches an arrow that was made but
            // not kept in hintArrow.
            EXPECT_TRUE(Texts().empty());
        } else {
            ceTextHolder* arrow = level->hintArrow;
            ASSERT_NE(arrow, nullptr);
            EXPECT_STREQ(level->hintArrowId.GetText(), row.arrow);
            EXPECT_STREQ(arrow->GetName().GetText(), "Text");
            EXPECT_EQ(arrow->inWorld, row.inWorld);
            // Style and times go by the kind of arrow: 3 with 2 and 1 seconds in the world, 1 with
            // 3 and 2 on the screen.
            EXPECT_EQ(arrow->style, row.inWorld ? 3 : 1);
            EXPECT_FALSE(arrow->autoFade) << "it stays until it is dismissed";
            EXPECT_FLOAT_EQ(arrow->appearTime, row.inWorld ? 2.0f : 3.0f);
            EXPECT_FLOAT_EQ(arrow->holdTime, 0.0f);
            EXPECT_FLOAT_EQ(arrow->fadeTime, row.inWorld ? 1.0f : 2.0f);
            EXPECT_FLOAT_EQ(arrow->size, row.size);
            EXPECT_EQ(arrow->colourTop, 0xCFFF8000u);
            EXPECT_EQ(arrow->colourBottom, 0xFFFFCF80u);
            EXPECT_NEAR(arrow->position.x, point.x, 1e-4f);
            EXPECT_NEAR(arrow->position.y, point.y, 1e-4f);
            EXPECT_NEAR(arrow->position.z, point.z, 1e-4f);
        }
        if (row.box) {
            EXPECT_STREQ(hud->GetLatestHintId().GetText(), row.box);
            EXPECT_EQ(hud->GetLatestPortrait(), row.boxStyle);
        } else {
            // The HUD is new for each row, so an empty id means that no box was shown during this
            // row.
            EXPECT_STREQ(hud->GetLatestHintId().GetText(), "");
        }
        // The next row needs a new level, HUD and cooldown. The pointer is nulled so that nothing
        // after the loop can use or delete the old game.
        delete game;
        game = nullptr;
    }
}

TEST_F(LevelTutorialTest, ArrowsComeOnlyAfterStartOrInTheShopAndASecondApart) {
    const int progress[4] = {0, 0, 0, 0};
    BeginTutorial(1, progress);
    // BeginTutorial has already run "start", so the lock is taken back by hand to get the state
    // before it.
    level->skipLock = false;  // before "start"
    Item("box1", "seed", 10.0f, 20.0f, 1.0f);
    // Far more frames than the cooldown lasts, so the missing arrow is due to the missing start
    // and not to waiting.
    Frames(100);
    EXPECT_EQ(level->hintArrow, nullptr);
    hud->SetMode(cGameInterface::MODE_SHOP);
    Frames(1);
    ASSERT_NE(level->hintArrow, nullptr) << "the shop shows arrows before the start";
    hud->SetMode(cGameInterface::MODE_PLAY);
    level->skipLock = true;

    // The report takes the arrow down; the next check comes a second after the last one.
    ceTextHolder* first = level->hintArrow;
    level->CompleteTutorialStep("HINT_ARROW_PICKSEED");
    EXPECT_TRUE(first->autoFade) << "it fades out";
    EXPECT_EQ(level->hintArrow, nullptr);
    EXPECT_FLOAT_EQ(level->GetProperty("CompletionLevel_Planting"), 1.0f);
    // No frame runs between the check that showed the arrow and the report. These 45 frames stay
    // short of the second, and the 10 after them go past it.
    Frames(45);
    EXPECT_EQ(level->hintArrow, nullptr);
    Frames(10);
    ASSERT_NE(level->hintArrow, nullptr);
    EXPECT_STREQ(level->hintArrowId.GetText(), "HINT_ARROW_PICKSEED") << "no seed held: picking again";
}

// Calls the report directly, as an entity would, and looks at one progress value per row. A step
// counts only from the value it belongs to, and some steps do more than add one: a filled order
// goes from 2 straight to 4, and resting sets TutorialLevel itself from 5 to 0.
TEST_F(LevelTutorialTest, ReportedStepsAdvanceTheProgressTheyMatch) {
    struct Row {
        int tutorialLevel;
        const char* id;
        const char* progress;
        int from, to;
        const char* box;  // nullptr: none
        int boxStyle;
        // Decides the order rows: a fill of 5 completes the order, while 4 at progress 3 leaves
        // the progress alone and brings the failure box. At progress 1 the report is ignored and
        // no box appears.
        int jarFill;  // order jar 2
    };
    const Row rows[] = {
        {0, "HINT_ARROW_PICKSEED", "CompletionLevel_Planting", 0, 1, nullptr, 0, 0},
        {0, "HINT_ARROW_PLANT", "CompletionLevel_Planting", 0, 0, nullptr, 0, 0},  // not its turn
        {0, "HINT_ARROW_PLANTMORE", "CompletionLevel_Planting", 2, 3, nullptr, 0, 0},
        {1, "HINT_ARROW_PLANT", "CompletionLevel_Planting", 1, 2, nullptr, 0, 0},
        {1, "HINT_ARROW_PLANTMORE", "CompletionLevel_Planting", 2, 3, "HINT_BOX_GREATJOB", 1, 0},
        {1, "HINT_ARROW_WATER", "CompletionLevel_WateringThrowing", 0, 1, "HINT_BOX_MORETASKS", 4, 0},
        {1, "HINT_ARROW_WITHERED", "CompletionLevel_WateringThrowing", 1, 2, nullptr, 0, 0},
        {1, "HINT_ARROW_COLLECTSEED", "CompletionLevel_WateringThrowing", 2, 3, nullptr, 0, 0},
        {1, "HINT_ARROW_NECTAR", "CompletionLevel_Honey", 0, 1, nullptr, 0, 0},
        {1, "HINT_ARROW_FILLMIXJAR", "CompletionLevel_Honey", 1, 2, nullptr, 0, 0},
        {1, "HINT_ARROW_FILLORDER", "CompletionLevel_Honey", 2, 4, nullptr, 0, 5},
        {1, "HINT_ARROW_FILLORDER", "CompletionLevel_Honey", 3, 3, "HINT_BOX_ORDERFAILED", 2, 4},
        {1, "HINT_ARROW_FILLORDER", "CompletionLevel_Honey", 1, 1, nullptr, 0, 0},
        {1, "HINT_ARROW_POWERUP", "CompletionLevel_PowerUp", 0, 1, nullptr, 0, 0},
        {2, "HINT_ARROW_WATER", "CompletionLevel_WateringThrowing", 0, 0, nullptr, 0, 0},
        {5, "HINT_ARROW_REST", "TutorialLevel", 5, 0, "HINT_BOX_REST", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.tutorialLevel) + " " + row.id + " at " + std::to_string(row.from));
        const int progress[4] = {0, 0, 0, 0};
        BeginTutorial(row.tutorialLevel, progress);
        // Written after the start, so the row begins from this value whatever the start did. In
        // the last row it is TutorialLevel itself.
        level->SetProperty(row.progress, 0, static_cast<float>(row.from));
        world->GetJar(2)->fillLevel = row.jarFill;
        level->CompleteTutorialStep(row.id);
        EXPECT_FLOAT_EQ(level->GetProperty(row.progress), static_cast<float>(row.to));
        EXPECT_STREQ(hud->GetLatestHintId().GetText(), row.box ? row.box : "");
        if (row.box) {
            EXPECT_EQ(hud->GetLatestPortrait(), row.boxStyle);
        }
        delete game;
        game = nullptr;
    }
}

// These steps are reported by no entity: the level's own check sees the state of the jar, the
// power-ups and the rain, and advances the progress. Each call of check allows one such look.
TEST_F(LevelTutorialTest, TheBoxesFollowTheHoneyAndThePowerUpProgress) {
    const int progress[4] = {3, 3, 2, 1};
    BeginTutorial(1, progress);
    // Clearing the cooldown makes the very next frame run a check, in place of waiting a second
    // for it.
    auto check = [&] {
        level->tutorialCooldown = 0.0f;
        Frames(1);
    };
    // Honey in the order jar takes the honey progress from 2 to 3, and the power-up type takes the
    // other from 1 to 2. Both happen in the same check, and the HUD remembers just the last box.
    world->GetJar(2)->fillLevel = 1;
    Run({"sp PowerUpType0 0"});
    check();
    EXPECT_FLOAT_EQ(level->GetProperty("CompletionLevel_Honey"), 3.0f);
    EXPECT_FLOAT_EQ(level->GetProperty("CompletionLevel_PowerUp"), 2.0f);
    EXPECT_STREQ(hud->GetLatestHintId().GetText(), "HINT_BOX_POWERUP_01") << "the later box of the check";
    check();
    EXPECT_FLOAT_EQ(level->GetProperty("CompletionLevel_PowerUp"), 2.0f) << "not all four found";
    // All four flags are needed for the step from 2 to 3; the check before this one shows that the
    // progress waits for them.
    Run({"sp PowerUpFound00 1", "sp PowerUpFound01 1", "sp PowerUpFound02 1", "sp PowerUpFound03 1"});
    check();
    EXPECT_FLOAT_EQ(level->GetProperty("CompletionLevel_PowerUp"), 3.0f);
    EXPECT_STREQ(hud->GetLatestHintId().GetText(), "HINT_BOX_POWERUP_02");
    check();
    EXPECT_FLOAT_EQ(level->GetProperty("CompletionLevel_PowerUp"), 3.0f) << "no rain yet";
    // The last step waits for rain to be falling when the check runs, and goes from 3 to 4.
    Run({"rain"});
    check();
    EXPECT_FLOAT_EQ(level->GetProperty("CompletionLevel_PowerUp"), 4.0f);
    EXPECT_STREQ(hud->GetLatestHintId().GetText(), "HINT_BOX_POWERUP_03");
    EXPECT_EQ(hud->GetLatestPortrait(), 0);
}

TEST_F(LevelTutorialTest, AnArrowDeletedUnderTheLevelIsForgotten) {
    const int progress[4] = {0, 0, 0, 0};
    BeginTutorial(1, progress);
    Item("box1", "seed", 10.0f, 20.0f, 1.0f);
    Frames(1);
    ASSERT_NE(level->hintArrow, nullptr);
    // The holder is named "Text", so the script can delete it behind the level's back. The level
    // has to drop its pointer at once, as no frame runs before the next line looks.
    Script({"DespawnEntity Text"});
    EXPECT_EQ(level->hintArrow, nullptr);
    level->CompleteTutorialStep("HINT_ARROW_PICKSEED");  // writes into no freed holder
    EXPECT_FLOAT_EQ(level->GetProperty("CompletionLevel_Planting"), 1.0f);

    // The report left planting at 1 with no seed held, so the box gets an arrow again for the
    // second half of the test.
    level->tutorialCooldown = 0.0f;
    Frames(1);
    ASSERT_NE(level->hintArrow, nullptr);
    // Clearing the whole world is another way to lose the holder, and the stored id has to go with
    // it.
    world->ClearWorld();
    EXPECT_EQ(level->hintArrow, nullptr);
    EXPECT_STREQ(level->hintArrowId.GetText(), "");
    // Nothing is compared here; the call just has to get by without an arrow.
    level->CompleteTutorialStep("HINT_ARROW_PICKSEED");
}

// The day over, the arrow showing fades out and no other comes: it pointed across the day's results.
TEST_F(LevelTutorialTest, TheEndOfTheDayDismissesTheArrowAndShowsNoOther) {
    const int progress[4] = {0, 0, 0, 0};
    BeginTutorial(1, progress);
    Item("box1", "seed", 10.0f, 20.0f, 1.0f);
    Run({"sp DayTime 300", "starttimer"});
    // More than a second, so a check falls due while the day is running and the arrow is up before
    // the day ends.
    Frames(60);
    ceTextHolder* arrow = level->hintArrow;
    ASSERT_NE(arrow, nullptr);
    // Set by hand, which saves running through the 300 of the day.
    level->SetProperty("DayTime", 0, 0.0f);  // as the day's end leaves it
    hud->SetMode(cGameInterface::MODE_RESULT);
    Frames(1);
    EXPECT_EQ(level->hintArrow, nullptr);
    EXPECT_TRUE(arrow->autoFade) << "it fades out";
    // Several cooldowns long, with the seed box still standing and planting still at 0, so a check
    // in play would have brought a new arrow.
    Frames(150);
    EXPECT_EQ(level->hintArrow, nullptr) << level->hintArrowId.GetText();
}

TEST_F(LevelTutorialTest, StartingTheTimerDismissesTheShopArrows) {
    const int progress[4] = {0, 0, 0, 0};
    BeginTutorial(2, progress);
    hud->SetMode(cGameInterface::MODE_SHOP);
    road.profile.SetItemState("shed", ceItem::STATE_OFFERED);
    Item("shed", "bin", 3.0f, 3.0f, 1.0f, 50.0f);
    Frames(1);
    ceTextHolder* arrow = level->hintArrow;
    ASSERT_NE(arrow, nullptr);
    // No frame follows: the command itself has to let go of the arrow, and the holder kept above
    // shows that it fades instead of vanishing.
    Run({"starttimer"});
    EXPECT_EQ(level->hintArrow, nullptr);
    EXPECT_TRUE(arrow->autoFade);
}

}  // namespace
