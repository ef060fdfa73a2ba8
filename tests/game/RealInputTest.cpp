// Real input in-process: events injected as the devices make them take the pump, the window
// procedure, the interface and the in-game interface to the world's picking.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "entities/ceBug.h"
#include "entities/ceCollectible.h"
#include "entities/ceMouseDetectorSphere.h"
#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "game/cScriptedClick.h"
#include "gui/RecordingHandler.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"
#include "gui/cScriptedPress.h"
#include "platform/InputScript.h"
#include "platform/MessagePump.h"
#include "platform/TestInput.h"
#include "root/WindowProc.h"

namespace {

class RealInputTest : public GameFixture {
protected:
    // Every waiting message through the window procedure, then one frame of the game.
    void Tick(double dt) {
        plat::Message message;
        while (plat::PeekMessage(message)) {
            WindowProc(message);
        }
        plat::AdvanceClock(dt);
        game->Tick();
    }

    // An input file's click line on the entity.
    static plat::InputEvent ClickLine(const char* entity) {
        plat::InputEvent click;
        click.kind = plat::InputEvent::Kind::CLICK;
        click.text = entity;
        return click;
    }
};

TEST_F(RealInputTest, ThePointerHoversASphereAndAPressClicksIt) {
    Start();
    gInterface->SetClientSize(1280, 800);  // the window's pixels are the screen's
    Load({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<",
          "SpawnEntity ball MOUSEDETECTORSPHERE", "> ball", "sp Position 60 45 0", "sp Radius 3", "<"});
    game->RequestState(cGame::STATE_RUNNING);
    for (int i = 0; i < 5; ++i) {
        Tick(0.02);
    }
    ceMouseDetectorSphere* ball = Find<ceMouseDetectorSphere>("ball");
    ASSERT_NE(ball, nullptr);
    int px = 0, py = 0;
    ASSERT_TRUE(cScriptedClick::Project(*world, ball->GetWorldMatrix().GetTranslation(), px, py));
    ASSERT_TRUE(plat::InjectMouseMove(px, py));
    int steps = 0;
    while (!ball->IsHovered() && steps < 10) {
        Tick(0.02);
        steps++;
    }
    EXPECT_LE(steps, 3) << "hovered within three steps";
    ASSERT_TRUE(plat::InjectMouseButton(0, true));
    Tick(0.02);
    ASSERT_TRUE(plat::InjectMouseButton(0, false));
    Tick(0.02);
    EXPECT_TRUE(ball->TestAndClearClicked()) << "the press on the bare view reached the world";
}

// In play the camera follows the pointer. Left where the map's START button was, the pointer
// swings the view so far that the seed box lies at its top edge, under the interface; a click line
// on the box brings the pointer back to the middle, the camera follows it back, and the press is
// made on the box away from the edge.
TEST_F(RealInputTest, AClickLineOnAnEntityOutOfViewBringsThePlayCameraBack) {
    WriteConfig({"screensize 800 600"});
    Start();
    gInterface->SetClientSize(800, 600);
    cLevel* level = NEW cObservedLevel();
    game->SetCurrentLevel(level);
    Load({"SpawnEntity box MOUSEDETECTORSPHERE", "> box", "sp Position -24 -48 0", "sp Radius 3", "<"});
    level->skipLock = true;  // the level has started: the world places the camera by the pointer
    game->RequestState(cGame::STATE_RUNNING);
    ceMouseDetectorSphere* box = Find<ceMouseDetectorSphere>("box");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(plat::InjectMouseMove(695, 570));  // START's place on the map
    for (int i = 0; i < 100; ++i) {
        Tick(0.1);
    }

    cScriptedClick driver;
    driver.Begin(ClickLine("box"));
    bool pressedOnBox = false;
    for (int frame = 0; frame <= cScriptedClick::MAX_FRAMES && driver.Step(); ++frame) {
        pressedOnBox = box->IsHovered();  // true on the frame the driver presses
        Tick(0.1);
    }
    EXPECT_FALSE(Logged("not reached"));
    EXPECT_TRUE(pressedOnBox);
    // The press is made away from the window's edge, where the interface's bars take it.
    const cVector at = world->GetMousePosition();  // interface units, twice the window's pixels
    EXPECT_TRUE(cScriptedClick::Inside(static_cast<int>(at.x / 2.0f), static_cast<int>(at.y / 2.0f)))
        << at.x << " " << at.y;
    game->SetCurrentLevel(nullptr);
    delete level;
}

// The world picks by the mouse ray wherever the pointer is, also under the interface: a bed or an
// item whose middle lies under a button of the HUD (the Menu button at the top edge) is hovered
// there, but a press there is the button's. A click line aims at a part of the entity's detector
// sphere that the button leaves clear, and presses there: the entity is clicked, the button not.
TEST_F(RealInputTest, AClickLineOnAnEntityUnderAButtonPressesBesideTheButton) {
    Start();
    gInterface->SetClientSize(1280, 800);
    Load({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<",
          "SpawnEntity stop MOUSEDETECTORSPHERE", "> stop", "sp Position 60 45 0", "<"});
    game->RequestState(cGame::STATE_RUNNING);
    for (int i = 0; i < 5; ++i) {
        Tick(0.02);
    }
    ceMouseDetectorSphere* stop = Find<ceMouseDetectorSphere>("stop");
    ASSERT_NE(stop, nullptr);
    stop->SetRadius(3.0f);  // as an item sets its detector's, from its RefSize
    Tick(0.02);
    int px = 0, py = 0;
    ASSERT_TRUE(cScriptedClick::Project(*world, stop->GetWorldMatrix().GetTranslation(), px, py));
    // A button over the sphere's middle, smaller than the sphere looks (about 20 pixels across).
    RecordingHandler handler;
    cButton* menuButton = NEW cButton();
    menuButton->SetName("menuButton");
    const float unitsPerPixel = gInterface->GetWidth() / 1280.0f;
    menuButton->SetRect((static_cast<float>(px) - 8.0f) * unitsPerPixel,
                        (static_cast<float>(py) - 8.0f) * unitsPerPixel, 16.0f * unitsPerPixel,
                        16.0f * unitsPerPixel);
    menuButton->SetEventHandler(&handler);
    gInterface->AddWidget(menuButton);
    Tick(0.02);
    ASSERT_FALSE(cScriptedClick::PixelReachesWorld(*world, px, py)) << "the button covers the middle";

    cScriptedClick driver;
    driver.Begin(ClickLine("stop"));
    int frames = 0;
    while (frames <= cScriptedClick::MAX_FRAMES && driver.Step()) {
        Tick(0.02);
        frames++;
    }
    Tick(0.02);  // the release's frame
    EXPECT_FALSE(Logged("not reached"));
    EXPECT_TRUE(stop->TestAndClearClicked()) << "the press reached the world";
    EXPECT_EQ(handler.Count(cInterfaceObject::EVENT_CLICK), 0) << "the button took no press";
    // The editor link's locate names a clear point, and says a press would click the stop only where
    // the pointer is clear of the button.
    const auto locate = [&](int& lx, int& ly, int& hovered) {
        const std::string located = cScriptedClick::Describe(*world, cString("stop"));
        EXPECT_EQ(std::sscanf(located.c_str(), "Locate stop %d %d %d", &lx, &ly, &hovered), 3) << located;
        EXPECT_TRUE(cScriptedClick::PixelReachesWorld(*world, lx, ly)) << located;
    };
    int lx = 0, ly = 0, hovered = 0;
    locate(lx, ly, hovered);
    EXPECT_EQ(hovered, 1);
    ASSERT_TRUE(plat::InjectMouseMove(px, py));
    for (int i = 0; i < 3; ++i) {
        Tick(0.02);
    }
    EXPECT_TRUE(stop->IsHovered()) << "the ray picks it under the button";
    locate(lx, ly, hovered);
    EXPECT_EQ(hovered, 0);
}

// Under a cut-scene's letterbox the world does not pick, and what it hovered before stays as it was.
// A click line waits for the letterbox to go, and locate says the entity is not hovered meanwhile.
TEST_F(RealInputTest, AClickLineWaitsOutTheLetterbox) {
    Start();
    gInterface->SetClientSize(1280, 800);
    Load({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<",
          "SpawnEntity box MOUSEDETECTORSPHERE", "> box", "sp Position 60 45 0", "<"});
    game->RequestState(cGame::STATE_RUNNING);
    for (int i = 0; i < 5; ++i) {
        Tick(0.02);
    }
    ceMouseDetectorSphere* box = Find<ceMouseDetectorSphere>("box");
    ASSERT_NE(box, nullptr);
    int px = 0, py = 0;
    ASSERT_TRUE(cScriptedClick::Project(*world, box->GetWorldMatrix().GetTranslation(), px, py));
    ASSERT_TRUE(plat::InjectMouseMove(px, py));
    for (int i = 0; i < 3; ++i) {
        Tick(0.02);
    }
    ASSERT_TRUE(box->IsHovered());
    world->GetGameInterface()->SetLetterbox(true, true);
    Tick(0.02);
    EXPECT_NE(cScriptedClick::Describe(*world, cString("box")).find(" 0"), std::string::npos)
        << cScriptedClick::Describe(*world, cString("box"));

    cScriptedClick driver;
    driver.Begin(ClickLine("box"));
    for (int frame = 0; frame < 10; ++frame) {
        ASSERT_TRUE(driver.Step());
        Tick(0.02);
    }
    EXPECT_FALSE(box->IsClicked()) << "no press under the letterbox";
    world->GetGameInterface()->SetLetterbox(false, true);
    int frames = 0;
    while (frames <= cScriptedClick::MAX_FRAMES && driver.Step()) {
        Tick(0.02);
        frames++;
    }
    Tick(0.02);
    EXPECT_FALSE(Logged("not reached"));
    EXPECT_TRUE(box->TestAndClearClicked()) << "pressed once the letterbox went";
}

// A bee hovering in front of a seed box or a bed, as one does while it plants there, does not shield
// it: the world hovers the bee, a press clicks what lies behind it, and locate says a press now would
// click the box.
TEST_F(RealInputTest, ABeeInFrontOfASphereLeavesItToThePress) {
    Start();
    gInterface->SetClientSize(1280, 800);
    Load({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<",
          "SpawnEntity box MOUSEDETECTORSPHERE", "> box", "sp Position 60 45 0", "sp Radius 3", "<",
          "SpawnEntity worker BUG", "> worker", "SetBugClass bee", "sp Radius 2", "sp Position 60 45 -4",
          "<"});
    game->RequestState(cGame::STATE_RUNNING);
    for (int i = 0; i < 5; ++i) {
        Tick(0.02);
    }
    ceMouseDetectorSphere* box = Find<ceMouseDetectorSphere>("box");
    ceBug* bee = Find<ceBug>("worker");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(bee, nullptr);
    ASSERT_TRUE(bee->IsBee());
    int px = 0, py = 0;
    ASSERT_TRUE(cScriptedClick::Project(*world, box->GetWorldMatrix().GetTranslation(), px, py));
    ASSERT_TRUE(plat::InjectMouseMove(px, py));
    for (int i = 0; i < 3; ++i) {
        Tick(0.02);
    }
    ASSERT_EQ(world->GetHoveredEntity(), bee) << "the bee in front is what the ray picks";
    const std::string located = cScriptedClick::Describe(*world, cString("box"));
    EXPECT_EQ(located.substr(located.size() - 2), " 1") << located;
    ASSERT_TRUE(plat::InjectMouseButton(0, true));
    Tick(0.02);
    ASSERT_TRUE(plat::InjectMouseButton(0, false));
    Tick(0.02);
    EXPECT_TRUE(box->TestAndClearClicked()) << "the press went through the bee to the box";
}

// The power-up's four pick-ups, each spawned as "hidden", lie on the field's tutorial hiding places,
// near its rim, some out of the view the middle of the window gives. Click lines on their names, as a
// plan gives them, collect each in turn.
TEST_F(RealInputTest, ClickLinesOnTheHiddenPickUpsCollectEachInTurn) {
    WriteConfig({"screensize 800 600"});
    Start();
    gInterface->SetClientSize(800, 600);
    cLevel* level = NEW cObservedLevel();
    game->SetCurrentLevel(level);
    Load({});
    const cVector places[] = {{-44, -38, -1.5f}, {12, -40, -1.5f}, {-46, 14, -1.5f}, {14, 6, -1.5f}};
    int spawned = 0;
    for (const cVector& at : places) {
        ceCollectible* pickUp = dynamic_cast<ceCollectible*>(world->SpawnEntity("hidden", "COLLECTIBLE"));
        ASSERT_NE(pickUp, nullptr);
        pickUp->SetClassID(ceCollectible::CLASS_POWERUP);
        pickUp->SetSubIndex(spawned++);
        pickUp->SetPosition(at);
        pickUp->SetCollides(true);
    }
    level->skipLock = true;
    game->RequestState(cGame::STATE_RUNNING);
    ASSERT_TRUE(plat::InjectMouseMove(400, 300));
    for (int k = 0; k < 30; ++k) {
        Tick(0.1);
    }
    // The world gives a name in use the next number.
    for (const char* name : {"hidden", "hidden1", "hidden2", "hidden3"}) {
        cScriptedClick driver;
        driver.Begin(ClickLine(name));
        for (int frame = 0; frame <= cScriptedClick::MAX_FRAMES && driver.Step(); ++frame) {
            Tick(0.1);
        }
        for (int frame = 0; frame < 5; ++frame) {  // the click taken, the pick-up shrinking
            Tick(0.1);
        }
    }
    EXPECT_FALSE(Logged("not reached"));
    for (int piece = 0; piece < 4; ++piece) {
        EXPECT_EQ(level->GetProperty("PowerUpFound0" + cString(piece, 0)), 1.0f) << piece;
    }
    game->SetCurrentLevel(nullptr);
    delete level;
}

// A pick-up lying inside a bed's detector sphere: the ray picks the sphere, but a press clicks every
// collectible under the pointer, so the click line on the pick-up presses there.
TEST_F(RealInputTest, AClickLineOnACollectibleBehindASpherePresses) {
    Start();
    gInterface->SetClientSize(1280, 800);
    Load({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<",
          "SpawnEntity bed MOUSEDETECTORSPHERE", "> bed", "sp Position 60 45 0", "sp Radius 4", "<"});
    ceCollectible* pickUp = dynamic_cast<ceCollectible*>(world->SpawnEntity("hidden", "COLLECTIBLE"));
    ASSERT_NE(pickUp, nullptr);
    pickUp->SetClassID(ceCollectible::CLASS_POWERUP);
    pickUp->SetPosition(cVector(60.0f, 45.0f, 1.0f));
    pickUp->SetCollides(true);
    game->RequestState(cGame::STATE_RUNNING);
    cScriptedClick driver;
    driver.Begin(ClickLine("hidden"));
    int frames = 0;
    while (frames <= cScriptedClick::MAX_FRAMES && driver.Step()) {
        Tick(0.02);
        frames++;
    }
    EXPECT_LT(frames, 10);
    EXPECT_FALSE(Logged("not reached"));
}

// A pest behind a detector sphere on the ray: the press hurts every pest the ray crosses, so the
// click line on it presses there rather than waiting for a pick the sphere keeps.
TEST_F(RealInputTest, AClickLineOnAPestBehindASpherePresses) {
    Start();
    gInterface->SetClientSize(1280, 800);
    Load({"SpawnEntity Camera CAMERA", "> Camera", "sp Position 50 50 -100", "<",
          "SpawnEntity front MOUSEDETECTORSPHERE", "> front", "sp Position 60 45 -3", "sp Radius 4", "<",
          "SpawnEntity runner BUG", "> runner", "SetBugClass runner", "sp Radius 2", "sp Position 60 45 0",
          "<"});
    ceBug* pest = Find<ceBug>("runner");
    ASSERT_NE(pest, nullptr);
    pest->health = 3.0f;
    game->RequestState(cGame::STATE_RUNNING);
    cScriptedClick driver;
    driver.Begin(ClickLine("runner"));
    int frames = 0;
    while (frames <= cScriptedClick::MAX_FRAMES && driver.Step()) {
        Tick(0.02);
        frames++;
    }
    Tick(0.02);
    EXPECT_LT(frames, 10);
    EXPECT_FALSE(Logged("not reached"));
    EXPECT_FLOAT_EQ(pest->health, 2.0f);
}

// Press lines on widgets by name: a shown button is pointed at and clicked once; a hidden one, a
// hit-transparent one and a name no widget has are given up at once, each with its warning, without
// a press.
TEST_F(RealInputTest, PressLinesClickAShownWidgetAndGiveUpOthersAtOnce) {
    Start();
    gInterface->SetClientSize(800, 600);
    RecordingHandler handler;
    cButton* buttons[3] = {};
    const char* const names[3] = {"okButton", "hiddenButton", "glassButton"};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = NEW cButton();
        buttons[i]->SetName(names[i]);
        buttons[i]->SetRect(400.0f + 300.0f * static_cast<float>(i), 500.0f, 200.0f, 80.0f);
        buttons[i]->SetEventHandler(&handler);
        gInterface->AddWidget(buttons[i]);
    }
    buttons[1]->SetVisible(false);
    buttons[2]->SetHitTransparent(true);
    gInterface->SortWidgets();
    Tick(0.02);
    const auto press = [&](const char* name) {
        cScriptedPress driver;
        driver.Begin(name);
        int frames = 0;
        while (frames <= cScriptedPress::MAX_FRAMES && driver.Step()) {
            Tick(0.02);
            frames++;
        }
        Tick(0.02);  // the release's frame
        return frames;
    };
    EXPECT_LE(press("okButton"), 3);
    ASSERT_EQ(handler.Count(cInterfaceObject::EVENT_CLICK), 1);
    EXPECT_EQ(handler.reports.back().sender, buttons[0]);
    for (const char* name : {"hiddenButton", "glassButton", "noSuchButton"}) {
        EXPECT_EQ(press(name), 0) << name;
    }
    EXPECT_EQ(handler.Count(cInterfaceObject::EVENT_CLICK), 1);
    EXPECT_TRUE(Logged("Input: press 'hiddenButton' not reached."));
    EXPECT_TRUE(Logged("Input: press 'glassButton' not reached."));
    EXPECT_TRUE(Logged("Input: press 'noSuchButton' names no widget."));
}

}  // namespace
