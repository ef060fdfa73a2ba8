// The level's queued lines through their waits, the cut-scene skip, and which of the per-frame
// rules run in which interface mode; the level clock and the seeds it pays out at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/ceCamera.h"
#include "entities/ceItem.h"
#include "game/LevelFixture.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"

namespace {

constexpr uint32_t UNSET = 0x12345678u;  // a fade colour no line uses

// The tests find out which queued lines have run by watching the fade colour: ForgetFade puts in a
// colour that no line uses, some frames are stepped, and FadeColour then shows either that colour
// or the one of the line that ran. Begin does the level's first run, which already executes queued
// lines up to the first wait; Play puts the interface into play, and Frames steps the level by
// 0.02 s a frame. Many checks sit one frame before and one frame after a change, so a frame more
// or less matters.
class LevelStepperTest : public LevelFixture {
protected:
    // The colour the HUD's fade runs to: the last fade a line asked for (the frames update the level
    // only, so a fade never ends on its own here).
    uint32_t FadeColour() const { return hud->fadePanel->GetFadeTarget(); }
    // Call it after Begin, since the set-up may leave a fade of its own behind.
    void ForgetFade() { hud->fadePanel->FadeColor(UNSET, 0.0f); }
};

TEST_F(LevelStepperTest, ATwoSecondWaitHoldsTheFadeForTwoSecondsAfterTheSetUp) {
    Begin({"Script \"wait 2\"", "Script \"fade ff0000ff 1\""});
    ForgetFade();
    EXPECT_EQ(level->waitMode, cLevel::WAIT_TIME) << "the first run took the wait";
    Play();
    // 99 frames are 1.98 s, just short of the wait. The three below bring it to 2.04 s, which
    // leaves room for rounding and for the frame in which the next line runs.
    Frames(99);
    EXPECT_EQ(FadeColour(), UNSET);
    Frames(3);
    EXPECT_EQ(FadeColour(), 0xFF0000FFu);
    EXPECT_EQ(level->GetQueuedLineCount(), 0);
}

TEST_F(LevelStepperTest, WaitForLoadEndsTheFirstRunAndTheRestRunsInTheFirstFrame) {
    Begin({"Script \"waitforload\"", "Script \"fade ff0000ff 1\"", "Script \"sp MoneyGoal 5\""});
    ForgetFade();
    // waitforload itself has been taken off the queue; the two lines behind it remain.
    EXPECT_EQ(level->GetQueuedLineCount(), 2);
    Play();
    // Neither line waits, so one frame runs both.
    Frames(1);
    EXPECT_EQ(FadeColour(), 0xFF0000FFu);
    EXPECT_FLOAT_EQ(level->GetProperty("MoneyGoal"), 5.0f);
}

TEST_F(LevelStepperTest, AMoneyWaitEndsASkipAndHoldsUntilTheMoneyIsThere) {
    Begin({"Script \"waituntilmoney 500\"", "Script \"fade ff00ff00 0\""});
    Play();
    level->RequestSkip();
    // The request itself starts the fade to black, before a frame has been stepped.
    EXPECT_EQ(FadeColour(), 0xFF000000u);
    Frames(1);
    EXPECT_FLOAT_EQ(level->skipClock, 0.0f) << "the money wait ends the skip";
    EXPECT_EQ(FadeColour(), 0x00000000u) << "and fades back";
    // One below the goal still holds, while 500 exactly lets the level go on.
    Run({"sp LevelMoney 499"});
    Frames(5);
    EXPECT_EQ(FadeColour(), 0x00000000u);
    Run({"sp LevelMoney 500"});
    // The frame that finds the money there just clears the wait; the green fade follows in the
    // next one. The frames are therefore stepped singly.
    Frames(1);
    EXPECT_EQ(level->waitMode, cLevel::WAIT_NONE);
    EXPECT_EQ(FadeColour(), 0x00000000u) << "a mode turned 5 runs lines from the next frame";
    Frames(1);
    EXPECT_EQ(FadeColour(), 0xFF00FF00u);
}

TEST_F(LevelStepperTest, TheShopHoldsTheQueueUntilTheInterfaceLeavesIt) {
    Begin({"Script \"waitforload\"", "Script \"shop\"", "Script \"fade ff0000ff 1\""});
    ForgetFade();
    Play();
    Frames(1);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_SHOP);
    EXPECT_EQ(level->waitMode, cLevel::WAIT_SHOP);
    Frames(10);
    EXPECT_EQ(FadeColour(), UNSET);
    // Puts the interface back from the shop into play, which is what the shop wait looks for. As
    // with the money wait, one frame clears the wait and the next runs the fade.
    Play();
    Frames(1);
    EXPECT_EQ(level->waitMode, cLevel::WAIT_NONE);
    EXPECT_EQ(FadeColour(), UNSET);
    Frames(1);
    EXPECT_EQ(FadeColour(), 0xFF0000FFu);
}

TEST_F(LevelStepperTest, WhileSkippingWaitsPassPansTakeASecondAndScreenLinesDoNothing) {
    Begin({"Script \"wait 10\"", "Script \"cam pan wp1 8\"", "Script \"fade ff0000ff 1\"",
           "Script \"guitext 0 HELLO\"", "Script \"talk 2 HELLO\"", "Script \"wait 10\"",
           "Script \"sp MoneyGoal 9\""});
    // The waypoint can come after Begin because the pan that names it is still behind the first
    // ten-second wait.
    world->SpawnEntity("wp1", "WAYPOINT");
    Play();
    level->RequestSkip();
    // A skip starts its clock at 0.01, so 50 frames bring it to about 1.01 and rounding cannot
    // leave it below 1.
    Frames(50);  // the skip clock passes 1 s
    EXPECT_GE(level->skipClock, 1.0f);
    Frames(3);
    // The line asks for 8 s.
    EXPECT_FLOAT_EQ(world->GetCamera()->eyeMoveDuration, 1.0f);
    EXPECT_EQ(FadeColour(), 0xFF000000u) << "only the skip's own fade";
    EXPECT_TRUE(Texts().empty());
    EXPECT_NE(hud->GetLatestHintId(), "HELLO");
    EXPECT_FLOAT_EQ(level->GetProperty("MoneyGoal"), 9.0f) << "the second ten-second wait passed in a frame";
}

TEST_F(LevelStepperTest, RequestSkipIsRefusedAfterStartAndAllowedAgainAfterMovie) {
    // The first run executes start, and that locks the skip.
    Begin({"Script \"start\""});
    level->RequestSkip();
    EXPECT_FLOAT_EQ(level->skipClock, 0.0f);
    Run({"movie 1"});
    level->RequestSkip();
    // A clock of 0 means that no skip runs, so a new skip starts a little above it.
    EXPECT_FLOAT_EQ(level->skipClock, 0.01f);
    ForgetFade();
    level->RequestSkip();
    EXPECT_EQ(FadeColour(), UNSET) << "a running skip is not started again";
}

TEST_F(LevelStepperTest, EndSkipFinishesTheCameraMovesAndFadesBack) {
    Begin({});
    world->SpawnEntity("wp1", "WAYPOINT")->SetPosition(3.0f, 4.0f, 5.0f);
    Run({"cam pan wp1 8", "camt pan wp1 8"});
    level->RequestSkip();
    // No frame has been stepped since the pans of 8 s began, so the camera can have got to the
    // waypoint's values only through endskip.
    Run({"endskip"});
    ceCamera* camera = world->GetCamera();
    EXPECT_FLOAT_EQ(camera->eyeMoveDuration, 0.0f);
    EXPECT_FLOAT_EQ(camera->GetEyeTarget().x, 3.0f);
    EXPECT_FLOAT_EQ(camera->GetLookAtTarget().z, 5.0f);
    EXPECT_FLOAT_EQ(level->skipClock, 0.0f);
    EXPECT_EQ(FadeColour(), 0x00000000u);
    EXPECT_FLOAT_EQ(hud->fadePanel->GetFadeDuration(), 1.0f);
}

TEST_F(LevelStepperTest, AZeroWaitHoldsTheQueue) {
    Begin({"Script \"wait 0\"", "Script \"sp MoneyGoal 3\""});
    Play();
    // 4 s pass and the line behind is still held: a wait of 0 does not count as one that has run
    // out. The level writer relies on this difference when it rounds a short wait up to 0.01.
    Frames(200);
    EXPECT_FLOAT_EQ(level->GetProperty("MoneyGoal"), 0.0f);
    EXPECT_TRUE(level->IsScriptBusy());
}

// Which rules run in each interface mode: the skip clock always, orders, clock and stepper only in
// mode 3, and in mode 5 only while the script has queued lines or a timed wait.
TEST_F(LevelStepperTest, TheRulesRunInPlayAndAtTheEndOnlyWhileTheScriptHasWork) {
    Begin({});
    struct Setup {
        const char* name;
        bool queued;
        int waitMode;
    };
    const Setup setups[] = {{"queued line", true, cLevel::WAIT_NONE},
                            {"timed wait", false, cLevel::WAIT_TIME},
                            {"idle", false, cLevel::WAIT_NONE}};
    for (int mode : {0, 1, 3, 5, 7}) {
        for (const Setup& setup : setups) {
            SCOPED_TRACE(std::to_string(mode) + " " + setup.name);
            hud->SetMode(mode);
            // The reset leaves a wait mode of its own and empties the queue, so the setup's wait
            // mode, queued line and clocks have to be put in after it.
            level->Reset();
            level->waitMode = setup.waitMode;
            // Given in all three setups, so that a countdown outside the timed wait would show.
            level->waitValue = 5.0f;
            if (setup.queued) {
                Run({"Script \"sp MoneyExpert 1\""});
            }
            // Clears what an earlier round left, so that a 1 found below can come only from the
            // queued line.
            Run({"sp MoneyExpert 0"});
            level->skipClock = 0.5f;
            level->orderTimer = 5.0f;
            level->timerStarted = true;
            level->levelClock = 100.0f;
            Frames(1);
            // In mode 5 the idle setup gives false and the other two give true; in modes 0, 1 and
            // 7 nothing but the skip clock moves.
            const bool rules =
                mode == 3 || (mode == 5 && (setup.queued || setup.waitMode == cLevel::WAIT_TIME));
            EXPECT_FLOAT_EQ(level->skipClock, 0.52f);
            EXPECT_EQ(level->orderTimer < 5.0f, rules);
            EXPECT_EQ(level->levelClock < 100.0f, rules);
            // The queue is empty either because nothing was put in or because the rules ran the
            // line.
            EXPECT_EQ(level->GetQueuedLineCount() == 0, !setup.queued || rules);
            EXPECT_EQ(level->GetProperty("MoneyExpert") == 1.0f, setup.queued && rules);
            EXPECT_EQ(level->waitValue < 5.0f, rules && setup.waitMode == cLevel::WAIT_TIME);
        }
    }
}

TEST_F(LevelStepperTest, TheClockRisesInAChallengeFallsToZeroOtherwiseAndWaitsForStartTimer) {
    Begin({"sp DayTime 0.1", "Script \"wait 0.5\"", "Script \"starttimer\""});
    Play();
    // 0.2 s is longer than the 0.1 s on the clock, so a clock that ran too early would already
    // stand at 0.
    Frames(10);
    EXPECT_FLOAT_EQ(level->GetProperty("DayTime"), 0.1f) << "before starttimer the clock stands";
    // 0.8 s have now passed in total. The wait ended at 0.5, which leaves the started clock far
    // more than the 0.1 s it needs to reach 0.
    Frames(30);
    EXPECT_FLOAT_EQ(level->GetProperty("IsTimerStarted"), 1.0f);
    EXPECT_FLOAT_EQ(level->GetProperty("DayTime"), 0.0f) << "stops at 0, never below";

    // The timer is still started, so changing the type is enough to make the clock count up; 50
    // frames add 1 s, compared with a tolerance because the steps are summed.
    Run({"sp Type challenge", "sp DayTime 0"});
    Frames(50);
    EXPECT_NEAR(level->GetProperty("DayTime"), 1.0f, 1e-4f);
}

TEST_F(LevelStepperTest, SeedsLeftInTheLastTwoSecondsPayFiveEach) {
    Begin({"sp DayTime 2.1", "starttimer"});
    ceItem* box = dynamic_cast<ceItem*>(world->SpawnEntity("seeds_1", "ITEM"));
    ASSERT_NE(box, nullptr);
    box->SetStringProperty("ItemClass", "seed");
    box->SetPosition(10.0f, 20.0f, 0.0f);
    // Frames steps the level and not the world, so the box's transform has to be brought in line
    // with its new position by hand.
    box->UpdateTransform(cMatrix(), true);
    box->seeds = 4;
    Play();
    // Four frames take the clock from 2.1 to 2.02, still above 2. Two more bring it to 1.98, and
    // the box pays: 4 seeds at 5 each make 20.
    Frames(4);
    EXPECT_EQ(box->seeds, 4) << "above 2 s nothing is paid";
    Frames(2);
    EXPECT_EQ(box->seeds, 0);
    EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), 20.0f);
    const std::vector<ceTextHolder*> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetText()->GetText(), "+$20");
    EXPECT_TRUE(texts[0]->inWorld);
    EXPECT_FLOAT_EQ(texts[0]->position.x, 10.0f);
    // The box stands at z 0; the text starts 3 below that in z and drifts on in the same
    // direction.
    EXPECT_FLOAT_EQ(texts[0]->position.z, -3.0f);
    EXPECT_FLOAT_EQ(texts[0]->velocity.z, -1.0f);
    EXPECT_FLOAT_EQ(texts[0]->size, 3.5f);
    EXPECT_EQ(texts[0]->colourTop, 0x9080C0FFu);
    Frames(10);
    EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), 20.0f) << "an empty box pays nothing more";
}

}  // namespace
