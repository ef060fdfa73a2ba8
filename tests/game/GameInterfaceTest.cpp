// The in-game interface: its widgets as built, its display modes with their follow-ups, the letterbox,
// the fade, the order icons, the events of its buttons and slots, and the queen's hint box. The
// interface is driven frame by frame at 0.02 s with the build's HUD pictures and a small language.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GoldenPicture.h"
#include "base/Color.h"
#include "game/HudFixture.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/Clock.h"
#include "platform/GfxAdapter.h"
#include "platform/ScopedCapture.h"
#include "platform/ScopedEnv.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"
#include "scene/cSprite.h"

namespace {

// ---- construction ----

struct ScreenCase {
    // Shared by two parameterised suites: the one below, which checks the widgets as built, and
    // the one for the shape of the queen's bubble.
    int width, height;  // the screen
    // In the cases listed it is the screen's width scaled to a height of 1200 units, with the
    // fraction dropped: 1024 * 1200 / 768 = 1600, 1280 * 1200 / 800 = 1920, and 1920 * 1200 / 1080
    // = 2133.3, which gives 2133.
    int guiWidth;       // W
};

// WithParamInterface is mixed in, rather than deriving from TestWithParam, because the fixture
// already brings its own testing::Test base and a second one would make the class ambiguous.
class GameInterfaceSizeTest : public GameInterfaceTest, public ::testing::WithParamInterface<ScreenCase> {};

// No frame is run here after the start, so the numbers are the places and colours that
// construction gives. Later tests compare against the same resting places, for instance the gauge
// at x -256 and the queen's frame at W + 16, so a changed layout shows up here first.
TEST_P(GameInterfaceSizeTest, TheWidgetsAsBuilt) {
    StartAt(GetParam().width, GetParam().height);
    ASSERT_FLOAT_EQ(W, static_cast<float>(GetParam().guiWidth));
    EXPECT_STREQ(hud->GetType().GetText(), "GAMEINTERFACE");
    EXPECT_STREQ(hud->GetClassName().GetText(), "GameInterface");
    EXPECT_EQ(hud->GetKey(), cGameInterface::ORDER_KEY);
    EXPECT_FALSE(hud->IsHitTransparent());
    EXPECT_EQ(hud->GetEventHandler(), world);

    // The halving is done on the whole number before the conversion, as an odd width has to lose
    // its half unit: 1600 gives 800, while 2133 would give 1066 and not 1066.5.
    const float half = static_cast<float>(GetParam().guiWidth / 2);
    struct Row {
        const ciImagePanel* panel;
        // Places are relative to the parent, so a widget moved to another parent needs new numbers
        // even if it looks the same on the screen.
        const cInterfaceObject* parent;
        const char* image;
        float x, y;
        // A row with 0 and a picture name is checked for some width above 0; a row with 0 and no
        // picture gets no size check at all.
        float width, height;  // 0: the picture's own size
        // Alpha stands in the top byte, then red, green and blue: 0x00FFFFFF is a clear white that
        // can fade in without changing its tint, while 0x00000000 is a clear black.
        uint32_t color;
        // Compared with IsBusy, which these tests read as the sign of a widget that is switched
        // off.
        bool suspended;
    };
    // Long arrays are sampled at their ends or at one index, which is enough to catch a wrong
    // start, step or count. The trophies among the portraits start at index 8, and have a fixed
    // size of 192 and a place of their own.
    const Row rows[] = {
        {hud->tooltipIcons[0], hud, "gui/main/drop_a_a", 0, 0, 0, 0, 0x00FFFFFF, true},
        {hud->tooltipIcons[4], hud, "Particles/seeds_a", 0, 0, 0, 0, 0x00FFFFFF, true},
        {hud->carriedSeedIcon, hud, "", 0, 0, 0, 0, 0xAFFFFFFF, true},
        {hud->fadePanel, hud, "", 0, 0, W + 1, 1201, 0x00000000, false},
        {hud->letterboxTop, hud, "gui/main/maingui_black", 0, -144, W + 1, 136, 0x00000000, false},
        {hud->letterboxBottom, hud, "gui/main/maingui_black", 0, 1264, W + 1, 136, 0x00000000, false},
        {hud->bottomBar, hud, "gui/main/bottom_bar", 0, 1216, W + 1, 128, 0xC0FFFFFF, false},
        {hud->coinIcon, hud->bottomBar, "gui/main/coin_sp_a", 288, 64, 0, 0, 0xFFFFFFFF, false},
        {hud->coinGauge, hud->bottomBar, "gui/main/coin_feeder_down", -256, -64, 0, 0, 0xFFFFFFFF, false},
        {hud->coins[0], hud->coinGauge, "gui/main/coin", 64, 128, 0, 0, 0xFFFFFFFF, false},
        {hud->coins[19], hud->coinGauge, "gui/main/coin", 64, -62, 0, 0, 0xFFFFFFFF, false},
        {hud->coinGaugeTop, hud->bottomBar, "gui/main/coin_feeder_up", -256, -320, 0, 0, 0xFFFFFFFF, false},
        {hud->goalArrow, hud->coinGaugeTop, "gui/main/arrow_coin", 0, 328, 0, 0, 0xFFFFFFFF, false},
        {hud->coinLight, hud->bottomBar, "gui/main/coin_light", -256, -192, 0, 0, 0xFFFFFFFF, false},
        {hud->powerUpBox[2], hud, "gui/main/hidden_box", W - 384, 384, 0, 0, 0x00FFFFFF, false},
        {hud->powerUpGlow[1], hud, "gui/main/hidden_hud_glow", W - 256, 192, 0, 0, 0x00FFFFFF, false},
        {hud->queenTextPanel, hud->bottomBar, "gui/main/queen_text", W - 1344, -128, 0, 0, 0x00FFFFFF, false},
        {hud->queenFrame, hud->bottomBar, "gui/main/queen_frame", W + 16, -320, 0, 0, 0xFFFFFFFF, false},
        {hud->queenLight, hud->queenFrame, "gui/main/queen_light", 32, 40, 0, 0, 0x00000000, false},
        {hud->portraits[0], hud->queenFrame, "gui/main/queen_explanatory", 32, 40, 0, 0, 0x00000000, false},
        {hud->portraits[7], hud->queenFrame, "gui/main/bug_runner", 32, 40, 0, 0, 0x00000000, false},
        {hud->portraits[8], hud->queenFrame, "gui/main/trophy_01_01", 160, 168, 192, 192, 0x00000000, false},
        {hud->portraits[31], hud->queenFrame, "gui/main/trophy_08_03", 160, 168, 192, 192, 0x00000000, false},
        {hud->clockPanel, hud, "gui/main/time_display", half - 192, -257, 0, 0, 0xFFFFFFFF, false},
        {hud->orderIconShadow[0], hud, "gui/main/flower_icon_01_a", half - 128, 200, 0, 0, 0x00000000, true},
        {hud->orderIcon[2], hud, "gui/main/flower_icon_01_a", half + 64, 200, 0, 0, 0x00FFFFFF, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.image);
        // An ASSERT, not an EXPECT, since the lines after it read through the pointer.
        ASSERT_NE(row.panel, nullptr);
        EXPECT_EQ(row.panel->GetParent(), row.parent);
        EXPECT_STREQ(row.panel->GetImageName().GetText(), row.image);
        ExpectAt(row.panel, row.x, row.y);
        if (row.width > 0.0f) {
            EXPECT_FLOAT_EQ(row.panel->GetWidth(), row.width);
            EXPECT_FLOAT_EQ(row.panel->GetHeight(), row.height);
        } else if (row.image[0] != 0) {
            EXPECT_GT(row.panel->GetWidth(), 0.0f) << "the picture's own size";
        }
        EXPECT_EQ(row.panel->GetColor(), row.color);
        EXPECT_EQ(row.panel->IsBusy(), row.suspended);
        // Pictures must let the pointer through, or they would take clicks meant for the buttons
        // or for the field behind them.
        EXPECT_TRUE(row.panel->IsHitTransparent());
    }
    // The slots stand 192 units apart from the top: 0, 192, 384. The glow of index 1 and the box
    // of index 2 in the table above have the heights of their slots, 192 and 384, so these must
    // move together.
    for (int k = 0; k < POWERUP_SLOTS; ++k) {
        const ciImagePanel* slot = hud->powerUpSlot[k];
        ExpectAt(slot, W - 256, 192.0f * static_cast<float>(k));
        EXPECT_FLOAT_EQ(slot->GetWidth(), 256.0f);
        EXPECT_TRUE(slot->IsHitTransparent()) << "until the slots are shown";
        // Events of a slot go to the interface first, which decides by its mode whether the world
        // hears of them.
        EXPECT_EQ(slot->GetEventHandler(), hud);
        EXPECT_EQ(slot->GetModelCount(), 5) << "its picture and four pieces";
    }
    // Each coin lies 10 units above the one before: coin 0 at 128 and coin 19 at 128 - 190 = -62,
    // as in the table.
    for (int i = 0; i < cGameInterface::COINS; ++i) {
        ExpectAt(hud->coins[i], 64.0f, 128.0f - 10.0f * static_cast<float>(i));
    }

    struct TextRow {
        const cText* text;
        const cInterfaceObject* parent;
        const char* content;
        float x, y, width, height;
        uint32_t top, bottom;
    };
    // A label and its shadow are two texts with the same content, the shadow 4 units further right
    // and down: 36, 48 against 32, 44 for the shop and 356, 68 against 352, 64 for the money.
    // Whoever moves or retitles one has to do the same to the other.
    const TextRow texts[] = {
        {hud->tooltipCounts[5], hud, "x1", 0, 0, 0, 0, 0xFFFFFFC0, 0xFFFFC080},
        {hud->expertLabel, hud->coinGaugeTop, "Expert", 176, 168, 384, 64, 0x00FFFFC0, 0x00FFC080},
        {hud->goalLabel, hud->goalArrow, "Goal", 192, 10, 384, 64, 0x00FFFFC0, 0x00FFC080},
        {hud->queenText, hud->queenTextPanel, "", 240, 64, 528, 384, 0x00FFFFC0, 0x00FFC080},
        {hud->clockText, hud->clockPanel, "10:00", 0, 8, 384, 72, 0x8FFFFFC0, 0xCFFFC080},
        {hud->shopLabelShadow, hud->bottomBar, "Shop", 36, 48, 512, 256, 0x00000000, 0x80000000},
        {hud->shopLabel, hud->bottomBar, "Shop", 32, 44, 512, 256, 0xFF703000, 0xFF800000},
        {hud->moneyShadow, hud->bottomBar, "0", 356, 68, 512, 256, 0x00000000, 0x80000000},
        {hud->moneyText, hud->bottomBar, "0", 352, 64, 512, 256, 0xCFFFFF00, 0xFF804000},
        {hud->tooltipTitle, hud, "", 0, 0, 768, 512, 0xFFFFFFC0, 0xFFFFC080},
        {hud->tooltipText, hud, "", 0, 0, 512, 768, 0xFFFFFFC0, 0xFFFFC080},
    };
    for (const TextRow& row : texts) {
        // Traced by name, because several texts share the content "0" or are empty.
        SCOPED_TRACE(row.text->GetName().GetText());
        EXPECT_EQ(row.text->GetParent(), row.parent);
        EXPECT_STREQ(row.text->GetText().GetText(), row.content);
        ExpectAt(row.text, row.x, row.y);
        EXPECT_FLOAT_EQ(row.text->GetWidth(), row.width);
        EXPECT_FLOAT_EQ(row.text->GetHeight(), row.height);
        EXPECT_EQ(row.text->GetColor(), row.top);
        EXPECT_EQ(row.text->GetColor2(), row.bottom);
    }
    EXPECT_TRUE(hud->tooltipCounts[0]->IsBusy());

    EXPECT_EQ(hud->skipButton->GetParent(), hud->letterboxBottom);
    // The bar it hangs on is 136 high, so at 144 the button lies just under the bar, out of sight
    // until the letterbox raises it.
    ExpectAt(hud->skipButton, W - 384, 144);
    EXPECT_EQ(hud->startButton->GetParent(), hud->bottomBar);
    // The x follows from the middle of the interface: 800 - 161 = 639 at a width of 1600.
    ExpectAt(hud->startButton, half - 161, 16);
    for (const cButton* button : {hud->skipButton, hud->startButton}) {
        EXPECT_EQ(button->GetLook(), cButton::LOOK_IMAGE);
        EXPECT_EQ(button->GetMode(), cButton::MODE_PUSH);
        EXPECT_EQ(button->GetEventHandler(), hud);
    }
    EXPECT_STREQ(hud->skipButton->GetText().GetText(), "Skip");
    EXPECT_STREQ(hud->startButton->GetText().GetText(), "Start");
}

INSTANTIATE_TEST_SUITE_P(Widths, GameInterfaceSizeTest,
                         ::testing::Values(ScreenCase{1024, 768, 1600}, ScreenCase{1280, 800, 1920}));

// ---- modes ----

TEST_F(GameInterfaceTest, ModesFollowEachOtherWhileTheWorldRuns) {
    StartAt(1024, 768);
    EXPECT_EQ(startMode, cGameInterface::MODE_START) << "a set-up world starts its level";
    hud->SetMode(cGameInterface::MODE_START);
    struct Step {
        float seconds;
        int mode;
    };
    // The steps add up to 1.98, 2.02, 2.96 and 3.06 s, so they close in on both changes: the first
    // mode ends at about 2 s and the second about 1 s later. The margins are a frame or more of
    // 0.02 s, which leaves room for rounding in the summed time.
    for (const Step& step : {Step{1.98f, 1}, Step{0.04f, 2}, Step{0.94f, 2}, Step{0.1f, 3}}) {
        Run(step.seconds);
        EXPECT_EQ(hud->GetMode(), step.mode) << step.seconds;
    }
    hud->SetMode(cGameInterface::MODE_RESULT);
    // Nine seconds is more than the result's whole countdown of 8 s, so a countdown that ran on in
    // the pause would have changed the mode by now.
    world->SetPaused(true);
    Run(9.0f);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT) << "the countdown waits while paused";
    world->SetPaused(false);
    // The full 8 s are still due after the pause: nothing has happened at 7.96 s, and the change
    // has come at 8.02 s.
    Run(7.96f);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_RESULT);
    Run(0.06f);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_MENUS);
    EXPECT_TRUE(world->IsPaused()) << "the hidden modes pause the world";
    // Lets the bar finish its way out, which takes about a second. The check below that the bar
    // does not move would otherwise see this older movement.
    Run(1.1f);

    // The mode in force changes nothing, not even the follow-up; 6 and 8 only store the number.
    hud->nextModeDelay = 5.0f;
    // The 5 s set just above is a marker: a repeated call that ran the mode's set-up again would
    // overwrite it.
    hud->SetMode(cGameInterface::MODE_MENUS);
    EXPECT_FLOAT_EQ(hud->nextModeDelay, 5.0f);
    for (int m : {6, 8}) {
        // Taken before the call, so that a jump of the bar is noticed as well as a started
        // movement.
        const float barY = hud->bottomBar->GetY();
        hud->SetMode(m);
        EXPECT_EQ(hud->GetMode(), m);
        EXPECT_FLOAT_EQ(hud->nextModeDelay, 5.0f);
        EXPECT_FALSE(hud->bottomBar->IsMoving());
        EXPECT_FLOAT_EQ(hud->bottomBar->GetY(), barY);
    }
}

TEST_F(GameInterfaceTest, HiddenModeTakesTheBarAwayAndPausesTheWorld) {
    StartAt(1024, 768);
    Play();
    Run(1.0f);
    hud->SetMode(cGameInterface::MODE_HIDDEN);
    EXPECT_TRUE(world->IsPaused());
    // With a delay of 0 the stored next mode serves as a memory of where the interface came from,
    // and does not start a change by itself.
    EXPECT_EQ(hud->nextMode, cGameInterface::MODE_PLAY) << "the old mode, no follow-up";
    EXPECT_FLOAT_EQ(hud->nextModeDelay, 0.0f);
    // The bar's way out takes 1 s; the two extra frames make sure that its end has been handled,
    // which is also when the bar is switched off.
    Run(1.04f);
    // The screen ends at 1200, so at 1264 the bar is wholly below it.
    ExpectAt(hud->bottomBar, 0, 1264);
    EXPECT_TRUE(hud->bottomBar->IsBusy());
}

TEST_F(GameInterfaceTest, PlayBringsTheBarAndGaugeAndTheGoal) {
    StartAt(1280, 800);
    // Goal and expert sum have to be set before the mode: play reads them as it starts, for the
    // labels and for the height of the arrow.
    level->SetProperty("MoneyGoal", 0, 500.0f);
    level->SetProperty("MoneyExpert", 0, 1000.0f);
    // A leftover sum that play must clear at once, since the check comes before any frame has run.
    level->SetProperty("LevelMoney", 0, 77.0f);
    hud->SetMode(cGameInterface::MODE_PLAY);
    EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), 0.0f);
    EXPECT_STREQ(hud->goalLabel->GetText().GetText(), "Goal:\n#Ca#ca$500");
    EXPECT_STREQ(hud->expertLabel->GetText().GetText(), "Expert:\n#Ca#ca$1000");
    // The arrow's starting height. It then climbs by up to 200 units, in the share that the goal
    // has of the expert sum: 392 - 200 * 500 / 1000 = 292, which the check after 3 s expects.
    ExpectAt(hud->goalArrow, -16, 392);
    EXPECT_EQ(hud->coins[7]->GetColor(), 0x00FFFFFFu);
    // As built, coin 7 was at 128 - 70 = 58. Play starts it clear and 130 units higher, above the
    // place of the topmost coin at -62.
    ExpectAt(hud->coins[7], 64, -72);
    Run(1.04f);
    const float half = static_cast<float>(static_cast<int>(W) / 2);
    ExpectAt(hud->bottomBar, 0, 1075);
    ExpectAt(hud->coinGauge, 0, -64);
    ExpectAt(hud->coinGaugeTop, 0, -320);
    ExpectAt(hud->coinLight, 0, -192);
    ExpectAt(hud->queenFrame, W - 447, -320);
    // The coin and the money text both go down 128 units from their built 64, so they keep their
    // places relative to each other while the shop's label and the start button leave.
    ExpectAt(hud->coinIcon, 288, 192);
    ExpectAt(hud->moneyText, 352, 192);
    ExpectAt(hud->shopLabel, -256, 44);
    ExpectAt(hud->startButton, half - 161, 256);
    // The arrow needs longer than the bar, so its end is checked at about 3 s.
    Run(2.0f);
    ExpectAt(hud->goalArrow, -16, 292);

    // A level resumed from a saved game keeps its money.
    hud->SetMode(cGameInterface::MODE_SHOP);
    // The mode went to the shop first because setting play while in play would do nothing. With
    // this flag the return to play must keep the 77 that the first entry above cleared.
    level->loadedFromSave = true;
    level->SetProperty("LevelMoney", 0, 77.0f);
    hud->SetMode(cGameInterface::MODE_PLAY);
    EXPECT_FLOAT_EQ(level->GetProperty("LevelMoney"), 77.0f);
}

TEST_F(GameInterfaceTest, NoExpertSumLeavesTheArrowAtTheTop) {
    StartAt(1024, 768);
    // The two goals cover both bad divisions by an expert sum of 0: 500 / 0 would be infinite, and
    // 0 / 0 would not be a number. Either way the arrow has to end at 392 - 200 = 192, its highest
    // place.
    for (float goal : {500.0f, 0.0f}) {
        level->SetProperty("MoneyGoal", 0, goal);
        level->SetProperty("MoneyExpert", 0, 0.0f);
        Play();
        Run(3.04f);
        ExpectAt(hud->goalArrow, -16, 192);
        EXPECT_TRUE(std::isfinite(hud->goalArrow->GetY()));
        // Leaves play, so that the next goal is read by a real change of mode.
        hud->SetMode(cGameInterface::MODE_SHOP);
    }
}

TEST_F(GameInterfaceTest, ShopShowsTheTotalMoneyAndTheStartButton) {
    StartAt(1024, 768);
    // The shop copies the total as it opens, so it has to be in the profile before the mode is
    // set.
    profile->SetProperty("TotalMoney", 0, 1234.0f);
    hud->SetMode(cGameInterface::MODE_SHOP);
    EXPECT_FLOAT_EQ(hud->displayedMoney, 1234.0f);
    // Half way through the bar's 2 s the label and the button are already in place, so the two
    // lengths differ on purpose; in play the same bar takes 1 s.
    Run(1.02f);
    EXPECT_LT(hud->bottomBar->GetY(), 1216.0f);
    EXPECT_GT(hud->bottomBar->GetY(), 1075.0f) << "the bar takes 2 s";
    ExpectAt(hud->shopLabel, 32, cGameInterface::SHOP_LABEL_Y);
    ExpectAt(hud->startButton, static_cast<float>(static_cast<int>(W) / 2) - 161, 16);
    Run(1.02f);
    ExpectAt(hud->bottomBar, 0, 1075);
    // The coin gauge belongs to play and stays at its built place in the shop.
    ExpectAt(hud->coinGauge, -256, -64);
}

TEST_F(GameInterfaceTest, LevelStartLoadsEveryPowerUpPicture) {
    StartAt(1024, 768);
    cResourceManager* resources = gRenderer->GetResourceManager();
    // Counts the textures found: 6 kinds of power-up times 9 pictures each, 4 for the pieces in
    // the field and 5 for the slot, make the 54 expected below.
    int held = 0;
    for (const char* t : {"rain_", "speed_", "pesticide_", "money_", "time_", "seeds_"}) {
        for (const char* p : {"point_01", "point_02", "point_03", "point_04", "hud_01", "hud_02", "hud_03",
                              "hud_04", "hud_00"}) {
            held +=
                resources->FindTexture((std::string("gui/main/hidden_") + t + p).c_str(), false) != nullptr;
        }
    }
    EXPECT_EQ(held, 54);
    // The picture with the number 00 is the slot's look while none of its four pieces has been
    // found.
    EXPECT_STREQ(hud->powerUpSlot[0]->GetImageName().GetText(), "gui/main/hidden_seeds_hud_00");
    EXPECT_FLOAT_EQ(hud->powerUpSlot[0]->GetWidth(), 256.0f);
}

// Built with the world long before a level shows it, the HUD's art holds no storage until its first
// draw, which reads its file again; a texture listed before the HUD was built keeps what it holds.
TEST_F(GameInterfaceTest, TheHudsArtIsReadAgainAtItsFirstDraw) {
    StartAt(1024, 768);
    cResourceManager* resources = gRenderer->GetResourceManager();
    cTexture* bar = resources->FindTexture("gui/main/bottom_bar", false);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsReleased());
    EXPECT_EQ(bar->GetD3DTexture(), nullptr);
    // The image is a reference into the texture, so its bits must be read before Unlock.
    const cTexture::cImage& image = bar->Lock(true);  // as a draw prepares it
    ASSERT_NE(image.bits, nullptr);
    // The count of zero bytes must differ from the size of the whole picture, pitch times height:
    // storage that was made but not filled from the file would be zero throughout and pass a plain
    // null check.
    EXPECT_NE(std::count(image.bits, image.bits + size_t(image.pitch) * size_t(image.height), uint8_t(0)),
              std::ptrdiff_t(size_t(image.pitch) * size_t(image.height)));
    bar->Unlock();
    // Unlocking must not give the storage up again, or each draw would read the file anew.
    EXPECT_FALSE(bar->IsReleased());

    cTexture* font = resources->FindTexture("Fonts/menufont_01", false);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->IsReleased());
}

// ---- letterbox, fade, order icons ----

struct LetterboxCase {
    const char* levelName;
    int mode;
    // Whether the bars jump to their places or slide and fade there.
    bool immediate;
    // Whether the skip button is expected to rise onto the lower bar, from y 144 to y 0.
    bool skipMoves;
};

class GameInterfaceLetterboxTest : public GameInterfaceTest,
                                   public ::testing::WithParamInterface<LetterboxCase> {};

// Opens and closes the letterbox in one mode and one level. Outside play the bars still come, but
// the bar, the gauge and the queen's frame are left alone.
TEST_P(GameInterfaceLetterboxTest, BarsSkipButtonAndHud) {
    const LetterboxCase& c = GetParam();
    StartAt(1024, 768, c.levelName);
    if (c.mode == cGameInterface::MODE_PLAY) {
        Play();
    } else {
        hud->SetMode(c.mode);
    }
    Run(1.0f);
    hud->SetLetterbox(true, c.immediate);
    EXPECT_TRUE(hud->IsLetterboxOn());
    // The opposite way of moving is passed on purpose: if the repeated call were not ignored, it
    // would turn a jump into a slide or the reverse, and the places or the colours checked later
    // would differ.
    hud->SetLetterbox(true, !c.immediate);  // the same state: nothing
    Run(5.0f);
    // Both bars are 136 high and reach 8 units past the screen: the upper one covers -8 to 128,
    // the lower one 1072 to 1208 of 1200. No gap can show at the edges.
    ExpectAt(hud->letterboxTop, 0, -8);
    ExpectAt(hud->letterboxBottom, 0, 1072);
    // A colour set at once is compared exactly; one reached by a fade goes through Faded.
    const uint32_t black = c.immediate ? 0xAF000000u : Faded(0xAF000000u);
    EXPECT_EQ(hud->letterboxTop->GetColor(), black);
    EXPECT_EQ(hud->letterboxBottom->GetColor(), black);
    ExpectAt(hud->skipButton, W - 384, c.skipMoves ? 0.0f : 144.0f);
    // Play's own widgets make way for the cut-scene and go to the same places as when the bar is
    // hidden.
    if (c.mode == cGameInterface::MODE_PLAY) {
        ExpectAt(hud->bottomBar, 0, 1264);
        EXPECT_TRUE(hud->bottomBar->IsBusy());
        ExpectAt(hud->coinGauge, -256, -64);
        ExpectAt(hud->queenFrame, W + 16, -320);
    }

    hud->SetLetterbox(false, c.immediate);
    hud->SetLetterbox(false, !c.immediate);
    // For a jump one frame is enough; for a slide 0.5 s falls inside the bars' wait, so they must
    // not have moved yet.
    Run(c.immediate ? 0.02f : 0.5f);
    if (c.immediate) {
        ExpectAt(hud->letterboxTop, 0, -144);
        ExpectAt(hud->letterboxBottom, 0, 1216);
        EXPECT_EQ(hud->letterboxTop->GetColor(), 0x00000000u);
    } else {
        ExpectAt(hud->letterboxTop, 0, -8);  // the bars wait 1 s
    }
    Run(4.0f);
    ExpectAt(hud->letterboxTop, 0, -144);
    // The lower bar rests at 1216 after its first use, not at the 1264 it was built with; both are
    // below the screen's 1200.
    ExpectAt(hud->letterboxBottom, 0, 1216);
    EXPECT_EQ(hud->letterboxBottom->GetColor() >> 24, 0u);
    ExpectAt(hud->skipButton, W - 384, 144);
    if (c.mode == cGameInterface::MODE_PLAY) {
        // Closing must also undo what opening did to play's widgets, including switching the bar
        // on again, or the player would go on without an interface.
        ExpectAt(hud->bottomBar, 0, 1075);
        EXPECT_FALSE(hud->bottomBar->IsBusy());
        ExpectAt(hud->coinGauge, 0, -64);
        ExpectAt(hud->queenFrame, W - 447, -320);
    } else {
        EXPECT_NE(hud->bottomBar->GetY(), 1075.0f) << "outside play the bar stays";
    }
}

// The first two cases differ just in the way the bars move. The third keeps play but changes the
// level, and the last two change the mode; in these three the skip button must stay down.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameInterfaceLetterboxTest,
    ::testing::Values(LetterboxCase{"level_1_01", cGameInterface::MODE_PLAY, false, true},
                      LetterboxCase{"level_1_01", cGameInterface::MODE_PLAY, true, true},
                      LetterboxCase{"level_4_11", cGameInterface::MODE_PLAY, false, false},
                      LetterboxCase{"level_1_01", cGameInterface::MODE_RESULT, true, false},
                      LetterboxCase{"level_1_01", cGameInterface::MODE_RESULT, false, false}));

TEST_F(GameInterfaceTest, FadeAndOrderIcons) {
    StartAt(1024, 768);
    // A length of 0 is the one that sets the colour without a fade, so the change is visible
    // before any frame has run.
    hud->Fade(0xFF102030u, 0.0f);
    EXPECT_EQ(hud->fadePanel->GetColor(), 0xFF102030u) << "at once";
    // Much shorter than a frame, yet it still counts as a fade: the old colour stays until the
    // next frame, which then takes it to its end.
    hud->Fade(0xFF000000u, 0.001f);
    EXPECT_EQ(hud->fadePanel->GetColor(), 0xFF102030u) << "the least length still fades";
    EXPECT_TRUE(hud->fadePanel->IsFading());
    Run(0.02f);
    EXPECT_EQ(hud->fadePanel->GetColor(), Faded(0xFF000000u));

    const float half = static_cast<float>(static_cast<int>(W) / 2);
    struct Order {
        // The flower kinds of an order, with -1 for an empty place. Kind k shows the icon numbered
        // k + 1, so kind 2 shows flower_icon_03_a.
        int kinds[3];
        // Icons stand 96 units apart and the first of n is at half + 16 - 48 * n: one at half -
        // 32, two from half - 80, three from half - 128. The row so stays centred whatever its
        // length.
        std::vector<float> xs;
        std::vector<const char*> images;
    };
    // Empty places are closed up: in the second order, 4, none, 0, the last kind moves to the
    // second icon. The orders grow from one to three icons, so each one has to switch on an icon
    // that was off before.
    const Order orders[] = {
        {{-1, 2, -1}, {half - 32}, {"gui/main/flower_icon_03_a"}},
        {{4, -1, 0}, {half - 80, half + 16}, {"gui/main/flower_icon_05_a", "gui/main/flower_icon_01_a"}},
        {{0, 1, 2},
         {half - 128, half - 32, half + 64},
         {"gui/main/flower_icon_01_a", "gui/main/flower_icon_02_a", "gui/main/flower_icon_03_a"}},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.xs.size());
        hud->UpdateOrderDisplay(order.kinds[0], order.kinds[1], order.kinds[2]);
        EXPECT_FLOAT_EQ(hud->orderIconTimer, 4.7f);
        for (int k = 0; k < cGameInterface::ORDER_ICONS; ++k) {
            // Icons past the end of the order must be off, as the same three widgets are used for
            // each order.
            const bool shown = k < static_cast<int>(order.xs.size());
            EXPECT_EQ(hud->orderIcon[k]->IsBusy(), !shown);
            EXPECT_EQ(hud->orderIconShadow[k]->IsBusy(), !shown);
            if (shown) {
                EXPECT_STREQ(hud->orderIcon[k]->GetImageName().GetText(), order.images[k]);
                ExpectAt(hud->orderIcon[k], order.xs[k], 224);
                ExpectAt(hud->orderIconShadow[k], order.xs[k] + 6, 228);
                // Icon and shadow both start clear, the icon in white and the shadow in black, and
                // fade in over the next frames.
                EXPECT_EQ(hud->orderIcon[k]->GetColor(), 0x00FFFFFFu);
                EXPECT_EQ(hud->orderIconShadow[k]->GetColor(), 0x00000000u);
            }
        }
    }
    // Just before the 4.7 s of the timer, so the icons are still at their full colours; the
    // shadow's full alpha is 0x80, half of the icon's.
    Run(4.66f);
    EXPECT_EQ(hud->orderIcon[2]->GetColor(), Faded(0xFFFFFFFFu));
    EXPECT_EQ(hud->orderIconShadow[2]->GetColor(), Faded(0x80000000u));
    // At 5.46 s in all, between the start of the fade at 4.7 s and the move at 5.5 s, the icon
    // grows clear but has not left its place.
    Run(0.8f);
    ExpectAt(hud->orderIcon[2], half + 64, 224);  // the icons wait 5.5 s
    EXPECT_FALSE(hud->orderIcon[2]->IsBusy());
    EXPECT_LT(hud->orderIcon[2]->GetColor() >> 24, 0xFFu) << "fading out after 4.7 s";
    // At 7.56 s both are over: the icons have gone to their last place and are clear.
    Run(2.1f);
    for (int k = 0; k < cGameInterface::ORDER_ICONS; ++k) {
        ExpectAt(hud->orderIcon[k], 64, 850);
        ExpectAt(hud->orderIconShadow[k], 64, 850);
        EXPECT_EQ(hud->orderIcon[k]->GetColor() >> 24, 0u) << "faded out";
        EXPECT_EQ(hud->orderIconShadow[k]->GetColor() >> 24, 0u);
    }
}

// ---- events ----

TEST_F(GameInterfaceTest, EventsOfTheButtonsAndSlots) {
    StartAt(1024, 768);
    // A press on a slot reaches the world's handler only in play: the world answers with a press
    // of its own picking, which the hovered-nothing field ignores, so count what the world hands on.
    cInterfaceObject* slot = hud->powerUpSlot[1];
    hud->SetMode(cGameInterface::MODE_SHOP);
    hud->HandleEvent(hud->startButton, cInterfaceObject::EVENT_MOUSEDOWN, 7, 0, 0, 0);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_SHOP) << "only a click starts";
    hud->HandleEvent(hud->startButton, cInterfaceObject::EVENT_CLICK, 7, 0, 0, 0);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_PLAY);

    struct Click {
        int found;  // pieces found in slot 1
        int used;   // the level's last power-up afterwards
    };
    // The cases go in this order because the power-up used is remembered: three pieces of four
    // must leave it at -1, and the fourth then makes it 1, the index of the slot.
    for (const Click& c : {Click{3, -1}, Click{4, 1}}) {
        for (int j = 0; j < 4; ++j) {
            // The property's name ends in the slot and the piece: PowerUpFound12 is piece 2 of
            // slot 1.
            level->SetProperty(("PowerUpFound1" + std::to_string(j)).c_str(), 0, j < c.found ? 1.0f : 0.0f);
        }
        hud->HandleEvent(slot, cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
        EXPECT_EQ(level->lastPowerUp, c.used) << c.found;
    }
    // The lock is taken off first, so that a request to skip is not held back by the level.
    level->skipLock = false;
    EXPECT_FALSE((level->skipClock != 0.0f));
    hud->HandleEvent(hud->skipButton, cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
    EXPECT_TRUE((level->skipClock != 0.0f)) << "the skip button asks the level to skip";
    // Cleared so that the check at the end of the test sees a new request and not this one.
    level->skipClock = 0.0f;
    // A click on the start button during play must not leave or restart it.
    hud->HandleEvent(hud->startButton, cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_PLAY);

    hud->SetMode(cGameInterface::MODE_SHOP);
    // All four pieces of slot 1 are still found at this point, so it is the mode alone that keeps
    // the click from using the power-up.
    level->lastPowerUp = -1;
    hud->HandleEvent(slot, cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
    hud->HandleEvent(hud->skipButton, cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
    EXPECT_EQ(level->lastPowerUp, -1) << "not outside play";
    EXPECT_FALSE((level->skipClock != 0.0f)) << "nor the skip";
}

// Presses and releases on a slot go on to the world's handler with owner id 0, in play only.
class cRecordingHandler : public cEventHandler {
public:
    void HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) override {
        (void)x;
        (void)y;
        (void)value;
        // Position and value are dropped; the test compares the sender, the code and the owner id.
        calls.push_back({sender, code, ownerId});
    }
    struct cCall {
        cInterfaceObject* sender;
        int code;
        int ownerId;
    };
    std::vector<cCall> calls;
};

TEST_F(GameInterfaceTest, SlotPressesReachTheWorldInPlayOnly) {
    StartAt(1024, 768);
    cRecordingHandler handler;
    // Takes the world's place as the receiver, so that what the interface passes on can be counted
    // without the world acting on it.
    hud->SetEventHandler(&handler);
    for (int m : {cGameInterface::MODE_SHOP, cGameInterface::MODE_PLAY}) {
        hud->SetMode(m);
        // Owner id 9 goes in and 0 must come out: the interface replaces the id and does not hand
        // on the one it was given.
        hud->HandleEvent(hud->powerUpSlot[2], cInterfaceObject::EVENT_MOUSEDOWN, 9, 1, 2, 0);
        hud->HandleEvent(hud->powerUpSlot[2], cInterfaceObject::EVENT_MOUSEUP, 9, 1, 2, 0);
        // A press on a widget that is no slot must not be passed on. Of the six events sent in the
        // two modes, two arrive.
        hud->HandleEvent(hud->startButton, cInterfaceObject::EVENT_MOUSEDOWN, 9, 1, 2, 0);
    }
    // Done before the first ASSERT, which could leave the test early: the interface lives longer
    // than the local handler and would keep a pointer to it.
    hud->SetEventHandler(world);
    ASSERT_EQ(handler.calls.size(), 2u);
    EXPECT_EQ(handler.calls[0].code, cInterfaceObject::EVENT_MOUSEDOWN);
    EXPECT_EQ(handler.calls[1].code, cInterfaceObject::EVENT_MOUSEUP);
    for (const auto& call : handler.calls) {
        EXPECT_EQ(call.sender, hud->powerUpSlot[2]);
        EXPECT_EQ(call.ownerId, 0);
    }
}

// ---- hint box ----

TEST_F(GameInterfaceTest, AHintOpensShowsAndCloses) {
    StartAt(1024, 768);
    Play();
    hud->SetHintText(1, "HINT_A");
    // Queuing does not open the box; the next frame does, and takes the waiting id over.
    EXPECT_FALSE(hud->IsHintBoxBusy()) << "a closed box is free, even with a hint queued";
    Run(0.02f);
    EXPECT_EQ(hud->hintState, 1);
    EXPECT_STREQ(hud->queenText->GetText().GetText(), "First hint");
    EXPECT_EQ(hud->hintPortrait, 1);
    EXPECT_STREQ(hud->pendingHintId.GetText(), "");
    // The box's timer runs at three steps a second. Opening takes 2 steps, about 0.67 s: the box
    // is still opening at 0.66 s and open at 0.70 s.
    Run(0.64f);
    EXPECT_EQ(hud->hintState, 1);
    Run(0.04f);
    EXPECT_EQ(hud->hintState, 2) << "open after about 0.67 s";
    EXPECT_TRUE(hud->IsHintBoxBusy()) << "while its timer is 8 or more";
    // A first hint starts with 15 steps. Falling below 8 takes a little over 7 steps, or 2.33 s,
    // so after 2.4 s the box is free for another hint although its text is still up.
    Run(2.4f);
    EXPECT_FALSE(hud->IsHintBoxBusy());
    // About 4.96 s of the 5 s that 15 steps last; the three frames after it pass the end.
    Run(2.54f);
    EXPECT_EQ(hud->hintState, 2);
    Run(0.06f);
    EXPECT_EQ(hud->hintState, 5) << "shown about 5 s";
    Run(0.62f);
    EXPECT_EQ(hud->hintState, 5);
    Run(0.06f);
    EXPECT_EQ(hud->hintState, 0) << "closed after about 0.67 s";
    EXPECT_STREQ(hud->queenText->GetText().GetText(), "");
    // The state is back at 0 before the pictures are clear, as they fade out on their own time.
    Run(3.0f);
    EXPECT_EQ(hud->queenTextPanel->GetColor() >> 24, 0u);
    EXPECT_EQ(hud->portraits[1]->GetColor() >> 24, 0u);
    EXPECT_EQ(hud->queenLight->GetColor() >> 24, 0u);
    EXPECT_EQ(hud->queenText->GetColor() >> 24, 0u);

    // The next hint fades them in again.
    hud->SetHintText(1, "HINT_B");
    Run(2.1f);
    EXPECT_EQ(hud->portraits[1]->GetColor(), Faded(0xCFFFFFFFu));
    EXPECT_EQ(hud->queenTextPanel->GetColor(), Faded(0xFFFFFFFFu));
}

// A level says the queen's line just before it opens the shop: the shop holds it, over the bar with
// her frame beside it and its bubble ending at the start button's top, until the day starts; then it
// goes down to its place in play and closes after its time there. A shop without a line keeps her
// frame out.
TEST_F(GameInterfaceTest, TheLineBeforeTheShopStaysUpUntilTheDayStarts) {
    StartAt(1024, 768);
    // The order matters: the hint has to be waiting when the shop opens, for the shop to hold it.
    hud->SetHintText(0, "HINT_A");
    hud->SetMode(cGameInterface::MODE_SHOP);
    // Eight times as long as a first hint is shown in play, so a timer still running would have
    // closed the box.
    Run(40.0f);
    EXPECT_EQ(hud->hintState, 2);
    EXPECT_STREQ(hud->queenText->GetText().GetText(), "First hint");
    EXPECT_EQ(hud->queenTextPanel->GetColor(), Faded(0xFFFFFFFFu));
    EXPECT_EQ(hud->portraits[0]->GetColor(), Faded(0xCFFFFFFFu));
    ExpectAt(hud->queenFrame, W - 447, -320);
    // The shop's bubble is smaller, its right edge and its bottom where the whole one has them.
    const float k = cGameInterface::SHOP_TALK_SCALE;
    // Scaling by k keeps the right edge at W - 384, which is W - 1344 + 960, and the bottom edge
    // at SHOP_TALK_Y + 448. With k at 1 the x would be W - 1344, its place in play.
    ExpectAt(hud->queenTextPanel, W - 384 - 960 * k, cGameInterface::SHOP_TALK_Y + 448 * (1 - k));
    EXPECT_LE(hud->queenTextPanel->GetY() + k * 447.0f, hud->startButton->GetY()) << "the bubble above Start";

    hud->HandleEvent(hud->startButton, cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
    Run(2.0f);
    EXPECT_EQ(hud->hintState, 2) << "still up as the day starts";
    ExpectAt(hud->queenTextPanel, W - 1344, cGameInterface::PLAY_TALK_Y);
    // Eight seconds after the start there has been time for the 5 s of the hint and the 0.67 s of
    // closing.
    Run(6.0f);
    EXPECT_EQ(hud->hintState, 0);

    // Goes through another mode, so that the shop opens afresh, this time with no line waiting.
    hud->SetMode(cGameInterface::MODE_HIDDEN);
    Run(2.0f);
    hud->SetMode(cGameInterface::MODE_SHOP);
    Run(2.0f);
    ExpectAt(hud->queenFrame, W + 16, -320);
    EXPECT_EQ(hud->queenTextPanel->GetColor() >> 24, 0u);
}

// The queen's bubble stands whole on the screen, in the shop and in play, at 4:3 and at 16:9: at the
// bar's -128 in play its lower part ran below the screen's edge.
class GameInterfaceTalkShapeTest : public GameInterfaceTest,
                                   public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(GameInterfaceTalkShapeTest, TheQueensBubbleIsWholeOnTheScreen) {
    StartAt(GetParam().width, GetParam().height);
    // The limits below rest on this height, so it is checked while the bubble still has its full
    // size.
    ASSERT_FLOAT_EQ(hud->queenTextPanel->GetHeight(), cGameInterface::TALK_HEIGHT);
    // Adds up the places of a widget and its parents up to the interface, since each is relative
    // to its parent. The bubble and the frame hang on a bar that moves, so their own y says
    // nothing about where they are on the screen.
    const auto screenArea = [this](const cInterfaceObject* widget) {
        cGameInterface::cFrame f{0, 0, 0, 0};
        for (const cInterfaceObject* w = widget; w && w != hud; w = w->GetParentWidget()) {
            f.x0 += w->GetX();
            f.y0 += w->GetY();
        }
        f.x1 = f.x0 + widget->GetWidth();
        f.y1 = f.y0 + widget->GetHeight();
        return f;
    };
    hud->SetHintText(0, "HINT_A");
    for (const int m : {cGameInterface::MODE_SHOP, cGameInterface::MODE_PLAY}) {
        SCOPED_TRACE(m);
        hud->SetMode(m);
        // Long enough for the bar's 2 s in the shop, and short enough in play that the 5 s of the
        // hint have not run out.
        Run(2.5f);
        ASSERT_NE(hud->hintState, 0);
        const cGameInterface::cFrame bubble = screenArea(hud->queenTextPanel);
        EXPECT_GE(bubble.x0, 0.0f);
        EXPECT_LE(bubble.x1, W);
        EXPECT_GE(bubble.y0, 0.0f);
        EXPECT_LE(bubble.y1, 1200.0f);
        const cGameInterface::cFrame frame = screenArea(hud->queenFrame);
        EXPECT_LE(frame.y1, 1200.0f + 3.0f) << "the frame's picture ends 445 units under its place";
        EXPECT_LE(bubble.x0, frame.x0) << "the bubble beside the frame";
        // In the shop it is smaller, its text with it, so that the field's front beds show above
        // it; in play it has its whole size.
        const float scale = m == cGameInterface::MODE_SHOP ? cGameInterface::SHOP_TALK_SCALE : 1.0f;
        EXPECT_NEAR(hud->queenTextPanel->GetWidth(), 960.0f * scale, 0.5f);
        EXPECT_NEAR(hud->queenTextPanel->GetHeight(), cGameInterface::TALK_HEIGHT * scale, 0.5f);
        EXPECT_NEAR(hud->queenText->GetWidth(), 528.0f * scale, 0.5f);
        EXPECT_NEAR(bubble.x1, W - 384.0f, 0.5f) << "its tail at the frame";
    }
    // The loop ends in play, so this is the bubble's place there.
    ExpectAt(hud->queenTextPanel, W - 1344, cGameInterface::PLAY_TALK_Y);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameInterfaceTalkShapeTest,
                         ::testing::Values(ScreenCase{1024, 768, 1600}, ScreenCase{1920, 1080, 2133}));

// The hint box's pictures hold no storage while they are clear: a hint reads its portrait, the
// light and the text panel back, with the texels they had, before its first frame, and they give
// it up again once the box has closed; the other portraits stay released throughout.
TEST_F(GameInterfaceTest, TheHintBoxHoldsOnlyThePicturesItShows) {
    StartAt(1024, 768);
    std::vector<ciImagePanel*> art(std::begin(hud->portraits), std::end(hud->portraits));
    art.push_back(hud->queenLight);
    art.push_back(hud->queenTextPanel);
    const auto textureOf = [](const ciImagePanel* panel) { return panel->GetSprite()->GetTexture(0, 0); };
    // Returns a copy, because the texture may give up its storage after Unlock; an empty result
    // means that there were no texels to read.
    const auto texelsOf = [](cTexture* texture) {
        const cTexture::cImage& image = texture->Lock(true);
        std::vector<uint8_t> texels;
        if (image.bits) {
            texels.assign(image.bits, image.bits + size_t(image.pitch) * size_t(image.height));
        }
        texture->Unlock();
        return texels;
    };
    // Kept for comparison with what the hint reads back later. Reading it fills the texture, so
    // the check after the first frame of play also shows that it is released again.
    const std::vector<uint8_t> portrait = texelsOf(textureOf(hud->portraits[1]));
    ASSERT_FALSE(portrait.empty());
    Play();
    Run(DT);
    for (const ciImagePanel* panel : art) {
        ASSERT_NE(textureOf(panel), nullptr) << panel->GetImageName().GetText();
        EXPECT_TRUE(textureOf(panel)->IsReleased()) << panel->GetImageName().GetText();
        // A panel without storage must also be switched off, otherwise drawing it would read the
        // file again.
        EXPECT_TRUE(panel->IsBusy()) << panel->GetImageName().GetText();
    }

    hud->SetHintText(1, "HINT_A");
    // A single frame: the pictures must be there before the box begins to fade in, not some time
    // during it.
    Run(DT);
    for (const ciImagePanel* panel : {hud->portraits[1], hud->queenLight, hud->queenTextPanel}) {
        EXPECT_FALSE(textureOf(panel)->IsReleased()) << panel->GetImageName().GetText();
        EXPECT_NE(textureOf(panel)->GetD3DTexture(), nullptr) << panel->GetImageName().GetText();
    }
    EXPECT_EQ(texelsOf(textureOf(hud->portraits[1])), portrait);
    EXPECT_TRUE(textureOf(hud->portraits[0])->IsReleased());
    Run(2.0f);
    EXPECT_EQ(hud->portraits[1]->GetColor(), Faded(0xCFFFFFFFu));
    EXPECT_FALSE(hud->portraits[1]->IsBusy());

    // Opening, showing and closing take about 6.3 s together; the rest is for the fades, since a
    // picture may be released once it is clear.
    Run(10.0f);  // shown, closed and faded out
    ASSERT_EQ(hud->hintState, 0);
    for (const ciImagePanel* panel : art) {
        EXPECT_TRUE(textureOf(panel)->IsReleased()) << panel->GetImageName().GetText();
    }
}

TEST_F(GameInterfaceTest, QueuedHintsSwitch) {
    StartAt(1024, 768);
    Play();
    struct Case {
        float queuedAfter;   // seconds after the first hint showed
        float switchStarts;  // seconds after it showed
    };
    // An open line keeps at least 2 of its steps, about 0.67 s. A hint queued at 0.2 s therefore
    // waits until 0.67 s, while one queued at 1.0 s is past that and is taken in the next frame,
    // at 1.02 s.
    for (const Case& c : {Case{0.2f, 0.67f}, Case{1.0f, 1.02f}}) {
        SCOPED_TRACE(c.queuedAfter);
        hud->SetMode(cGameInterface::MODE_START);  // empties the box
        hud->SetHintText(1, "HINT_A");
        while (hud->hintState != 2) {
            Run(DT);
        }
        Run(c.queuedAfter);
        hud->SetHintText(1, "HINT_B");
        EXPECT_TRUE(hud->IsHintBoxBusy()) << "a hint queued behind an open box";
        float shown = c.queuedAfter;
        // The limit of 3 s ends the loop if the switch does not come; the checks after it then
        // fail instead of the test hanging.
        while (hud->hintState == 2 && shown < 3.0f) {
            Run(DT);
            shown += DT;
        }
        EXPECT_EQ(hud->hintState, 3);
        EXPECT_NEAR(shown, c.switchStarts, 0.05f);
        EXPECT_STREQ(hud->queenText->GetText().GetText(), "First hint");
        float switching = 0.0f;
        while (hud->hintState == 3 && switching < 3.0f) {
            Run(DT);
            switching += DT;
        }
        // The switch lasts one step of the timer, a third of a second, and the old text stays up
        // until it begins.
        EXPECT_NEAR(switching, 0.33f, 0.05f);
        EXPECT_EQ(hud->hintState, 2) << "through state 4 within the frame";
        EXPECT_STREQ(hud->queenText->GetText().GetText(), "Second hint");
        Run(1.0f);
        EXPECT_EQ(hud->portraits[1]->GetColor(), Faded(0xCFFFFFFFu))
            << "the same portrait switches only the text";
        // Leaves play with the second hint still open; the next case then empties the box through
        // the start mode.
        hud->SetMode(cGameInterface::MODE_SHOP);
    }
}

TEST_F(GameInterfaceTest, TwoHintsInOneFrameShowOnlyTheLater) {
    StartAt(1024, 768);
    Play();
    hud->SetHintText(2, "HINT_A");
    hud->SetHintText(3, "HINT_B");
    // 400 frames of 0.02 s are 8 s, longer than a hint takes to open, show and close, so a first
    // hint shown late would be caught too.
    for (int frame = 0; frame < 400; ++frame) {
        Run(DT);
        EXPECT_STRNE(hud->queenText->GetText().GetText(), "First hint");
        EXPECT_NE(hud->hintPortrait, 2);
    }
    // Still the clear black it was built with: no fade was ever started on this portrait.
    EXPECT_EQ(hud->portraits[2]->GetColor(), 0x00000000u);
}

// Lines the player must read (the level's talk, the tutorial's boxes) said close together, with a
// pest's hint among them: each shows in order and whole, none cut short, the pest's hint after
// them. Said with SetHintText alone, the later hint cut the first line at 0.7 s and the second
// line was never shown.
TEST_F(GameInterfaceTest, LinesToBeReadWaitInOrderAndShowTheirTime) {
    StartAt(1024, 768);
    Play();
    hud->SayHintText(0, "HINT_A");
    // Still inside the 0.67 s of opening, so the next two lines arrive before the first can be
    // read.
    Run(0.5f);
    hud->SayHintText(1, "HINT_B");
    hud->SetHintText(6, "HINT_C");
    EXPECT_TRUE(hud->IsHintBoxBusy());
    EXPECT_EQ(hud->GetLatestHintId(), "HINT_C");
    struct Shown {
        std::string text;
        int portrait;
        // Time in the other states, opening, switching and closing, is left out of the sum.
        float seconds;  // fully shown, in state 2
    };
    std::vector<Shown> shown;
    // Ends when the box has closed, or after 1500 frames, 30 s, if it does not. The first frame is
    // run whatever the state is.
    for (int frame = 0; frame < 1500 && (hud->hintState != 0 || frame == 0); ++frame) {
        Run(DT);
        const std::string text = hud->queenText->GetText().GetText();
        if (hud->hintState != 2) {
            continue;
        }
        // A change of text marks the next line, which works because the three texts differ.
        if (shown.empty() || shown.back().text != text) {
            shown.push_back({text, hud->hintPortrait, 0.0f});
        }
        shown.back().seconds += DT;
    }
    // Has to hold before the entries are read by index.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "First hint");
    EXPECT_EQ(shown[1].text, "Second hint");
    EXPECT_EQ(shown[2].text, "Third hint");
    EXPECT_EQ(shown[1].portrait, 1);
    EXPECT_EQ(shown[2].portrait, 6);
    EXPECT_NEAR(shown[0].seconds, 5.0f, 0.1f) << "a first line shows its 15 at three steps a frame";
    EXPECT_NEAR(shown[1].seconds, 10.0f / 3.0f, 0.1f) << "a line after a switch shows its 10";
    EXPECT_NEAR(shown[2].seconds, 10.0f / 3.0f, 0.1f);
    EXPECT_TRUE(hud->UnreadLines().empty());

    // More lines than the box keeps: the last waiting gives way to the newest.
    hud->SayHintText(0, "HINT_A");
    // Long enough for the first line to move from the queue into the box, which leaves the whole
    // queue free for the ones that follow.
    Run(0.2f);
    // One line more than the queue holds: the last HINT_B is replaced by HINT_C. The unread lines
    // are then the one in the box and KEPT_LINES waiting, hence the size checked below.
    for (int i = 0; i < cGameInterface::KEPT_LINES + 1; ++i) {
        hud->SayHintText(0, i < cGameInterface::KEPT_LINES ? "HINT_B" : "HINT_C");
    }
    const std::vector<cGameInterface::cHintLine> unread = hud->UnreadLines();
    ASSERT_EQ(unread.size(), static_cast<size_t>(cGameInterface::KEPT_LINES + 1));
    EXPECT_EQ(unread.front().textId, "HINT_A");
    EXPECT_EQ(unread.back().textId, "HINT_C");
}

// Two lines said before the shop: the first runs its time while the second waits, and the second is
// the one the shop holds up until the day starts.
TEST_F(GameInterfaceTest, TheShopHoldsTheLastOfItsLines) {
    StartAt(1024, 768);
    hud->SayHintText(0, "HINT_A");
    hud->SayHintText(1, "HINT_B");
    hud->SetMode(cGameInterface::MODE_SHOP);
    // The first line needs 0.67 s to open and then 5 s, so at 3 s it must still be up although the
    // second is waiting.
    Run(3.0f);
    EXPECT_STREQ(hud->queenText->GetText().GetText(), "First hint");
    Run(40.0f);
    EXPECT_EQ(hud->hintState, 2);
    EXPECT_STREQ(hud->queenText->GetText().GetText(), "Second hint");
    EXPECT_EQ(hud->hintPortrait, 1);
}

// While the world stands still under the pause page no line runs its time: it is still up, whole,
// once play goes on, and it runs its time then.
TEST_F(GameInterfaceTest, ALineWaitsOutAPause) {
    StartAt(1024, 768);
    Play();
    hud->SayHintText(0, "HINT_A");
    // The line has been open for about 0.32 s of its 5 s when the pause begins.
    Run(1.0f);
    ASSERT_EQ(hud->hintState, 2);
    world->SetPaused(true);
    Run(120.0f);
    EXPECT_EQ(hud->hintState, 2);
    EXPECT_STREQ(hud->queenText->GetText().GetText(), "First hint");
    // A line counts as unread while it is still on show, not just while it waits.
    ASSERT_EQ(hud->UnreadLines().size(), 1u);
    world->SetPaused(false);
    // With the 0.32 s from before the pause this makes about 4.3 s, still within the 5 s; the next
    // second goes past them.
    Run(4.0f);
    EXPECT_EQ(hud->hintState, 2);
    Run(1.0f);
    EXPECT_NE(hud->hintState, 2);
    EXPECT_TRUE(hud->UnreadLines().empty()) << "read once its time has run";
}

TEST_F(GameInterfaceTest, AnotherPortraitFadesTheOldOneOut) {
    StartAt(1024, 768);
    Play();
    hud->SetHintText(0, "HINT_A");
    Run(1.0f);
    hud->SetHintText(4, "HINT_B");
    // The first line opened at about 0.67 s and keeps its least time until 1.34 s; the switch then
    // takes 0.33 s. The new portrait is in place at about 1.67 s, before this check at 1.8 s.
    Run(0.8f);
    EXPECT_EQ(hud->hintPortrait, 4);
    // Leaves both fades, the old portrait's out and the new one's in, time to end.
    Run(1.1f);
    EXPECT_EQ(hud->portraits[0]->GetColor() >> 24, 0u);
    EXPECT_EQ(hud->portraits[4]->GetColor(), Faded(0xCFFFFFFFu));
}

TEST_F(GameInterfaceTest, TrophyHintsAndTextsOfAnyContent) {
    StartAt(1024, 768);
    struct Case {
        int portrait;
        const char* id;
        const char* shown;
    };
    // The trophies run from 8 to 31, eight to a metal: 9 is the second bronze one and 25 = 8 + 2 *
    // 8 + 1 the second gold one. Their texts get one number for the first %d and 0 for a further
    // one; other marks stay as they are. Portraits outside that range get the plain text.
    const Case cases[] = {
        {25, "TROPHY_MAIN_02", "New gold trophy: Gardener\n\nYou grew 40 flowers."},
        {9, "TROPHY_MAIN_02", "New bronze trophy: Gardener\n\nYou grew 10 flowers."},
        {8, "FMT_S", "New bronze trophy: \n\n%s"},
        {8, "FMT_DD", "New bronze trophy: \n\n2 0"},
        {8, "FMT_PCT", "New bronze trophy: \n\n100% 2"},
        {8, "FMT_LONE", "New bronze trophy: \n\n%"},
        {-3, "HINT_A", "First hint"},
        {40, "HINT_B", "Second hint"},
        {2, "FMT_DD", "%d %d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portrait);
        EXPECT_STREQ(cGameInterface::HintText(c.portrait, c.id).GetText(), c.shown);
    }
    // A portrait outside the pictures shows its text and no portrait.
    hud->SetHintText(40, "HINT_B");
    Run(1.0f);
    EXPECT_STREQ(hud->queenText->GetText().GetText(), "Second hint");
    for (const ciImagePanel* portrait : hud->portraits) {
        EXPECT_EQ(portrait->GetColor() >> 24, 0u);
    }
    // One below and one above the valid range of 0 to 31: both give an empty name and do not read
    // past the table.
    EXPECT_STREQ(cGameInterface::PortraitImage(-1).GetText(), "");
    EXPECT_STREQ(cGameInterface::PortraitImage(32).GetText(), "");
}

TEST_F(GameInterfaceTest, TheQueenWobblesAndTheCoinLightPulses) {
    StartAt(1024, 768);
    hud->SetHintText(0, "HINT_A");
    Run(1.0f);
    // The expected places are worked out from the interface's own running time, so they hold
    // however many frames the start took.
    const float t = hud->runTime;
    // Swings 16 units about the built place of 32, 40, once in 14 s across and once in 6 s up and
    // down. Portrait and light share the movement and so stay on top of each other.
    const float x = 32.0f + 16.0f * std::sin(3.14159265f * t / 7.0f);
    const float y = 40.0f + 16.0f * std::sin(3.14159265f * t / 3.0f);
    ExpectAt(hud->portraits[0], x, y);
    ExpectAt(hud->queenLight, x, y);
    // The alpha swings by 96 about 159 and so stays between 63 and 255, within its byte, once in 4
    // s. The cast drops the fraction toward zero, and the comparison is exact.
    const int c = static_cast<int>(96.0f * std::sin(3.14159265f * t / 2.0f));
    EXPECT_EQ(hud->coinLight->GetColor(), (static_cast<uint32_t>(159 + c) << 24) | 0x00FFFFFFu);

    // Without a profile the per-frame steps wait.
    game->SetCurrentProfile(nullptr);
    Run(1.0f);
    EXPECT_FLOAT_EQ(hud->runTime, t);
}

// ---- as a player sees it ----

// The real device draws the HUD over a world of plain fog colour: 2 s into the shop, 3 s into play
// with a hint open, and 5 s into a cut-scene's letterbox; the frames are compared with their golden
// pictures. Then a 1 s fade to black is half way at 0.5 s. Regenerate after a deliberate change by
// copying build/golden-failures/hud_*.png over those in tests/game/golden, after looking at them.
TEST_F(GameInterfaceTest, ShopPlayAndLetterboxLookAsTheirGoldenPictures) {
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures/";
    std::filesystem::create_directories(failures);
    const char* const names[] = {"hud_shop", "hud_play", "hud_letterbox", "hud_fade"};
    // Counted from 0 over the 120, 185, 300 and 35 frames run below, at 60 a second: 119 is the
    // last of the shop, 299 is 180 frames into play, 604 is the last of the letterbox, and 634 is
    // 30 frames into the fade.
    const int frameAt[] = {119, 299, 604, 634};
    std::string entries;
    for (int i = 0; i < 4; ++i) {
        // A picture left by an earlier run is removed first, or it could be compared in place of
        // one that this run failed to write.
        std::filesystem::remove(failures + names[i] + ".png");
        entries += (i ? "," : "") + std::to_string(frameAt[i]) + ":" + failures + names[i] + ".png";
    }
    ScopedCapture capture{entries.c_str()};
    ScopedEnv headlessRun{"QUILLIMET_HEADLESS", "1"};
    worldScript = {"sp FogType fog_linear", "sp FogColor FF4080C0", "sp FogStart 50", "sp FogEnd 150"};
    StartAt(640, 400, "level_1_01", true);
    level->SetProperty("MoneyGoal", 0, 500.0f);
    level->SetProperty("MoneyExpert", 0, 1000.0f);
    profile->SetProperty("TotalMoney", 0, 250.0f);
    hud->SetMode(cGameInterface::MODE_SHOP);
    // Steps of 1/60 s, unlike the 0.02 s of the other tests. The clock moves before each tick, so
    // that the tick sees the new time.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            plat::AdvanceClock(1.0 / 60.0);
            game->Tick();
        }
    };
    frames(120);
    hud->HandleEvent(hud->startButton, cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_PLAY);
    hud->SetHintText(1, "HINT_A");
    frames(185);
    // The hint must be fully open, and well within its 5 s, when the letterbox comes in.
    EXPECT_EQ(hud->hintState, 2);
    hud->SetLetterbox(true, false);
    frames(300);
    hud->Fade(0xFF000000u, 1.0f);
    frames(35);
    golden::Picture before, fading;  // read first: a matching picture is removed
    ASSERT_TRUE(golden::Load(failures + "hud_letterbox.png", before));
    ASSERT_TRUE(golden::Load(failures + "hud_fade.png", fading));
    // The fourth picture has no golden one; the fade is judged below by its brightness against the
    // letterbox picture.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(golden::Matches(failures + names[i] + ".png",
                                    std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/" + names[i] + ".png"));
    }
    // The byte offset of the middle pixel, at four bytes each: (200 * 640 + 320) * 4 = 513280 for
    // a picture of 640 by 400.
    const size_t centre = (static_cast<size_t>(before.height / 2) * before.width + before.width / 2) * 4;
    // Red, green and blue; alpha says nothing about the fade and is left out.
    for (int channel = 0; channel < 3; ++channel) {
        const float shown = before.rgba[centre + channel];
        // A channel that is black already would make the ratio below a division by zero.
        ASSERT_GT(shown, 0.0f);
        EXPECT_NEAR(fading.rgba[centre + channel] / shown, 0.5f, 0.1f) << channel;
    }
}

}  // namespace
