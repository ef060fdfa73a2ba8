// The in-game interface's modes: the timed follow-ups, counted only while the world runs, and what
// the hidden mode does to the world.
#include <gtest/gtest.h>

#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "gui/cInterface.h"
#include "render/cRenderer.h"

namespace {

class GameInterfaceTest : public GameFixture {};

TEST_F(GameInterfaceTest, ModesFollowEachOtherWhileTheWorldRuns) {
    Start();
    cGameInterface* hud = world->GetGameInterface();
    EXPECT_STREQ(hud->GetName().GetText(), "GameInterface");
    EXPECT_EQ(hud->GetKey(), cGameInterface::ORDER_KEY);
    EXPECT_FALSE(hud->IsHitTransparent());
    EXPECT_FLOAT_EQ(hud->GetWidth(), static_cast<float>(gRenderer->GetGuiWidth()));
    EXPECT_EQ(hud->GetEventHandler(), world);

    struct Step {
        float seconds;
        int mode;
    };
    world->SetPaused(false);
    hud->SetMode(cGameInterface::MODE_START);
    for (const Step& step : {Step{1.99f, 1}, Step{0.02f, 2}, Step{0.98f, 2}, Step{0.03f, 3}}) {
        hud->Update(step.seconds, step.seconds);
        EXPECT_EQ(hud->GetMode(), step.mode) << step.seconds;
    }
    hud->SetMode(cGameInterface::MODE_RESULT);
    world->SetPaused(true);
    hud->Update(9.0f, 9.0f);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT) << "the countdown waits while paused";
    world->SetPaused(false);
    hud->Update(7.9f, 7.9f);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT);
    hud->Update(0.2f, 0.2f);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_MENUS);
    EXPECT_TRUE(world->IsPaused()) << "the hidden modes pause the world";

    hud->SetLetterbox(true, false);
    hud->nextModeDelay = 5.0f;
    hud->SetMode(cGameInterface::MODE_MENUS);
    EXPECT_TRUE(hud->IsLetterboxOn()) << "the mode in force changes nothing";
    EXPECT_FLOAT_EQ(hud->nextModeDelay, 5.0f);
    hud->SetMode(cGameInterface::MODE_HIDDEN);
    EXPECT_FALSE(hud->IsLetterboxOn());
    EXPECT_FLOAT_EQ(hud->nextModeDelay, 0.0f);
}

}  // namespace
