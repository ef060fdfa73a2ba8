// cGameInterface: the HUD's widgets, its display modes with their timed follow-ups, the letterbox,
// the fade, the order icons, the events of its buttons and slots, the queen's hint box, and the
// per-frame status: clock, money counter, coin gauge, power-up slots, trophies, the end of a level
// and the tooltips.
#include "game/cGameInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cConsole.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "entities/EntityCast.h"
#include "entities/ceBug.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceTextHolder.h"
#include "game/HudTerms.h"
#include "game/LevelNames.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cProfile.h"
#include "game/cScriptedClick.h"
#include "gui/GuiImage.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/Clock.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

namespace {

constexpr uint32_t BAR_BLACK = 0xAF000000u;
constexpr uint32_t PORTRAIT_SHOWN = 0xCFFFFFFFu;
constexpr uint32_t LIGHT_SHOWN = 0x9FFFFFFFu;
const char* const MAIN_FONT = "menufont_01";
const char* const BUTTON_IMAGE = "gui/menu/menu_popup_button_dir";

const char* const MOOD_PORTRAITS[cGameInterface::FIRST_TROPHY_PORTRAIT] = {
    "gui/main/queen_explanatory", "gui/main/queen_friendly", "gui/main/queen_furious",
    "gui/main/queen_rueful",      "gui/main/queen_whatsup",  "gui/main/bug_bumblebee",
    "gui/main/bug_caterpillar",   "gui/main/bug_runner",
};
const char* const POWER_UP_WORDS[cGameInterface::POWER_UP_TYPES] = {"rain_",  "speed_", "pesticide_",
                                                                    "money_", "time_",  "seeds_"};
const char* const TROPHY_LEVEL_WORDS[hud::TROPHY_LEVELS] = {"TROPHY_NEWBRONZE", "TROPHY_NEWSILVER",
                                                            "TROPHY_NEWGOLD"};
const char* const POWER_UP_TITLES[cGameInterface::POWER_UP_TYPES] = {
    "POWERUP_RAIN", "POWERUP_SPEED", "POWERUP_PESTICIDE", "POWERUP_MONEY", "POWERUP_TIME", "POWERUP_SEED"};
const char* const TOOLTIP_ICONS[cGameInterface::TOOLTIP_ROWS] = {
    "gui/main/drop_a_a",  "gui/main/compost_sp_a", "gui/main/flower_icon_00_a",
    "Particles/nectar_a", "Particles/seeds_a",     "gui/main/coin_sp_a"};
const char* const MIX_ICON = "gui/main/flower_icon_00_a";
const char* const CHALLENGE = "challenge";
constexpr int SEEDS_ICON = 4;
constexpr int JAR_LAYERS = 5;
constexpr uint32_t EMPTY_LAYER = 0x80808080u;
constexpr uint32_t FILLED_LAYER = 0xCFFFFFFFu;

cString Text(const char* id) {
    return gInterpreter ? gInterpreter->GetText(id) : cString();
}

cString Number(int32_t n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(n));
    return cString(digits);
}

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

struct cTextLook {
    float glyphWidth, glyphHeight, spacing, lineSpacing;
    int alignment;
    uint32_t top, bottom;
};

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

bool IsPortrait(int index) {
    return index >= 0 && index < cGameInterface::PORTRAITS;
}

cString TwoDigits(int32_t n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(n));
    return cString(digits);
}

int32_t Whole(float value) {
    return TruncateToInt(value);
}

// The text id named by a module's text property, as the player reads it.
cString TextOf(cModule* module, const char* property) {
    return Text(module->GetStringProperty(property).GetText());
}

bool IsOneOf(const cString& name, const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (name == names[i]) {
            return true;
        }
    }
    return false;
}

uint32_t WithAlpha(int alpha) {
    return (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
}

// A rectangle of interface units.
constexpr uint32_t TOOLTIP_BACKING_ALPHA = 0xE8u;  // of the card's backing under a fully shown title

struct Area {
    float x0, y0, x1, y1;
    bool Meets(const Area& other) const {
        return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
    }
};

// A hint arrow showing in the world as the screen sees it, in interface units of a screen width
// units wide: its projected point, the interface units per world unit at its depth and its text's
// lines. False for another holder or one out of view.
struct HintView {
    float cx, cy, perUnit;
    int lines, longest;
};

bool ViewHint(const cGameWorld& world, const ceTextHolder* hint, float width, HintView& view) {
    cLayer* layer = world.GetLayer();
    const float screenW = gRenderer ? static_cast<float>(gRenderer->GetScreenWidth()) : 0.0f;
    const float screenH = gRenderer ? static_cast<float>(gRenderer->GetScreenHeight()) : 0.0f;
    if (!hint || !layer || screenW <= 0.0f || screenH <= 0.0f || !hint->text || !hint->inWorld ||
        hint->style != 3 || hint->phase == ceTextHolder::PHASE_IDLE || hint->IsDead()) {
        return false;
    }
    const cVector point = hint->position;  // where it shows, before its rise
    const float depth = (point * layer->GetView()).z;
    int px = 0, py = 0;
    if (!(depth > 0.0f) || !cScriptedClick::Project(world, point, px, py)) {
        return false;
    }
    // Screen units per world unit at that depth (the camera's 60 degrees up and down).
    view.perUnit = cInterface::HEIGHT / (2.0f * depth * std::tan(PI / 6.0f));
    view.cx = static_cast<float>(px) * width / screenW;
    view.cy = static_cast<float>(py) * cInterface::HEIGHT / screenH;
    const cString shown = hint->text->GetText();
    view.lines = 1;
    view.longest = 0;
    int run = 0;
    for (int k = 0; k < shown.GetLength(); ++k) {
        run = shown.GetText()[k] == '\n' ? 0 : run + 1;
        view.lines += shown.GetText()[k] == '\n' ? 1 : 0;
        view.longest = std::max(view.longest, run);
    }
    return true;
}

// The hint's text lines as held, before any shift, with half a glyph to spare around them.
Area HintTextArea(const ceTextHolder& hint, const HintView& view) {
    const float glyph = std::max(hint.glyph, hint.size) * view.perUnit;
    const float lift = (3.5f * hint.size + 2.0f) * view.perUnit;
    const float half = 0.5f * glyph * static_cast<float>(view.longest + 1);
    return {view.cx - half, view.cy - lift - 1.5f * static_cast<float>(view.lines) * glyph - 0.5f * glyph,
            view.cx + half, view.cy - lift + 0.5f * glyph};
}

// Where the hint arrows showing in the world stand on the screen: about each holder's projected
// point, its text's lines at the glyph size and the arrow, sized for their depth, with a glyph to
// spare at the sides and an arrow's length up and down.
std::vector<Area> HintAreas(const cGameWorld& world, float width) {
    std::vector<Area> areas;
    cGroup* group = gInterpreter ? gInterpreter->FindGroupByName("TextHolders") : nullptr;
    if (!group) {
        return areas;
    }
    cNamedList<cModule>& holders = group->GetMembers();
    for (int i = 0; i < holders.GetCount(); ++i) {
        const ceTextHolder* hint = dynamic_cast<const ceTextHolder*>(holders[i]);
        HintView view{};
        if (!ViewHint(world, hint, width, view)) {
            continue;
        }
        const float glyph = std::max(hint->glyph, hint->size) * view.perUnit;
        const float arrow = std::max(hint->arrowHeight, 5.0f * hint->size) * view.perUnit;
        const float half = std::max(0.5f * glyph * static_cast<float>(view.longest), 0.25f * arrow) + glyph;
        areas.push_back({view.cx - half, view.cy - arrow - 1.5f * static_cast<float>(view.lines) * glyph,
                         view.cx + half, view.cy + arrow});
    }
    return areas;
}

// The shift (sideways, down; interface units) that takes the area clear of the frame by the
// shortest way that keeps it on a screen width units wide; none when they do not meet.
void ShiftClear(const Area& area, const Area& frame, float width, float& dx, float& dy) {
    dx = 0.0f;
    dy = 0.0f;
    if (!area.Meets(frame)) {
        return;
    }
    const float ways[4][2] = {{0.0f, frame.y0 - area.y1},
                              {0.0f, frame.y1 - area.y0},
                              {frame.x0 - area.x1, 0.0f},
                              {frame.x1 - area.x0, 0.0f}};
    float best = -1.0f;
    for (const auto& way : ways) {
        const Area moved{area.x0 + way[0], area.y0 + way[1], area.x1 + way[0], area.y1 + way[1]};
        const bool onScreen =
            moved.x0 >= 0.0f && moved.x1 <= width && moved.y0 >= 0.0f && moved.y1 <= cInterface::HEIGHT;
        const float length = std::fabs(way[0]) + std::fabs(way[1]);
        if (onScreen && (best < 0.0f || length < best)) {
            best = length;
            dx = way[0];
            dy = way[1];
        }
    }
}

// The panel's area in interface units, its parents' places added; false when it draws at most
// half opaque or has no size.
bool FrameArea(const ciImagePanel* panel, const cInterfaceObject* top, Area& area) {
    if (!panel || !panel->IsActive() || (panel->GetColor() >> 24) <= 0x80u || panel->GetWidth() <= 0.0f ||
        panel->GetHeight() <= 0.0f) {
        return false;
    }
    float x = 0.0f, y = 0.0f;
    for (const cInterfaceObject* w = panel; w && w != top; w = w->GetParentWidget()) {
        x += w->GetX();
        y += w->GetY();
    }
    area = {x, y, x + panel->GetWidth(), y + panel->GetHeight()};
    return true;
}

}  // namespace

cGameInterface::cGameInterface(cGameWorld* owner)
    : nextMode(0), nextModeDelay(0.0f), runTime(0.0f), displayedMoney(0.0f), hoverTime(0.0f), coinCount(0),
      lastClock(0), coinTimer(0.0f), goalLabelTimer(0.0f),
      tooltipClearTimer(0.0f), pieceStart{}, pieceProgress{}, hintPortrait(-1), pendingPortrait(-1),
      hintState(0), hintTimer(0.0f), clockShown(false),
      tooltipHasCounts(false), trophyValues{-1, -1, -1, -1, -1, -1, -1, -1}, random(plat::GetTickCount()),
      letterboxOn(false), levelWon(false),
      orderIconTimer(0.0f), orderKinds{-1, -1, -1}, slotTypes{-1, -1, -1}, world(owner), width(0),
      mode(MODE_HIDDEN) {
    SetName("GameInterface");
    type = "GAMEINTERFACE";
    className = "GameInterface";
    SetKey(ORDER_KEY);
    SetHitTransparent(false);
    SetOwnerId(0);
    const int guiWidth = gRenderer ? gRenderer->GetGuiWidth() : 0;
    width = guiWidth > 0 ? guiWidth : static_cast<int>(cInterface::DEFAULT_WIDTH);
    const float W = static_cast<float>(width);
    const float halfW = static_cast<float>(width / 2);
    SetRect(0.0f, 0.0f, W, SCREEN_HEIGHT);

    const cTextLook rowLook{40.0f, 40.0f, 0.01f, -0.3f, cText::ALIGN_LEFT, HUD_PALE_TOP, HUD_PALE_BOTTOM};
    const cTextLook labelLook{
        36.0f, 36.0f, -0.02f, -0.2f, cText::ALIGN_LEFT, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM};

    // Drawn before the card's texts and icons: a dark backing that lets them read on any field.
    tooltipBacking = MakePanel(this, "tooltipBacking", "gui/main/maingui_black", 0.0f, 0.0f);
    tooltipBacking->SetColor(CLEAR_BLACK);
    tooltipBacking->SetHitTransparent(true);
    for (int i = 0; i < TOOLTIP_ROWS; ++i) {
        tooltipCounts[i] = MakeText(this, "tooltipCounts", "x1", MAIN_FONT, 0.0f, 0.0f, 0.0f, 0.0f, rowLook);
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

    carriedSeedIcon = MakePanel(this, "carriedSeedIcon", nullptr, 0.0f, 0.0f);
    carriedSeedIcon->SetColor(0xAFFFFFFFu);
    carriedSeedIcon->SetBusy(true);

    fadePanel = MakePanel(this, "fadePanel", nullptr, 0.0f, 0.0f);
    fadePanel->SetSize(W + 1.0f, 1201.0f);
    fadePanel->SetColor(CLEAR_BLACK);

    letterboxTop = MakePanel(this, "letterboxTop", "gui/main/maingui_black", 0.0f, -144.0f);
    letterboxTop->SetSize(W + 1.0f, 136.0f);
    letterboxTop->SetColor(CLEAR_BLACK);
    letterboxBottom = MakePanel(this, "letterboxBottom", "gui/main/maingui_black", 0.0f, 1264.0f);
    letterboxBottom->SetSize(W + 1.0f, 136.0f);
    letterboxBottom->SetColor(CLEAR_BLACK);
    skipButton = MakeButton(letterboxBottom, "skipButton", "GUI_SKIP", W - 384.0f, 144.0f, this);

    bottomBar = MakePanel(this, "bottomBar", "gui/main/bottom_bar", 0.0f, 1216.0f);
    bottomBar->SetSize(W + 1.0f, 128.0f);
    bottomBar->GetSprite()->SetMaterialByName(0, cString("SYSTEM/blendedguiwrap"));
    bottomBar->GetSprite()->SetTextureRect(0.0f, 0.05f, (W + 1.0f) / 512.0f, 1.0f);  // repeats sideways
    bottomBar->SetColor(0xC0FFFFFFu);
    coinIcon = MakePanel(bottomBar, "coinIcon", "gui/main/coin_sp_a", 288.0f, 64.0f);
    coinGauge = MakePanel(bottomBar, "coinGauge", "gui/main/coin_feeder_down", -256.0f, -64.0f);
    for (int i = 0; i < COINS; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "coin%02d", i);
        coins[i] = MakePanel(coinGauge, name, "gui/main/coin", 64.0f, 128.0f - 10.0f * static_cast<float>(i));
    }
    coinGaugeTop = MakePanel(bottomBar, "coinGaugeTop", "gui/main/coin_feeder_up", -256.0f, -320.0f);
    expertLabel = MakeText(coinGaugeTop, "expertLabel", Text("GUI_EXPERT"), MAIN_FONT, 176.0f, 168.0f, 384.0f,
                           64.0f, labelLook);
    goalArrow = MakePanel(coinGaugeTop, "goalArrow", "gui/main/arrow_coin", 0.0f, 328.0f);
    goalLabel = MakeText(goalArrow, "goalLabel", Text("GUI_GOAL"), MAIN_FONT, 192.0f, 10.0f, 384.0f, 64.0f,
                         labelLook);
    coinLight = MakePanel(bottomBar, "coinLight", "gui/main/coin_light", -256.0f, -192.0f);

    for (int k = 0; k < SLOTS; ++k) {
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
        for (int j = 0; j < 4; ++j) {
            cSprite* piece = NEW cSprite();
            piece->SetSize(256.0f, 256.0f);
            piece->SetColor(CLEAR_WHITE);
            piece->SetMaterialByName(0, cString("SYSTEM/blendedgui"));
            piece->SetPosition(0.0f, 0.0f, 0.0f);
            piece->Build();
            powerUpSlot[k]->AddModel(piece);
            powerUpPiece[4 * k + j] = piece;
        }
    }

    queenTextPanel = MakePanel(bottomBar, "queenTextPanel", "gui/main/queen_text", W - 1344.0f, -128.0f);
    queenTextPanel->SetColor(CLEAR_WHITE);
    queenText =
        MakeText(queenTextPanel, "queenText", cString(), "menufont_02", 240.0f, 64.0f, 528.0f, 384.0f,
                 {52.0f, 52.0f, -0.02f, -0.3f, cText::ALIGN_LEFT, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM});
    queenFrame = MakePanel(bottomBar, "queenFrame", "gui/main/queen_frame", W + 16.0f, -320.0f);
    queenLight = MakePanel(queenFrame, "queenLight", "gui/main/queen_light", 32.0f, 40.0f);
    queenLight->SetColor(CLEAR_BLACK);
    for (int i = 0; i < PORTRAITS; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "portrait%02d", i);
        const bool trophy = i >= FIRST_TROPHY_PORTRAIT;
        portraits[i] = MakePanel(queenFrame, name, PortraitImage(i).GetText(), trophy ? 160.0f : 32.0f,
                                 trophy ? 168.0f : 40.0f);
        if (trophy) {
            portraits[i]->SetSize(192.0f, 192.0f);
        }
        portraits[i]->SetColor(CLEAR_BLACK);
    }

    clockPanel = MakePanel(this, "clockPanel", "gui/main/time_display", halfW - 192.0f, -257.0f);
    clockText = MakeText(clockPanel, "clockText", "10:00", MAIN_FONT, 0.0f, 8.0f, 384.0f, 72.0f,
                         {56.0f, 64.0f, -0.02f, 0.0f, cText::ALIGN_CENTER, 0x8FFFFFC0u, 0xCFFFC080u});
    const cTextLook shadowLook{80.0f, 96.0f, -0.02f, 0.0f, cText::ALIGN_LEFT, 0x00000000u, 0x80000000u};
    shopLabelShadow = MakeText(bottomBar, "shopLabelShadow", Text("GUI_SHOP"), MAIN_FONT, 44.0f, 36.0f,
                               512.0f, 256.0f, shadowLook);
    shopLabel = MakeText(bottomBar, "shopLabel", Text("GUI_SHOP"), MAIN_FONT, 32.0f, 44.0f, 512.0f, 256.0f,
                         {80.0f, 96.0f, -0.02f, 0.0f, cText::ALIGN_LEFT, 0x20FFC000u, 0xFF800000u});
    moneyShadow = MakeText(bottomBar, "moneyShadow", "0", MAIN_FONT, 364.0f, 56.0f, 512.0f, 256.0f,
                           {64.0f, 64.0f, -0.02f, 0.0f, cText::ALIGN_LEFT, 0x00000000u, 0x80000000u});
    moneyText = MakeText(bottomBar, "moneyText", "0", MAIN_FONT, 352.0f, 64.0f, 512.0f, 256.0f,
                         {64.0f, 64.0f, -0.02f, 0.0f, cText::ALIGN_LEFT, 0xCFFFFF00u, 0xFF804000u});
    startButton = MakeButton(bottomBar, "startButton", "GUI_START", halfW - 161.0f, 16.0f, this);
    tooltipTitle = MakeText(this, "tooltipTitle", cString(), MAIN_FONT, 0.0f, 0.0f, 768.0f, 512.0f,
                            {56.0f, 56.0f, -0.02f, 0.0f, cText::ALIGN_LEFT, HUD_PALE_TOP, HUD_PALE_BOTTOM});
    tooltipText = MakeText(this, "tooltipText", cString(), MAIN_FONT, 0.0f, 0.0f, 512.0f, 768.0f, rowLook);
    for (int k = 0; k < ORDER_ICONS; ++k) {
        const float x = halfW - 128.0f + 96.0f * static_cast<float>(k);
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
    SetMode(MODE_HIDDEN);
    // Out of the layer's lists before the widgets go, so nothing later updates a freed interface.
    if (gInterface) {
        gInterface->RemoveWidget(this);
    }
}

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

cString cGameInterface::ClockText(int32_t seconds) {
    return Number(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

cString cGameInterface::ChallengeTimeText(int32_t hundredths) {
    const int32_t seconds = hundredths / 100;
    return Number(seconds / 60) + ":" + TwoDigits(seconds % 60) + "." + TwoDigits(hundredths % 100);
}

ceFlower* cGameInterface::Species(int index) {
    cGame* game = Game();
    if (!game || index < 0 || index >= cLevel::SEED_KINDS) {
        return nullptr;
    }
    return game->GetFlowerSpecies().Find(TwoDigits(index));
}

cString cGameInterface::HintText(int portrait, const cString& textId) {
    const cString main = gInterpreter ? gInterpreter->GetText(textId) : cString();
    if (portrait < FIRST_TROPHY_PORTRAIT || portrait >= PORTRAITS) {
        return main;  // a mood, a pest, or an index outside the pictures: the text alone
    }
    const int trophy = (portrait - FIRST_TROPHY_PORTRAIT) % hud::TROPHIES;
    const int level = (portrait - FIRST_TROPHY_PORTRAIT) / hud::TROPHIES;
    const int32_t threshold = hud::TrophyThreshold(trophy, level);
    return Text(TROPHY_LEVEL_WORDS[level]) + " " + Text(("TROPHY_NAME_0" + Number(trophy + 1)).GetText()) +
           "\n\n" + hud::FormatInts(main, &threshold, 1);
}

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
    hud::SlideAndSuspend(shopLabelShadow, -244.0f, 36.0f, 1.0f);
}

void cGameInterface::ShowPlayBar() {
    hud::Slide(bottomBar, 0.0f, 1075.0f, 1.0f);
    hud::Slide(coinGauge, 0.0f, -64.0f, 1.0f);
    hud::Slide(coinGaugeTop, 0.0f, -320.0f, 1.0f);
    hud::Slide(coinLight, 0.0f, -192.0f, 1.0f);
    hud::Slide(queenFrame, static_cast<float>(width) - 447.0f, -320.0f, 1.0f);
}

void cGameInterface::SetMode(int m) {
    const int old = mode.load();
    if (m == old) {
        return;
    }
    switch (m) {
        case MODE_HIDDEN:
        case MODE_MENUS:
            SetLetterbox(false, false);
            nextModeDelay = 0.0f;
            nextMode = old;
            SetTooltipTitle(cString());
            if (world) {
                world->SetPaused(true);
            }
            HideHud();
            break;
        case MODE_START:
            FollowUp(MODE_START2, 2.0f);
            for (int& value : trophyValues) {
                value = -1;
            }
            hintState = 0;
            hintTimer = 0.0f;
            hintPortrait = -1;
            pendingPortrait = -1;
            hintTextId = cString();
            pendingHintId = cString();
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
        default:
            break;
    }
    mode.store(m);
}

void cGameInterface::LoadPowerUpTextures() {
    static const char* const PICTURES[] = {"point_01", "point_02", "point_03", "point_04", "hud_01",
                                           "hud_02",   "hud_03",   "hud_04",   "hud_00"};
    for (const char* word : POWER_UP_WORDS) {
        for (const char* picture : PICTURES) {
            powerUpSlot[0]->SetImage(cString("gui/main/hidden_") + word + picture);
        }
    }
    powerUpSlot[0]->SetSize(256.0f, 256.0f);  // the slot keeps the size it was made with
}

void cGameInterface::EnterPlay() {
    const float halfW = static_cast<float>(width / 2);
    if (!letterboxOn) {
        ShowPlayBar();
    }
    hud::Slide(coinIcon, 288.0f, 192.0f, 1.0f);
    hud::Slide(moneyText, 352.0f, 192.0f, 1.0f);
    hud::Slide(moneyShadow, 364.0f, 184.0f, 1.0f);
    levelWon = false;
    for (ciImagePanel* coin : coins) {
        hud::Place(coin, 64.0f, -72.0f);
        hud::Set(coin, CLEAR_WHITE);
    }
    hud::Place(goalArrow, -16.0f, 392.0f);
    goalLabelTimer = 4.0f;
    if (cLevel* level = RunningLevel()) {
        if (!level->IsFromSave()) {
            level->SetProperty("LevelMoney", 0, 0.0f);
        }
        const float goal = level->GetProperty("MoneyGoal");
        const float expert = level->GetProperty("MoneyExpert");
        // The gauge is 200 units tall for the expert sum; without a positive expert sum the arrow
        // stands at the top rather than at an undefined place.
        const float arrowY = expert > 0.0f ? 392.0f - 200.0f * goal / expert : 192.0f;
        hud::Slide(goalArrow, -16.0f, std::isfinite(arrowY) ? arrowY : 192.0f, 2.0f, 1.0f);
        goalLabel->SetText(Text("GUI_GOAL") + ":\n#Ca#ca$" + Number(TruncateToInt(goal)));
        expertLabel->SetText(Text("GUI_EXPERT") + ":\n#Ca#ca$" + Number(TruncateToInt(expert)));
    }
    displayedMoney = 0.0f;
    coinTimer = 0.0f;
    coinCount = 0;
    hud::Slide(shopLabel, -256.0f, 44.0f, 1.0f);
    hud::Slide(shopLabelShadow, -244.0f, 36.0f, 1.0f);
    hud::Slide(startButton, halfW - 161.0f, 256.0f, 1.0f);
}

void cGameInterface::EnterShop() {
    const float W = static_cast<float>(width);
    SetLetterbox(false, false);
    cGame* game = Game();
    if (cProfile* profile = game ? game->GetCurrentProfile() : nullptr) {
        displayedMoney = profile->GetProperty("TotalMoney");
    }
    hud::Slide(bottomBar, 0.0f, 1075.0f, 2.0f);
    hud::Slide(shopLabel, 32.0f, 44.0f, 1.0f);
    hud::Slide(shopLabelShadow, 44.0f, 36.0f, 1.0f);
    hud::Slide(coinGauge, -256.0f, -64.0f, 1.0f);
    hud::Slide(coinGaugeTop, -256.0f, -320.0f, 1.0f);
    hud::Slide(coinLight, -256.0f, -192.0f, 1.0f);
    hud::Slide(startButton, static_cast<float>(width / 2) - 161.0f, 16.0f, 1.0f);
    hud::Slide(queenFrame, W + 16.0f, -320.0f, 1.0f);
    hud::Slide(coinIcon, 288.0f, 64.0f, 1.0f);
    hud::Slide(moneyText, 352.0f, 64.0f, 1.0f);
    hud::Slide(moneyShadow, 364.0f, 56.0f, 1.0f);
    hud::Fade(queenTextPanel, CLEAR_WHITE, 1.0f);
    hud::Fade(queenText, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 1.0f);
}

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
        hud::Slide(letterboxTop, 0.0f, -144.0f, 2.0f, 1.0f);
        hud::Slide(letterboxBottom, 0.0f, 1216.0f, 2.0f, 1.0f);
        hud::Fade(letterboxTop, CLEAR_BLACK, 3.0f);
        hud::Fade(letterboxBottom, CLEAR_BLACK, 3.0f);
    }

    const int current = mode.load();
    cLevel* level = RunningLevel();
    const bool skipStays = current == MODE_RESULT || (level && level->GetName() == LAST_LEVEL);
    if (!skipStays) {
        if (on) {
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
        hud::Set(orderIcon[k], CLEAR_WHITE);
        hud::Fade(orderIcon[k], 0xFFFFFFFFu, 2.0f);
        hud::Place(orderIcon[k], x, 224.0f);
        orderIconShadow[k]->SetImage(image);
        orderIconShadow[k]->SetBusy(false);
        hud::Set(orderIconShadow[k], CLEAR_BLACK);
        hud::Fade(orderIconShadow[k], 0x80000000u, 2.0f);
        hud::Place(orderIconShadow[k], x + 6.0f, 228.0f);
        hud::Slide(orderIcon[k], 64.0f, 850.0f, 2.0f, 5.5f);
        hud::Slide(orderIconShadow[k], 64.0f, 850.0f, 2.0f, 5.5f);
    }
    orderIconTimer = 4.7f;
}

int cGameInterface::SlotOf(const cInterfaceObject* sender) const {
    for (int k = 0; k < SLOTS; ++k) {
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
        for (int j = 0; j < 4; ++j) {
            found += level->GetProperty("PowerUpFound" + Number(slot) + Number(j));
        }
        if (found > 3.5f) {
            level->UsePowerUp(slot);
        }
    } else if (sender && sender == skipButton) {
        level->RequestSkip();
    }
}

bool cGameInterface::IsHintBoxBusy() const {
    return hintState != 0 && (pendingHintId.GetLength() > 0 || hintTimer >= 8.0f);
}

void cGameInterface::FadeOutPortrait(int index, float seconds) {
    if (IsPortrait(index)) {
        hud::Fade(portraits[index], CLEAR_WHITE, seconds);
        hud::Fade(queenLight, CLEAR_WHITE, seconds);
    }
}

void cGameInterface::StepHintBox(float dt) {
    if (hintTimer != 0.0f) {
        hintTimer -= dt;
        if (hintTimer <= 0.0f) {
            hintTimer = 0.0f;
        }
    }
    const bool queued = pendingHintId.GetLength() > 0;
    const bool elapsed = hintTimer == 0.0f;
    switch (hintState) {
        case 0:
            if (!queued) {
                break;
            }
            hintTimer = 2.0f;
            hintTextId = pendingHintId;
            pendingHintId = cString();
            hintPortrait = pendingPortrait;
            pendingPortrait = -1;
            queenText->SetText(HintText(hintPortrait, hintTextId));
            hud::Fade(queenTextPanel, 0xFFFFFFFFu, 1.0f);
            hud::Fade(queenText, HUD_PALE_TOP, HUD_PALE_BOTTOM, 2.0f);
            if (IsPortrait(hintPortrait)) {
                hud::Fade(portraits[hintPortrait], PORTRAIT_SHOWN, 2.0f);
                hud::Fade(queenLight, LIGHT_SHOWN, 2.0f);
            }
            hintState = 1;
            break;
        case 1:
            if (elapsed) {
                hintTimer = 15.0f;
                hintState = 2;
            }
            break;
        case 2:
            if (elapsed && queued) {
                hintTimer = 1.0f;
                hud::Fade(queenText, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 1.0f);
                if (pendingPortrait != hintPortrait) {
                    FadeOutPortrait(hintPortrait, 1.0f);
                }
                hintState = 3;
            } else if (elapsed) {
                hintTimer = 2.0f;
                hud::Fade(queenTextPanel, CLEAR_WHITE, 2.0f);
                hud::Fade(queenText, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 1.0f);
                FadeOutPortrait(hintPortrait, 3.0f);
                hintState = 5;
            } else {
                const int c = TruncateToInt(96.0f * Cos(PI * runTime));
                hud::Set(queenLight, (static_cast<uint32_t>(159 + c) << 24) | 0x00FFFFFFu);
                if (queued && hintTimer <= 13.0f) {
                    hintTimer = 0.0f;  // a queued hint cuts the shown one short after its first 2
                }
            }
            break;
        case 3:
            if (!elapsed) {
                break;
            }
            hintTextId = pendingHintId;
            pendingHintId = cString();
            hud::Fade(queenText, HUD_PALE_TOP, HUD_PALE_BOTTOM, 1.0f);
            if (pendingPortrait != hintPortrait) {
                if (IsPortrait(hintPortrait)) {
                    hud::Fade(portraits[hintPortrait], CLEAR_WHITE, 1.0f);
                }
                if (IsPortrait(pendingPortrait)) {
                    hud::Fade(portraits[pendingPortrait], PORTRAIT_SHOWN, 1.0f);
                }
                hud::Fade(queenLight, LIGHT_SHOWN, 1.0f);
                hintPortrait = pendingPortrait;
            }
            pendingPortrait = -1;
            queenText->SetText(HintText(hintPortrait, hintTextId));
            hintState = 4;
            break;
        case 4:
            if (elapsed) {
                hintTimer = 10.0f;
                hintState = 2;
            }
            break;
        case 5:
            if (elapsed) {
                queenText->SetText(cString());
                hintState = 0;
            }
            break;
        default:
            break;
    }
}

void cGameInterface::WobblePortrait() {
    if (hintPortrait >= 0 && hintPortrait <= 5) {
        const float px = 32.0f + 16.0f * Sin(PI * runTime / 7.0f);
        const float py = 40.0f + 16.0f * Sin(PI * runTime / 3.0f);
        hud::Place(portraits[hintPortrait], px, py);
        hud::Place(queenLight, px, py);
    } else {
        hud::Place(queenLight, 32.0f, 40.0f);
    }
}

void cGameInterface::PlayEffect(const char* name, float volume) {
    if (gSoundManager) {
        gSoundManager->PlaySound(name, volume, 0.0f, 1.0f, false);
    }
}

ceTextHolder* cGameInterface::FloatingText(int style, float appear, float hold, float fade, float x, float y,
                                           const cString& shown, float size, uint32_t top, uint32_t bottom) {
    ceTextHolder* holder =
        world ? dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER")) : nullptr;
    if (holder) {
        holder->Show(false, style, appear, hold, fade, true, cVector(x, y, 0.0f), shown, size, top, bottom);
    }
    return holder;
}

void cGameInterface::HoldClosingLevel(cLevel* level) {
    if (mode.load() != MODE_RESULT || !levelWon || !IsOneOf(level->GetName(), CLOSING_LEVELS, 2) ||
        !level->IsScriptBusy() || !(nextModeDelay < 3.0f)) {
        return;
    }
    nextModeDelay = 4.0f;  // mode 4 waits until the closing script is done
    HideHud();
}

void cGameInterface::BlinkStartButton(const cInterfaceObject* hovered) {
    if (mode.load() != MODE_SHOP) {
        return;
    }
    if (Whole(runTime * 4.0f) % 2 == 0 && hovered != startButton) {
        startButton->SetColors(0xFFFFFF40u, 0xFFC04040u);
    } else {
        startButton->SetColors(0xFFFFC000u, 0xFF800000u);
    }
}

void cGameInterface::WatchTrophies(cLevel* level, cProfile* profile) {
    for (int i = 0; i < hud::TROPHIES; ++i) {
        const int32_t v = Whole(profile->GetProperty("TrophyValue" + Number(i)));
        const int32_t p = trophyValues[i];
        if (p != -1 && !level->IsMenuMode()) {
            // The highest level newly passed is the one announced.
            for (int l = hud::TROPHY_LEVELS - 1; l >= 0; --l) {
                const int32_t threshold = hud::TrophyThreshold(i, l);
                if (v >= threshold && p < threshold) {
                    pendingPortrait = FIRST_TROPHY_PORTRAIT + i + hud::TROPHIES * l;
                    pendingHintId = "TROPHY_MAIN_0" + Number(i + 1);
                    break;
                }
            }
        }
        trophyValues[i] = v;
    }
}

void cGameInterface::UpdateClock(cLevel* level, int32_t day, bool challenge) {
    if (day < lastClock && (day == 30 || (day >= 1 && day <= 10))) {
        hud::Set(clockText, MENU_PALE_TOP, MENU_PALE_BOTTOM);
        PlayEffect("sfx/event_ordertime", day == 30 ? 1.0f : 1.0f - 0.075f * static_cast<float>(day - 1));
    }
    if (day <= 30 && !challenge) {
        clockText->FadeColors(0x8FFFC080u, 0xCFFF4040u, 0.7f);  // anew every frame: it keeps closing in
    } else {
        hud::Set(clockText, 0x8FFFFFC0u, 0xCFFFC080u);
    }
    lastClock = day;
    clockText->SetText(ClockText(day));

    const float halfW = static_cast<float>(width / 2);
    const bool wanted =
        level->GetProperty("IsTimerStarted") != 0.0f && day != 0 && !letterboxOn && mode.load() == MODE_PLAY;
    if (wanted && !clockShown) {
        hud::Slide(clockPanel, halfW - 192.0f, 0.0f, 1.0f);
        clockShown = true;
    } else if (!wanted && clockShown) {
        hud::SlideAndSuspend(clockPanel, halfW - 192.0f, -257.0f, 1.0f);
        clockShown = false;
    }
}

void cGameInterface::WarnOrEndDay(cLevel* level, cProfile* profile, int32_t day, bool challenge) {
    if (day == 60) {
        const char* const warning = "HINT_BOX_ONEMINUTE";
        if (!challenge && level->GetProperty("LevelMoney") < level->GetProperty("MoneyGoal") &&
            !IsHintBoxBusy() && pendingHintId != warning && hintTextId != warning) {
            SetHintText(2, warning);
        }
        return;
    }
    if (!challenge && day == 0 && mode.load() == MODE_PLAY && level->IsSkipLocked()) {
        EndDay(level, profile);
    }
}

void cGameInterface::EndDay(cLevel* level, cProfile* profile) {
    const float halfW = static_cast<float>(width / 2);
    const bool night = IsOneOf(level->GetName(), NIGHT_LEVELS, 4);
    FloatingText(2, 1.0f, 6.0f, 1.0f, halfW - 800.0f, 400.0f, Text(night ? "GUI_ENDOFNIGHT" : "GUI_ENDOFDAY"),
                 96.0f, 0xCFFF8000u, 0xFFFFE040u);
    const float money = level->GetProperty("LevelMoney");
    FloatingText(1, 2.0f, 5.0f, 1.0f, halfW - 800.0f, 528.0f,
                 Text("GUI_MONEYEARNED") + " #Ca#ca$#C0#c0" + Number(Whole(money)), 64.0f, 0xCFFFC080u,
                 0xFFFFFF80u);
    displayedMoney = money;

    const float goal = level->GetProperty("MoneyGoal");
    const float expert = level->GetProperty("MoneyExpert");
    // The day's sum in the log: a run without a display (the autoplay) reads each level's money here.
    Log("Day over in '" + level->GetName() + "': $" + Number(Whole(money)) + " earned against a goal of $" +
            Number(Whole(goal)) + ".",
        LOG_PROGRESS);
    const bool failed = money < goal;
    const bool reachedExpert = !failed && money >= expert;
    const float r = random.Float(100.0f);
    const char* result;
    uint32_t top;
    if (failed) {
        result = "GUI_ENDFAIL";
        top = 0xCFFF0000u;
        SetHintText(r < 50.0f ? 2 : 3, r < 50.0f ? "HINT_BOX_END_FAIL_A" : "HINT_BOX_END_FAIL_B");
    } else if (reachedExpert) {
        result = "GUI_ENDREACHEDEXPERT";
        top = 0xCF00FFFFu;
        SetHintText(1, r < 50.0f ? "HINT_BOX_END_EXPERT_A" : "HINT_BOX_END_EXPERT_B");
    } else {
        result = "GUI_ENDREACHEDGOAL";
        top = 0xCF00FF00u;
        SetHintText(r < 50.0f ? 0 : 4, r < 50.0f ? "HINT_BOX_END_GOAL_A" : "HINT_BOX_END_GOAL_B");
    }
    PlayEffect(failed ? "sfx/event_loselevel" : "sfx/event_winlevel");
    FloatingText(1, 3.0f, 4.0f, 1.0f, halfW - 800.0f, 600.0f, Text(result), 64.0f, top, 0xFFFFE040u);
    levelWon = !failed;

    // The money is paid in before the profile is written, so the save holds it; a failed level is
    // saved too.
    profile->SetProperty("TotalMoney", 0, profile->GetProperty("TotalMoney") + money);
    if (failed) {
        profile->Save(false);
    } else {
        profile->CompleteLevel(level->GetName(), reachedExpert);
    }
    level->ClearSkipLock();
    SetMode(MODE_RESULT);
}

void cGameInterface::CompleteChallenge(cLevel* level, cProfile* profile) {
    levelWon = true;
    const float day = level->GetProperty("DayTime");
    const int32_t score = Whole(day * 100.0f);
    profile->SetProperty("TotalMoney", 0,
                         profile->GetProperty("TotalMoney") + level->GetProperty("LevelMoney"));
    profile->CompleteLevel(level->GetName(), Whole(day) <= 360);
    // The challenge's time in the log, as the day's sum of a normal level.
    Log("Challenge done in '" + level->GetName() + "': $" + Number(Whole(level->GetProperty("LevelMoney"))) +
            " earned in " + ChallengeTimeText(score) + " against a goal of $" +
            Number(Whole(level->GetProperty("MoneyGoal"))) + ".",
        LOG_PROGRESS);
    PlayEffect("sfx/event_winlevel");
    const float halfW = static_cast<float>(width / 2);
    FloatingText(2, 1.0f, 6.0f, 1.0f, halfW - 800.0f, 400.0f, Text("GUI_CHALLENGECOMPLETED"), 96.0f,
                 0xCFFF8000u, 0xFFFFE040u);
    FloatingText(1, 2.0f, 5.0f, 1.0f, halfW - 800.0f, 528.0f,
                 Text("GUI_CHALLENGETIME") + " " + ChallengeTimeText(score), 64.0f, 0xCFFFC080u, 0xFFFFFF80u);
    level->ClearSkipLock();
    SetMode(MODE_RESULT);
}

void cGameInterface::UpdateGoalLabels(cLevel* level, float dt, float px, float py) {
    if (goalLabelTimer != 0.0f && mode.load() == MODE_PLAY && !letterboxOn) {
        goalLabelTimer = std::max(0.0f, goalLabelTimer - dt);
        hud::Fade(goalLabel, MENU_PALE_TOP, MENU_PALE_BOTTOM, 0.2f);
        if (Whole(level->GetProperty("MoneyGoal")) != Whole(level->GetProperty("MoneyExpert"))) {
            hud::Fade(expertLabel, MENU_PALE_TOP, MENU_PALE_BOTTOM, 0.2f);
        }
    } else {
        goalLabelTimer = 0.0f;
        hud::Fade(goalLabel, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 0.5f);
        hud::Fade(expertLabel, HUD_CLEAR_PALE_TOP, HUD_CLEAR_PALE_BOTTOM, 0.5f);
    }
    if (px < 192.0f && py > 816.0f) {
        goalLabelTimer = 4.0f;  // the pointer is over the coin gauge
    }
}

void cGameInterface::UpdatePowerUpSlot(int k, cLevel* level, const cInterfaceObject* hovered, float dt,
                                       float px, float py) {
    ciImagePanel* slot = powerUpSlot[k];
    cSprite** pieces = powerUpPiece + 4 * k;
    const int32_t t = Whole(level->GetProperty("PowerUpType" + Number(k)));
    const int current = mode.load();
    if (t == NO_POWER_UP || current != MODE_PLAY || letterboxOn) {
        hud::Fade(powerUpBox[k], CLEAR_WHITE, 1.0f);
        hud::Fade(slot, CLEAR_WHITE, 1.0f);
        for (int j = 0; j < 4; ++j) {
            pieces[j]->SetColor(CLEAR_WHITE);
            pieceProgress[4 * k + j] = 0.0f;
        }
        hud::Fade(powerUpGlow[k], CLEAR_WHITE, 1.0f);
        slot->SetTooltipTitle(cString());
        slot->SetTooltipText(cString());
        slot->SetHitTransparent(true);
        return;
    }
    slot->SetHitTransparent(false);
    hud::Fade(powerUpBox[k], 0xFFFFFFFFu, 1.0f);  // the box frames a shown slot
    const bool known = t >= 0 && t < POWER_UP_TYPES;
    if (known) {
        slot->SetTooltipTitle(Text(POWER_UP_TITLES[t]));
        slot->SetTooltipText(Text((cString(POWER_UP_TITLES[t]) + "_DETAILS").GetText()));
    }
    const cString stem = cString("gui/main/hidden_") + (known ? POWER_UP_WORDS[t] : "");
    const int shownType = known ? t : POWER_UP_TYPES;
    if (slotTypes[k] != shownType) {
        slotTypes[k] = shownType;
        slot->SetImage(stem + "hud_00");
        slot->SetSize(256.0f, 256.0f);
        for (int j = 0; j < 4; ++j) {
            ShowImage(pieces[j], stem + "hud_0" + Number(j + 1));
        }
    }
    const float W = static_cast<float>(width);
    int complete = 0;
    for (int j = 0; j < 4; ++j) {
        float* start = pieceStart[4 * k + j];
        float& progress = pieceProgress[4 * k + j];
        if (level->GetProperty("PowerUpFound" + Number(k) + Number(j)) != 0.0f) {
            progress += dt;
            if (progress >= 1.0f) {
                progress = 1.0f;
                ++complete;
            }
            pieces[j]->SetSize(256.0f * progress, 256.0f * progress);
            pieces[j]->SetColor(0xAFFFFFFFu);
            pieces[j]->SetPosition(start[0] * (1.0f - progress) + 128.0f * progress,
                                   start[1] * (1.0f - progress) + 128.0f * progress,
                                   start[2] * (1.0f - progress));
        } else {
            // Not found yet: a piece found later flies in from where the pointer was.
            start[0] = px - (W - 256.0f);
            start[1] = py;
            start[2] = 0.0f;
            pieces[j]->SetPosition(start[0], start[1], 0.0f);
            pieces[j]->SetColor(CLEAR_WHITE);
        }
    }
    if (complete == 4) {
        if (hovered == slot) {
            for (int j = 0; j < 4; ++j) {
                pieces[j]->SetColor(0xFFFFFFFFu);
            }
            hud::Fade(powerUpGlow[k], 0xFFFFFFFFu, 0.2f);
            hud::Fade(slot, 0xFFFFFFFFu, 0.2f);
        } else {
            const int a = Whole(Sin(2.0f * PI * runTime) * 95.0f + 160.0f);
            hud::Fade(powerUpGlow[k], WithAlpha(a), 0.2f);
            hud::Fade(slot, WithAlpha(a), 0.2f);
            for (int j = 0; j < 4; ++j) {
                pieces[j]->SetColor(0xAFFFFFFFu);
            }
        }
    } else {
        hud::Fade(powerUpGlow[k], CLEAR_WHITE, 1.0f);
        hud::Fade(slot, 0xAF8F8F8Fu, 1.0f);
        slot->SetTooltipText(Text(("POWERUP_COLLECT_" + Number(4 - complete)).GetText()));
    }
}

void cGameInterface::AnnounceCrossing(const char* textId, float y1, float y2, uint32_t top) {
    // The text's first line drifts right, the rest left; a text of one line is shown alone.
    const cString shown = Text(textId);
    const char* lineFeed = std::strchr(shown.GetText(), '\n');
    const int split = lineFeed ? static_cast<int>(lineFeed - shown.GetText()) : shown.GetLength();
    const float halfW = static_cast<float>(width / 2);
    if (ceTextHolder* first = FloatingText(4, 1.0f, 4.0f, 1.0f, halfW - 816.0f, y1, shown.Left(split), 96.0f,
                                           top, 0xFFFFC080u)) {
        first->SetVelocity(cVector(8.0f, 0.0f, 0.0f));
    }
    if (lineFeed) {
        if (ceTextHolder* second = FloatingText(5, 1.0f, 4.0f, 1.0f, halfW - 752.0f, y2, shown.Mid(split + 1),
                                                96.0f, top, 0xFFFFC080u)) {
            second->SetVelocity(cVector(-8.0f, 0.0f, 0.0f));
        }
    }
}

void cGameInterface::UpdateMoney(cLevel* level, cProfile* profile, float dt, int32_t day, bool challenge) {
    const bool shop = mode.load() == MODE_SHOP;
    float target = level->GetProperty("LevelMoney");
    float rate = 0.6f;
    float leastRise = 6.0f;
    float colourScale = 40.0f;
    if (shop) {
        target = profile->GetProperty("TotalMoney");
        rate = 2.0f;
        leastRise = 8.0f;
        colourScale = 100.0f;
    } else if (day == 0) {
        target = displayedMoney;  // the day is over: the counter stands
    }
    const float old = displayedMoney;
    float next = old + rate * dt * (target - old);
    const bool rising = old < target;
    if (rising) {
        next = std::min(std::max(next, old + leastRise * dt), target);
    } else {
        next = std::max(std::min(next, old - 8.0f * dt), target);
    }

    if (!shop) {
        const float goal = level->GetProperty("MoneyGoal");
        const float expert = level->GetProperty("MoneyExpert");
        if (old < goal && goal <= next) {
            if (challenge) {
                displayedMoney = next;
                CompleteChallenge(level, profile);
            } else {
                if (level->GetProperty("TutorialLevel") == 1.0f) {
                    SetHintText(1, "HINT_BOX_GOAL");
                }
                AnnounceCrossing("GUI_GOALREACHED", 560.0f, 656.0f, 0xCF00FF00u);
                goalLabelTimer = 4.0f;
                if (!IsHintBoxBusy()) {
                    SetHintText(0, "HINT_BOX_LGOAL");
                }
                PlayEffect("sfx/event_goalreached");
            }
        }
        if (!challenge && old < expert && expert <= next) {
            AnnounceCrossing("GUI_EXPERTREACHED", 768.0f, 864.0f, 0xCF00FFC0u);
            goalLabelTimer = 4.0f;
            if (!IsHintBoxBusy()) {
                SetHintText(1, "HINT_BOX_EGOAL");
            }
            PlayEffect("sfx/event_expertreached");
        }
    }

    if (rising) {
        const float f = (target - next) / colourScale;
        hud::Set(moneyText, LerpColor(0xCFFFFF80u, 0xCF00FF00u, f), LerpColor(0xFFCFCF40u, 0xFF208000u, f));
    } else if (shop) {
        const float f = (next - target) / 100.0f;
        hud::Set(moneyText, LerpColor(0xCFFFFF8Fu, 0xCFFF4000u, f), LerpColor(0xFFCFCF40u, 0xFFA02000u, f));
    } else {
        hud::Set(moneyText, 0xCFFFFF8Fu, 0xFFCFCF40u);
    }
    displayedMoney = next;

    if (level->GetProperty("LevelMoney") > 0.0f || mode.load() == MODE_SHOP) {
        hud::Slide(coinIcon, 288.0f, 64.0f, 1.0f);
        hud::Slide(moneyText, 352.0f, 64.0f, 1.0f);
        hud::Slide(moneyShadow, 364.0f, 56.0f, 1.0f);
        const cString shown = Number(Whole(displayedMoney + 0.5f));
        moneyText->SetText(shown);
        moneyShadow->SetText(shown);
    }
}

void cGameInterface::UpdateCoins(cLevel* level, float dt) {
    if (mode.load() != MODE_PLAY) {
        return;
    }
    if (coinTimer != 0.0f) {
        coinTimer = std::max(0.0f, coinTimer - dt);
    }
    const float expert = level->GetProperty("MoneyExpert");
    // Without a positive expert sum the gauge has no scale: no coin drops.
    if (coinTimer != 0.0f || coinCount >= COINS || !(expert > 0.0f)) {
        return;
    }
    const int32_t wanted = Whole(displayedMoney / expert * static_cast<float>(COINS));
    if (wanted <= coinCount) {
        return;
    }
    ciImagePanel* coin = coins[coinCount];
    hud::Fade(coin, 0xFFFFFFFFu, 0.2f);
    hud::Slide(coin, 64.0f, 128.0f - 10.0f * static_cast<float>(coinCount), 0.6f);
    ++coinCount;
    PlayEffect(random.Float(100.0f) < 70.0f ? "sfx/gui_coin" : "sfx/gui_coinb");
    coinTimer = COIN_PAUSE;
}

void cGameInterface::UpdateCarriedSeed(float px, float py) {
    ceFlower* species = Species(world->GetSelectedSeed());
    if (!species) {
        carriedSeedIcon->SetBusy(true);
        return;
    }
    carriedSeedIcon->SetBusy(false);
    carriedSeedIcon->SetImage(species->GetStringProperty("Icon"));
    hud::Place(carriedSeedIcon, px - 32.0f, py - 32.0f);
}

void cGameInterface::Update(float dt, float modelDt) {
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
        for (int k = 0; k < SLOTS; ++k) {
            UpdatePowerUpSlot(k, level, hovered, dt, px, py);
            StepHintBox(dt);
        }
        UpdateMoney(level, profile, dt, day, challenge);
        UpdateCoins(level, dt);
        UpdateCarriedSeed(px, py);
        KeepHintsClearOfFrames();
        if (gRenderer) {
            gRenderer->ResetStatistics();
        }
        // The follow-up counts only while the world runs.
        if (!world->IsPaused() && nextModeDelay != 0.0f) {
            nextModeDelay -= dt;
            if (nextModeDelay <= 0.0f) {
                nextModeDelay = 0.0f;
                SetMode(nextMode);
            }
        }
        runTime += dt;
        const int c = TruncateToInt(96.0f * Sin(PI * runTime / 2.0f));
        hud::Set(coinLight, WithAlpha(159 + c));
        WobblePortrait();
        UpdateTooltips(hovered, dt, px, py);
    }
    cInterfaceObject::Update(dt, modelDt);
}

// ---- tooltips ----

void cGameInterface::FadeOutRows() {
    for (int i = 0; i < TOOLTIP_ROWS; ++i) {
        hud::Fade(tooltipIcons[i], CLEAR_BLACK, TOOLTIP_FADE_OUT);
        hud::Fade(tooltipCounts[i], CLEAR_BLACK, CLEAR_BLACK, TOOLTIP_FADE_OUT);
    }
}

void cGameInterface::FadeOutTooltip() {
    hud::Fade(tooltipTitle, CLEAR_BLACK, CLEAR_BLACK, TOOLTIP_FADE_OUT);
    hud::Fade(tooltipText, CLEAR_BLACK, CLEAR_BLACK, TOOLTIP_FADE_OUT);
    tooltipClearTimer = TOOLTIP_FADE_OUT;
    FadeOutRows();
    hoverTime = 0.0f;
}

void cGameInterface::BuildJarTooltip(cBody* entity, cString& title, cString& text) {
    const ceJar* jar = dynamic_cast<const ceJar*>(entity);
    if (!jar || jar->state == 0) {
        return;
    }
    title = Text("ITEM_JAR");
    SetTooltipTitleColor(0xFFFFFF40u);
    SetTooltipTitleColor2(0xFFC08000u);
    // A flower index that is no species (the mix jar's -1, a jar not set up yet, a damaged save)
    // reads as the mix jar.
    ceFlower* species = Species(jar->flowerKind);
    text =
        species ? Text(("JARFOR_" + species->GetStringProperty("NameText")).GetText()) : Text("JARFOR_MIXED");
    const cString emptyIcon = species ? species->GetStringProperty("Icon") : cString(MIX_ICON);
    for (int i = 0; i < JAR_LAYERS; ++i) {
        const int32_t kind = jar->honeyKinds[i];
        ceFlower* layer = kind == -1 ? nullptr : Species(kind);
        ciImagePanel* icon = tooltipIcons[i];
        icon->SetImage(kind == -1 ? emptyIcon
                                  : (layer ? layer->GetStringProperty("Icon") : cString(MIX_ICON)));
        icon->GetSprite()->SetFrame(-1);
        icon->GetSprite()->SetTextureRect(0.0f, 0.0f, 1.0f, 1.0f);
        hud::Fade(icon, kind == -1 ? EMPTY_LAYER : FILLED_LAYER, 0.2f);
    }
}

void cGameInterface::BuildItemTooltip(cBody* entity, cString& title, cString& text) {
    ceItem* item = dynamic_cast<ceItem*>(entity);
    if (!item) {
        return;
    }
    const ceItem::Kind kind = item->GetKind();
    tooltipHasCounts = false;
    SetTooltipTitleColor(HUD_PALE_TOP);
    SetTooltipTitleColor2(HUD_PALE_BOTTOM);
    cString detail;
    if (kind == ceItem::KIND_SEED) {
        SetTooltipTitleColor(0xFFFFFF80u);
        SetTooltipTitleColor2(0xFFFF8000u);
        if (ceFlower* s = Species(Whole(item->GetProperty("ItemLevel")))) {
            tooltipHasCounts = true;
            for (int i : {0, 1, 3, 4, 5}) {
                tooltipIcons[i]->SetImage(TOOLTIP_ICONS[i]);
            }
            cSprite* seeds = tooltipIcons[SEEDS_ICON]->GetSprite();
            seeds->SetFramesPerRow(2);
            seeds->SetFrame(0);
            if (hoverTime > DETAIL_WAIT) {
                auto value = [s](const char* name) { return Whole(s->GetProperty(name)); };
                tooltipIcons[2]->SetImage(s->GetStringProperty("Icon"));
                tooltipIcons[2]->GetSprite()->SetFrame(-1);
                tooltipIcons[2]->GetSprite()->SetTextureRect(0.0f, 0.0f, 1.0f, 1.0f);
                const int32_t bloomings = value("Bloomings");
                tooltipCounts[0]->SetText("x" +
                                          Number(value("WaterNeed") + value("RewaterNeed") * bloomings));
                tooltipCounts[1]->SetText("x" + Number(value("CompostNeed")));
                tooltipCounts[2]->SetText("x" + Number(bloomings));
                tooltipCounts[3]->SetText("x" + Number(value("Nectars") * bloomings));
                tooltipCounts[4]->SetText(Number(value("ExtraSeedChance")) + "%");
                tooltipCounts[5]->SetText(Number(value("Value")) + Text("GUI_PERJAR"));
            }
            detail = "\n\n\n\n" + Text("GUI_VALUE") + "\n\n\n" + TextOf(s, "DescText") + "\n" +
                     TextOf(s, "DescTextB");
        }
    } else if (kind == ceItem::KIND_METER) {
        cLevel* level = RunningLevel();
        if (level && level->GetOrderTimeOutMax() != 0.0f) {
            const int32_t t = Whole(level->GetOrderTimeOut());
            detail = ClockText(t) + "\n\n" + Text("SCORE_COMPLETIONBONUS") + ": $" +
                     Number(level->GetOrderBonus());
            const int timeBonus = level->GetTimeBonus();
            if (timeBonus != 0) {
                detail = detail + "\n+ " + Text("SCORE_TIMEBONUS") + ": $" + Number(timeBonus);
            }
        } else {
            detail = Text("GUI_NOORDERS");
        }
    }
    title = TextOf(item, "NameText");
    if (kind == ceItem::KIND_SEED) {
        const int32_t free = item->CountFreeSeeds();
        title = title + (free > 0 ? " #Cax" + Number(free) : cString(" #Crx0"));
    }
    if (mode.load() == MODE_SHOP) {
        if (item->IsOwned()) {
            ceItem* upgrade = item->IsUpgradeAvailable() ? item->FindUpgradeItem() : nullptr;
            if (upgrade) {
                detail = detail + Text("GUI_UPGRADABLETO") + "\n#cy" + TextOf(upgrade, "NameText") + "\n" +
                         "#cy$" + Number(Whole(upgrade->GetProperty("Price"))) +
                         (item->CanAffordUpgrade() ? "\n\n#cg" + Text("GUI_CLICKTOUPGRADE")
                                                   : "\n\n#cr" + Text("GUI_NOTENOUGHMONEY"));
            }
        } else {
            detail = detail + "#cy$" + Number(Whole(item->GetProperty("Price"))) +
                     (item->CanAfford() ? "\n\n#cg" + Text("GUI_CLICKTOBUY")
                                        : "\n\n#cr" + Text("GUI_NOTENOUGHMONEY"));
        }
    }
    text = detail;
}

void cGameInterface::BuildOwnTooltip(cBody* entity) {
    cString title;
    cString text;
    SetTooltipTextColor(0xCFFFFF80u);
    SetTooltipTextColor2(0xCFFFFFFFu);
    if (!entity) {
        if (world->IsSeedSelectionOld()) {
            title = Text("GUI_RIGHTCLICKSEED");
            SetTooltipTitleColor(HUD_PALE_TOP);
            SetTooltipTitleColor2(HUD_PALE_BOTTOM);
        }
    } else if (IsType(entity, ceJar::TYPE)) {
        tooltipHasCounts = false;
        BuildJarTooltip(entity, title, text);
    } else if (IsType(entity, ceBug::TYPE)) {
        tooltipHasCounts = false;
        title = TextOf(entity, "NameText");
        SetTooltipTitleColor(0xFFFFFF80u);
        SetTooltipTitleColor2(0xFFFF8000u);
    } else if (IsType(entity, ceFlower::TYPE)) {
        tooltipHasCounts = false;
        if (const ceFlower* bed = dynamic_cast<const ceFlower*>(entity)) {
            if (bed->GetState() != 0) {
                title = TextOf(entity, "NameText");
                SetTooltipTitleColor(0xFFC0FFC0u);
                SetTooltipTitleColor2(0xFF00C000u);
                text = bed->GetStatusText();
            } else {
                title = Text("ITEM_SPOT");
                SetTooltipTitleColor(0xFFFFC040u);
                SetTooltipTitleColor2(0xFF804000u);
            }
        }
    } else if (IsType(entity, ceItem::TYPE)) {
        BuildItemTooltip(entity, title, text);
    }
    SetTooltipTitle(title);
    SetTooltipText(text);
}

void cGameInterface::UpdateTooltips(const cInterfaceObject* hovered, float dt, float px, float py) {
    if (tooltipClearTimer != 0.0f) {
        tooltipClearTimer -= dt;
        if (tooltipClearTimer <= 0.0f) {
            tooltipClearTimer = 0.0f;
            tooltipTitle->SetText(cString());
            tooltipText->SetText(cString());
            for (int i = 0; i < TOOLTIP_ROWS; ++i) {
                tooltipIcons[i]->SetBusy(true);
                tooltipCounts[i]->SetBusy(true);
            }
        }
    }
    cBody* entity = world->GetHoveredEntity();
    if (hovered == this) {
        BuildOwnTooltip(entity);
    }
    const bool titleShown = tooltipTitle->GetText().GetLength() > 0;
    const bool ours =
        hovered && (hovered == this || hovered->GetParentWidget() == this || SlotOf(hovered) >= 0);
    if (!hovered) {
        if (titleShown && tooltipClearTimer == 0.0f) {
            FadeOutRows();
            hoverTime = 0.0f;
        }
    } else if (!ours) {
        if (titleShown && tooltipClearTimer == 0.0f) {
            FadeOutTooltip();
        }
    } else if (tooltipTitle->GetText() != hovered->GetTooltipTitle() ||
               tooltipText->GetText() != hovered->GetTooltipText()) {
        if (hovered->GetTooltipTitle().GetLength() == 0) {
            if (tooltipClearTimer == 0.0f) {
                FadeOutTooltip();
            }
        } else {
            tooltipTitle->SetText(hovered->GetTooltipTitle());
            hud::Fade(tooltipTitle, hovered->GetTooltipTitleColor(), hovered->GetTooltipTitleColor2(), 0.2f);
            if (hoverTime <= DETAIL_WAIT && tooltipHasCounts) {
                // A seed box's details wait until the pointer has rested on it.
                hud::Fade(tooltipText, CLEAR_BLACK, CLEAR_BLACK, TOOLTIP_FADE_OUT);
                FadeOutRows();
                hoverTime += dt;
            } else {
                const uint32_t top = hovered->GetTooltipTextColor();
                const uint32_t bottom = hovered->GetTooltipTextColor2();
                tooltipText->SetText(hovered->GetTooltipText());
                hud::Fade(tooltipText, top, bottom, 0.2f);
                const ceJar* jar = dynamic_cast<const ceJar*>(entity);
                for (int i = 0; i < TOOLTIP_ROWS; ++i) {
                    if (entity && jar) {
                        if (i < JAR_LAYERS) {
                            hud::Fade(tooltipIcons[i], jar->honeyKinds[i] == -1 ? EMPTY_LAYER : FILLED_LAYER,
                                      0.2f);
                        }
                    } else if (entity && tooltipHasCounts) {
                        hud::Fade(tooltipIcons[i], 0xFFFFFFFFu, 0.2f);
                        hud::Fade(tooltipCounts[i], top, bottom, 0.2f);
                    } else {
                        hud::Fade(tooltipIcons[i], CLEAR_BLACK, TOOLTIP_FADE_OUT);
                        hud::Fade(tooltipCounts[i], CLEAR_BLACK, CLEAR_BLACK, TOOLTIP_FADE_OUT);
                    }
                }
                hoverTime = 0.0f;
            }
        }
    }
    LayOutTooltip(px, py);
}

void cGameInterface::LayOutTooltip(float px, float py) {
    const float W = static_cast<float>(width);
    const float widest = std::max(tooltipTitle->GetTextWidth(), tooltipText->GetTextWidth());
    const float h = tooltipText->GetTextHeight();
    // The texts stay on the screen; the icon grid goes with them, and the whole card stays above the
    // bottom bar while the bar shows, so that nothing of it lies over the bar or past an edge.
    float x = std::min(px + 48.0f, W - widest - 32.0f);
    const float floor = bottomBar->IsBusy() ? TOOLTIP_FLOOR : std::min(TOOLTIP_FLOOR, bottomBar->GetY());
    const bool iconsShown = !tooltipIcons[0]->IsBusy();
    const float iconsBottom = iconsShown ? py + (tooltipHasCounts ? 204.0f : 104.0f) + 48.0f : py;
    const float dy = std::min(0.0f, floor - std::max(py + 56.0f + h, iconsBottom));
    float dx = x - (px + 48.0f);
    // A hint arrow's text under the card: the card goes to the pointer's left, where it leaves the
    // hint to be read.
    const float span = std::max(widest, iconsShown ? (tooltipHasCounts ? 340.0f : 240.0f) : 0.0f);
    const auto card = [&](float left) {
        return Area{left - 8.0f, py + dy + 8.0f, left + span + 8.0f,
                    std::max(py + 56.0f + h, iconsBottom) + dy};
    };
    const std::vector<Area> hints = HintAreas(*world, W);
    const auto covers = [&hints](const Area& area) {
        return std::any_of(hints.begin(), hints.end(),
                           [&area](const Area& hint) { return hint.Meets(area); });
    };
    const float left = std::max(32.0f, px - 48.0f - span);
    if (covers(card(x)) && !covers(card(left))) {
        dx += left - x;
        x = left;
    }
    // The backing covers the card and shows as much as its title does.
    const Area back = card(x);
    hud::Place(tooltipBacking, back.x0 - 16.0f, back.y0 - 8.0f);
    hud::Size(tooltipBacking, back.x1 - back.x0 + 32.0f, back.y1 - back.y0 + 24.0f);
    const uint32_t titleAlpha = tooltipTitle->GetText().GetLength() > 0 ? tooltipTitle->GetColor() >> 24 : 0u;
    tooltipBacking->SetColor((titleAlpha * TOOLTIP_BACKING_ALPHA / 255u) << 24);
    px += dx;
    py += dy;
    hud::Place(tooltipTitle, x, py + 8.0f);
    hud::Place(tooltipText, x, py + 56.0f);
    if (!tooltipHasCounts) {
        for (int i = 0; i < JAR_LAYERS; ++i) {
            hud::Place(tooltipIcons[i], px + 40.0f + 48.0f * static_cast<float>(i), py + 104.0f);
            hud::Size(tooltipIcons[i], 48.0f, 48.0f);
        }
        return;
    }
    struct Cell {
        int column;
        float y;
    };
    const Cell cells[TOOLTIP_ROWS] = {{0, 56.0f},  {1, 56.0f},  {0, 104.0f},
                                      {1, 104.0f}, {2, 104.0f}, {0, 204.0f}};
    for (int i = 0; i < TOOLTIP_ROWS; ++i) {
        const bool firstRow = i < 2;
        if (firstRow && tooltipCounts[i]->GetText() == "x0") {
            // Nothing needed of it: the entry is put out of sight.
            hud::Place(tooltipIcons[i], -128.0f, -128.0f);
            hud::Size(tooltipIcons[i], 64.0f, 64.0f);
            hud::Place(tooltipCounts[i], -128.0f, -128.0f);
            hud::Size(tooltipCounts[i], 128.0f, 64.0f);
            continue;
        }
        const float column = 84.0f * static_cast<float>(cells[i].column);
        hud::Place(tooltipIcons[i], px + 40.0f + column, py + cells[i].y);
        hud::Size(tooltipIcons[i], 48.0f, 48.0f);
        hud::Place(tooltipCounts[i], px + 84.0f + column, py + cells[i].y);
        hud::Size(tooltipCounts[i], 128.0f, 64.0f);
    }
}

std::vector<cGameInterface::cFrame> cGameInterface::Frames() const {
    std::vector<cFrame> frames;
    const ciImagePanel* const panels[] = {bottomBar,     queenFrame,    queenTextPanel, clockPanel,
                                          coinGauge,     coinGaugeTop,  letterboxTop,   letterboxBottom,
                                          powerUpBox[0], powerUpBox[1], powerUpBox[2]};
    static_assert(SLOTS == 3, "one power-up box a slot");
    for (const ciImagePanel* panel : panels) {
        Area area{};
        if (FrameArea(panel, this, area)) {
            frames.push_back({area.x0, area.y0, area.x1, area.y1});
        }
    }
    return frames;
}

bool cGameInterface::HintTextRect(const ceTextHolder& hint, cFrame& rect) const {
    HintView view{};
    if (!world || !ViewHint(*world, &hint, static_cast<float>(width), view)) {
        return false;
    }
    const Area area = HintTextArea(hint, view);
    const float dx = hint.screenShiftX * view.perUnit, dy = -hint.screenShiftY * view.perUnit;
    rect = {area.x0 + dx, area.y0 + dy, area.x1 + dx, area.y1 + dy};
    return true;
}

void cGameInterface::KeepHintsClearOfFrames() {
    cGroup* group = gInterpreter ? gInterpreter->FindGroupByName("TextHolders") : nullptr;
    if (!group || !world) {
        return;
    }
    const std::vector<cFrame> frames = Frames();
    const float W = static_cast<float>(width);
    cNamedList<cModule>& holders = group->GetMembers();
    for (int i = 0; i < holders.GetCount(); ++i) {
        ceTextHolder* hint = dynamic_cast<ceTextHolder*>(holders[i]);
        HintView view{};
        if (!ViewHint(*world, hint, W, view) || !(view.perUnit > 0.0f)) {
            continue;
        }
        // From the text's own place each frame, so a shift is never built on the last one.
        Area area = HintTextArea(*hint, view);
        float shiftX = 0.0f, shiftY = 0.0f;
        for (int pass = 0; pass < 3; ++pass) {
            bool moved = false;
            for (const cFrame& f : frames) {
                float dx = 0.0f, dy = 0.0f;
                ShiftClear(area, {f.x0, f.y0, f.x1, f.y1}, W, dx, dy);
                if (dx != 0.0f || dy != 0.0f) {
                    area = {area.x0 + dx, area.y0 + dy, area.x1 + dx, area.y1 + dy};
                    shiftX += dx;
                    shiftY += dy;
                    moved = true;
                }
            }
            if (!moved) {
                break;
            }
        }
        // Interface units down become world units up the billboard.
        hint->screenShiftX = shiftX / view.perUnit;
        hint->screenShiftY = -shiftY / view.perUnit;
    }
}
