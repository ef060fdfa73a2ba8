// Picking with real contacts: a camera looks straight down on bodies placed under the mouse, the
// world's ray crosses them, and the world marks, clicks and hurts what lies on the ray.
#include <gtest/gtest.h>

#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceMouseDetectorSphere.h"
#include "entities/ceMouseRayCast.h"
#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"

namespace {

// Checks what a mouse pick hovers, clicks, hurts or cancels when several entities lie one behind
// another on the same ray. A test calls Build first to load the scene, adds bodies with Pest,
// Sphere and Bed, then runs Frames so that the world has contacts before Press sends it a button
// event. Depth along z decides the order: the camera stands at z -100, so a body at -20 is 80
// units away and hides one at 0, which is 100 away. Press goes straight to the world, while the
// last test sends its press through the interface.
class PickingTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
        gInterface->SetClientSize(1280, 800);
        // Half of 1280 by 800, so a change of the client size needs a change here too.
        MouseAt(640, 400);  // the middle of the screen
    }
    // A camera 100 units above (50, 50) looking down (+z), clear of the jars at the origin; every
    // entity here lies under the middle of the screen.
    void Build(const std::vector<std::string>& lines) {
        std::vector<std::string> script = {"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100",
                                           "<"};
        // The camera's block is closed by its "<" before the caller's lines, so those start at the
        // top level of the script.
        script.insert(script.end(), lines.begin(), lines.end());
        Load(script);
    }
    void MouseAt(int x, int y) { gInterface->SetMouseClientPosition(x, y); }
    // Tests call this after moving the mouse or changing the scene and before reading the hover
    // state; four frames make 0.04 seconds.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Update(0.01f, 0.01f);
            world->UpdateTransform(cMatrix(), true);
        }
    }
    // Also makes the bees. Health is set to 3 after spawning, whatever the class, so one hit
    // always reads as 2 and an untouched bug as 3.
    ceBug* Pest(const char* name, float z, const char* bugClass = "runner") {
        Script({std::string("SpawnEntity ") + name + " BUG", std::string("> ") + name,
                std::string("SetBugClass ") + bugClass, "sp Position 50 50 " + std::to_string(z), "<"});
        ceBug* bug = Find<ceBug>(name);
        bug->health = 3.0f;
        return bug;
    }
    // The owner is what the world reports as hovered, while the ray cast reports the sphere
    // itself.
    ceMouseDetectorSphere* Sphere(const char* name, float z, cBody* owner) {
        Script({std::string("SpawnEntity ") + name + " MOUSEDETECTORSPHERE", std::string("> ") + name,
                "sp Position 50 50 " + std::to_string(z), "<"});
        ceMouseDetectorSphere* sphere = Find<ceMouseDetectorSphere>(name);
        sphere->SetOwner(owner);
        return sphere;
    }
    // No position is given: a bed comes under the mouse only through a Sphere that it owns.
    ceFlower* Bed(const char* name) {
        Script({std::string("SpawnEntity ") + name + " FLOWER"});
        return Find<ceFlower>(name);
    }
    // Sends owner 0, the only owner the world accepts, and no sender. Button 0 is the left one and
    // 2 the right one.
    void Press(int button) {
        world->HandleEvent(nullptr, cInterfaceObject::EVENT_MOUSEDOWN, 0, button, 0.0f, 0);
    }
};

TEST_F(PickingTest, TheSphereUnderTheMouseIsHoveredUntilTheMouseLeaves) {
    Build({});
    ceFlower* bed = Bed("bed");
    ceMouseDetectorSphere* sphere = Sphere("detector", 0.0f, bed);
    Frames(4);
    EXPECT_TRUE(sphere->IsHovered());
    EXPECT_EQ(world->GetHoveredEntity(), bed) << "a detector sphere stands for its owner";
    ASSERT_NE(world->GetRayCast(), nullptr);
    EXPECT_EQ(world->GetRayCast()->GetPicked(), sphere);

    // A text set by hand shows that leaving the entity also empties the tooltip.
    world->GetGameInterface()->SetTooltipText("Bed");
    MouseAt(0, 0);
    Frames(4);
    EXPECT_FALSE(sphere->IsHovered());
    EXPECT_EQ(world->GetHoveredEntity(), nullptr);
    EXPECT_STREQ(world->GetGameInterface()->GetTooltipText().GetText(), "");

    ceJar* jar = Find<ceJar>("jar_1");
    // At z -30 the jar is 70 units from the camera and the sphere 100, so the pick must pass from
    // the sphere to the jar.
    jar->SetPosition(50.0f, 50.0f, -30.0f);
    MouseAt(640, 400);
    Frames(4);
    EXPECT_TRUE(jar->hovered) << "a jar in front of the sphere is picked";
    EXPECT_FALSE(sphere->IsHovered());
    EXPECT_EQ(world->GetHoveredEntity(), jar);
}

// A cut-scene's letterbox lets go of what the pointer was over, and picks nothing while it is on.
TEST_F(PickingTest, TheLetterboxLetsGoOfTheHoveredEntity) {
    Build({});
    ceFlower* bed = Bed("bed");
    ceMouseDetectorSphere* sphere = Sphere("detector", 0.0f, bed);
    Frames(4);
    ASSERT_EQ(world->GetHoveredEntity(), bed);
    world->GetGameInterface()->SetTooltipText("Bed");

    // The mouse stays where it is throughout, so only the letterbox can end and restore the hover.
    world->GetGameInterface()->SetLetterbox(true, true);
    Frames(4);
    EXPECT_FALSE(sphere->IsHovered());
    EXPECT_EQ(world->GetHoveredEntity(), nullptr);
    EXPECT_STREQ(world->GetGameInterface()->GetTooltipText().GetText(), "");

    world->GetGameInterface()->SetLetterbox(false, true);
    Frames(4);
    EXPECT_EQ(world->GetHoveredEntity(), bed) << "picking comes back with the letterbox gone";
}

// Only the nearest pest is hovered, yet one press takes one health from both, 3 to 2.
TEST_F(PickingTest, ALeftClickHitsEveryPestOnTheRayOnce) {
    Build({});
    ceBug* front = Pest("pest1", -20.0f);
    ceBug* back = Pest("pest2", -10.0f, "caterpillar");
    Frames(4);
    EXPECT_EQ(world->GetHoveredEntity(), front);
    Press(0);
    EXPECT_FLOAT_EQ(front->health, 2.0f);
    EXPECT_FLOAT_EQ(back->health, 2.0f);

    world->GetGameInterface()->SetMode(cGameInterface::MODE_SHOP);
    Press(0);
    EXPECT_FLOAT_EQ(front->health, 2.0f) << "no damage in the shop";
    EXPECT_FLOAT_EQ(back->health, 2.0f);
}

// From the camera the order is bee at 70, pest at 80, sphere at 100. One press spares the bee,
// hurts the pest and still clicks the sphere.
TEST_F(PickingTest, ABeeInFrontClicksTheSphereBehindIt) {
    Build({});
    ceBug* bee = Pest("bee1", -30.0f, "bee");
    ceBug* pest = Pest("pest1", -20.0f);
    ceMouseDetectorSphere* sphere = Sphere("detector", 0.0f, Bed("bed"));
    Frames(4);
    EXPECT_EQ(world->GetHoveredEntity(), bee);
    Press(0);
    EXPECT_TRUE(sphere->TestAndClearClicked());
    EXPECT_FLOAT_EQ(bee->health, 3.0f);
    EXPECT_FLOAT_EQ(pest->health, 2.0f) << "the bee does not shield the pest";
}

TEST_F(PickingTest, CollectiblesAndWeedBedsOnTheRayAreClicked) {
    Build({"SpawnEntity seed COLLECTIBLE", "> seed", "sp Position 50 50 -5", "<"});
    ceFlower* bed = Bed("bed");
    ceFlower* weed = Bed("weed");
    // The weed index is what sets this bed's sphere apart from the plain one: both lie behind the
    // picked sphere, but only the weed's takes the click.
    weed->flowerIndex = ceFlower::WEED;
    ceMouseDetectorSphere* near = Sphere("near", -20.0f, bed);
    ceMouseDetectorSphere* far = Sphere("far", 0.0f, weed);
    ceMouseDetectorSphere* plain = Sphere("plain", 10.0f, Bed("other"));
    ceCollectible* seed = Find<ceCollectible>("seed");
    seed->clickable = true;  // a seed lying on the ground waits for a click and collides
    seed->SetCollides(true);
    Frames(4);
    // The seed is marked hovered although the near sphere lies in front of it, at 80 units against
    // 95.
    EXPECT_TRUE(seed->hovered);
    Press(0);
    EXPECT_TRUE(seed->clicked);
    EXPECT_TRUE(near->TestAndClearClicked()) << "the picked sphere";
    EXPECT_TRUE(far->TestAndClearClicked()) << "a weed bed's sphere under the mouse";
    EXPECT_FALSE(plain->TestAndClearClicked());
}

TEST_F(PickingTest, RightClicksCancelTheSelectionThenTheJobUnderTheMouse) {
    Build({});
    ceFlower* bed = Bed("bed");
    // Pest puts the bee on the ray, 40 units from the camera, so it has to be moved off before the
    // frames run or it would be picked instead of the bed's sphere.
    ceBug* bee = Pest("bee1", -60.0f, "bee");
    bee->SetPosition(500.0f, 0.0f, 0.0f);  // away from the ray
    bed->state = ceFlower::STATE_PLANNED;
    bed->SetWorkerBee(bee);
    bee->QueueCommand(ceBug::STATE_FETCHWATER, nullptr);
    // Only this command targets the bed. Cancelling the job removes it and leaves the water
    // fetching, which has no target, as the single command at index 0.
    bee->QueueCommand(ceBug::STATE_WATER, bed);
    Sphere("detector", 0.0f, bed);
    Frames(4);
    world->SelectSeed(2);
    Press(2);
    EXPECT_EQ(world->GetSelectedSeed(), -1);
    EXPECT_EQ(bed->state, ceFlower::STATE_PLANNED) << "the first click only cancels the selection";
    Press(2);
    EXPECT_EQ(bed->state, ceFlower::STATE_EMPTY);
    ASSERT_EQ(bee->GetCommandCount(), 1) << "the bee dropped its work for the bed";
    EXPECT_EQ(bee->GetCommand(0)->type, ceBug::STATE_FETCHWATER);
}

TEST_F(PickingTest, ARightClickOnAnItemReleasesItsPendingBee) {
    Build({"SpawnEntity box ITEM"});
    ceItem* item = Find<ceItem>("box");
    ceBug* bee = Pest("bee1", -60.0f, "bee");
    bee->SetPosition(500.0f, 0.0f, 0.0f);
    // The job is held on both sides, as the item's worker and as the bee's command, and the right
    // click must clear both.
    item->workerBee = bee;
    bee->QueueCommand(ceBug::STATE_GOTOITEM, item);
    Sphere("detector", 0.0f, item);
    Frames(4);
    Press(2);
    EXPECT_EQ(item->workerBee, nullptr);
    EXPECT_EQ(bee->GetCommandCount(), 0) << "the bee dropped its work at the item";
}

TEST_F(PickingTest, OnlyEventsOfOwnerZeroCountAndTheRestReachTheInterface) {
    Build({});
    ceBug* pest = Pest("pest1", -20.0f);
    Frames(4);
    cGameInterface* hud = world->GetGameInterface();
    world->HandleEvent(nullptr, cInterfaceObject::EVENT_MOUSEDOWN, 7, 0.0f, 0.0f, 0);
    EXPECT_FLOAT_EQ(pest->health, 3.0f) << "another owner's event is dropped";
    // The shop's start button: a click that reaches the interface starts the play.
    hud->SetMode(cGameInterface::MODE_SHOP);
    cInterfaceObject* start = hud->startButton;
    // None of these three may start the play: the click has the wrong owner, and the wheel and the
    // release have owner 0 but are not clicks.
    world->HandleEvent(start, cInterfaceObject::EVENT_CLICK, 7, 0.0f, 0.0f, 0);
    world->HandleEvent(start, cInterfaceObject::EVENT_MOUSEWHEEL, 0, 1.0f, 0.0f, 0);
    world->HandleEvent(start, cInterfaceObject::EVENT_MOUSEUP, 0, 0.0f, 0.0f, 0);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_SHOP);
    world->HandleEvent(start, cInterfaceObject::EVENT_CLICK, 0, 0.0f, 0.0f, 0);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_PLAY);
}

TEST_F(PickingTest, APressOfTheMouseReachesTheWorldThroughTheInterface) {
    Build({});
    ceBug* pest = Pest("pest1", -20.0f);
    Frames(4);
    gInterface->MouseDown(0);
    gInterface->Update(0.01f);
    // The test runs no world frame after the press, so the hit rests on the contacts of the four
    // frames before it.
    EXPECT_FLOAT_EQ(pest->health, 2.0f);
}

}  // namespace
