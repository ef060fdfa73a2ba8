// cGameInterface: the HUD's widgets as built, its display modes with their timed follow-ups, the
// letterbox, the fade, the order icons, the events of its buttons and slots, and the frame step
// that runs the status, the hint box and the tooltips (each in its own cGameInterface*.cpp).
#include "game/cGameInterface.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "entities/ceFlower.h"
#include "game/GameInterfaceTerms.h"
#include "game/HudTerms.h"
#include "game/LevelNames.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/Clock.h"
#include "render/cRenderer.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

using namespace gameinterface;

namespace {

constexpr uint32_t BAR_BLACK = 0xAF000000u;
const char* const MAIN_FONT = "menufont_01";
const char* const BUTTON_IMAGE = "gui/menu/menu_popup_button_dir";

// PortraitImage reads this table directly by portrait number, so the order of the entries is the
// numbering of the mood portraits. Moving an entry changes the face for that number wherever it is
// used.
const char* const MOOD_PORTRAITS[cGameInterface::FIRST_TROPHY_PORTRAIT] = {
    "gui/main/queen_explanatory", "gui/main/queen_friendly", "gui/main/queen_furious",
    "gui/main/queen_rueful",      "gui/main/queen_whatsup",  "gui/main/bug_bumblebee",
    "gui/main/bug_caterpillar",   "gui/main/bug_runner",
};
const char* const CHALLENGE = "challenge";

// The shared maker of the HUD's panels. A null image gives a panel without a picture, and such
// callers set size or colour themselves, as for the fade panel and the power-up slots. The
// position is set before the panel joins its parent, and the pointer handed back is the one the
// later slides and fades work on.
ciImagePanel* MakePanel(cInterfaceObject* parent, const char* name, const char* image, float x, float y) {
    ciImagePanel* panel = NEW ciImagePanel();
    panel->SetName(name);
    if (image) {
        panel->SetImage(image);
        if (!panel->GetSprite()->GetTexture(0, 0)) {
            panel->SetSize(0.0f, 0.0f);  // a missing picture shows nothing, not a screen-sized block
        }
    }
    panel->SetIPosition(x, y);
    parent->AddChild(panel);
    return panel;
}

// The style values that texts share, so that labels meant to look alike are built from one
// constant. The colours are the upper and lower ends of a letter's shading; SetStyle takes them
// apart from each other, so MakeText must pass the fields by name and not in their order here.
struct cTextLook {
    float glyphWidth, glyphHeight, spacing, lineSpacing;
    int alignment;
    uint32_t top, bottom;
};

// The hover card's rows and its text.
constexpr cTextLook ROW_LOOK{40.0f, 40.0f, 0.01f, -0.3f, cText::ALIGN_LEFT, HUD_PALE_TOP, HUD_PALE_BOTTOM};

cText* MakeText(cInterfaceObject* parent, const char* name, const cString& content, const char* font, float x,
                float y, float w, float h, const cTextLook& look) {
    cText* text = NEW cText();
    text->SetName(name);
    text->SetFont(cString(font));
    text->SetStyle(look.alignment, look.top, look.glyphWidth, look.glyphHeight, look.spacing, look.bottom,
                   look.lineSpacing);
    text->SetText(content);
    text->SetRect(x, y, w, h);
    parent->AddChild(text);
    return text;
}

// The label is an id looked up through Text, not the words shown. The handler gets the button's
// events; both buttons made here pass the interface itself, which tells them apart in HandleEvent
// by comparing the sender's pointer.
cButton* MakeButton(cInterfaceObject* parent, const char* name, const char* labelId, float x, float y,
                    cEventHandler* handler) {
    cButton* button = NEW cButton();
    button->SetName(name);
    button->Setup(Text(labelId), MAIN_FONT, 56.0f, cButton::LOOK_IMAGE, cButton::MODE_PUSH, 0xFFFFC000u,
                  0xFF800000u, 0.0f);
    button->SetImage(BUTTON_IMAGE);
    button->SetTextOffset(0.0f, 0.0f, 0.0f);
    button->SetIPosition(x, y);
    button->SetEventHandler(handler);
    parent->AddChild(button);
    return button;
}

cGame* Game() {
    return cGame::GetGame();
}

// Pads to at least two digits and cuts nothing off: 7 gives "07" and 123 gives "123". The buffer
// holds any 32-bit number with its sign.
cString TwoDigits(int32_t n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(n));
    return cString(digits);
}

}  // namespace

// The mode starts as MODE_HIDDEN and the panels are built at their hidden places, so nothing has
// to be slid away first. The -1 entries mean that no value, kind or picture is known yet.
cGameInterface::cGameInterface(cGameWorld* owner)
    : nextMode(0), nextModeDelay(0.0f), runTime(0.0f), displayedMoney(0.0f), hoverTime(0.0f), coinCount(0),
      lastClock(0), coinTimer(0.0f), goalLabelTimer(0.0f),
      tooltipClearTimer(0.0f), pieceStart{}, pieceProgress{}, hintPortrait(-1), pendingPortrait(-1),
      hintState(0), hintTimer(0.0f), hintUpTime(0.0f), clockShown(false),
      tooltipHasCounts(false), trophyValues{-1, -1, -1, -1, -1, -1, -1, -1}, random(plat::GetTickCount()),
      letterboxOn(false), levelWon(false),
      orderIconTimer(0.0f), orderKinds{-1, -1, -1}, slotTypes{-1, -1, -1}, hintKept(false), latestKept(false),
      world(owner), width(0), mode(MODE_HIDDEN) {
    keptLines.reserve(KEPT_LINES);
    SetName("GameInterface");
    type = "GAMEINTERFACE";
    className = "GameInterface";
    SetKey(ORDER_KEY);
    SetHitTransparent(false);
    SetOwnerId(0);
    // Every Build method below places its widgets by the width, so it is settled first. Without a
    // renderer, or with one that reports no width yet, the default width is used.
    const int guiWidth = gRenderer ? gRenderer->GetGuiWidth() : 0;
    width = guiWidth > 0 ? guiWidth : static_cast<int>(cInterface::DEFAULT_WIDTH);
    const float W = static_cast<float>(width);
    SetRect(0.0f, 0.0f, W, SCREEN_HEIGHT);
    // The order of these calls matters: the hint box and the money widgets hang on the bottom bar,
    // so BuildBottomBar must come before BuildHintBox and BuildMoney.
    BuildTooltipRows();
    BuildCarriedSeedAndFade();
    BuildLetterbox();
    BuildBottomBar();
    BuildPowerUpSlots();
    BuildHintBox();
    BuildClock();
    BuildMoney();
    BuildTooltipTexts();
    BuildOrderIcons();
}

// The hover card's rows: their counts and icons, over the card's backing.
void cGameInterface::BuildTooltipRows() {
    // Drawn before the card's texts and icons: a dark backing that lets them read on any field.
    tooltipBacking = MakePanel(this, "tooltipBacking", "gui/main/maingui_black", 0.0f, 0.0f);
    tooltipBacking->SetColor(CLEAR_BLACK);
    tooltipBacking->SetHitTransparent(true);
    for (int i = 0; i < TOOLTIP_ROWS; ++i) {
        tooltipCounts[i] = MakeText(this, "tooltipCounts", "x1", MAIN_FONT, 0.0f, 0.0f, 0.0f, 0.0f, ROW_LOOK);
        tooltipCounts[i]->SetBusy(true);
    }
    for (int i = 0; i < TOOLTIP_ROWS; ++i) {
        tooltipIcons[i] = MakePanel(this, "tooltipIcons", TOOLTIP_ICONS[i], 0.0f, 0.0f);
        tooltipIcons[i]->SetColor(CLEAR_WHITE);
        tooltipIcons[i]->SetBusy(true);
    }
    cSprite* seeds = tooltipIcons[SEEDS_ICON]->GetSprite();
    seeds->SetFramesPerRow(2);
    seeds->SetFrame(0);
}

// The seed at the pointer and the full-screen fade.
void cGameInterface::BuildCarriedSeedAndFade() {
    const float W = static_cast<float>(width);
    carriedSeedIcon = MakePanel(this, "carriedSeedIcon", nullptr, 0.0f, 0.0f);
    carriedSeedIcon->SetColor(0xAFFFFFFFu);
    carriedSeedIcon->SetBusy(true);

    fadePanel = MakePanel(this, "fadePanel", nullptr, 0.0f, 0.0f);
    // One unit wider than the interface, so that rounding leaves no open strip at the right edge.
    // It stays in place all the time with a clear colour, and Fade changes only that colour.
    fadePanel->SetSize(W + 1.0f, 1201.0f);
    fadePanel->SetColor(CLEAR_BLACK);
}

// The letterbox bars, the bottom one with the skip button.
void cGameInterface::BuildLetterbox() {
    const float W = static_cast<float>(width);
    // The bar is 136 units high, so at y -144 its lower edge lies at -8, just above the screen.
    // SetLetterbox brings it down to -8, where it covers the top 128 units.
    letterboxTop = MakePanel(this, "letterboxTop", "gui/main/maingui_black", 0.0f, -144.0f);
    letterboxTop->SetSize(W + 1.0f, 136.0f);
    letterboxTop->SetColor(CLEAR_BLACK);
    letterboxBottom = MakePanel(this, "letterboxBottom", "gui/main/maingui_black", 0.0f, 1264.0f);
    letterboxBottom->SetSize(W + 1.0f, 136.0f);
    letterboxBottom->SetColor(CLEAR_BLACK);
    // A child of the lower bar, so it travels with it. At y 144 it lies below the bar's 136 units
    // and stays out of sight even when the bar is up, until SetLetterbox slides it to 0.
    skipButton = MakeButton(letterboxBottom, "skipButton", "GUI_SKIP", W - 384.0f, 144.0f, this);
}

// The bottom bar with the coin gauge, its coins, the goal arrow and the labels.
void cGameInterface::BuildBottomBar() {
    const float W = static_cast<float>(width);
    const cTextLook labelLook{
        36.0f, 36.0f, -0.02f, -0.2f, cText::ALIGN_LEFT, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM};
    bottomBar = MakePanel(this, "bottomBar", "gui/main/bottom_bar", 0.0f, 1216.0f);
    bottomBar->SetSize(W + 1.0f, 128.0f);
    bottomBar->GetSprite()->SetMaterialByName(0, cString("SYSTEM/blendedguiwrap"));
    // One repeat of the picture spans 512 units whatever the screen's width, so the pattern is not
    // stretched: a width of 1600 gives 1601 / 512, about 3.13 repeats.
    bottomBar->GetSprite()->SetTextureRect(0.0f, 0.05f, (W + 1.0f) / 512.0f, 1.0f);  // repeats sideways
    bottomBar->SetColor(0xC0FFFFFFu);
    coinIcon = MakePanel(bottomBar, "coinIcon", "gui/main/coin_sp_a", 288.0f, 64.0f);
    // The gauge, its top and its light are three panels, each 256 units left of the screen while
    // hidden. ShowPlayBar and HideBar must move all three together, or the gauge comes apart.
    coinGauge = MakePanel(bottomBar, "coinGauge", "gui/main/coin_feeder_down", -256.0f, -64.0f);
    for (int i = 0; i < COINS; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "coin%02d", i);
        // The coins are stacked upwards 10 units apart, coin 0 at y 128 and coin 3 at y 98. As
        // children of the gauge they slide with it; EnterPlay later lifts them all to y -72 and
        // makes them clear.
        coins[i] = MakePanel(coinGauge, name, "gui/main/coin", 64.0f, 128.0f - 10.0f * static_cast<float>(i));
    }
    coinGaugeTop = MakePanel(bottomBar, "coinGaugeTop", "gui/main/coin_feeder_up", -256.0f, -320.0f);
    expertLabel = MakeText(coinGaugeTop, "expertLabel", Text("GUI_EXPERT"), MAIN_FONT, 176.0f, 168.0f, 384.0f,
                           64.0f, labelLook);
    // The arrow hangs on the gauge's top and the goal label on the arrow, so moving the arrow to
    // the goal's height in EnterPlay carries its label along.
    goalArrow = MakePanel(coinGaugeTop, "goalArrow", "gui/main/arrow_coin", 0.0f, 328.0f);
    goalLabel = MakeText(goalArrow, "goalLabel", Text("GUI_GOAL"), MAIN_FONT, 192.0f, 10.0f, 384.0f, 64.0f,
                         labelLook);
    // Outlined: the cream letters lie on the gauge's glass, the field's grass and the bar's edge.
    expertLabel->SetOutline();
    goalLabel->SetOutline();
    coinLight = MakePanel(bottomBar, "coinLight", "gui/main/coin_light", -256.0f, -192.0f);
}

// The power-up slots down the right edge, each with its box, glow and four pieces.
void cGameInterface::BuildPowerUpSlots() {
    const float W = static_cast<float>(width);
    for (int k = 0; k < POWERUP_SLOTS; ++k) {
        // The slots step down by 192 units but are 256 high, so neighbours overlap by 64: slot 1
        // starts at 192 while slot 0 reaches to 256.
        const float y = 192.0f * static_cast<float>(k);
        powerUpBox[k] = MakePanel(this, "powerUpBox", "gui/main/hidden_box", W - 384.0f, y);
        powerUpBox[k]->SetColor(CLEAR_WHITE);
        powerUpGlow[k] = MakePanel(this, "powerUpGlow", "gui/main/hidden_hud_glow", W - 256.0f, y);
        powerUpGlow[k]->SetColor(CLEAR_WHITE);
        powerUpSlot[k] = MakePanel(this, "powerUpSlot", nullptr, W - 256.0f, y);
        powerUpSlot[k]->SetSize(256.0f, 256.0f);
        powerUpSlot[k]->SetColor(CLEAR_WHITE);
        powerUpSlot[k]->SetHitTransparent(true);
        powerUpSlot[k]->SetEventHandler(this);
        for (int j = 0; j < POWERUP_PICKUPS; ++j) {
            // All pieces of a slot cover its whole square at the same place. The flat array keeps
            // them slot by slot: with four pieces a slot, piece 1 of slot 2 is entry 9.
            cSprite* piece = NEW cSprite();
            piece->SetSize(256.0f, 256.0f);
            piece->SetColor(CLEAR_WHITE);
            piece->SetMaterialByName(0, cString("SYSTEM/blendedgui"));
            piece->SetPosition(0.0f, 0.0f, 0.0f);
            piece->Build();
            powerUpSlot[k]->AddModel(piece);
            powerUpPiece[POWERUP_PICKUPS * k + j] = piece;
        }
    }
}

// The queen's hint box: its text panel, the frame, the light and the portraits.
void cGameInterface::BuildHintBox() {
    const float W = static_cast<float>(width);
    queenTextPanel = MakePanel(bottomBar, "queenTextPanel", "gui/main/queen_text", W - 1344.0f, -128.0f);
    queenTextPanel->SetColor(CLEAR_WHITE);
    queenText =
        MakeText(queenTextPanel, "queenText", cString(), "menufont_02", 240.0f, 64.0f, 528.0f, 384.0f,
                 {52.0f, 52.0f, -0.02f, -0.3f, cText::ALIGN_LEFT, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM});
    // W + 16 is just past the right edge, and HideBar sends the frame back to this same place. The
    // light and the portraits are children of the frame and move with it, while the text panel
    // hangs on the bar and is moved and faded separately.
    queenFrame = MakePanel(bottomBar, "queenFrame", "gui/main/queen_frame", W + 16.0f, -320.0f);
    queenLight = MakePanel(queenFrame, "queenLight", "gui/main/queen_light", 32.0f, 40.0f);
    queenLight->SetColor(CLEAR_BLACK);
    for (int i = 0; i < PORTRAITS; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "portrait%02d", i);
        const bool trophy = i >= FIRST_TROPHY_PORTRAIT;
        // Trophy pictures are shown at 192 by 192 and set further into the frame; the mood
        // portraits keep their picture's size at the frame's inner corner, where the light also
        // lies. All start clear, so none shows until a hint picks one.
        portraits[i] = MakePanel(queenFrame, name, PortraitImage(i).GetText(), trophy ? 160.0f : 32.0f,
                                 trophy ? 168.0f : 40.0f);
        if (trophy) {
            portraits[i]->SetSize(192.0f, 192.0f);
        }
        portraits[i]->SetColor(CLEAR_BLACK);
    }
    std::fill(std::begin(hintArtHeld), std::end(hintArtHeld), true);  // given up at the first update
}

// The clock panel at the top.
void cGameInterface::BuildClock() {
    const float halfW = static_cast<float>(width / 2);
    // The panel is centred through the 384 units of its text: with a width of 1600 it spans 608 to
    // 992. At y -257 it waits above the screen.
    clockPanel = MakePanel(this, "clockPanel", "gui/main/time_display", halfW - 192.0f, -257.0f);
    clockText = MakeText(clockPanel, "clockText", "10:00", MAIN_FONT, 0.0f, 8.0f, 384.0f, 72.0f,
                         {56.0f, 64.0f, -0.02f, 0.0f, cText::ALIGN_CENTER, 0x8FFFFFC0u, 0xCFFFC080u});
    clockText->SetOutline();
}

// On the bottom bar: the shop label, the money counter and the start button.
void cGameInterface::BuildMoney() {
    const float halfW = static_cast<float>(width / 2);
    const cTextLook shadowLook{80.0f, 96.0f, -0.02f, 0.0f, cText::ALIGN_LEFT, 0x00000000u, 0x80000000u};
    // The shadow a small drop under the letters: 12 units aside and 8 up it read as a second word.
    shopLabelShadow = MakeText(bottomBar, "shopLabelShadow", Text("GUI_SHOP"), MAIN_FONT,
                               32.0f + MONEY_SHADOW_DX, 44.0f + MONEY_SHADOW_DY, 512.0f, 256.0f, shadowLook);
    // Dark brown at the top, where a clear orange left the word's upper half as pale as the bar under
    // it; the dark red foot as it was.
    shopLabel = MakeText(bottomBar, "shopLabel", Text("GUI_SHOP"), MAIN_FONT, 32.0f, 44.0f, 512.0f, 256.0f,
                         {80.0f, 96.0f, -0.02f, 0.0f, cText::ALIGN_LEFT, SHOP_LABEL_TOP, 0xFF800000u});
    // Made before the money text so that the shadow lies under the letters. The two are separate
    // widgets: each move of one needs the same move of the other with the shadow offset added, as
    // EnterPlay and EnterShop do.
    moneyShadow =
        MakeText(bottomBar, "moneyShadow", "0", MAIN_FONT, 352.0f + MONEY_SHADOW_DX, 64.0f + MONEY_SHADOW_DY,
                 512.0f, 256.0f, {64.0f, 64.0f, -0.02f, 0.0f, cText::ALIGN_LEFT, 0x00000000u, 0x80000000u});
    moneyText = MakeText(bottomBar, "moneyText", "0", MAIN_FONT, 352.0f, 64.0f, 512.0f, 256.0f,
                         {64.0f, 64.0f, -0.02f, 0.0f, cText::ALIGN_LEFT, 0xCFFFFF00u, 0xFF804000u});
    moneyText->SetOutline();
    startButton = MakeButton(bottomBar, "startButton", "GUI_START", halfW - 161.0f, 16.0f, this);
}

// The hover card's title and text, over its rows.
void cGameInterface::BuildTooltipTexts() {
    tooltipTitle = MakeText(this, "tooltipTitle", cString(), MAIN_FONT, 0.0f, 0.0f, 768.0f, 512.0f,
                            {56.0f, 56.0f, -0.02f, 0.0f, cText::ALIGN_LEFT, HUD_PALE_TOP, HUD_PALE_BOTTOM});
    tooltipText = MakeText(this, "tooltipText", cString(), MAIN_FONT, 0.0f, 0.0f, 512.0f, 768.0f, ROW_LOOK);
}

// The icons of a new order and their shadows.
void cGameInterface::BuildOrderIcons() {
    const float halfW = static_cast<float>(width / 2);
    for (int k = 0; k < ORDER_ICONS; ++k) {
        const float x = halfW - 128.0f + 96.0f * static_cast<float>(k);
        // Picture and place are only a start: UpdateOrderDisplay sets both anew for each icon it
        // shows and keeps the others busy.
        orderIconShadow[k] = MakePanel(this, "orderIconShadow", "gui/main/flower_icon_01_a", x, 200.0f);
        orderIconShadow[k]->SetColor(CLEAR_BLACK);
        orderIconShadow[k]->SetBusy(true);
        orderIcon[k] = MakePanel(this, "orderIcon", "gui/main/flower_icon_01_a", x, 200.0f);
        orderIcon[k]->SetColor(CLEAR_WHITE);
        orderIcon[k]->SetBusy(true);
    }
}

cGameInterface::~cGameInterface() {
    world = nullptr;  // the world may be going away: mode 0 must not pause it
    // Does nothing when the mode is already hidden, since SetMode returns at once for the current
    // mode.
    SetMode(MODE_HIDDEN);
    // Out of the layer's lists before the widgets go, so nothing later updates a freed interface.
    if (gInterface) {
        gInterface->RemoveWidget(this);
    }
}

// Numbers below FIRST_TROPHY_PORTRAIT are moods. Above it the trophies of one level follow each
// other, then those of the next: the first gives "trophy_01_01", and the one TROPHIES places
// further gives "trophy_01_02". The zero is part of the text, so both numbers must stay below 10.
// A number out of range gives an empty string.
cString cGameInterface::PortraitImage(int index) {
    if (index < 0 || index >= PORTRAITS) {
        return cString();
    }
    if (index < FIRST_TROPHY_PORTRAIT) {
        return MOOD_PORTRAITS[index];
    }
    const int trophy = (index - FIRST_TROPHY_PORTRAIT) % hud::TROPHIES + 1;
    const int level = (index - FIRST_TROPHY_PORTRAIT) / hud::TROPHIES + 1;
    return "gui/main/trophy_0" + Number(trophy) + "_0" + Number(level);
}

// Minutes are not padded and do not turn into hours: 125 gives "2:05" and 3600 gives "60:00". The
// seconds must not be negative, as the remainder would carry a sign into the second half.
cString cGameInterface::ClockText(int32_t seconds) {
    return Number(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

// The hundredths are cut off before the minutes are split: 8345 is 83 seconds and 45 hundredths,
// shown as "1:23.45".
cString cGameInterface::ChallengeTimeText(int32_t hundredths) {
    const int32_t seconds = hundredths / 100;
    return Number(seconds / 60) + ":" + TwoDigits(seconds % 60) + "." + TwoDigits(hundredths % 100);
}

// The species are listed under two-digit names, so index 3 looks up "03". Null without a game or
// for an index outside the seed kinds, which callers must expect. The flower stays the property of
// the game's list.
ceFlower* cGameInterface::Species(int index) {
    cGame* game = Game();
    if (!game || index < 0 || index >= cLevel::SEED_KINDS) {
        return nullptr;
    }
    return game->GetFlowerSpecies().Find(TwoDigits(index));
}

// Sends the bar and what hangs on it back to their hidden places; the gauge and the queen's frame
// get the coordinates they were built with, so a change there must be made here too. The talk
// panel only fades, because its place depends on the mode and is set by EnterPlay and EnterShop.
void cGameInterface::HideBar() {
    hud::SlideAndSuspend(bottomBar, 0.0f, 1264.0f, 1.0f);
    hud::Slide(coinGauge, -256.0f, -64.0f, 1.0f);
    hud::Slide(coinGaugeTop, -256.0f, -320.0f, 1.0f);
    hud::Slide(coinLight, -256.0f, -192.0f, 1.0f);
    hud::Slide(queenFrame, static_cast<float>(width) + 16.0f, -320.0f, 1.0f);
    hud::Fade(queenTextPanel, CLEAR_WHITE, 1.0f);
    hud::Fade(queenText, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 1.0f);
}

void cGameInterface::HideHud() {
    HideBar();
    hud::SlideAndSuspend(shopLabel, -256.0f, 44.0f, 1.0f);
    hud::SlideAndSuspend(shopLabelShadow, -256.0f + MONEY_SHADOW_DX, 44.0f + MONEY_SHADOW_DY, 1.0f);
}

// Brings back what HideBar moved, but not the talk panel and its text, which stay faded: the bar
// may return while the queen has nothing to say.
void cGameInterface::ShowPlayBar() {
    hud::Slide(bottomBar, 0.0f, BAR_SHOWN_Y, 1.0f);
    hud::Slide(coinGauge, 0.0f, -64.0f, 1.0f);
    hud::Slide(coinGaugeTop, 0.0f, -320.0f, 1.0f);
    hud::Slide(coinLight, 0.0f, -192.0f, 1.0f);
    hud::Slide(queenFrame, static_cast<float>(width) - 447.0f, -320.0f, 1.0f);
}

// Does the entry work of a mode, then stores it. Asking for the current mode does nothing, so
// timers and slides are not restarted. Some modes only lead on to the next: start gives way after
// 2 seconds to the second start mode and that after 1 second to play, so play begins 3 seconds of
// running world time after the start.
void cGameInterface::SetMode(int m) {
    const int old = mode.load();
    if (m == old) {
        return;
    }
    switch (m) {
        case MODE_HIDDEN:
        case MODE_MENUS:
            // Comes before HideHud on purpose. The stored mode is still the old one here, so when
            // play is left under the letterbox this call slides the play bar in, and HideHud must
            // have the last word to send it out again.
            SetLetterbox(false, false);
            nextModeDelay = 0.0f;
            // Keeps the mode that was left. With the delay at zero, Update does not switch back to
            // it by itself.
            nextMode = old;
            SetTooltipTitle(cString());
            if (world) {
                // A paused world also stops the follow-up countdown in Update. Nothing else in
                // this switch lifts the pause.
                world->SetPaused(true);
            }
            HideHud();
            break;
        case MODE_START:
            FollowUp(MODE_START2, 2.0f);
            for (int& value : trophyValues) {
                value = -1;
            }
            EmptyHintBox();
            SetTooltipTitle(cString());
            LoadPowerUpTextures();
            break;
        case MODE_START2:
            FollowUp(MODE_PLAY, 1.0f);
            break;
        case MODE_PLAY:
            EnterPlay();
            break;
        case MODE_RESULT:
            FollowUp(MODE_MENUS, 8.0f);
            break;
        case MODE_SHOP:
            EnterShop();
            break;
        // A number without a case is still stored as the mode, just without entry work.
        default:
            break;
    }
    // Stored last, so everything called above, SetLetterbox above all, still sees the mode being
    // left. Storing it earlier would change which bar those calls move.
    mode.store(m);
}

void cGameInterface::LoadPowerUpTextures() {
    static const char* const PICTURES[] = {"point_01", "point_02", "point_03", "point_04", "hud_01",
                                           "hud_02",   "hud_03",   "hud_04",   "hud_00"};
    for (const char* word : POWERUP_WORDS) {
        for (const char* picture : PICTURES) {
            // Each picture is set on slot 0 only to have it loaded before play begins; otherwise
            // the first showing of a power-up would have to wait for its file.
            powerUpSlot[0]->SetImage(cString("gui/main/hidden_") + word + picture);
        }
    }
    powerUpSlot[0]->SetSize(256.0f, 256.0f);  // the slot keeps the size it was made with
    // Slot 0's picture is now the warm-up's last: every slot takes its own again in play.
    for (int& type : slotTypes) {
        type = -1;
    }
}

void cGameInterface::EnterPlay() {
    const float halfW = static_cast<float>(width / 2);
    // Under the letterbox the bar stays out. SetLetterbox brings it in when the bars leave, since
    // the mode is play by then.
    if (!letterboxOn) {
        ShowPlayBar();
    }
    // Undoes the smaller size the shop gave the talk panel, before the panel is slid to its place
    // in play.
    SizeTalk(1.0f);
    hud::Slide(queenTextPanel, static_cast<float>(width) - 1344.0f, PLAY_TALK_Y, 1.0f);
    // The coin icon and the money go to y 192, below the bar's 128 units and so out of sight;
    // EnterShop raises them to 64 again.
    hud::Slide(coinIcon, 288.0f, 192.0f, 1.0f);
    hud::Slide(moneyText, 352.0f, 192.0f, 1.0f);
    hud::Slide(moneyShadow, 352.0f + MONEY_SHADOW_DX, 192.0f + MONEY_SHADOW_DY, 1.0f);
    levelWon = false;
    for (ciImagePanel* coin : coins) {
        hud::Place(coin, 64.0f, -72.0f);
        hud::Set(coin, CLEAR_WHITE);
    }
    hud::Place(goalArrow, -16.0f, 392.0f);
    goalLabelTimer = 4.0f;
    if (cLevel* level = RunningLevel()) {
        // A level resumed from a save keeps the money already earned in it; a fresh one starts
        // from zero.
        if (!level->IsFromSave()) {
            level->SetProperty("LevelMoney", 0, 0.0f);
        }
        const float goal = level->GetProperty("MoneyGoal");
        const float expert = level->GetProperty("MoneyExpert");
        // The gauge is 200 units tall for the expert sum; without a positive expert sum the arrow
        // stands at the top rather than at an undefined place.
        const float arrowY = expert > 0.0f ? 392.0f - 200.0f * goal / expert : 192.0f;
        // The arrow waits a second at the foot and then rises for two: a goal of 300 with an
        // expert sum of 500 stops at 392 - 120 = 272. The test for a finite number catches a
        // quotient that overflows or is not a number, which would otherwise reach the slide as a
        // position.
        hud::Slide(goalArrow, -16.0f, std::isfinite(arrowY) ? arrowY : 192.0f, 2.0f, 1.0f);
        goalLabel->SetText(Text("GUI_GOAL") + ":\n#Ca#ca$" + Number(TruncateToInt(goal)));
        expertLabel->SetText(Text("GUI_EXPERT") + ":\n#Ca#ca$" + Number(TruncateToInt(expert)));
    }
    displayedMoney = 0.0f;
    coinTimer = 0.0f;
    coinCount = 0;
    hud::Slide(shopLabel, -256.0f, 44.0f, 1.0f);
    hud::Slide(shopLabelShadow, -256.0f + MONEY_SHADOW_DX, 44.0f + MONEY_SHADOW_DY, 1.0f);
    hud::Slide(startButton, halfW - 161.0f, 256.0f, 1.0f);
}

void cGameInterface::EnterShop() {
    const float W = static_cast<float>(width);
    // The first step, for the same reason as in the hidden modes: coming from play under the
    // letterbox it slides the play bar and gauge in, and the slides below then send the gauge out.
    SetLetterbox(false, false);
    cGame* game = Game();
    if (cProfile* profile = game ? game->GetCurrentProfile() : nullptr) {
        // The counter jumps straight to the profile's total instead of running up from the level's
        // sum. Without a profile it keeps its last value.
        displayedMoney = profile->GetProperty("TotalMoney");
    }
    hud::Slide(bottomBar, 0.0f, BAR_SHOWN_Y, 2.0f);
    hud::Slide(shopLabel, 32.0f, SHOP_LABEL_Y, 1.0f);
    hud::Slide(shopLabelShadow, 32.0f + MONEY_SHADOW_DX, SHOP_LABEL_Y + MONEY_SHADOW_DY, 1.0f);
    hud::Slide(coinGauge, -256.0f, -64.0f, 1.0f);
    hud::Slide(coinGaugeTop, -256.0f, -320.0f, 1.0f);
    hud::Slide(coinLight, -256.0f, -192.0f, 1.0f);
    hud::Slide(startButton, static_cast<float>(width / 2) - 161.0f, 16.0f, 1.0f);
    // The queen's line given before the shop opens is said over the bar, her frame in, clear of the
    // start button; without one her frame leaves as in play's hidden modes.
    if (hintState != 0 || IsHintQueued()) {
        ShowShopTalk();
    } else {
        hud::Slide(queenFrame, W + 16.0f, -320.0f, 1.0f);
    }
    const float scale = SHOP_TALK_SCALE;
    SizeTalk(scale);
    // The panel shrinks towards its lower right corner: x keeps the right edge TALK_RIGHT from the
    // screen's edge, and y adds the height lost, so the lower edge stays put. At a scale of 0.75,
    // a quarter of the height is added to y.
    hud::Slide(queenTextPanel, W - TALK_RIGHT - TALK_WIDTH * scale,
               SHOP_TALK_Y + TALK_HEIGHT * (1.0f - scale), 1.0f);
    hud::Slide(coinIcon, 288.0f, 64.0f, 1.0f);
    hud::Slide(moneyText, 352.0f, 64.0f, 1.0f);
    hud::Slide(moneyShadow, 352.0f + MONEY_SHADOW_DX, 64.0f + MONEY_SHADOW_DY, 1.0f);
    if (hintState == 0 && !IsHintQueued()) {
        hud::Fade(queenTextPanel, CLEAR_WHITE, 1.0f);
        hud::Fade(queenText, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 1.0f);
    }
}

void cGameInterface::ShowShopTalk() {
    hud::Slide(queenFrame, static_cast<float>(width) - 447.0f, -320.0f, 1.0f);
}

// Scales the panel, the text's place and area and its letters together, so the lines break as at
// full size. The numbers are those of BuildHintBox and must change with them; a scale of 0.5 gives
// 26-unit letters in an area of 264 by 192.
void cGameInterface::SizeTalk(float scale) {
    if (queenTextPanel->GetSprite()->GetTexture(0, 0)) {  // a missing picture stays unshown
        queenTextPanel->SetSize(TALK_WIDTH * scale, TALK_HEIGHT * scale);
    }
    queenText->SetIPosition(240.0f * scale, 64.0f * scale);
    queenText->SetSize(528.0f * scale, 384.0f * scale);
    queenText->SetGlyphSize(52.0f * scale, 52.0f * scale);
}

// Moves the bars, the skip button and, in play, the bottom bar. A call for the state already asked
// for returns before looking at the immediate flag, so it cannot hurry bars that are still
// sliding.
void cGameInterface::SetLetterbox(bool on, bool immediate) {
    if (on == letterboxOn) {
        return;
    }
    letterboxOn = on;
    const float skipX = static_cast<float>(width) - 384.0f;
    if (on) {
        if (immediate) {
            hud::Place(letterboxTop, 0.0f, -8.0f);
            hud::Place(letterboxBottom, 0.0f, 1072.0f);
            hud::Set(letterboxTop, BAR_BLACK);
            hud::Set(letterboxBottom, BAR_BLACK);
        } else {
            hud::Slide(letterboxTop, 0.0f, -8.0f, 2.0f);
            hud::Slide(letterboxBottom, 0.0f, 1072.0f, 2.0f);
            hud::Fade(letterboxTop, BAR_BLACK, 2.0f);
            hud::Fade(letterboxBottom, BAR_BLACK, 2.0f);
        }
    } else if (immediate) {
        hud::Place(letterboxTop, 0.0f, -144.0f);
        hud::Place(letterboxBottom, 0.0f, 1216.0f);
        hud::Set(letterboxTop, CLEAR_BLACK);
        hud::Set(letterboxBottom, CLEAR_BLACK);
    } else {
        // The bars wait one second and then slide for two, while the colour fades over three, so
        // both end together.
        hud::Slide(letterboxTop, 0.0f, -144.0f, 2.0f, 1.0f);
        hud::Slide(letterboxBottom, 0.0f, 1216.0f, 2.0f, 1.0f);
        hud::Fade(letterboxTop, CLEAR_BLACK, 3.0f);
        hud::Fade(letterboxBottom, CLEAR_BLACK, 3.0f);
    }

    const int current = mode.load();
    cLevel* level = RunningLevel();
    // In these cases the skip button is not moved in either direction: it stays where it is on the
    // lower bar and goes in or out only with that bar.
    const bool skipStays = current == MODE_RESULT || (level && level->GetName() == LAST_LEVEL);
    if (!skipStays) {
        if (on) {
            // The button comes later than the bars even when they appear at once: it starts after
            // 2 seconds, or 2.5 with sliding bars, and needs 2 more to arrive.
            hud::Slide(skipButton, skipX, 0.0f, 2.0f, immediate ? 2.0f : 2.5f);
        } else if (immediate) {
            hud::Place(skipButton, skipX, 144.0f);
        } else {
            hud::Slide(skipButton, skipX, 144.0f, 2.0f);
        }
    }

    if (current == MODE_PLAY) {
        if (on) {
            HideBar();
        } else {
            ShowPlayBar();
        }
    }
}

void cGameInterface::Fade(uint32_t colour, float seconds) {
    if (seconds == 0.0f) {
        // At once: a fade still running from an earlier line must not take the colour back.
        fadePanel->StopFade();
        hud::Set(fadePanel, colour);
        return;
    }
    hud::Fade(fadePanel, colour, seconds);
}

// Shows up to three flower kinds, with -1 for an empty place. The gaps are closed first: 2, -1, 5
// becomes two icons, at 80 units left and 16 units right of the middle. The pictures count from 1,
// so kind 2 shows flower_icon_03_a.
void cGameInterface::UpdateOrderDisplay(int kind0, int kind1, int kind2) {
    orderKinds[0] = kind0;
    orderKinds[1] = kind1;
    orderKinds[2] = kind2;
    int shown[ORDER_ICONS];
    int count = 0;
    for (int kind : orderKinds) {
        if (kind != -1) {
            shown[count++] = kind;
        }
    }
    // The row is chosen by the number of icons, which stand 96 units apart. The first row only
    // keeps the count usable as an index; with no icons nothing is read from it.
    static const float LEFT[ORDER_ICONS + 1][ORDER_ICONS] = {
        {0.0f, 0.0f, 0.0f}, {-32.0f, 0.0f, 0.0f}, {-80.0f, 16.0f, 0.0f}, {-128.0f, -32.0f, 64.0f}};
    const float halfW = static_cast<float>(width / 2);
    for (int k = 0; k < ORDER_ICONS; ++k) {
        if (k >= count) {
            orderIcon[k]->SetBusy(true);
            orderIconShadow[k]->SetBusy(true);
            continue;
        }
        const cString image = "gui/main/flower_icon_0" + Number(shown[k] + 1) + "_a";
        const float x = halfW + LEFT[count][k];
        orderIcon[k]->SetImage(image);
        orderIcon[k]->SetBusy(false);
        // Set to clear before the fade, so an icon still visible from the last order starts afresh
        // instead of carrying on from its old colour.
        hud::Set(orderIcon[k], CLEAR_WHITE);
        hud::Fade(orderIcon[k], 0xFFFFFFFFu, 2.0f);
        hud::Place(orderIcon[k], x, ORDER_ICON_Y);
        orderIconShadow[k]->SetImage(image);
        orderIconShadow[k]->SetBusy(false);
        hud::Set(orderIconShadow[k], CLEAR_BLACK);
        hud::Fade(orderIconShadow[k], 0x80000000u, 2.0f);
        hud::Place(orderIconShadow[k], x + 6.0f, ORDER_ICON_Y + 4.0f);
        hud::Slide(orderIcon[k], 64.0f, 850.0f, 2.0f, 5.5f);
        hud::Slide(orderIconShadow[k], 64.0f, 850.0f, 2.0f, 5.5f);
    }
    // Update starts the fade-out when this runs out. The icons begin their slide to the lower left
    // at 5.5 seconds and would arrive at 7.5, but they are gone by 6.7, so they vanish on the way.
    orderIconTimer = 4.7f;
}

// Returns -1 for null and for any widget that is no slot, so callers can use a result of 0 or more
// as the test for a slot.
int cGameInterface::SlotOf(const cInterfaceObject* sender) const {
    for (int k = 0; k < POWERUP_SLOTS; ++k) {
        if (sender && sender == powerUpSlot[k]) {
            return k;
        }
    }
    return -1;
}

void cGameInterface::HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y,
                                 int value) {
    (void)ownerId;
    const int current = mode.load();
    const int slot = SlotOf(sender);
    if (code == EVENT_MOUSEDOWN || code == EVENT_MOUSEUP) {
        cEventHandler* handler = GetEventHandler();
        // Presses and releases on a slot are passed on to the interface's own handler, in play
        // only. The comparison with this object keeps the call from coming straight back here
        // without end.
        if (current == MODE_PLAY && slot >= 0 && handler && handler != this) {
            handler->HandleEvent(sender, code, 0, x, y, value);
        }
        return;
    }
    if (code != EVENT_CLICK) {
        return;
    }
    if (current == MODE_SHOP && sender && sender == startButton) {
        SetMode(MODE_PLAY);
        return;
    }
    if (current != MODE_PLAY) {
        return;
    }
    cLevel* level = RunningLevel();
    if (!level) {
        return;
    }
    if (slot >= 0) {
        float found = 0.0f;
        for (int j = 0; j < POWERUP_PICKUPS; ++j) {
            // The property name is the slot followed by the piece, so piece 3 of slot 1 is
            // "PowerUpFound13".
            found += level->GetProperty("PowerUpFound" + Number(slot) + Number(j));
        }
        // Every piece must be found. The half leaves room for inexact sums: with four pieces
        // counted as 1 each, four pass 3.5 and three do not.
        if (found > POWERUP_PICKUPS - 0.5f) {
            level->UsePowerUp(slot);
        }
    } else if (sender && sender == skipButton) {
        level->RequestSkip();
    }
}

void cGameInterface::PlayEffect(const char* name, float volume) {
    if (gSoundManager) {
        gSoundManager->PlaySound(name, volume, 0.0f, 1.0f, false);
    }
}

void cGameInterface::Update(float dt, float modelDt) {
    // Zero means no order is showing. The timer is put back to exactly zero when it runs out, so
    // the fades start once and not on each later frame. It counts down even without a level or
    // profile.
    if (orderIconTimer != 0.0f) {
        orderIconTimer -= dt;
        if (orderIconTimer <= 0.0f) {
            orderIconTimer = 0.0f;
            for (int k = 0; k < ORDER_ICONS; ++k) {
                hud::Fade(orderIcon[k], CLEAR_WHITE, 2.0f);
                hud::Fade(orderIconShadow[k], CLEAR_BLACK, 1.5f);
            }
        }
    }
    cGame* game = Game();
    cLevel* level = game ? game->GetCurrentLevel() : nullptr;
    cProfile* profile = game ? game->GetCurrentProfile() : nullptr;
    // The HUD's own logic needs all three. Without them only the order timer above and the base
    // class's step below run, so slides and fades already begun can still finish.
    if (world && level && profile) {
        const cVector pointer = world->GetMousePosition();
        const float px = pointer.x;
        const float py = pointer.y;
        cInterfaceObject* hovered = gInterface ? gInterface->FindWidgetAt(true) : nullptr;
        HoldClosingLevel(level);
        BlinkStartButton(hovered);
        WatchTrophies(level, profile);
        const int32_t day = Whole(level->GetProperty("DayTime"));
        const bool challenge = level->GetStringProperty("Type") == CHALLENGE;
        UpdateClock(level, day, challenge);
        WarnOrEndDay(level, profile, day, challenge);
        UpdateGoalLabels(level, dt, px, py);
        for (int k = 0; k < POWERUP_SLOTS; ++k) {
            UpdatePowerUpSlot(k, level, hovered, dt, px, py);
            StepHintBox(dt);
        }
        HoldForTrophyLine(dt);
        UpdateMoney(level, profile, dt, day, challenge);
        UpdateCoins(level, dt);
        UpdateCarriedSeed(px, py);
        // The card is laid out at the pointer first: the pop-ups then keep clear of it.
        UpdateTooltips(hovered, dt, px, py);
        KeepWorldTextsClear();
        KeepPopUpsClear();
        if (gRenderer) {
            gRenderer->ResetStatistics();
        }
        // The follow-up counts only while the world runs.
        if (!world->IsPaused() && nextModeDelay != 0.0f) {
            nextModeDelay -= dt;
            if (nextModeDelay <= 0.0f) {
                // Cleared before SetMode, because entering a mode may set a new delay: the first
                // start mode leads to the second, which asks for another second. Clearing it
                // afterwards would break that chain.
                nextModeDelay = 0.0f;
                SetMode(nextMode);
            }
        }
        runTime += dt;
        // One pulse of the light lasts 4 seconds. Its alpha swings by 96 around 159, from 63 to
        // 255, and so stays within a byte; at 1 second it is at its brightest and at 3 at its
        // dimmest.
        const int c = TruncateToInt(96.0f * Sin(PI * runTime / 2.0f));
        hud::Set(coinLight, WithAlpha(159 + c));
        WobblePortrait();
        StoreHintArt();
    }
    cInterfaceObject::Update(dt, modelDt);
}
