// The in-game interface frame by frame: the money counter, the clock and its ticks, the trophy
// watch, the goal labels and crossings, the coin gauge, the power-up slots, the end of a level and
// of a challenge, the hold of the closing levels, and a settled frame that rebuilds no text. Sounds
// play on a sound manager of the manual backend, so every effect asked for stays on its channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/cRandom.h"
#include "entities/ceTextHolder.h"
#include "game/HudFixture.h"
#include "gui/cButton.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/SoundDevice.h"
#include "scene/cSprite.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundData.h"
#include "sound/cSoundManager.h"

namespace {

// The tests here drive the game interface by writing level and profile properties, running frames
// and reading back colours, positions, sounds and floating texts. Begin() must come first in each
// test: it starts the level and swaps in a second sound manager, whose channels Plays() searches.
// Money() and Day() then set up the sums and a started day, and a property written afterwards
// takes effect in the next Run(). TearDown() undoes the swap before the base fixture takes the
// game down. HudEndTest runs the same fixture once for each way a day can end.
class HudStatusTest : public GameInterfaceTest {
protected:
    void Begin(const char* levelName = "level_1_01") {
        StartAt(1024, 768, levelName);
        // The game's own manager has to be remembered before the second one is built, because
        // TearDown() puts this pointer back into the global.
        gameSound = gSoundManager;
        sound = NEW cSoundManager(plat::SoundBackend::MANUAL);
        sound->SetEffectsVolume(1.0f);
    }
    void TearDown() override {
        // The test's manager goes first and the global is restored before the base teardown, so
        // that the base finds the manager it started with.
        delete sound;
        gSoundManager = gameSound;
        GameInterfaceTest::TearDown();
    }
    // The volumes of every effect of that name asked for so far (nothing mixes, so none ends).
    static std::vector<float> Plays(const char* name) {
        std::vector<float> volumes;
        for (int i = 1; i < cSoundManager::CHANNEL_COUNT; ++i) {
            cSoundChannel* channel = gSoundManager->GetChannel(i);
            if (channel && channel->GetEffect() && channel->GetEffect()->GetName() == name) {
                volumes.push_back(channel->GetVolume());
            }
        }
        return volumes;
    }
    // The texts of the floating texts in the world, in spawn order.
    std::vector<std::string> Floating() const {
        std::vector<std::string> texts;
        for (int i = 0; i < world->GetChildCount(); ++i) {
            // The world holds other children too. The cast keeps only the text holders, and the
            // child order gives the spawn order that the tests index into.
            if (auto* holder = dynamic_cast<ceTextHolder*>(world->GetChild(i))) {
                texts.push_back(holder->GetText()->GetText().GetText());
            }
        }
        return texts;
    }
    // Returns the first holder whose text matches exactly, or null if there is none. A text split
    // over two lines has to be looked up by one of its lines.
    ceTextHolder* FloatingHolder(const std::string& text) const {
        for (int i = 0; i < world->GetChildCount(); ++i) {
            auto* holder = dynamic_cast<ceTextHolder*>(world->GetChild(i));
            if (holder && text == holder->GetText()->GetText().GetText()) {
                return holder;
            }
        }
        return nullptr;
    }
    // Leaving out the third argument sets the level's money back to 0, so a test that wants
    // earnings either passes them here or writes LevelMoney afterwards.
    void Money(float goal, float expert, float earned = 0.0f) {
        level->SetProperty("MoneyGoal", 0, goal);
        level->SetProperty("MoneyExpert", 0, expert);
        level->SetProperty("LevelMoney", 0, earned);
    }
    // A running day: in play, the level started, the clock at seconds.
    void Day(float seconds) {
        Play();
        // This is the started flag that IsSkipLocked() reads. With it set, a clock at 0 ends the
        // day; the clock test clears it again to reach 0 without an end.
        level->skipLock = true;
        level->SetProperty("DayTime", 0, seconds);
        // The last clock is matched to the new time so that setting it does not count as a change.
        // After Day(31), a time of 30.5 is then exactly one step, from 31 to 30.
        hud->lastClock = static_cast<int>(seconds);
    }
    // A seed that makes the interface's next draw below 50 or not.
    static uint32_t SeedFor(bool below50) {
        // Tries seeds 0, 977, 1954 and so on until the first draw falls on the wanted side of 50.
        // The result holds for the first draw only, so the seed must be set right before the frame
        // that draws.
        for (uint32_t seed = 0;; seed += 977) {
            cRandom probe(seed);
            if ((probe.Float(100.0f) < 50.0f) == below50) {
                return seed;
            }
        }
    }

    cSoundManager* gameSound = nullptr;
    cSoundManager* sound = nullptr;
};

// ---- money ----

TEST_F(HudStatusTest, TheCounterRisesSlowlyAndSettlesOnTheLevelMoney) {
    Begin();
    Money(5000, 10000);
    Day(300);
    Run(0.1f);
    level->SetProperty("LevelMoney", 0, 1000.0f);
    float before = hud->displayedMoney;
    float seconds = 0.0f;
    bool green = false;
    // The limit of 30 s matters: at 6 a second alone, 1000 would take about 167 s. The rise can
    // only finish in time if it also grows with the amount still pending.
    while (hud->displayedMoney < 1000.0f && seconds < 30.0f) {
        Run(DT);
        seconds += DT;
        // The frame that reaches 1000 is left out of the minimum, since its step is cut off at the
        // target and may be smaller.
        if (hud->displayedMoney < 1000.0f) {
            EXPECT_GE(hud->displayedMoney - before, 6.0f * DT - 1e-3f) << "at least 6 a second";
        }
        // The upper bound is 60 % of the pending amount a second plus the fixed 6. From 0 towards
        // 1000 that allows about 606 a second at first and little more than 6 near the end.
        EXPECT_LE(hud->displayedMoney - before, 0.6f * DT * (1000.0f - before) + 6.0f * DT + 1e-3f);
        // Colours are laid out as alpha, red, green, blue. The mask picks the red byte, so a rise
        // counts as green once red has gone to 0.
        green = green || (hud->moneyText->GetColor() & 0x00FF0000u) == 0;
        before = hud->displayedMoney;
    }
    EXPECT_GT(seconds, 1.0f) << "a rise of 1000 takes over a second";
    EXPECT_FLOAT_EQ(hud->displayedMoney, 1000.0f);
    EXPECT_TRUE(green) << "a large pending rise shows green";
    EXPECT_STREQ(hud->moneyText->GetText().GetText(), "1000");
    EXPECT_STREQ(hud->moneyShadow->GetText().GetText(), "1000");
    Run(1.1f);
    ExpectAt(hud->moneyText, 352, 64);
    ExpectAt(hud->coinIcon, 288, 64);
    EXPECT_EQ(hud->moneyText->GetColor(), 0xCFFFFF8Fu) << "at rest";
}

TEST_F(HudStatusTest, AShopPurchaseFallsRedAndSettlesOnTheTotal) {
    Begin();
    profile->SetProperty("TotalMoney", 0, 500.0f);
    hud->SetMode(cGameInterface::MODE_SHOP);
    Run(0.2f);
    EXPECT_FLOAT_EQ(hud->displayedMoney, 500.0f);
    profile->SetProperty("TotalMoney", 0, 300.0f);
    float before = hud->displayedMoney;
    bool red = false;
    // The loop ends on exact equality, so a counter that only came close to 300 or stepped past it
    // would use up all 500 frames and fail below.
    for (int frame = 0; frame < 500 && hud->displayedMoney != 300.0f; ++frame) {
        Run(DT);
        if (hud->displayedMoney > 300.0f) {
            EXPECT_LE(hud->displayedMoney, before - 8.0f * DT + 1e-3f) << "at least 8 a second";
        }
        const uint32_t top = hud->moneyText->GetColor();
        // The shift picks the green byte. A low one makes the text look red: 0xCFFF4000 has 0x40
        // there, while the resting colour 0xCFFFFF8F has 0xFF.
        red = red || (hud->displayedMoney - 300.0f > 100.0f && top == 0xCFFF4000u) ||
              ((top >> 8) & 0xFF) < 0x80;
        before = hud->displayedMoney;
    }
    EXPECT_EQ(hud->displayedMoney, 300.0f) << "exactly the total";
    EXPECT_TRUE(red);
    EXPECT_STREQ(hud->moneyText->GetText().GetText(), "300");
}

// ---- clock ----

TEST_F(HudStatusTest, TheClockTicksInItsLastSecondsAndTurnsRed) {
    Begin();
    struct Case {
        const char* type;
        int from, to;
        float volume;  // of the tick; below 0: no tick
        bool red;      // the red fade runs
    };
    // The steps cover each rule by itself: 30 ticks at full volume, 10 quietly and 1 loudly again,
    // while 0 and 40 are silent. A clock going up from 29 to 30 turns red without a tick, and a
    // challenge ticks without turning red.
    const Case cases[] = {
        {"", 31, 30, 1.0f, true},
        {"", 11, 10, 0.325f, true},
        {"", 2, 1, 1.0f, true},
        {"", 1, 0, -1.0f, true},
        {"", 29, 30, -1.0f, true},
        {"", 41, 40, -1.0f, false},
        {"challenge", 31, 30, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " " + c.type);
        level->SetStringProperty("Type", c.type);
        Day(static_cast<float>(c.from));
        level->skipLock = false;  // no end of day here
        const size_t before = Plays("sfx/event_ordertime").size();
        // The half second keeps the whole seconds at c.to, since the clock cuts the fraction off:
        // 30.5 reads as 30. It also leaves the last case, 0.5, above 0.
        level->SetProperty("DayTime", 0, static_cast<float>(c.to) + 0.5f);
        Run(DT);
        const std::vector<float> ticks = Plays("sfx/event_ordertime");
        if (c.volume < 0.0f) {
            EXPECT_EQ(ticks.size(), before);
        } else {
            ASSERT_EQ(ticks.size(), before + 1);
            EXPECT_NEAR(ticks.back(), c.volume, 1e-5f);
        }
        EXPECT_EQ(hud->clockText->IsFading(), c.red);
        EXPECT_EQ(hud->lastClock, c.to);
        // Leaves play after each case, so that the next Day() enters it again from another mode.
        hud->SetMode(cGameInterface::MODE_SHOP);
    }
    level->SetStringProperty("Type", "");
    // 545 s are 9 minutes and 5 seconds, so this also checks that seconds below 10 get a leading
    // zero.
    Day(545);
    Run(DT);
    EXPECT_STREQ(hud->clockText->GetText().GetText(), "9:05");
    EXPECT_EQ(hud->clockText->GetColor(), 0x8FFFFFC0u);
}

TEST_F(HudStatusTest, TheClockPanelShowsWhileTheTimerRunsInPlay) {
    Begin();
    Day(100);
    // Halves the width in whole numbers before taking off 192, so an odd width loses its half
    // unit. The panel moves only vertically, between -257 out of view and 0.
    const float x = static_cast<float>(static_cast<int>(W) / 2) - 192.0f;
    Run(1.1f);
    ExpectAt(hud->clockPanel, x, -257);
    level->SetProperty("IsTimerStarted", 0, 1.0f);
    Run(1.1f);
    ExpectAt(hud->clockPanel, x, 0);
    EXPECT_TRUE(hud->clockShown);
    hud->SetLetterbox(true, true);
    Run(1.1f);
    ExpectAt(hud->clockPanel, x, -257);
    EXPECT_TRUE(hud->clockPanel->IsBusy());
}

TEST_F(HudStatusTest, TheOneMinuteWarningComesOnceAndNotInAChallenge) {
    Begin();
    Money(500, 1000, 100);
    for (const char* type : {"", "challenge"}) {
        SCOPED_TRACE(type);
        level->SetStringProperty("Type", type);
        Day(61);
        // The money is written again once play has begun, so that it stays below the goal of 500
        // when the clock passes from 61 to 60.
        level->SetProperty("LevelMoney", 0, 100.0f);
        level->SetProperty("DayTime", 0, 60.5f);
        Run(DT);
        const bool warned = std::string(hud->GetLatestHintId().GetText()) == "HINT_BOX_ONEMINUTE";
        EXPECT_EQ(warned, std::string(type).empty());
        if (warned) {
            EXPECT_EQ(hud->GetLatestPortrait(), 2);
            hud->SetHintText(0, "HINT_A");  // the warning is shown; another would not repeat it
            // Puts the box into the state of showing the warning with an empty queue. If the next
            // frame asked for the warning again, it would turn up in pendingHintId.
            hud->hintTextId = "HINT_BOX_ONEMINUTE";
            hud->pendingHintId = cString();
            hud->hintState = 2;
            hud->hintTimer = 5.0f;
            Run(DT);
            EXPECT_STRNE(hud->pendingHintId.GetText(), "HINT_BOX_ONEMINUTE");
        }
        hud->SetMode(cGameInterface::MODE_START);
    }
}

// ---- trophies ----

TEST_F(HudStatusTest, TheTrophyWatchAnnouncesTheHighestLevelPassed) {
    Begin();
    Play();
    struct Case {
        int trophy;
        float from, to;
        int portrait;  // -1: nothing announced
        const char* id;
    };
    // The portraits fit 8 + 8 * level + trophy, with levels 0 to 2: trophy 1 gives 9 at the lowest
    // and 25 at the highest, and trophy 3 gives 19 at the middle one. The step from 10 to 19
    // passes no level and announces nothing.
    const Case cases[] = {
        {1, 39, 40, 25, "TROPHY_MAIN_02"}, {0, 1, 5, 24, "TROPHY_MAIN_01"},         {1, 10, 19, -1, ""},
        {1, 9, 10, 9, "TROPHY_MAIN_02"},   {3, 49999, 50000, 19, "TROPHY_MAIN_04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trophy);
        const std::string name = "TrophyValue" + std::to_string(c.trophy);
        // A huge value is in place before the mode changes. The first frame afterwards must take
        // it as already known, or a loaded profile would announce its old trophies at every start.
        profile->SetProperty(name.c_str(), 0, 1000000.0f);
        hud->SetMode(cGameInterface::MODE_SHOP);
        hud->SetMode(cGameInterface::MODE_START);
        Run(DT);
        EXPECT_STREQ(hud->pendingHintId.GetText(), "") << "the first frame only records";
        profile->SetProperty(name.c_str(), 0, c.from);
        Run(DT);
        // Empties the queue after the value has dropped to its starting point, so that whatever is
        // found there later comes from the step up to c.to.
        hud->pendingHintId = cString();
        hud->pendingPortrait = -1;
        profile->SetProperty(name.c_str(), 0, c.to);
        hud->hintState = 2;  // the box is busy showing: the watch writes the queue itself
        hud->hintTimer = 10.0f;
        hud->Update(DT, DT);
        EXPECT_EQ(hud->pendingPortrait, c.portrait);
        EXPECT_STREQ(hud->pendingHintId.GetText(), c.id);
        profile->SetProperty(name.c_str(), 0, 0.0f);
        hud->hintState = 0;
        hud->pendingHintId = cString();
    }
    // A level in menu mode never announces.
    level->menuMode = true;
    profile->SetProperty("TrophyValue4", 0, 5.0f);
    Run(DT);
    EXPECT_STREQ(hud->pendingHintId.GetText(), "");
}

// ---- goal, coins ----

TEST_F(HudStatusTest, TheGoalIsAnnouncedOnceAndTheGaugeHoldsTenCoinsAtIt) {
    Begin();
    Money(500, 1000);
    Day(300);
    // 500 is the goal and also half of the expert sum of 1000, which is why 10 coins are expected
    // here and 20 at the expert sum.
    level->SetProperty("LevelMoney", 0, 500.0f);
    for (int i = 0; i < 1000 && hud->displayedMoney < 500.0f; ++i) {
        Run(DT);
    }
    // The coins drop one after another behind the counter, so they get time of their own once the
    // money has settled.
    Run(4.0f);
    EXPECT_EQ(hud->coinCount, 10);
    ExpectAt(hud->coins[9], 64, 38);
    EXPECT_EQ(hud->coins[9]->GetColor(), Faded(0xFFFFFFFFu));
    EXPECT_EQ(hud->coins[10]->GetColor(), 0x00FFFFFFu);
    // A coin plays one of two sounds, so only the sum of both is fixed: one sound for each of the
    // 10 coins.
    EXPECT_EQ(Plays("sfx/gui_coin").size() + Plays("sfx/gui_coinb").size(), 10u);
    EXPECT_EQ(Plays("sfx/event_goalreached").size(), 1u);
    EXPECT_EQ(Plays("sfx/event_expertreached").size(), 0u);
    const std::vector<std::string> texts = Floating();
    // The goal text has two lines and each becomes a floating text of its own. They drift apart
    // sideways, at 8 and -8.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Goal");
    EXPECT_EQ(texts[1], "reached");
    ceTextHolder* first = FloatingHolder("Goal");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->style, 4);
    EXPECT_FLOAT_EQ(first->velocity.x, 8.0f);
    EXPECT_FLOAT_EQ(FloatingHolder("reached")->velocity.x, -8.0f);
    EXPECT_STREQ(hud->GetLatestHintId().GetText(), "HINT_BOX_LGOAL");

    // The expert sum: a text of one line is shown alone.
    level->SetProperty("LevelMoney", 0, 1000.0f);
    Run(30.0f);
    EXPECT_EQ(hud->coinCount, 20);
    EXPECT_EQ(Plays("sfx/event_expertreached").size(), 1u);
    // The two lines of the goal text are still in the world, so one more makes three.
    EXPECT_EQ(Floating().size(), 3u);
    EXPECT_NE(FloatingHolder("Expert!"), nullptr);
}

TEST_F(HudStatusTest, WithoutAnExpertSumNoCoinDrops) {
    Begin();
    // With an expert sum of 0 there is nothing to measure the coins against. The checks below make
    // sure that no coin drops and that the counter still arrives at a finite 800.
    Money(500, 0);
    Day(300);
    level->SetProperty("LevelMoney", 0, 800.0f);
    Run(15.0f);
    EXPECT_EQ(hud->coinCount, 0);
    EXPECT_TRUE(std::isfinite(hud->displayedMoney));
    EXPECT_FLOAT_EQ(hud->displayedMoney, 800.0f);
}

TEST_F(HudStatusTest, TheGoalLabelsShowWhileThePointerIsOverTheGauge) {
    Begin();
    Money(500, 500);
    Day(300);
    // The fades are asked for anew every frame, so the labels close in on their colours.
    Run(1.0f);
    EXPECT_GT(hud->goalLabel->GetColor() >> 24, 0xB8u);
    EXPECT_EQ(hud->expertLabel->GetColor() >> 24, 0u) << "equal sums show one label";
    Run(6.0f);
    EXPECT_EQ(hud->goalLabel->GetColor() >> 24, 0u) << "gone once 4 s of play have passed";
    world->SetMousePosition(cVector(100.0f, 900.0f, 0.0f));
    Run(1.0f);
    // The timer stands at exactly 4 although a second has passed, so it is renewed in each frame
    // while the pointer is over the gauge and runs down only after it leaves.
    EXPECT_FLOAT_EQ(hud->goalLabelTimer, 4.0f);
    EXPECT_GT(hud->goalLabel->GetColor() >> 24, 0xB8u);
}

// ---- power-up slots ----

TEST_F(HudStatusTest, ASlotWithoutPowerUpStaysInvisibleAndUnclickableInEveryMode) {
    Begin();
    // Type 6 stands for an empty slot, while 0 is a real power-up, the rain. A test for zero would
    // therefore hide the wrong slot.
    level->SetProperty("PowerUpType0", 0, 6.0f);
    level->SetProperty("PowerUpType1", 0, 0.0f);
    for (int m : {cGameInterface::MODE_SHOP, cGameInterface::MODE_PLAY, cGameInterface::MODE_RESULT}) {
        SCOPED_TRACE(m);
        hud->SetMode(m);
        Run(1.1f);
        EXPECT_EQ(hud->powerUpSlot[0]->GetColor() >> 24, 0u);
        EXPECT_TRUE(hud->powerUpSlot[0]->IsHitTransparent());
        EXPECT_STREQ(hud->powerUpSlot[0]->GetTooltipTitle().GetText(), "");
        // The filled slot takes clicks during play only. The empty one above lets them through in
        // all three modes.
        EXPECT_EQ(hud->powerUpSlot[1]->IsHitTransparent(), m != cGameInterface::MODE_PLAY);
    }
    hud->SetMode(cGameInterface::MODE_PLAY);
    Run(1.1f);
    const ciImagePanel* slot = hud->powerUpSlot[1];
    EXPECT_STREQ(slot->GetImageName().GetText(), "gui/main/hidden_rain_hud_00");
    EXPECT_FLOAT_EQ(slot->GetWidth(), 256.0f);
    EXPECT_STREQ(slot->GetTooltipTitle().GetText(), "Rain");
    EXPECT_STREQ(slot->GetTooltipText().GetText(), "Find four");
    EXPECT_EQ(slot->GetColor(), Faded(0xAF8F8F8Fu));
    EXPECT_EQ(hud->powerUpBox[1]->GetColor(), Faded(0xFFFFFFFFu)) << "the box frames a shown slot";
}

TEST_F(HudStatusTest, AFoundPieceFliesFromThePointerIntoItsSlot) {
    Begin();
    level->SetProperty("PowerUpType2", 0, 0.0f);
    Play();
    world->SetMousePosition(cVector(100.0f, 500.0f, 0.0f));
    Run(0.1f);
    const cSprite* piece = hud->powerUpPiece[9];  // slot 2, piece 1
    // The piece lies in its slot's own coordinates, which begin 256 units left of the right edge,
    // so the pointer's x is shifted by that much.
    const float startX = 100.0f - (W - 256.0f);
    EXPECT_FLOAT_EQ(piece->GetLocalMatrix().GetTranslation().x, startX);
    EXPECT_EQ(piece->GetColor(), 0x00FFFFFFu);
    level->SetProperty("PowerUpFound21", 0, 1.0f);
    world->SetMousePosition(cVector(900.0f, 100.0f, 0.0f));  // the start stays where it was
    Run(0.5f);
    EXPECT_NEAR(hud->pieceProgress[9], 0.5f, 1e-4f);
    // Halfway, the place is the average of start and target: x is half of startX plus half of 128,
    // and y is 250 + 64 = 314. The width is at 128 of its final 256.
    EXPECT_NEAR(piece->GetLocalMatrix().GetTranslation().x, startX * 0.5f + 64.0f, 0.01f);
    EXPECT_NEAR(piece->GetLocalMatrix().GetTranslation().y, 500.0f * 0.5f + 64.0f, 0.01f);
    EXPECT_NEAR(piece->GetWidth(), 128.0f, 0.01f);
    EXPECT_EQ(piece->GetColor(), 0xAFFFFFFFu);
    // Together with the 0.5 s before, this is 1.1 s for a flight of one second, so the progress
    // has to stop at 1 and not run past the slot.
    Run(0.6f);
    EXPECT_FLOAT_EQ(hud->pieceProgress[9], 1.0f);
    EXPECT_FLOAT_EQ(piece->GetLocalMatrix().GetTranslation().x, 128.0f);
    EXPECT_FLOAT_EQ(piece->GetWidth(), 256.0f);
    EXPECT_STREQ(hud->powerUpSlot[2]->GetTooltipText().GetText(), "Find three");
    for (int j : {0, 2, 3}) {
        level->SetProperty(("PowerUpFound2" + std::to_string(j)).c_str(), 0, 1.0f);
    }
    Run(2.0f);
    EXPECT_GT(hud->powerUpGlow[2]->GetColor() >> 24, 60u) << "all four: the glow pulses";
    EXPECT_STREQ(hud->powerUpSlot[2]->GetTooltipText().GetText(), "Rain falls");
}

// A level started again in the same run (a resumed save, the next level) keeps each slot's own
// picture: the start's texture warm-up goes through slot 0's panel.
TEST_F(HudStatusTest, ASlotShowsItsOwnPictureWhenALevelStartsAgain) {
    Begin();
    level->SetProperty("PowerUpType0", 0, 1.0f);
    level->SetProperty("PowerUpType1", 0, 0.0f);
    // The first pass is a plain start and the second a restart with the same types. Only the
    // second can show a picture left behind by the pass before.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        hud->SetMode(cGameInterface::MODE_START);
        Run(0.1f);
        Play();
        Run(1.1f);
        EXPECT_STREQ(hud->powerUpSlot[0]->GetImageName().GetText(), "gui/main/hidden_speed_hud_00");
        EXPECT_STREQ(hud->powerUpSlot[1]->GetImageName().GetText(), "gui/main/hidden_rain_hud_00");
        EXPECT_FLOAT_EQ(hud->powerUpSlot[0]->GetWidth(), 256.0f);
    }
}

// ---- the end of a level ----

struct EndCase {
    float earned;
    bool below50;  // the hint's draw
    bool won;
    // The cases expect 0 for a failed level, 2 for the goal and 3 for the expert sum.
    int state;  // the level's state in the profile afterwards
    const char* sound;
    const char* third;
    int portrait;
    const char* hint;
};

// Each EndCase runs as a test of its own, with a fresh fixture, so no sounds, texts or money carry
// over from one outcome to the next.
class HudEndTest : public HudStatusTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(HudEndTest, TheEndOfDayJudgesPaysAndSaves) {
    const EndCase& c = GetParam();
    Begin("level_2_04");
    // The same profile name is read into a second object further down, which shows what was really
    // written and not just what is held in memory.
    profile->Load("profile0");
    profile->SetProperty("TotalMoney", 0, 1000.0f);
    Money(500, 1000, c.earned);
    Day(1);
    level->SetProperty("LevelMoney", 0, c.earned);
    Run(0.2f);
    level->SetProperty("DayTime", 0, 0.0f);
    // The seed is set after the running frames and directly before the one that ends the day, so
    // its first draw picks the hint: below 50 gives the A line, otherwise the B line.
    hud->random.SetSeed(SeedFor(c.below50));
    Run(DT);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT);
    EXPECT_EQ(hud->IsLevelWon(), c.won);
    EXPECT_FALSE(level->IsSkipLocked()) << "the started flag is cleared";
    // The counter has to jump here. In the 0.2 s before, counting at its usual pace could bring it
    // from 0 to about 181 of 1500 at most.
    EXPECT_FLOAT_EQ(hud->displayedMoney, c.earned);
    EXPECT_FLOAT_EQ(profile->GetProperty("TotalMoney"), 1000.0f + c.earned);
    EXPECT_EQ(profile->GetLevelState("level_2_04"), c.state);
    EXPECT_EQ(Plays(c.sound).size(), 1u);
    const std::vector<std::string> texts = Floating();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "End of night");
    EXPECT_EQ(texts[1], "Earned #Ca#ca$#C0#c0" + std::to_string(static_cast<int>(c.earned)));
    EXPECT_EQ(texts[2], c.third);
    EXPECT_EQ(hud->GetLatestPortrait(), c.portrait);
    EXPECT_STREQ(hud->GetLatestHintId().GetText(), c.hint);

    // What was saved holds the money and the level, failed or not.
    cProfile saved;
    saved.Load("profile0");
    EXPECT_FLOAT_EQ(saved.GetProperty("TotalMoney"), 1000.0f + c.earned);
    EXPECT_EQ(saved.GetLevelState("level_2_04"), c.state);
    EXPECT_FALSE(saved.IsMissionInProgress());

    // Once only, although the clock stays at 0.
    Run(2.0f);
    EXPECT_EQ(Floating().size(), 3u);
    EXPECT_FLOAT_EQ(profile->GetProperty("TotalMoney"), 1000.0f + c.earned);
    // With the 2 s above this makes 8.1 s, just past the 8 s that the result stays up when no
    // trophy line holds it.
    Run(6.1f);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_MENUS);
}

// The sums sit on both sides of each limit: 499 fails and 500 reaches the goal, 999 is still only
// the goal and 1000 is expert. Each outcome appears with both draws, so both hint lines are
// covered.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, HudEndTest,
    ::testing::Values(
        EndCase{499, true, false, 0, "sfx/event_loselevel", "Failed", 2, "HINT_BOX_END_FAIL_A"},
        EndCase{0, false, false, 0, "sfx/event_loselevel", "Failed", 3, "HINT_BOX_END_FAIL_B"},
        EndCase{500, true, true, 2, "sfx/event_winlevel", "Goal reached", 0, "HINT_BOX_END_GOAL_A"},
        EndCase{999, false, true, 2, "sfx/event_winlevel", "Goal reached", 4, "HINT_BOX_END_GOAL_B"},
        EndCase{1000, true, true, 3, "sfx/event_winlevel", "Expert reached", 1, "HINT_BOX_END_EXPERT_A"},
        EndCase{1500, false, true, 3, "sfx/event_winlevel", "Expert reached", 1, "HINT_BOX_END_EXPERT_B"}));

// A trophy won as the day ends (here the day's last money counted in late) is announced in the hint
// box behind the day's own line: the results wait until it has stood fully up for the time a line
// needs to be read, it stands up all that time (a hint queued behind it does not cut it short), a
// pause in between takes none of that time, and the results follow once it was read.
TEST_F(HudStatusTest, ATrophyWonAsTheDayEndsIsReadBeforeTheResults) {
    Begin();
    profile->SetProperty("TrophyValue3", 0, 9999.0f);
    Money(500, 1000);
    Day(1);
    Run(0.2f);
    level->SetProperty("DayTime", 0, 0.0f);
    Run(DT);
    ASSERT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT);
    float running = 4.0f;  // seconds of the result mode with the world running
    Run(running);
    // The value passes from 9999 to 10000 about 4 s into the result, so the line starts while the
    // usual 8 s are still running.
    profile->SetProperty("TrophyValue3", 0, 10000.0f);
    constexpr int MONEY_BRONZE = cGameInterface::FIRST_TROPHY_PORTRAIT + 3;
    float up = 0.0f;     // seconds the trophy's line stood fully up
    float read = -1.0f;  // the running time it had stood its time at
    bool paused = false, queued = false;
    for (int frame = 0; frame < 3000 && hud->GetMode() == cGameInterface::MODE_RESULT; ++frame) {
        Run(DT);
        running += DT;
        const bool shown = hud->hintState == 2 && hud->hintPortrait == MONEY_BRONZE;
        // Once the line has had its time it may leave. From then on only the running time is
        // counted, until the mode changes.
        if (read >= 0.0f) {
            continue;
        }
        if (shown) {
            const std::string text = hud->queenText->GetText().GetText();
            EXPECT_EQ(text.rfind("New bronze trophy:", 0), 0u) << text;
            up += DT;
            // Half a frame of tolerance keeps the rounding of many added DT steps from costing an
            // extra frame.
            if (up >= cGameInterface::LINE_READ_TIME - 0.5f * DT) {
                read = running;
            }
        } else {
            // Before the line appears, up is still 0 and this passes. Any gap after that, before
            // the reading time is full, means the line was cut short and ends the test.
            ASSERT_EQ(up, 0.0f) << "the line left after " << up << " s";
        }
        if (up >= 1.0f && !queued) {
            hud->SetHintText(2, "HINT_A");
            queued = true;
        }
        if (up >= 2.0f && !paused) {
            world->SetPaused(true);
            // These 10 s are added to neither running nor up, so the final check fails if the
            // pause had used up any of the line's time.
            Run(10.0f);
            EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT) << "the results wait while paused";
            EXPECT_EQ(hud->hintPortrait, MONEY_BRONZE);
            world->SetPaused(false);
            paused = true;
        }
    }
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_MENUS);
    ASSERT_GE(read, 0.0f) << "the line stood up " << up << " s before the results came";
    // Whichever comes later decides: the usual 8 s or the moment the line was read. Three frames
    // are allowed for the change itself.
    EXPECT_LE(running, std::max(8.0f, read) + 3.0f * DT) << "the results follow once it was read";
}

TEST_F(HudStatusTest, AChallengeEndsAtItsGoalWithItsTime) {
    Begin();
    struct Case {
        float day;
        int state;
        const char* time;
    };
    // Whole seconds decide, with the limit at 360: 360.9 counts as 360 and gives state 3, while
    // 361 gives 2. No text is expected for 360.9, as a float does not hold it exactly and its
    // hundredths could come out one lower.
    for (const Case& c :
         {Case{360.9f, 3, nullptr}, Case{361.0f, 2, "Time 6:01.00"}, Case{360.5f, 3, "Time 6:00.50"}}) {
        SCOPED_TRACE(c.day);
        profile->SetLevelState("level_1_01", 1);
        profile->SetProperty("TotalMoney", 0, 10.0f);
        level->SetStringProperty("Type", "challenge");
        Money(100, 200);
        Day(c.day);
        level->SetProperty("LevelMoney", 0, 100.0f);
        for (int i = 0; i < 2000 && hud->GetMode() == cGameInterface::MODE_PLAY; ++i) {
            Run(DT);
        }
        EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT);
        EXPECT_TRUE(hud->IsLevelWon());
        EXPECT_EQ(profile->GetLevelState("level_1_01"), c.state);
        EXPECT_FLOAT_EQ(profile->GetProperty("TotalMoney"), 110.0f);
        EXPECT_EQ(Plays("sfx/event_goalreached").size(), 0u) << "no goal announcement";
        const std::vector<std::string> texts = Floating();
        ASSERT_GE(texts.size(), 2u);
        // Floating texts of the earlier cases remain in the world, so this case's two are taken
        // from the end of the list.
        EXPECT_EQ(texts[texts.size() - 2], "Challenge done");
        if (c.time) {
            EXPECT_EQ(texts.back(), c.time);
        }
        EXPECT_STREQ(hud->pendingHintId.GetText(), "") << "no queen hint";
        hud->SetMode(cGameInterface::MODE_SHOP);
    }
    // The score counts hundredths of a second: 12345 is 123.45 s, or 2:03.45. Minutes do not roll
    // over into hours, so 600000 reads 100:00.00.
    for (const auto& [score, shown] : {std::pair{12345, "2:03.45"}, std::pair{12305, "2:03.05"},
                                       std::pair{0, "0:00.00"}, std::pair{600000, "100:00.00"}}) {
        EXPECT_STREQ(cGameInterface::ChallengeTimeText(score).GetText(), shown);
    }
}

TEST_F(HudStatusTest, TheClosingLevelHoldsItsResultWhileItsScriptRuns) {
    Begin("level_4_10");
    Money(100, 200, 150);
    Day(1);
    level->SetProperty("LevelMoney", 0, 150.0f);
    level->SetProperty("DayTime", 0, 0.0f);
    level->waitMode = cLevel::WAIT_TIME;  // its script waits
    Run(DT);
    ASSERT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT);
    Run(20.0f);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT) << "held while the script is busy";
    EXPECT_GE(hud->nextModeDelay, 3.0f);
    ExpectAt(hud->bottomBar, 0, 1264);
    EXPECT_TRUE(hud->bottomBar->IsBusy());
    // The delay runs down a little before it is renewed to 4 s. Starting from at least 3.97 makes
    // the times below certain: after 3.9 s some of it is left, after 4.1 s none.
    while (hud->nextModeDelay < 3.97f) {
        Run(DT);  // to a frame that has just renewed the hold
    }
    level->waitMode = cLevel::WAIT_NONE;
    Run(3.9f);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT);
    Run(0.2f);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_MENUS) << "4 s after the script is done";
}

// ---- a settled frame ----

TEST_F(HudStatusTest, ASettledFrameRebuildsNoText) {
    Begin();
    Money(500, 1000);
    Day(200);
    level->SetProperty("LevelMoney", 0, 300.0f);
    level->SetProperty("IsTimerStarted", 0, 1.0f);
    world->SetMousePosition(cVector(800.0f, 400.0f, 0.0f));
    // Long enough for the counter to reach 300, the goal labels to fade and the hint box to close,
    // as each of these would still change texts or colours.
    Run(12.0f);
    ASSERT_FLOAT_EQ(hud->displayedMoney, 300.0f);
    ASSERT_EQ(hud->hintState, 0);
    std::vector<const cText*> texts;
    std::vector<const cInterfaceObject*> widgets = {hud};
    // Walks the whole widget tree, with the list growing while it is read. An index is used
    // because push_back can move the elements and invalidate iterators.
    for (size_t i = 0; i < widgets.size(); ++i) {
        for (int c = 0; c < widgets[i]->GetChildCount(); ++c) {
            if (auto* child = dynamic_cast<const cInterfaceObject*>(widgets[i]->GetChild(c))) {
                widgets.push_back(child);
            }
        }
        if (auto* text = dynamic_cast<const cText*>(widgets[i])) {
            texts.push_back(text);
        }
    }
    // Guards against an empty pass: without texts the last loop would check nothing and still
    // succeed.
    ASSERT_GT(texts.size(), 15u);
    hud->UpdateTransform(cMatrix(), true);  // what the frame draws is built
    std::vector<bool> built;
    for (const cText* text : texts) {
        // Texts that are not drawn may stay unbuilt. Only those built now count in the final
        // check, which looks for a text going from built back to dirty.
        built.push_back(!text->IsDirty());
    }
    EXPECT_GT(std::count(built.begin(), built.end(), true), 10);
    // The interface is updated directly, with no drawing afterwards, since building the texts
    // again would clear the very flag that is checked.
    hud->Update(DT, DT);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_FALSE(built[i] && texts[i]->IsDirty()) << texts[i]->GetName().GetText();
    }
}

}  // namespace
