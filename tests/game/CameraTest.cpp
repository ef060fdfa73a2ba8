// The world's camera control: the fixed views, the mouse-follow view of play and of the menu
// backdrop, the camera's own following, and the view matrix the layer draws with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "entities/ceCamera.h"
#include "game/GameFixture.h"
#include "game/cLevel.h"
#include "gui/cInterface.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"

namespace {

// Compares each axis by itself, so a failure names the component that is off. The tolerance of
// 0.001 absorbs float rounding yet still shows the half-unit mouse offset worked out in the 16:9
// test.
void ExpectVector(const cVector& actual, float x, float y, float z) {
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-3f);
    EXPECT_NEAR(actual.z, z, 1e-3f);
}

// Narrower than 16:9 the play view slides right along the ground, by 104 x the square of the aspect
// lost, across the direction from the resting eye to the resting look-at.
cVector Slide(float gw, float k) {
    // The GUI is 1200 units high, so gw / 1200 is the aspect: 1920 gives 1.6 and loses 0.178, 1600
    // gives 1.333 and loses 0.444.
    const float lost = 16.0f / 9.0f - gw / 1200.0f;
    if (lost <= 0.0f) {
        return cVector();
    }
    // Look-at minus eye of the resting play view, with k the width term the tests compute. The
    // height difference is left out so that the slide stays level with the ground.
    cVector ahead(32.0f - k * 4.0f, -36.0f - k * 4.0f, 0.0f);
    ahead.Normalize();
    // Swapping x and y and negating the new y turns the unit direction a quarter turn. Squaring
    // the loss makes the slide grow quickly: 104 x 0.178² is about 3.3 units, 104 x 0.444² about
    // 20.5.
    return cVector(ahead.y, -ahead.x, 0.0f) * (104.0f * lost * lost);
}

void ExpectVector(const cVector& actual, const cVector& wanted) {
    ExpectVector(actual, wanted.x, wanted.y, wanted.z);
}

class CameraTest : public GameFixture {
protected:
    // screensize in the configuration file; 0 0 leaves the desktop's 1280 x 800.
    void StartAt(int width, int height) {
        // The configuration has to be written before Start for the chosen size to take effect.
        WriteConfig({"screensize " + std::to_string(width) + " " + std::to_string(height)});
        Start();
        level = NEW cObservedLevel();
        game->SetCurrentLevel(level);
        Load({});
        camera = world->GetCamera();
        ASSERT_NE(camera, nullptr);
        // The client area stays 800 x 500 whatever the screen size, so (400, 250) is the middle of
        // the mouse range in each test that uses it.
        gInterface->SetClientSize(800, 500);
    }
    cLevel* level = nullptr;
    // Taken from the world after Load; a test that loads again fetches it again.
    ceCamera* camera = nullptr;
};

TEST_F(CameraTest, ThePresetsAreFixedViewsWhateverTheMouseDoes) {
    StartAt(0, 0);
    struct Preset {
        int preset;
        cVector eye, lookAt;
    };
    const Preset presets[] = {
        {1, cVector(-10, 10, -55), cVector(30, -20, -10)}, {2, cVector(-10, -20, -40), cVector(10, -60, -10)},
        {3, cVector(0, 40, -42), cVector(20, 20, -25)},    {4, cVector(-30, -35, -30), cVector(-30, -65, 0)},
        {5, cVector(-40, -5, -28), cVector(-45, -25, 16)},
    };
    for (const Preset& p : presets) {
        SCOPED_TRACE(p.preset);
        world->SetCameraPreset(p.preset);
        // A different mouse position for each preset, from (37, 11) to (185, 55), so a view that
        // still followed the mouse would miss its fixed numbers.
        gInterface->SetMouseClientPosition(37 * p.preset, 11 * p.preset);
        world->Update(0.01f, 0.01f);
        world->PlaceCamera(true);
        ExpectVector(camera->GetEyeTarget(), p.eye.x, p.eye.y, p.eye.z);
        ExpectVector(camera->GetLookAtTarget(), p.lookAt.x, p.lookAt.y, p.lookAt.z);
    }
    // The loop ends on preset 5, so this reads the sway that preset left behind.
    EXPECT_FLOAT_EQ(camera->shakeAmplitude, 8.0f) << "preset 5 sways by 8";
}

TEST_F(CameraTest, TheMouseFollowViewAtTheCentreOfAWideScreen) {
    StartAt(0, 0);
    // 1280 x 800 scaled to a height of 1200 gives 1920, the width at which k is 0.
    ASSERT_EQ(gRenderer->GetGuiWidth(), 1920);
    gInterface->SetMouseClientPosition(400, 250);
    level->skipLock = true;  // the level has started: the world places the camera
    world->Update(0.01f, 0.01f);
    EXPECT_EQ(camera->GetMode(), ceCamera::MODE_FOLLOW);
    const cVector slide = Slide(1920.0f, 0.0f);
    EXPECT_NEAR(slide.Length(), 3.3f, 0.05f) << "16:10 slides a little";
    ExpectVector(camera->GetLookAtTarget(), cVector(-10.0f, 2.0f, -10.0f) + slide);
    ExpectVector(camera->GetEyeTarget(), cVector(-42.0f, 38.0f, -56.0f) + slide);
    EXPECT_FLOAT_EQ(camera->shakeAmplitude, 0.0f);
}

TEST_F(CameraTest, TheMouseFollowViewAtTheCentreOfA16By9ScreenDoesNotSlide) {
    display->desktop.width = 2560;  // room for the window
    display->desktop.height = 1600;
    StartAt(1920, 1080);
    ASSERT_EQ(gRenderer->GetGuiWidth(), 2133);
    gInterface->SetMouseClientPosition(400, 250);
    level->skipLock = true;
    world->Update(0.01f, 0.01f);
    // Above a width of 1920 the term is halved: (2133 / 1920 - 1) x 5 x 0.5 is about 0.277. The
    // narrow-screen test uses it unhalved.
    const float k = (2133.0f / 1920.0f - 1.0f) * 5.0f * 0.5f;
    // Client x 400 maps to 1066.5 while the integer middle of 2133 is 1066, so x is about -0.066.
    // Times 0.23 that moves the look-at by 0.015, well over the tolerance.
    const float x = -280.0f * (400.0f * 2133.0f / 800.0f - 1066.0f) / 2133.0f;  // half a unit off the middle
    ExpectVector(camera->GetLookAtTarget(), k * 4.0f - 10.0f + x * 0.23f, 2.0f - k * 12.0f, -10.0f);
    ExpectVector(camera->GetEyeTarget(), k * 8.0f - 42.0f + x * 0.03f, 38.0f - k * 8.0f, -56.0f);
}

TEST_F(CameraTest, TheMouseFollowViewAtTheCentreOfANarrowScreen) {
    StartAt(800, 600);
    ASSERT_EQ(gRenderer->GetGuiWidth(), 1600);
    gInterface->SetMouseClientPosition(400, 250);
    world->Update(0.01f, 0.01f);  // the world reads the mouse; the level has not started
    world->PlaceCamera(true);
    // Below 1920 the term turns negative: (1600 / 1920 - 1) x 5 is about -0.833.
    const float k = (1600.0f / 1920.0f - 1.0f) * 5.0f;
    const cVector slide = Slide(1600.0f, k);
    EXPECT_NEAR(slide.Length(), 20.5f, 0.1f) << "4:3 slides most of the way";
    ExpectVector(camera->GetLookAtTarget(), cVector(k * 4.0f - 10.0f, 2.0f - k * 12.0f, -10.0f) + slide);
    ExpectVector(camera->GetEyeTarget(), cVector(k * 8.0f - 42.0f, 38.0f - k * 8.0f, -56.0f) + slide);
}

TEST_F(CameraTest, TheBackdropSwaysAndFollowsTheMouseLightly) {
    StartAt(0, 0);
    level->menuMode = true;
    Load({});
    EXPECT_TRUE(world->IsMenuBackdrop());
    camera = world->GetCamera();
    gInterface->SetMouseClientPosition(0, 0);  // mx 0, my 0
    world->Update(0.01f, 0.01f);
    // The left edge gives x = 140 and the top edge y = -100, so the expected look-at is (7, -15,
    // -5) and the eye (-33.6, 54, -70).
    const float x = -(280.0f * (0.0f - 960.0f) / 1920.0f);
    const float y = -(200.0f * 600.0f / 1200.0f);
    ExpectVector(camera->GetLookAtTarget(), x * 0.05f, y * 0.05f - 10.0f, -5.0f);
    ExpectVector(camera->GetEyeTarget(), x * 0.01f - 35.0f, y * 0.01f + 55.0f, -70.0f);
    EXPECT_FLOAT_EQ(camera->shakeAmplitude, 15.0f);
}

TEST_F(CameraTest, TheLayerSeesThroughTheCamera) {
    StartAt(0, 0);
    // The game lets go of the level before it is deleted, so the Update below cannot reach a freed
    // level.
    game->SetCurrentLevel(nullptr);
    delete level;
    level = nullptr;
    camera->SetMode(ceCamera::MODE_FREE);
    camera->SetPosition(3.0f, 4.0f, -50.0f);
    world->Update(0.01f, 0.01f);
    // Looking straight down: the origin lies 50 ahead on the view's z.
    const cVector origin = cVector(3.0f, 4.0f, 0.0f) * world->GetLayer()->GetView();
    ExpectVector(origin, 0.0f, 0.0f, 50.0f);
}

TEST_F(CameraTest, InFollowModeTheCameraClosesOnItsGoalsAndLooksAtThem) {
    StartAt(0, 0);
    camera->SetMode(ceCamera::MODE_FOLLOW);
    camera->SetEyeTarget(cVector(0.0f, 0.0f, -100.0f), true);
    camera->SetLookAtTarget(cVector(0.0f, 0.0f, 0.0f), true);
    // Passing false moves only the goal, leaving the camera to close the 10 units over time;
    // passing true puts it there at once.
    camera->SetEyeTarget(cVector(10.0f, 0.0f, -100.0f), false);
    camera->Update(0.1f, 0.1f);
    EXPECT_NEAR(camera->GetPosition().x, 1.0f, 1e-4f) << "a tenth of the way in 0.1 s";
    camera->SetEyeTarget(cVector(0.0f, 0.0f, -100.0f), true);
    // A step of zero time closes no distance, so the angles come purely from the eye and look-at
    // just set.
    camera->Update(0.0f, 0.0f);
    EXPECT_NEAR(camera->GetAngles().x, 0.0f, 1e-5f) << "straight below: pitch 0";
    EXPECT_NEAR(camera->GetAngles().y, 0.0f, 1e-5f);
    camera->SetLookAtTarget(cVector(0.0f, 100.0f, -100.0f), true);
    camera->Update(0.0f, 0.0f);
    EXPECT_NEAR(camera->GetAngles().x, 1.5707963f, 1e-5f) << "ahead along +y: pitch pi/2";
    EXPECT_NEAR(camera->GetAngles().y, 0.0f, 1e-5f);
}

}  // namespace
