// Field items in a running game's world: the build against a profile, the stock queries, the
// saved properties, the shop, the bee work and the per-class upkeep. The items are driven frame by
// frame through their own Update, so frame lengths are exact.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>

#include "engine/cJobHandler.h"
#include "entities/ceAnimated.h"
#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceMouseDetectorSphere.h"
#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSkin.h"
#include "scene/cSprite.h"

namespace {

// A profile: item states by name and the money property.
class cTestProfile : public cModule, public ceItem::cProfileAccess {
public:
    // The money is a plain registered property, so tests set it through SetProperty and items
    // reach it through the module that GetProfile returns, which is this same object.
    explicit cTestProfile(float money) { RegisterProperty("TotalMoney", -1, money, 0); }
    cModule* GetProfile() override { return this; }
    // The map's operator[] inserts 0 for a name it has not seen, so an item that no test mentioned
    // reads as state 0.
    int GetItemState(const cString& itemName) override { return states[itemName.GetText()]; }
    void SetItemState(const cString& itemName, int state) override { states[itemName.GetText()] = state; }
    float Money() { return GetProperty("TotalMoney"); }
    std::map<std::string, int> states;
};

// A bee with the home spot and compost that the items read.
class cTestBee : public ceBug {
public:
    cTestBee() {
        RegisterProperty("Save_BasePosition", -1, 0.0f, 0);
        RegisterProperty("Save_CompostAmount", -1, 0.0f, 0);
    }
    // The world spawns bees through the prototype, so this override gives each spawned bee its own
    // pair of registered properties.
    cBody* Spawn(const cString& spawnName) override {
        cTestBee* bee = NEW cTestBee();
        bee->SetName(spawnName);
        return bee;
    }
};

// One half is exact in binary, so repeated frames add up without drift of their own: twenty of
// them make the ten seconds of a work run.
constexpr float FRAME = 0.5f;

// Each test gets a fresh fixture object, with its own profile, level and world. Items are owned by
// the world, the level by the fixture. The item code reaches the profile through a static pointer,
// so SetUp installs it and TearDown must take it away again.
class ItemTest : public GameFixture {
protected:
    // The order matters: the base fixture comes first, then the data files, then Start, and only
    // then the bee prototype, the level and the profile that spawned items depend on.
    void SetUp() override {
        GameFixture::SetUp();
        // The item model: a root with the ref node, two slots, the bag places and the water nodes.
        WriteData("Models/test/item.o3dt",
                  {"*ROOT item_root", "*PARENT Scene_Root", "*BONE ref_top", "*NEUTRALPOS 0 10 0",
                   "*PARENT item_root", "*BONE slot_a", "*NEUTRALPOS 5 0 0", "*PARENT item_root",
                   "*BONE slot_b", "*NEUTRALPOS -5 0 0", "*PARENT item_root", "*BONE compost_bag_pos_1",
                   "*NEUTRALPOS 1 2 3", "*PARENT item_root", "*BONE water_flow", "*NEUTRALPOS 0 3 0",
                   "*PARENT item_root"});
        // The same root without ref_top, for the item that has to do without a ref node.
        WriteData("Models/test/plain.o3dt", {"*ROOT item_root", "*PARENT Scene_Root"});
        // A ref node and a skin with a hull group and a shadow group.
        WriteData("Models/test/skinned.o3dt", {"*ROOT item_root",
                                               "*PARENT Scene_Root",
                                               "*BONE ref_top",
                                               "*PARENT item_root",
                                               "*MESH body",
                                               "*PARENT Scene_Root",
                                               "*VERTICES 3",
                                               "0 0 0",
                                               "1 0 0",
                                               "0 1 0",
                                               "*INDICES 2",
                                               "0 1 2",
                                               "0 2 1",
                                               "*CLUSTER hull",
                                               "0",
                                               "*CLUSTER shadow",
                                               "1",
                                               "*DEFORMERS",
                                               "item_root",
                                               "*WEIGHTS",
                                               "1",
                                               "1",
                                               "1"});
        // A bag with a skin, whose colour shows its fades.
        WriteData("Models/props/compost_bag_place.o3dt",
                  {"*ROOT bag_root", "*PARENT Scene_Root", "*MESH bag", "*PARENT Scene_Root", "*VERTICES 1",
                   "0 0 1", "*DEFORMERS", "bag_root", "*WEIGHTS", "1"});
        WriteData("Models/test/click.oant", {"*ROOT item_root", "*LOCALPOS 0 0 0 0", "*LOCALPOS 30 0 0 1"});
        WriteData("Models/test/long.oant", {"*ROOT item_root", "*LOCALPOS 0 0 0 0", "*LOCALPOS 300 0 0 1"});
        // The finger's model and animation lie under the path that a meter item loads by itself;
        // no test script names them.
        WriteData("Models/items/honey_meter_finger.oant",
                  {"*ROOT item_root", "*LOCALPOS 0 0 0 0", "*LOCALPOS 300 0 0 1"});
        WriteData("Models/items/honey_meter_finger.o3dt", {"*ROOT item_root", "*PARENT Scene_Root"});
        Start();
        // Swaps the BUG prototype for the test bee. The old one is looked up before the new one is
        // added, because both answer to the same name, and it is taken out of the list before it
        // is deleted so that the list keeps no dangling pointer.
        cTestBee* bee = NEW cTestBee();
        bee->SetName("BUG");
        cBody* old = world->GetPrototypes().Find("BUG");
        world->GetPrototypes().Remove(old);
        delete old;
        world->GetPrototypes().Add(bee);
        level = NEW cObservedLevel();
        level->SetName("field_x");
        // With skipLock set the level counts as started. The hive test clears it to see what
        // happens before the start.
        level->skipLock = true;
        // Registered here so that the shop test can switch it on; 0 leaves offered items hidden
        // outside the shop.
        level->RegisterProperty("ShowShopItems", -1, 0.0f, 0);
        game->SetCurrentLevel(level);
        // The access pointer is static and points at a member of this fixture, so it must not
        // outlive the test.
        ceItem::SetProfileAccess(&profile);
        Load({});
        world->GetGameInterface()->SetMode(cGameInterface::MODE_PLAY);
    }
    void TearDown() override {
        // Bug classes asked for asynchronously load before their bugs are deleted.
        for (int i = 0; i < 500 && gEngine->GetJobHandler()->GetQueuedCount() > 0; ++i) {
            // At most 500 waits of 5 ms, so a job that never finishes holds the teardown for about
            // 2.5 seconds and not for ever.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Taken down in reverse of use: first the static pointer to the profile, then the entities
        // while their level still exists, then the game's pointer to the level, and only then the
        // level itself.
        ceItem::SetProfileAccess(nullptr);
        world->ClearWorld();
        game->SetCurrentLevel(nullptr);
        delete level;
        GameFixture::TearDown();
    }

    // An item of the world built from the script lines (a model with a ref node unless given).
    ceItem* Item(const std::string& name, std::vector<std::string> lines, bool withModel = true) {
        // The model line goes in front, so the lines of the test follow it in the script.
        if (withModel) {
            lines.insert(lines.begin(), "sp Model test/item");
        }
        // The script is stored under the item's own name, which also serves as its spawn name, its
        // Build argument and its key in the profile's states.
        WriteData("Scripts/Items/" + name + ".osc", lines);
        ceItem* item = dynamic_cast<ceItem*>(world->SpawnEntity(name.c_str(), "ITEM"));
        // A helper that returns a value cannot use the ASSERT macros, since they leave the
        // function with a plain return.
        EXPECT_NE(item, nullptr);
        item->Build(name.c_str());
        return item;
    }
    // Spawns through the swapped prototype, so the result is a cTestBee. The world owns it, and
    // tests remove it again by its name.
    ceBug* Bee(const char* name, const char* beeClass) {
        ceBug* bee = dynamic_cast<ceBug*>(world->SpawnEntity(name, "BUG"));
        bee->SetBugClass(beeClass, false);
        return bee;
    }
    void Mode(int mode) { world->GetGameInterface()->SetMode(mode); }
    // Only marks the detector. Nothing happens until the item's next Frame, which acts on the
    // click and uses it up, so tests call Click and then Frame.
    static void Click(ceItem* item) {
        ASSERT_NE(item->GetDetector(), nullptr);
        item->GetDetector()->SetClicked();
    }
    static void Frame(ceItem* item, float dt = FRAME) { item->Update(dt, dt); }
    // Counts the direct children of the world with exactly this type name; each comparison adds 0
    // or 1.
    int Count(const char* type) const {
        int n = 0;
        for (int i = 0; i < world->GetChildCount(); ++i) {
            n += world->GetChild(i)->GetType() == type;
        }
        return n;
    }

    // 100 money and no states at the start of each test.
    cTestProfile profile{100.0f};
    cObservedLevel* level = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// Build

TEST_F(ItemTest, BuildSetsTheProfileStateAndTheSuspension) {
    // The states are those kept in the profile: 3 is owned, 2 is offered for sale, 1 is replaced
    // by its upgrade, and 0 is the value of an item not yet offered. "before" is set ahead of
    // Build and "after" is read behind it.
    struct Case {
        int locked, price, before, after;
        bool busyAfterBuild, busyAfterFrame;
    };
    // An unlocked item in state 0 becomes owned when it is free and offered when it has a price.
    // State 1 survives Build even though the item is unlocked, a locked item stays at 0, and a
    // free unlocked one goes from 2 to 3.
    const Case cases[] = {
        {0, 0, 0, 3, false, false}, {0, 10, 0, 2, false, false}, {0, 10, 1, 1, false, true},
        {1, 0, 0, 0, false, true},  {0, 0, 2, 3, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "it" + std::to_string(n++);
        SCOPED_TRACE(name);
        profile.states[name] = c.before;
        ceItem* item =
            Item(name, {"sp Locked " + std::to_string(c.locked), "sp Price " + std::to_string(c.price)});
        EXPECT_EQ(profile.states[name], c.after);
        // No row is busy yet at this point: with a profile the suspension comes from the first
        // Update and not from Build.
        EXPECT_EQ(item->IsBusy(), c.busyAfterBuild);
        EXPECT_EQ(item->IsOwned(), c.after == 3);
        // The frame is kept short because an offered item also goes to sleep in play mode, but
        // only after some time; after 0.01 s the second row is still awake.
        Frame(item, 0.01f);
        EXPECT_EQ(item->IsBusy(), c.busyAfterFrame);
    }

    // Without a profile only an unlocked free item wakes.
    ceItem::SetProfileAccess(nullptr);
    // Columns are locked, price and whether the item is busy. Here the suspension is already there
    // after Build, with no frame run.
    const int wakes[][3] = {{0, 0, 0}, {0, 10, 1}, {1, 0, 1}};
    for (const auto& w : wakes) {
        const std::string name = "np" + std::to_string(w[0]) + std::to_string(w[1]);
        ceItem* item = Item(name, {"sp Locked " + std::to_string(w[0]), "sp Price " + std::to_string(w[1])});
        EXPECT_EQ(item->IsBusy(), w[2] != 0) << name;
        EXPECT_FALSE(item->IsOwned()) << "no profile, no owner";
    }
}

// Both items use the same skinned model, so a difference in the hull and shadow materials can come
// only from ownership. The price moves "offered" to state 2 during Build, while "free" becomes
// owned.
TEST_F(ItemTest, AnItemNotOwnedIsBuiltWithTheNotOwnedLook) {
    profile.states["offered"] = 0;
    WriteData("Scripts/Items/offered.osc", {"sp Model test/skinned", "sp Price 10"});
    WriteData("Scripts/Items/free.osc", {"sp Model test/skinned"});
    struct Case {
        const char* name;
        const char* hull;  // null: the model's own materials
        const char* shadow;
    };
    for (const Case& c :
         {Case{"offered", "SYSTEM/yblendednotexture", "SYSTEM/blended"}, Case{"free", nullptr, nullptr}}) {
        ceItem* item = dynamic_cast<ceItem*>(world->SpawnEntity(c.name, "ITEM"));
        item->Build(c.name);
        cSkin* skin = cAnimatedObject::GetSkin(item->GetItemModel()->FindNode("body"));
        ASSERT_NE(skin, nullptr) << c.name;
        const cString hull = skin->GetMaterialName(skin->FindGroup("hull"));
        const cString shadow = skin->GetMaterialName(skin->FindGroup("shadow"));
        if (c.hull) {
            EXPECT_STREQ(hull.GetText(), c.hull);
            EXPECT_STREQ(shadow.GetText(), c.shadow);
        } else {
            EXPECT_STRNE(hull.GetText(), "SYSTEM/yblendednotexture")
                << "an owned item keeps its model's look";
            EXPECT_STRNE(shadow.GetText(), "SYSTEM/blended");
        }
    }
}

TEST_F(ItemTest, AnItemWithoutRefNodeHasNoDetectorSignsOrPartsAndIsNeverClicked) {
    // The class and the stock would give this box a detector, signs and seed packets on the usual
    // model, so their absence is due to the model having no ref_top node.
    WriteData("Scripts/Items/box.osc", {"sp Model test/plain", "sp ItemClass seed", "sp Save_Seeds 3"});
    ceItem* item = dynamic_cast<ceItem*>(world->SpawnEntity("box", "ITEM"));
    item->Build("box");
    EXPECT_EQ(item->GetRefNode(), nullptr);
    EXPECT_EQ(item->GetDetector(), nullptr);
    EXPECT_EQ(item->GetCoinSign(), nullptr);
    EXPECT_EQ(item->GetArrowSign(), nullptr);
    EXPECT_EQ(item->GetSeedPacket(0), nullptr);
    EXPECT_EQ(Count("MOUSEDETECTORSPHERE"), 0);
    level->skipLock = true;
    Frame(item);
    // -1 means that no species is selected.
    EXPECT_EQ(world->GetSelectedSeed(), -1) << "nothing can click it";
}

// Builds four items of different classes, notes the addresses of their parts and the world's
// entity counts, builds all four again and compares. Equal counts show that the second build
// leaves no duplicate detectors, signs or special objects in the world.
TEST_F(ItemTest, ASecondBuildKeepsTheWorldPartsAndReloadsTheModelPacketsAndBags) {
    ceItem* gym = Item("gym", {"sp ItemClass gym"});
    ceItem* meter = Item("meter", {"sp ItemClass meter"});
    ceItem* box = Item("box", {"sp ItemClass seed", "sp ItemLevel 2"});
    ceItem* bin = Item("bin", {"sp ItemClass bin", "sp ItemLevel 1"});
    ASSERT_NE(gym->GetSpecialObject(), nullptr);
    ASSERT_NE(gym->GetDropMarker(), nullptr);
    ASSERT_NE(meter->GetMeterFinger(), nullptr);
    ASSERT_NE(bin->GetCompostBag(2), nullptr);
    EXPECT_STREQ(gym->GetSpecialObject()->GetSetupModel().GetText(), "bugs/gym_base");
    EXPECT_STREQ(gym->GetSpecialProp()->GetSetupModel().GetText(), "bugs/gym_base_prop");
    EXPECT_TRUE(gym->GetSpecialObject()->IsBusy());
    // The marker exists from the build on but stays hidden until a bee is on its way.
    EXPECT_FALSE(gym->GetDropMarker()->IsVisible());
    // Packet 12 is turned by 45 degrees, so the first element of its matrix is cos(45) = 0.7071;
    // packet 3 is not turned and has 1.
    EXPECT_NEAR(box->GetSeedPacket(12)->GetLocalMatrix().m[0], std::cos(3.14159265f / 4.0f), 1e-5f);
    EXPECT_FLOAT_EQ(box->GetSeedPacket(3)->GetLocalMatrix().m[0], 1.0f);
    EXPECT_FLOAT_EQ(box->GetSeedPacket(0)->GetPosition().x, -2.5f);
    const cVector ref = box->GetDetector()->GetPosition();  // RefOffset 0: the ref node
    // The model puts ref_top at y = 10 and the world sees it at z = -10. Height therefore runs
    // along negative z, and a smaller z is higher up.
    EXPECT_FLOAT_EQ(ref.z, -10.0f);
    EXPECT_FLOAT_EQ(box->GetSeedPacket(0)->GetPosition().z, ref.z) << "at the ref node";
    // World positions of the model's nodes come from their world matrices, so these have to be
    // computed before the bag place is read.
    world->UpdateTransform(cMatrix(), false);
    const cVector bagPlace = bin->GetItemModel()->FindNode("compost_bag_pos_1")->GetWorldPosition();
    // The node lies at (1, 2, 3), which is about 3.74 from the origin. A node whose transform was
    // never computed would still sit at the origin and let the comparison below pass for the wrong
    // reason.
    EXPECT_GT(bagPlace.Length(), 3.0f);
    EXPECT_FLOAT_EQ(bin->GetCompostBag(0)->GetPosition().x, bagPlace.x) << "at compost_bag_pos_1";
    EXPECT_FLOAT_EQ(bin->GetCompostBag(0)->GetPosition().z, bagPlace.z);
    const int detectors = Count("MOUSEDETECTORSPHERE");
    const int animated = Count("ANIMATED");

    // Holds nothing but pointers of one type, so there is no padding and the two snapshots can be
    // compared as raw memory.
    struct Parts {
        void* detector;
        void* coin;
        void* arrow;
        void* special;
        void* marker;
        void* finger;
        void* packet;
        void* bag;
    };
    auto parts = [&] {
        return Parts{gym->GetDetector(),      gym->GetCoinSign(),   gym->GetArrowSign(),
                     gym->GetSpecialObject(), gym->GetDropMarker(), meter->GetMeterFinger(),
                     box->GetSeedPacket(7),   bin->GetCompostBag(1)};
    };
    const Parts before = parts();
    for (ceItem* item : {gym, meter, box, bin}) {
        item->Build(item->GetScriptName());
    }
    const Parts after = parts();
    // The packet and the bag are compared too: their contents are loaded again, but into objects
    // that keep their address.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(Parts)), 0);
    EXPECT_EQ(Count("MOUSEDETECTORSPHERE"), detectors);
    EXPECT_EQ(Count("ANIMATED"), animated);
    EXPECT_GT(gym->GetItemModel()->GetNodeCount(), 0) << "the model was reloaded";
    EXPECT_NE(gym->GetRefNode(), nullptr);
}

// Covers both directions of the link. When the world deletes a part, the item drops its pointer to
// it; when the world deletes the item, the sphere stays in the world and drops its owner.
TEST_F(ItemTest, WorldPartsDeletedByTheWorldAreForgottenAndAnItemLeavesItsSphereOwnerless) {
    ceItem* gym = Item("gym", {"sp ItemClass gym"});
    world->DeleteEntity(gym->GetDetector());
    world->DeleteEntity(gym->GetSpecialObject());
    // The item has to survive an Update after two of its parts are gone.
    Frame(gym);
    EXPECT_EQ(gym->GetDetector(), nullptr);
    EXPECT_EQ(gym->GetSpecialObject(), nullptr);
    // The special object and its prop are separate entities, so deleting one leaves the other in
    // place.
    EXPECT_NE(gym->GetSpecialProp(), nullptr);
    gym->Build("gym");
    ASSERT_NE(gym->GetDetector(), nullptr) << "the next build makes a new one";
    // Kept in a local because the item is deleted next, while the sphere belongs to the world and
    // can still be asked for its owner.
    ceMouseDetectorSphere* sphere = gym->GetDetector();
    EXPECT_EQ(sphere->GetOwner(), gym);
    world->DeleteEntity(gym);
    EXPECT_EQ(sphere->GetOwner(), nullptr);
}

// Setting a saved property has the side effects of the field behind it: a timer starts its
// animation, a stock is cut to whole units within its range, and the value that gets written out
// is the cut one.
TEST_F(ItemTest, SavedPropertiesCommitAsTheirFieldsDo) {
    ceItem* item = Item("gym", {"sp ItemClass gym", "sp SpecAnim test/click", "sp ClickAnim 0"});
    cAnimatedObject* model = item->GetItemModel();
    EXPECT_FALSE(model->FindNode("item_root")->HasTrack(0)) << "ClickAnim 0 loads nothing";
    // SpecAnim fills track 1 and ClickAnim track 0, so each can be present without the other.
    EXPECT_TRUE(model->FindNode("item_root")->HasTrack(1));

    // 9 lies past the closing point at 8 seconds, so a run restored there has no opening animation
    // left to play. 4 lies before it, so animation 1 starts and the special object wakes.
    item->SetProperty("Save_SpecTimer", 0, 9.0f);
    EXPECT_EQ(model->GetCurrentAnimation(), -1) << "9 starts no animation";
    item->SetProperty("Save_SpecTimer", 0, 4.0f);
    EXPECT_EQ(model->GetCurrentAnimation(), 1);
    EXPECT_FALSE(item->GetSpecialObject()->IsBusy());

    // The stock is truncated and held within 0 to 3, the number of bags: 7 becomes 3, -4 becomes 0
    // and 2.9 becomes 2.
    struct Case {
        const char* value;
        float read;
    };
    for (const Case& c : {Case{"2", 2.0f}, Case{"7", 3.0f}, Case{"-4", 0.0f}, Case{"2.9", 2.0f}}) {
        item->Execute(cString("sp Save_CompostStock ") + c.value);
        EXPECT_FLOAT_EQ(item->GetProperty("Save_CompostStock"), c.read) << c.value;
    }
    // Seeds are truncated like the stock but have no lower bound at 0: rounding down would turn
    // -1.5 into -2, and a clamp would turn it into 0.
    item->Execute("sp Save_Seeds 3.7");
    EXPECT_EQ(item->seeds, 3);
    item->Execute("sp Save_Seeds -1.5");
    EXPECT_EQ(item->seeds, -1) << "truncated toward zero";

    cString script;
    item->WriteScript(script, "", false);
    // The last value set above was 2.9. Finding 2.0 in the script shows that the committed value
    // is saved and not the raw input.
    EXPECT_NE(std::string(script.GetText()).find("\"Save_CompostStock\" 2.0"), std::string::npos)
        << script.GetText();
}

// The saved name is looked up among the world's entities, so the bee has to exist before the
// property is set.
TEST_F(ItemTest, AWorkerNamedInASavedRestSetsItsBase) {
    ceBug* bee = Bee("bee1", "bee_smart");
    bee->SetProperty("Save_BasePosition", 0, 4.0f);
    ceItem* rest = Item("rest", {"sp ItemClass rest"});
    rest->SetStringProperty("Save_WorkerBeeID", "bee1");
    EXPECT_EQ(rest->GetWorkerBee(), bee);
    // The base model follows the class of the worker: bee_smart gives the "smart" variant.
    EXPECT_STREQ(rest->GetSpecialObject()->GetSetupModel().GetText(), "bugs/rest_base_smart");
    EXPECT_FLOAT_EQ(rest->GetWorkerBasePosition().x, 4.0f);
    EXPECT_STREQ(rest->GetStringProperty("Save_WorkerBeeID").GetText(), "bee1");
    // A name that matches no bee clears the worker instead of keeping the old one.
    rest->SetStringProperty("Save_WorkerBeeID", "nobody");
    EXPECT_EQ(rest->GetWorkerBee(), nullptr);

    // A bee that leaves the world is no longer the worker.
    rest->SetStringProperty("Save_WorkerBeeID", "bee1");
    world->DespawnEntity("bee1");
    // No frame runs between the removal and this call, so the query itself has to notice that the
    // bee is gone.
    EXPECT_EQ(rest->GetWorkerBee(), nullptr);
    EXPECT_STREQ(rest->GetStringProperty("Save_WorkerBeeID").GetText(), "");
}

// ---------------------------------------------------------------------------------------------------
// Stock queries

TEST_F(ItemTest, FreeSeedsCountTheFlyingAndThePlannedAndNeverExceedTheBox) {
    ceItem* box = Item("box", {"sp ItemClass seed", "sp ItemLevel 2", "sp Save_Seeds 2"});
    EXPECT_EQ(box->CountFreeSeeds(), 2);
    // Has the box's species and is not clickable, so it counts as in flight. The next one is
    // clickable and lies on the ground, and the third is of another species; neither of them
    // counts.
    ceCollectible* flying = dynamic_cast<ceCollectible*>(world->SpawnEntity("seed", "COLLECTIBLE"));
    flying->SetSubIndex(2);
    ceCollectible* lying = dynamic_cast<ceCollectible*>(world->SpawnEntity("seed", "COLLECTIBLE"));
    lying->SetSubIndex(2);
    lying->clickable = true;
    ceCollectible* other = dynamic_cast<ceCollectible*>(world->SpawnEntity("seed", "COLLECTIBLE"));
    other->SetSubIndex(3);
    EXPECT_EQ(box->CountFreeSeeds(), 2) << "2 + 1 in flight, capped at the box's 2";
    for (int i = 0; i < 4; ++i) {
        ceFlower* bed = dynamic_cast<ceFlower*>(world->SpawnEntity("bed", "FLOWER"));
        bed->state = ceFlower::STATE_PLANNED;
        bed->flowerIndex = 2;
    }
    ceFlower* otherBed = dynamic_cast<ceFlower*>(world->SpawnEntity("bed", "FLOWER"));
    otherBed->state = ceFlower::STATE_PLANNED;
    otherBed->flowerIndex = 1;
    // 2 in the box + 1 in flight - 4 planned beds of species 2 = -1. Capping the sum before the
    // beds are taken off would give 2 - 4 = -2, and counting the lying seed, or the other species,
    // would give 0. The result may be negative.
    EXPECT_EQ(box->CountFreeSeeds(), -1);
}

// Free compost is the stock, less what waiting beds with a worker still need, plus what bees are
// carrying. The steps change one part at a time: 2, then 2 - 1 = 1, then 2 again, then 2 + 1 = 3.
TEST_F(ItemTest, FreeCompostCountsTheWaitingBedsAndTheCarryingBees) {
    ceItem* bin = Item("bin", {"sp ItemClass bin", "sp ItemLevel 1", "sp Save_CompostStock 2"});
    EXPECT_EQ(bin->CountFreeCompost(), 2);
    ceBug* bee = Bee("bee", "bee");
    ceFlower* bed = dynamic_cast<ceFlower*>(world->SpawnEntity("bed", "FLOWER"));
    bed->compostLeft = 1;
    // At 0 the need timer has run out and the bed is waiting for its compost, so its one unit is
    // reserved.
    bed->needTimer = 0.0f;
    bed->SetWorkerBee(bee);
    EXPECT_EQ(bin->CountFreeCompost(), 1);
    bed->SetProperty("Save_WaterMidTimer", 0, 3.0f);
    EXPECT_EQ(bin->CountFreeCompost(), 2) << "a bed whose need timer runs waits for nothing yet";
    bee->SetProperty("Save_CompostAmount", 0, 1.0f);
    // The bed still does not count here, so the extra unit comes from the bee's load alone.
    EXPECT_EQ(bin->CountFreeCompost(), 3);
}

TEST_F(ItemTest, TakeSeedMakesASeedForTheBoxUntilItIsEmpty) {
    // The level of a seed box is its species, which the seed gets as its sub index.
    ceItem* box = Item("box", {"sp ItemClass seed", "sp ItemLevel 4", "sp Save_Seeds 1"});
    ceCollectible* seed = box->TakeSeed();
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->classId, ceCollectible::CLASS_SEED);
    EXPECT_EQ(seed->subIndex, 4);
    EXPECT_EQ(seed->GetReference(), box) << "the box is the seed's reference object";
    EXPECT_EQ(box->GetSeeds(), 0);
    // An empty box returns null and its count stays at 0 instead of going to -1.
    EXPECT_EQ(box->TakeSeed(), nullptr);
    EXPECT_EQ(box->GetSeeds(), 0);

    // A world that cannot make the collectible keeps the seed in the box.
    box->AddSeeds(1);
    cBody* collectibles = world->GetPrototypes().Find("COLLECTIBLE");
    // Without its prototype the collectible cannot be spawned. Remove hands the object over to the
    // caller, so it must be put back below.
    world->GetPrototypes().Remove(collectibles);
    EXPECT_EQ(box->TakeSeed(), nullptr);
    EXPECT_EQ(box->GetSeeds(), 1);
    world->GetPrototypes().Add(collectibles);
}

// ---------------------------------------------------------------------------------------------------
// Shop

TEST_F(ItemTest, BuyingTakesTheMoneyOnlyInShopModeAndWhenItIsEnough) {
    // "state" and "moneyAfter" are read after the click has been handled; "steps" is the number of
    // tutorial steps reported to the level.
    struct Case {
        const char* name;
        int mode;
        int price;
        float money;
        bool click;
        int state;
        float moneyAfter;
        int steps;
    };
    // "exact" and "short" mark the boundary: 100 money buys a price of 100 and leaves 0, while a
    // price of 101 changes nothing. "play" has enough money but the wrong mode, and "unclicked"
    // has everything but the click.
    const Case cases[] = {
        {"play", cGameInterface::MODE_PLAY, 100, 100.0f, true, 2, 100.0f, 0},
        {"exact", cGameInterface::MODE_SHOP, 100, 100.0f, true, 3, 0.0f, 1},
        {"short", cGameInterface::MODE_SHOP, 101, 100.0f, true, 2, 100.0f, 0},
        {"unclicked", cGameInterface::MODE_SHOP, 10, 100.0f, false, 2, 100.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile and the level are shared by all rows, so money and step count are set back
        // each time.
        profile.SetProperty("TotalMoney", 0, c.money);
        level->tutorialSteps = 0;
        Mode(c.mode);
        ceItem* item = Item(c.name, {"sp Price " + std::to_string(c.price)});
        Frame(item, 0.01f);
        if (c.click) {
            Click(item);
        }
        Frame(item, 0.01f);
        EXPECT_EQ(profile.states[c.name], c.state);
        EXPECT_FLOAT_EQ(profile.Money(), c.moneyAfter);
        EXPECT_EQ(level->tutorialSteps, c.steps);
        EXPECT_FALSE(item->GetDetector()->IsClicked()) << "the click is used up";
    }

    // A free offered item is taken in its first frame, without a click.
    level->tutorialSteps = 0;
    profile.states["gift"] = 2;
    Mode(cGameInterface::MODE_PLAY);
    // The lock is what keeps the gift in state 2 here. An unlocked free item would already become
    // owned in Build, and the frame would have nothing left to do.
    ceItem* gift = Item("gift", {"sp Price 0", "sp Locked 1"});
    EXPECT_EQ(profile.states["gift"], 2) << "a locked item keeps its state at build";
    Frame(gift, 0.01f);
    EXPECT_EQ(profile.states["gift"], 3);
    EXPECT_STREQ(level->lastTutorialStep.GetText(), "GUI_CLICKTOBUY");
    EXPECT_FALSE(gift->IsBusy());
}

// "a" is free and so owned after its build, and "b" is its upgrade at 30. A click on the owned
// item in the shop moves b from 2 to 3 and a from 3 to 1, and takes the money: 50 - 30 = 20.
TEST_F(ItemTest, AnUpgradeReplacesTheOwnedItemWithItsNextKind) {
    profile.SetProperty("TotalMoney", 0, 50.0f);
    // The upgrade has to be on offer already.
    profile.states["b"] = 2;
    ceItem* a = Item("a", {"sp Upgrade b"});
    ceItem* b = Item("b", {"sp Price 30"});
    ASSERT_EQ(profile.states["a"], 3);
    EXPECT_TRUE(a->IsUpgradeAvailable());
    EXPECT_EQ(a->FindUpgradeItem(), b);
    EXPECT_TRUE(a->CanAffordUpgrade());
    EXPECT_TRUE(b->IsUpgradeTarget());
    EXPECT_FALSE(a->IsUpgradeTarget());

    Frame(a);
    Frame(b);
    Click(a);
    Frame(a);
    EXPECT_FALSE(a->GetDetector()->IsClicked()) << "outside the shop the click is used up and starts nothing";
    EXPECT_EQ(profile.states["a"], 3);

    Mode(cGameInterface::MODE_SHOP);
    Click(a);
    Frame(a);
    EXPECT_EQ(profile.states["b"], 3);
    EXPECT_EQ(profile.states["a"], 1);
    EXPECT_FLOAT_EQ(profile.Money(), 20.0f);
    EXPECT_STREQ(level->lastTutorialStep.GetText(), "GUI_CLICKTOUPGRADE");
    EXPECT_TRUE(a->IsBuilt());
    Frame(a);
    // One frame of half a second is enough for the fade to end and the suspension to follow.
    EXPECT_TRUE(a->IsBusy()) << "the replaced item fades out and is suspended";
    Frame(b);
    EXPECT_FALSE(b->IsBusy());
    EXPECT_TRUE(b->IsOwned());
}

// The chain runs a, b, c, and only its end is owned besides a. Both a and b count as superseded,
// but state 1 belongs to b, the direct predecessor of c.
TEST_F(ItemTest, SupersedingWalksTheUpgradeChainAndStopsAtACycle) {
    profile.states["b"] = 1;
    profile.states["c"] = 3;
    profile.states["a"] = 3;
    ceItem* a = Item("a", {"sp Upgrade b"});
    ceItem* b = Item("b", {"sp Upgrade c", "sp Price 5"});
    // The whole chain must stand in the world before the check, because each step looks for the
    // next item there.
    Item("c", {"sp Price 5"});
    EXPECT_TRUE(a->CheckSuperseded());
    EXPECT_EQ(profile.states["a"], 3) << "only the item before the owned one is marked";
    EXPECT_TRUE(b->CheckSuperseded());
    EXPECT_EQ(profile.states["b"], 1);

    // Neither item is owned and each names the other, so a walk without cycle detection would not
    // end. The prices keep both from becoming owned at build.
    profile.states["x"] = 2;
    profile.states["y"] = 2;
    ceItem* x = Item("x", {"sp Upgrade y", "sp Price 5"});
    Item("y", {"sp Upgrade x", "sp Price 5"});
    // Cleared so that the message found below comes from this call and not from the builds.
    gConsole->Clear();
    EXPECT_FALSE(x->CheckSuperseded());
    EXPECT_TRUE(Logged("The upgrade chain comes back to 'x'"));
}

TEST_F(ItemTest, OfferedSignsAndSuspensionFollowTheShop) {
    profile.states["a"] = 3;
    profile.states["b"] = 2;
    profile.states["lone"] = 2;
    ceItem* a = Item("a", {"sp Upgrade b", "sp RefOffset -2", "sp CoinOffset -3"});
    ceItem* b = Item("b", {"sp Price 30"});
    ceItem* lone = Item("lone", {"sp Price 30", "sp RefOffset -2", "sp CoinOffset -3"});
    Mode(cGameInterface::MODE_SHOP);
    // Four seconds in short steps, long enough for the signs to come down from their raised place.
    for (int i = 0; i < 40; ++i) {
        Frame(a, 0.1f);
        Frame(b, 0.1f);
        Frame(lone, 0.1f);
    }
    EXPECT_TRUE(b->IsBusy()) << "an upgrade target is not offered by itself";
    EXPECT_FALSE(lone->IsBusy());
    // Up is negative z, so a z greater than -60 means that the sign hangs lower than that limit.
    EXPECT_GT(lone->GetCoinSign()->GetPosition().z, -60.0f) << "the coin came down over the item";
    EXPECT_TRUE(lone->GetCoinSign()->IsVisible());
    EXPECT_GT(a->GetArrowSign()->GetPosition().z, -60.0f) << "the owned item shows its upgrade";
    // An owned item advertises its upgrade with the arrow; the coin belongs to items that are
    // themselves for sale.
    EXPECT_FALSE(a->GetCoinSign()->IsVisible());

    // A sign raised above -60 is hidden, and shown again below it.
    cAnimatedObject* coin = lone->GetCoinSign();
    // The sign is put in place by hand and followed by a frame of 1 ms, so that its own movement
    // cannot carry it back across the limit before the check.
    coin->SetPosition(0.0f, 0.0f, -70.0f);
    Frame(lone, 0.001f);
    EXPECT_FALSE(coin->IsVisible());
    coin->SetPosition(0.0f, 0.0f, -20.0f);
    Frame(lone, 0.001f);
    EXPECT_TRUE(coin->IsVisible());

    // Outside the shop an offered item hides unless the level shows shop items.
    Mode(cGameInterface::MODE_PLAY);
    // The item fades before it is suspended, hence several frames; waking it again below takes
    // only one.
    for (int i = 0; i < 6; ++i) {
        Frame(lone, 0.1f);
    }
    EXPECT_TRUE(lone->IsBusy());
    level->SetProperty("ShowShopItems", 0, 1.0f);
    Frame(lone, 0.1f);
    EXPECT_FALSE(lone->IsBusy());
}

// With 20 money the prices 20 and 21 lie on either side of the limit, so having exactly the price
// counts as affordable. Colours are alpha, red, green, blue: both have alpha C0, and the item that
// costs too much keeps only the red part.
TEST_F(ItemTest, OfferedItemsShowGreyWhenAffordableAndRedWhenNot) {
    profile.SetProperty("TotalMoney", 0, 20.0f);
    WriteData("Scripts/Items/cheap.osc", {"sp Model test/skinned", "sp Price 20"});
    WriteData("Scripts/Items/dear.osc", {"sp Model test/skinned", "sp Price 21"});
    Mode(cGameInterface::MODE_SHOP);
    for (const auto& [name, colour] :
         {std::pair<const char*, uint32_t>{"cheap", 0xC0808080u}, {"dear", 0xC0800000u}}) {
        ceItem* item = dynamic_cast<ceItem*>(world->SpawnEntity(name, "ITEM"));
        item->Build(name);
        Frame(item);
        Frame(item);
        const cSkin* skin = cAnimatedObject::GetSkin(item->GetItemModel()->FindNode("body"));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->GetColor(), colour) << name;
    }
}

TEST_F(ItemTest, AContainerIsPickableOnlyOutsidePlayMode) {
    ceItem* container = Item("pots", {"sp ItemClass container"});
    Frame(container, 0.01f);
    EXPECT_FALSE(container->GetDetector()->CanBeHit());
    Mode(cGameInterface::MODE_SHOP);
    Frame(container, 0.01f);
    EXPECT_TRUE(container->GetDetector()->CanBeHit());
    // The mode is still the shop here, so it is the suspension and not the mode that makes this
    // item unpickable.
    profile.states["locked"] = 0;
    ceItem* locked = Item("locked", {"sp Locked 1"});
    Frame(locked, 0.01f);
    Frame(locked, 0.01f);
    EXPECT_FALSE(locked->GetDetector()->CanBeHit()) << "a suspended item cannot be clicked";
}

// ---------------------------------------------------------------------------------------------------
// Work

TEST_F(ItemTest, TheWorkTimerClosesAtEightAndTrainsTheBeeAtTen) {
    ceItem* gym = Item("gym", {"sp ItemClass gym", "sp SpecAnim test/click"});
    ceBug* bee = Bee("bee", "bee");
    Frame(gym);
    // The click picks the bee and queues a walk to the item. Until the bee arrives it is only the
    // pending worker and the work timer stays at 0.
    Click(gym);
    Frame(gym);
    ASSERT_EQ(gym->GetPendingWorkerBee(), bee);
    ASSERT_EQ(bee->GetCommandCount(), 1);
    EXPECT_EQ(bee->GetCommand(0)->type, ceBug::STATE_GOTOITEM);
    // The command stores a handle to its target, which the world turns back into the entity.
    EXPECT_EQ(world->Resolve(bee->GetCommand(0)->target), static_cast<cBody*>(gym));
    Frame(gym);
    EXPECT_TRUE(gym->GetDropMarker()->IsVisible()) << "the marker shows the pending bee";

    // Called by hand in place of the bee's arrival. The timer starts at 0.01 and not at 0, because
    // 0 stands for an idle item.
    gym->StartWork();
    EXPECT_FLOAT_EQ(gym->specTimer, 0.01f);
    EXPECT_FALSE(gym->GetSpecialObject()->IsBusy());
    float expected = 0.01f;
    // Tracks the timer frame by frame: 0.01 + 16 x 0.5 = 8.01 is the first value past the closing
    // point, and the twentieth frame passes 10 and ends the work.
    while (gym->specTimer != 0.0f) {
        Frame(gym);
        expected = std::fmin(expected + FRAME, 10.0f);
        // Leaves before the comparison, because the frame that reaches 10 has already set the
        // timer back to 0.
        if (expected >= 10.0f) {
            break;
        }
        EXPECT_NEAR(gym->specTimer, expected, 1e-4f);
        if (std::fabs(expected - 8.01f) < 1e-3f) {
            cAnimationTrack* track = gym->GetItemModel()->FindNode("item_root")->FindTrack(1);
            ASSERT_NE(track, nullptr);
            EXPECT_EQ(gym->GetItemModel()->GetCurrentAnimation(), 1) << "closes backwards at 8.01";
        }
    }
    EXPECT_FLOAT_EQ(gym->specTimer, 0.0f);
    EXPECT_EQ(gym->workerBee, nullptr);
    EXPECT_EQ(bee->GetCommandCount(), 0) << "the trained bee is let go";
    EXPECT_STREQ(world->GetGameInterface()->GetLatestHintId().GetText(), "HINT_BOX_STRONGREADY");
    EXPECT_TRUE(gym->GetSpecialObject()->IsBusy());
    // The new class is loaded by a job in the background, so the test polls for it, for two
    // seconds at most.
    for (int i = 0; i < 200 && bee->GetClassName() != "bee_strong"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_STREQ(bee->GetClassName().GetText(), "bee_strong");
}

// Each row sets b1 against a plain b2. A bee is ruled out when it already has the training the
// item gives, or when it is sped up and the item is a rest; among the others the higher score
// wins.
TEST_F(ItemTest, TheBeeChoiceFiltersByClassAndKeepsTheEarlierOnTies) {
    struct Case {
        const char* itemClass;
        const char* first;
        bool firstSpedUp;
        const char* chosen;
    };
    const Case cases[] = {
        {"gym", "bee_strong", false, "b2"},
        {"lab", "bee_smart", false, "b2"},
        {"rest", "bee_strong", true, "b2"},
        // A trained bee scores 3 less for item work; two plain bees tie and the earlier is taken.
        {"gym", "bee_smart", false, "b2"},
        {"rest", "bee_smart", false, "b2"},
        {"gym", "bee", false, "b1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.itemClass) + " " + c.first);
        // Spawned first, so b1 is the earlier one when the scores are equal.
        ceBug* b1 = Bee("b1", c.first);
        b1->speedUpTimer = c.firstSpedUp ? 5.0f : 0.0f;
        Bee("b2", "bee");
        // The running number gives each row its own script and profile entry, even where the class
        // repeats.
        const std::string name = std::string(c.itemClass) + std::to_string(n++);
        ceItem* item = Item(name, {"sp ItemClass " + std::string(c.itemClass)});
        Frame(item);
        Click(item);
        Frame(item);
        ASSERT_NE(item->workerBee, nullptr);
        EXPECT_STREQ(item->workerBee->GetName().GetText(), c.chosen);
        // Both bees go before the next row, so that their names stay unique and just two
        // candidates remain.
        world->DespawnEntity("b1");
        world->DespawnEntity("b2");
    }
}

// A bee moves from pending to working with StartWork. Releasing it works only in the first stage:
// before arrival the lab is free again after one frame, and after arrival the worker stays.
TEST_F(ItemTest, ACancelBeforeArrivalFreesTheItemAndAfterArrivalChangesNothing) {
    ceItem* lab = Item("lab", {"sp ItemClass lab"});
    ceBug* bee = Bee("bee", "bee");
    Frame(lab);
    Click(lab);
    Frame(lab);
    ASSERT_EQ(lab->GetPendingWorkerBee(), bee);
    Frame(lab, 0.1f);
    // 47 + 41.6 = 88.6, cut to 88, which is 58 in hex.
    EXPECT_EQ(lab->GetDropMarker()->GetColor(), 0x58FFFFFFu) << "alpha 47 + 0.1 s x 416, growing in";
    EXPECT_TRUE(lab->GetDropMarker()->IsVisible());
    lab->ReleasePendingWorkerBee();
    Frame(lab);
    EXPECT_EQ(lab->workerBee, nullptr);
    EXPECT_FALSE(lab->GetDropMarker()->IsVisible());

    Click(lab);
    Frame(lab);
    ASSERT_EQ(lab->workerBee, bee);
    lab->StartWork();
    EXPECT_EQ(lab->GetPendingWorkerBee(), nullptr);
    lab->ReleasePendingWorkerBee();
    EXPECT_EQ(lab->workerBee, bee);
    // The queue length is noted before the click, since an ignored click must not add another
    // walk.
    const int queued = bee->GetCommandCount();
    Click(lab);
    Frame(lab);
    EXPECT_EQ(bee->GetCommandCount(), queued) << "a busy lab ignores clicks";

    // The bee leaves the world during its work: the result skips it and the lab is free again.
    world->DespawnEntity("bee");
    // One frame of work has already passed. 21 more bring the total to 11 seconds, past the end at
    // 10, and the timer then stays at 0.
    for (int i = 0; i < 21; ++i) {
        Frame(lab);
    }
    EXPECT_FLOAT_EQ(lab->specTimer, 0.0f);
    EXPECT_EQ(lab->workerBee, nullptr);
    EXPECT_STREQ(world->GetGameInterface()->GetLatestHintId().GetText(), "HINT_BOX_SMARTREADY");
}

// The box's level is the species it selects, and only species 1 reports a tutorial step.
TEST_F(ItemTest, ClicksOnSeedBoxesChooseTheSpecies) {
    for (int species : {1, 2}) {
        level->tutorialSteps = 0;
        const std::string name = "box" + std::to_string(species);
        ceItem* box = Item(name, {"sp ItemClass seed", "sp ItemLevel " + std::to_string(species)});
        Frame(box);
        Click(box);
        Frame(box);
        EXPECT_EQ(world->GetSelectedSeed(), species);
        EXPECT_EQ(level->tutorialSteps, species == 1 ? 1 : 0);
    }
}

// Needs no fixture, because the lookup is static and depends only on its three arguments.
TEST(ItemUseSound, ByClassModuleNameAndLevel) {
    struct Case {
        const char* itemClass;
        const char* module;
        float level;
        const char* sound;  // null: none
        float volume, pitch;
    };
    // A faucet's sound depends on its module name and a bin's on its level. The last row has a
    // faucet's module name but the class gym and gets no sound, so the class has to match as well.
    const Case cases[] = {
        {"faucet", "faucet_w1", 0, "sfx/item_faucetb", 0.7f, 1.2f},
        {"faucet", "faucet_w2", 0, "sfx/item_well", 1.0f, 1.0f},
        {"faucet", "faucet_w3", 0, "sfx/item_faucet", 0.7f, 1.0f},
        {"faucet", "faucet_w4", 0, "sfx/item_well", 1.0f, 1.0f},
        {"faucet", "faucet_w5", 0, nullptr, 0, 0},
        {"bin", "bin", 0, "sfx/item_trashcan", 1.0f, 1.2f},
        {"bin", "bin", 2, "sfx/item_compost", 1.0f, 0.8f},
        {"hive", "hive", 0, "sfx/item_hive", 0.7f, 1.2f},
        {"gym", "faucet_w1", 0, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        const ceItem::cUseSound* sound = ceItem::FindUseSound(c.itemClass, c.module, c.level);
        SCOPED_TRACE(std::string(c.itemClass) + " " + c.module);
        if (!c.sound) {
            EXPECT_EQ(sound, nullptr);
            continue;
        }
        ASSERT_NE(sound, nullptr);
        EXPECT_STREQ(sound->name, c.sound);
        EXPECT_FLOAT_EQ(sound->volume, c.volume);
        EXPECT_FLOAT_EQ(sound->pitch, c.pitch);
    }
}

// ---------------------------------------------------------------------------------------------------
// Upkeep

TEST_F(ItemTest, SeedPacketsShowTheBoxAndItsFreeSeeds) {
    struct Case {
        int seeds;
        int planned;
        std::vector<int> shown;
    };
    // The packets work as three groups of five, each showing one packet for its count, up to five:
    // the seeds, the free seeds, and the seeds above five. 7 seeds give 4, 9 and 10 + 2 - 1 = 11.
    // 3 seeds with 2 planned beds leave 1 free: 2 and 5. 1 seed with 3 beds has none free, so only
    // 0 is shown.
    const Case cases[] = {{7, 0, {4, 9, 11}}, {0, 0, {}}, {12, 0, {4, 9, 14}}, {3, 2, {2, 5}}, {1, 3, {0}}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seeds);
        const std::string name = "box" + std::to_string(n++);
        ceItem* box =
            Item(name, {"sp ItemClass seed", "sp ItemLevel 5", "sp Save_Seeds " + std::to_string(c.seeds)});
        std::vector<cBody*> beds;
        for (int i = 0; i < c.planned; ++i) {
            ceFlower* bed = dynamic_cast<ceFlower*>(world->SpawnEntity("bed", "FLOWER"));
            bed->state = ceFlower::STATE_PLANNED;
            bed->flowerIndex = 5;
            beds.push_back(bed);
        }
        Frame(box);
        std::vector<int> shown;
        for (int i = 0; i < ceItem::SEED_PACKETS; ++i) {
            // A packet that is not shown is suspended, so the awake ones are those on view.
            if (!box->GetSeedPacket(i)->IsBusy()) {
                shown.push_back(i);
            }
        }
        EXPECT_EQ(shown, c.shown);
        for (cBody* bed : beds) {
            // All boxes here have species 5, so beds left over from one row would lower the free
            // seeds of the next.
            world->DeleteEntity(bed);
        }
    }
}

// The colour of a part's skin.
uint32_t SkinColor(cAnimatedObject* part) {
    const cSkin* skin = part ? cAnimatedObject::GetSkin(part->FindNode("bag")) : nullptr;
    // A stand-alone value that matches none of the expected colours, so a part without a skin
    // fails the comparison instead of crashing the test.
    return skin ? skin->GetColor() : 0x12345678u;
}

// The stock is 2 and one unit is promised to the bed, so 1 is free. Bag 0 shows the free unit in
// full white, bag 1 the promised one in a reddish tint, and bag 2 stays transparent because there
// is no third unit.
TEST_F(ItemTest, CompostBagsShowTheStockAndThePromisedUnits) {
    ceItem* bin = Item("bin", {"sp ItemClass bin", "sp ItemLevel 1", "sp Save_CompostStock 2"});
    ceFlower* bed = dynamic_cast<ceFlower*>(world->SpawnEntity("bed", "FLOWER"));
    bed->compostLeft = 1;
    bed->needTimer = 0.0f;
    bed->SetWorkerBee(Bee("bee", "bee"));
    EXPECT_EQ(SkinColor(bin->GetCompostBag(0)), 0x00FFFFFFu) << "bags start transparent";
    Frame(bin);
    Frame(bin);
    EXPECT_EQ(SkinColor(bin->GetCompostBag(0)), 0xFFFFFFFFu);
    EXPECT_EQ(SkinColor(bin->GetCompostBag(1)), 0xCF803030u) << "the unit promised to the bed";
    EXPECT_EQ(SkinColor(bin->GetCompostBag(2)), 0x00FFFFFFu);
    ceItem* trash = Item("trash", {"sp ItemClass bin", "sp ItemLevel 0"});
    EXPECT_EQ(trash->GetCompostBag(0), nullptr) << "a trash can has no bags";
    Frame(bin);
    EXPECT_FALSE(bin->GetCompostBag(0)->IsBusy());
    EXPECT_FALSE(bin->GetCompostBag(1)->IsBusy());
    EXPECT_TRUE(bin->GetCompostBag(2)->IsBusy());
    // 2 - 5 would be -3; the stock stops at 0.
    bin->AddCompost(-5);
    EXPECT_EQ(bin->GetCompostStock(), 0);
    Frame(bin);
    EXPECT_FALSE(bin->GetCompostBag(0)->IsBusy()) << "a bag once shown stays unsuspended and fades";
}

TEST_F(ItemTest, AHiveBringsItsBeesOnceWhenTheLevelStarts) {
    level->skipLock = false;
    ceItem* hive = Item("hive", {"sp ItemClass hive", "sp ItemLevel 2"});
    Frame(hive);
    EXPECT_EQ(Count("BUG"), 0) << "not before the level starts";
    level->skipLock = true;
    Frame(hive);
    ASSERT_EQ(Count("BUG"), 3);
    EXPECT_TRUE(hive->AreBeesCreated());
    const cVector ref = hive->GetDetector()->GetPosition();  // RefOffset 0: the ref node
    const float refX = ref.x, refY = ref.y, refZ = ref.z;
    struct Range {
        float lo, hi;
    };
    // Offsets from the ref node for the three bees in the order they are created: one in the
    // middle, one 8 to 10 to the right and one as far to the left.
    const Range xs[3] = {{0, 0}, {8, 10}, {-10, -8}};
    int i = 0;
    // Relies on the world listing its children in the order they were added, as the index into the
    // ranges moves on with each bee. The assertion on three bees above keeps it within the array.
    for (int k = 0; k < world->GetChildCount(); ++k) {
        cModule* bug = world->GetChild(k);
        if (bug->GetType() != "BUG") {
            continue;
        }
        SCOPED_TRACE(bug->GetName().GetText());
        const float x = bug->GetProperty("Save_BasePosition", 0) - refX;
        const float y = bug->GetProperty("Save_BasePosition", 1) - refY;
        const float z = bug->GetProperty("Save_BasePosition", 2) - refZ;
        EXPECT_GE(x, xs[i].lo);
        EXPECT_LE(x, xs[i].hi);
        EXPECT_GE(y, 10.0f);
        EXPECT_LE(y, 14.0f);
        EXPECT_LE(z, -3.0f);
        const cVector p = dynamic_cast<cBody*>(bug)->GetPosition();
        // The bees start 60 above the ref node, although their base positions lie close to it.
        EXPECT_FLOAT_EQ(p.z, refZ - 60.0f);
        ++i;
    }
    Frame(hive);
    EXPECT_EQ(Count("BUG"), 3) << "once";

    // After a reload that carries the flag, nothing is created again.
    hive->Build("hive");
    // Plays the part of a saved game: the flag comes in through the script after the build, and
    // before the first frame that could create bees.
    hive->Execute("sp Save_BeesCreated 1");
    Frame(hive);
    EXPECT_EQ(Count("BUG"), 3);

    // Level 4-09 brings one; a hive not owned brings none and still sets its flag.
    level->levelName = "level_4_09";
    Item("hive2", {"sp ItemClass hive", "sp ItemLevel 2"});
    Frame(dynamic_cast<ceItem*>(world->FindEntity("hive2")));
    EXPECT_EQ(Count("BUG"), 4);
    // State 2 together with a price keeps this hive on offer and not owned.
    profile.states["hive3"] = 2;
    ceItem* notOwned = Item("hive3", {"sp ItemClass hive", "sp ItemLevel 2", "sp Price 10"});
    Frame(notOwned);
    EXPECT_EQ(Count("BUG"), 4);
    EXPECT_TRUE(notOwned->AreBeesCreated());
}

TEST_F(ItemTest, AContainerPlantsABedInEachSlotButTheRef) {
    ceItem* pots = Item("pots", {"sp ItemClass container"});
    Frame(pots);
    // The model has six nodes below the scene root; the root bone and ref_top get no bed, which
    // leaves four.
    EXPECT_EQ(Count("FLOWER"), 4) << "slot_a, slot_b, the bag place and the water node";
    ceFlower* bed = dynamic_cast<ceFlower*>(world->FindEntity("flower"));
    ASSERT_NE(bed, nullptr);
}

TEST_F(ItemTest, TheMeterFollowsTheOrderTimeAndRingsNearItsEnd) {
    // The long animation serves as the bell, so that it is still playing when it is checked after
    // a frame of a whole second.
    ceItem* meter = Item("meter", {"sp ItemClass meter", "sp ClickAnim test/long"});
    cAnimatedObject* finger = meter->GetMeterFinger();
    ASSERT_NE(finger, nullptr);
    // "t" is the full order time and "left" what remains of it; the clock and the finger's time
    // are read after a single frame of length "dt".
    struct Case {
        float t, left, dt;
        float clock;   // Save_ClockTime after the frame
        float finger;  // its animation time
        bool bell;
    };
    // The numbers fit a dial span of t - 8 and a target of t - left - 5, which the clock
    // approaches by the fraction dt. For the third row that is 250 - 100 - 5 = 145, times 0.5 =
    // 72.5, and the finger stands at 72.5 / 242 x 4. In the second row the clock goes to the full
    // span, 150 - 8 = 142.
    const Case cases[] = {
        {150, 150, 1.0f, 0.0f, 0.0f, false},              // the target is clamped to 0
        {150, 2, 1.0f, 142.0f, 2.8f, true},               // the last 3 seconds: the end, and the bell
        {250, 100, 0.5f, 72.5f, 72.5f / 242 * 4, false},  // face c: k = 4
        {8, 8, 1.0f, 0.0f, 1.8f, false},                  // no span: the end of face a's dial
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // The clock moves on from its last value and the bell may still be playing, so both are
        // set back to make the rows independent of each other.
        meter->Execute("sp Save_ClockTime 0");
        meter->GetItemModel()->StopAnimation();
        level->orderTimeOutMax = c.t;
        level->orderTimeOut = c.left;
        Frame(meter, c.dt);
        EXPECT_NEAR(meter->GetClockTime(), c.clock, 1e-3f);
        const float time = finger->FindNode("item_root")->FindTrack(0)->GetTime();
        // In the last row the span is 8 - 8 = 0, and dividing by it would give a time that is not
        // a number.
        EXPECT_TRUE(std::isfinite(time));
        EXPECT_NEAR(time, c.finger, 1e-3f);
        EXPECT_EQ(meter->GetItemModel()->IsAnimationPlaying(), c.bell);
    }
}

}  // namespace
