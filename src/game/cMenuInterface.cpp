// cMenuInterface: the pages of the menus, built once; the state machine with its entry actions and
// transitions; the per-frame animation, the mission map, the info area, name entry, the volume bars.
#include "game/cMenuInterface.h"

#include <cmath>
#include <cstdio>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "game/HudTerms.h"
#include "game/LevelNames.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/UrlFile.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

namespace {

constexpr int EASE_OUT = 1;
constexpr uint32_t BUTTON_HOVER = 0xFF404040u;
constexpr uint32_t PLAYER_COLOR = 0xFFFFFF00u;  // a profile button's label, and its colour under the pointer
constexpr uint32_t PLAYER_HOVER = 0xFF00CF00u;
constexpr uint32_t CURRENT_PLAYER_TINT = 0xFFC0C0C0u;  // brighter than a resting button's half
// The main menu's labels lie on white petals and a cream heart: deep greens read on both.
constexpr uint32_t MAIN_LABEL = 0x1B4D1Eu;
constexpr uint32_t MAIN_LABEL_HOVER = 0x003000u;
constexpr int CHAR_BACKSPACE = 8;
const char* const MAIN_FONT = "menufont_01";
const char* const BODY_FONT = "menufont_02";
const char* const BRAND_LOGOS[3] = {"brandlogo3", "brandlogo2", "brandlogo1"};
const char* const PLACE_TEXTS[5] = {"GUI_1STPLACE", "GUI_2NDPLACE", "GUI_3RDPLACE", "GUI_4THPLACE",
                                    "GUI_5THPLACE"};

cGame* Game() {
    return cGame::GetGame();
}

cString Text(const char* id) {
    return gInterpreter ? gInterpreter->GetText(cString(id)) : cString();
}

cString Text(const cString& id) {
    return gInterpreter ? gInterpreter->GetText(id) : cString();
}

cString Number(int32_t n, int width = 1) {
    return cString(n, width);
}

cGameInterface* Hud() {
    cGameWorld* world = CurrentWorld();
    return world ? world->GetGameInterface() : nullptr;
}

bool IsLoading() {
    cGame* game = Game();
    return game && game->GetCurrentState() == cGame::STATE_LOADING;
}

cLevel* FindLevel(const cString& name) {
    cGame* game = Game();
    return game ? static_cast<cLevel*>(game->GetLevels().Find(name)) : nullptr;
}

int LevelState(const cString& name) {
    cProfile* profile = CurrentProfile();
    return profile ? profile->GetLevelState(name) : cProfile::LEVEL_LOCKED;
}

bool TextureExists(const char* name) {
    cResourceManager* resources = gRenderer ? gRenderer->GetResourceManager() : nullptr;
    cTexture* texture = resources ? resources->FindTexture(cString(name), false) : nullptr;
    return texture && texture->GetWidth() > 0;
}

void PlaySound(const char* name, float volume) {
    if (gSoundManager) {
        gSoundManager->PlaySound(cString(name), volume, 0.0f, 1.0f, false);
    }
}

// Fades a panel, resuming it first when the colour is to show: a suspended panel runs no fade.
void FadeTo(ciImagePanel* panel, uint32_t color, float seconds) {
    if ((color >> 24) != 0) {
        panel->SetBusy(false);
    }
    panel->FadeColor(color, seconds);
}

// "Show": the timed ease-out move to the shown place, resumed; "hide": to the away place, suspended
// on arrival. Pages move in a second unless stated.
void Show(cInterfaceObject* widget, float x, float y, float seconds = 1.0f, float delay = 0.0f) {
    hud::Slide(widget, x, y, seconds, delay);
}

void Hide(cInterfaceObject* widget, float x, float y, float seconds = 1.0f) {
    hud::SlideAndSuspend(widget, x, y, seconds);
}

uint32_t Alpha(float a, uint32_t rgb) {
    const float clamped = a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a);
    return (static_cast<uint32_t>(clamped) << 24) | (rgb & 0x00FFFFFFu);
}

int32_t Whole(float value) {
    return static_cast<int32_t>(value);
}

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The language text filled in with whole numbers by the bounded formatter.
cString Format(const char* id, std::initializer_list<int32_t> values) {
    int32_t args[4] = {};
    int count = 0;
    for (int32_t v : values) {
        if (count < 4) {
            args[count++] = v;
        }
    }
    return hud::FormatInts(Text(id), args, count);
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------------

cMenuInterface::cMenuInterface()
    : fader(nullptr), companyLogo(nullptr), introLogos{}, legalText(nullptr), companyButton(nullptr),
      companyHovered(false), mainButtons{}, flowers{}, flowerSpin{}, flowerPhase{}, mainFade(0.0f),
      bottomBar(nullptr), titleLogo(nullptr), infoPanel(nullptr), infoTitle(nullptr), infoBody(nullptr),
      infoHideTimer(0.0f), mapPicture(nullptr), mapPath(nullptr), locks{}, mapBar(nullptr),
      startButton(nullptr), mapTitle(nullptr), mapTitleShadow(nullptr), mapMenuButton(nullptr),
      challengeMode(false), mapZoom(0.0f), mapZoomSpeed(0.0f), missionFade(0.0f), missionFadeSpeed(0.0f),
      trophyBackground(nullptr), trophies{}, returnToMenu(false), welcomeShadow(nullptr),
      welcomeText(nullptr), choosePanel(nullptr), chooseTitle(nullptr), nameWarning(nullptr),
      chooseBack(nullptr), createPanel(nullptr), namePrompt(nullptr), nameField(nullptr), createOk(nullptr),
      createBack(nullptr), profileCount(0), profileButtons{}, deleteButtons{}, pausePanel(nullptr),
      pauseTitle(nullptr), continueButton(nullptr),
      saveQuitButton(nullptr), pauseVolumeBack{}, pauseVolumeFill{}, pauseVolumeLabel{},
      optionsPanel(nullptr), optionsTitle(nullptr),
      optionsOk(nullptr), optionsVolumeBack{}, optionsVolumeFill{}, optionsVolumeLabel{},
      fullScreenBox(nullptr), fullScreenLabel(nullptr), hiResBox(nullptr), hiResLabel(nullptr),
      cursorBox(nullptr), cursorLabel(nullptr), confirmPopup(nullptr), popupTitle(nullptr),
      popupQuestion(nullptr), yesButton(nullptr), noButton(nullptr), inGameMenuButton(nullptr),
      volumeCooldown(0.0f), resultsPanel(nullptr), resultsTitle(nullptr), resultsBody(nullptr),
      resultsOk(nullptr), tryAgain(nullptr), state(STATE_NONE), previousState(STATE_NONE),
      nextState(STATE_COMPANY), stateTimer(0.1f), clock(0.0f), blinkPhase(0.0f), selectedMain(-1) {
    SetName("MenuInterface");
    type = "MENUINTERFACE";
    className = "MenuInterface";
    SetKey(ORDER_KEY);
    SetHitTransparent(false);
    SetEventHandler(this);  // keys and characters reach the menus as top-level widget
    const int guiWidth = gRenderer ? gRenderer->GetGuiWidth() : 0;
    SetRect(0.0f, 0.0f, guiWidth > 0 ? static_cast<float>(guiWidth) : width, SCREEN_HEIGHT);

    BuildCommon();
    BuildMap();
    BuildInfoArea();
    BuildProfilePages();
    BuildPauseAndOptions();
    BuildResults();
    profileCount = 0;
    typedName = cString();
    returnToMenu = false;
    selectedMain = -1;
    // The configuration may have made a player current before the menus were built (at start-up
    // and after a display reset): the welcome names that player.
    UpdateWelcome();

    for (int i = 0; i < 3; ++i) {
        if (TextureExists(BRAND_LOGOS[i])) {
            nextState = STATE_LOGO1 + i;
            break;
        }
    }
}

cMenuInterface::~cMenuInterface() = default;

void cMenuInterface::SkipIntro() {
    nextState = STATE_ENTER_MAIN;
    stateTimer = 0.1f;
}

ciImagePanel* cMenuInterface::MakeImage(cInterfaceObject* parent, const char* image, float px, float py) {
    ciImagePanel* panel = NEW ciImagePanel();
    panel->SetSize(0.0f, 0.0f);  // a missing picture shows nothing, not a screen-sized block
    if (image) {
        panel->SetImage(cString(image));
    }
    panel->SetIPosition(px, py);
    parent->AddChild(panel);
    return panel;
}

cText* cMenuInterface::MakeLabel(cInterfaceObject* parent, const cString& content, const char* font, float px,
                                 float py, float w, float h) {
    cText* text = NEW cText();
    text->SetFont(cString(font));
    text->SetText(content);
    text->SetRect(px, py, w, h);
    parent->AddChild(text);
    return text;
}

cButton* cMenuInterface::MakeButton(cInterfaceObject* parent, const cString& label, float fontSize,
                                    uint32_t color, uint32_t hover, float textSpacing, const char* image,
                                    float px, float py) {
    cButton* button = NEW cButton();
    button->Setup(label, cString(MAIN_FONT), fontSize, cButton::LOOK_IMAGE, cButton::MODE_PUSH, color, hover,
                  textSpacing);
    if (image) {
        button->SetImage(cString(image));
    }
    if (!button->GetSprite()->GetTexture(0, 0)) {
        button->SetSize(0.0f, 0.0f);  // no picture, no block
    }
    button->SetIPosition(px, py);
    button->SetEventHandler(this);
    parent->AddChild(button);
    return button;
}

void cMenuInterface::BuildCommon() {
    const float W = width;
    const float halfW = static_cast<float>(static_cast<int>(W) / 2);

    bottomBar = MakeImage(this, "gui/main/bottom_bar", 0.0f, 1216.0f);
    bottomBar->GetSprite()->SetMaterialByName(0, cString("SYSTEM/blendedguiwrap"));
    bottomBar->GetSprite()->SetTextureRect(0.0f, 0.05f, (W + 1.0f) / 512.0f, 1.0f);
    if (bottomBar->GetWidth() > 0.0f) {
        bottomBar->SetSize(W + 1.0f, 128.0f);
    }
    bottomBar->SetColor(0xC0FFFFFFu);

    companyLogo = MakeImage(this, "gui/menu/company_logo_01", halfW - 256.0f, 344.0f);
    companyLogo->SetColor(CLEAR_WHITE);
    for (int i = 0; i < 3; ++i) {
        introLogos[i] = MakeImage(this, nullptr, halfW - 800.0f, 0.0f);
        if (TextureExists(BRAND_LOGOS[i])) {
            introLogos[i]->SetImage(cString(BRAND_LOGOS[i]));
            introLogos[i]->SetSize(1600.0f, 1200.0f);
        } else {
            introLogos[i]->SetSize(0.0f, 0.0f);
        }
        introLogos[i]->SetColor(CLEAR_WHITE);
    }

    // Only when both pictures were loaded before the menus: nothing here loads them.
    cResourceManager* resources = gRenderer ? gRenderer->GetResourceManager() : nullptr;
    cTexture* logoA = resources ? resources->FindTexture(cString("zunlogo_a"), false) : nullptr;
    cTexture* logoNa = resources ? resources->FindTexture(cString("zunlogo_na"), false) : nullptr;
    if (logoA && logoNa) {
        logoA->SetPersistent(true);
        logoNa->SetPersistent(true);
        companyButton = MakeImage(this, "zunlogo_na", 0.0f, 0.0f);
        const int screenW = gRenderer->GetScreenWidth();
        const int screenH = gRenderer->GetScreenHeight();
        companyButton->SetSize(screenW > 0 ? logoNa->GetContentWidth() * W / screenW : 0.0f,
                               screenH > 0 ? logoNa->GetContentHeight() * SCREEN_HEIGHT / screenH : 0.0f);
        companyButton->SetIPosition(W - companyButton->GetWidth() - 32.0f, -224.0f);
        companyButton->SetColor(WHITE);
        companyButton->SetHitTransparent(false);
        companyButton->SetEventHandler(this);
    }

    trophyBackground = MakeImage(this, "gui/main/trophy_bg", halfW - 512.0f, 152.0f);
    trophyBackground->SetColor(CLEAR_WHITE);
    trophyBackground->SetHitTransparent(true);
    static const float TROPHY_AT[TROPHIES][2] = {{618, 439}, {456, 439}, {538, 583}, {294, 439},
                                                 {697, 583}, {213, 583}, {292, 724}, {454, 724}};
    for (int i = 0; i < TROPHIES; ++i) {
        const cString n = Number(i + 1);
        trophies[i] = MakeImage(trophyBackground, nullptr, TROPHY_AT[i][0], TROPHY_AT[i][1]);
        trophies[i]->SetImage("gui/main/trophy_0" + n + "_00");
        trophies[i]->SetTooltipTitle(Text("TROPHY_NAME_0" + n));
        trophies[i]->SetTooltipTitleColor(MENU_PALE_TOP);
        trophies[i]->SetTooltipTitleColor2(MENU_PALE_BOTTOM);
        trophies[i]->SetColor(CLEAR_WHITE);
        trophies[i]->SetHitTransparent(false);
        trophies[i]->SetEventHandler(this);
    }

    fader = NEW cFader();
    fader->CreateModels();
    fader->SetName("Fader");
    fader->SetColor(WHITE);
    fader->SetOpaque();
    fader->SetRect(0.0f, 0.0f, W, SCREEN_HEIGHT);
    AddChild(fader);

    static const char* const LABELS[5] = {"GUI_PLAY", "GUI_CHALLENGES", "GUI_OPTIONS", "GUI_TROPHIES",
                                          "GUI_QUIT"};
    static const float AT[5][2] = {{733, 482}, {503, 482}, {423, 697}, {803, 697}, {618, 842}};
    for (int i = 0; i < 5; ++i) {
        cButton* b = MakeButton(this, Text(LABELS[i]), 48.0f, 0xFFFFFF00u, 0xFF00CF00u, -0.05f,
                                "gui/main/maingui_transparent", W - AT[i][0], AT[i][1]);
        b->SetTextOffset(0.0f, -2.0f, 0.0f);
        b->SetImageStyle(2);
        if (b->GetWidth() > 0.0f) {
            b->SetSize(256.0f, 256.0f);
        }
        b->SetHitTransparent(true);
        mainButtons[i] = b;
    }
    cButton* change = MakeButton(bottomBar, Text("GUI_CHANGEPLAYER"), 48.0f, WHITE, 0xFFCFCF00u, -0.05f,
                                 "gui/menu/menu_profile_button", W + 32.0f, 48.0f);
    change->SetTextOffset(0.0f, -6.0f, 0.0f);
    change->SetImageStyle(0);
    mainButtons[MAIN_CHANGE_PLAYER] = change;

    for (int i = 0; i < FLOWERS; ++i) {
        cSprite* flower = NEW cSprite();
        flower->SetSize(256.0f, 256.0f);
        flower->SetColor(CLEAR_WHITE);
        flower->SetMaterialByName(0, cString("SYSTEM/blendedgui"));
        flower->SetTextureByName(0, cString("gui/menu/flower_01"), 0);
        flower->SetPosition(128.0f, 128.0f, 0.0f);
        const cTexture* picture = flower->GetTexture(0, 0);
        flower->SetVisible(picture && picture->GetWidth() > 0);
        flower->Build();
        mainButtons[i]->AddModel(flower);
        flowers[i] = flower;
    }

    // The bar's texts stand 12 units higher than their first place, where the letters' feet ran past
    // the screen's bottom edge.
    welcomeShadow = MakeLabel(bottomBar, Text("GUI_WELCOME"), BODY_FONT, 44.0f, 10.0f, 1280.0f, 256.0f);
    welcomeShadow->SetStyle(cText::ALIGN_LEFT, CLEAR_BLACK, 96.0f, 112.0f, -0.02f, 0x80000000u, 0.0f);
    welcomeText = MakeLabel(bottomBar, Text("GUI_WELCOME"), BODY_FONT, 32.0f, 18.0f, 1280.0f, 128.0f);
    welcomeText->SetStyle(cText::ALIGN_LEFT, 0x8FFFFF40u, 96.0f, 112.0f, -0.02f, 0x8FFF8000u, 0.0f);

    titleLogo = MakeImage(this, "gui/menu/quillimet_logo_v01", 128.0f, 0.0f);
    titleLogo->SetColor(CLEAR_WHITE);

    legalText = MakeLabel(this, Text("GAME_LEGAL"), MAIN_FONT, 0.0f, 1152.0f, W, 256.0f);
    legalText->SetStyle(cText::ALIGN_CENTER, CLEAR_WHITE, 40.0f, 48.0f, 0.03f, CLEAR_WHITE, 0.0f);
}

// After the map: siblings draw in the order they were made, and the info texts show over the map.
void cMenuInterface::BuildInfoArea() {
    const float halfW = static_cast<float>(static_cast<int>(width) / 2);
    infoPanel = MakeImage(this, "gui/menu/menu_briefing_panel", halfW - 512.0f, 1300.0f);
    infoPanel->SetColor(0xE0FFFFFFu);
    infoTitle = MakeLabel(infoPanel, Text("GUI_BRIEFING"), MAIN_FONT, 0.0f, 0.0f, 1024.0f, 72.0f);
    infoTitle->SetStyle(cText::ALIGN_CENTER, 0xCFFFFFC0u, 64.0f, 64.0f, 0.0f, 0xCFFFC080u, 0.0f);
    // The body starts under the title's line, so that a name and its description never overlap.
    infoBody = MakeLabel(infoPanel, cString(), BODY_FONT, 0.0f, 72.0f, 1024.0f, 600.0f);
    infoBody->SetStyle(cText::ALIGN_CENTER, 0xCFFFFFC0u, 64.0f, 64.0f, 0.0f, 0xCFFFC080u, -0.3f);
}

float cMenuInterface::MapScale() const {
    return width < MAP_VIEW_WIDTH ? width / MAP_VIEW_WIDTH : 1.0f;
}

bool cMenuInterface::HighResMap() const {
    return gRenderer && gRenderer->GetDeviceInfo().maxTextureSize >= 2048 &&
           gRenderer->GetScreenWidth() > 1024;
}

cString cMenuInterface::MapPathImage(const char* base) const {
    return HighResMap() ? cString(base) : cString(base) + "_lowres";
}

void cMenuInterface::BuildMap() {
    const float W = width;
    const float halfW = static_cast<float>(static_cast<int>(W) / 2);
    mapPicture = MakeImage(this, HighResMap() ? "gui/map/map_bg_hires" : "gui/map/map_bg_lowres",
                           halfW - 800.0f, 24.0f);
    mapPicture->SetColor(CLEAR_WHITE);
    mapPicture->SetBusy(true);
    mapPath = MakeImage(mapPicture, MapPathImage("gui/map/map_path_01").GetText(), 0.0f, 0.0f);
    mapPath->SetColor(CLEAR_WHITE);
    mapPath->SetBusy(true);
    static const float LOCK_AT[LOCKS][2] = {{1282, 630}, {530, 115}, {1282, 102}};
    for (int i = 0; i < LOCKS; ++i) {
        locks[i] = MakeImage(mapPicture, "gui/map/map_loc_lock", LOCK_AT[i][0] * MapScale(),
                             LOCK_AT[i][1] * MapScale());
        locks[i]->SetColor(WHITE);
    }

    mapBar = MakeImage(this, "gui/main/bottom_bar", 0.0f, 1216.0f);
    mapBar->GetSprite()->SetMaterialByName(0, cString("SYSTEM/blendedguiwrap"));
    mapBar->GetSprite()->SetTextureRect(0.0f, 0.05f, (W + 1.0f) / 512.0f, 1.0f);
    if (mapBar->GetWidth() > 0.0f) {
        mapBar->SetSize(W + 1.0f, 128.0f);
    }
    mapBar->SetColor(0xC0FFFFFFu);
    startButton = MakeButton(mapBar, Text("GUI_START"), 56.0f, 0xFFFFC000u, 0xFF800000u, 0.0f,
                             "gui/menu/menu_popup_button_dir", W - 384.0f, 16.0f);
    // 12 units higher than its first place, where the letters' feet ran past the screen's bottom edge.
    mapTitle = MakeLabel(mapBar, Text("GUI_MAP"), MAIN_FONT, 32.0f, 2.0f, 1024.0f, 128.0f);
    mapTitle->SetStyle(cText::ALIGN_LEFT, 0x8FFFFF40u, 128.0f, 128.0f, -0.02f, 0x8F80FF00u, 0.0f);
    mapTitleShadow = MakeLabel(mapBar, Text("GUI_MAP"), MAIN_FONT, 44.0f, -8.0f, 512.0f, 256.0f);
    mapTitleShadow->SetStyle(cText::ALIGN_LEFT, CLEAR_BLACK, 128.0f, 128.0f, -0.02f, 0x80000000u, 0.0f);

    mapMenuButton = MakeButton(this, Text("GUI_MENU"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                               "gui/menu/menu_popup_button", -32.0f, -128.0f);
    mapMenuButton->SetTextOffset(0.0f, -4.0f, 0.0f);
}

void cMenuInterface::BuildProfilePages() {
    const float W = width;
    choosePanel = MakeImage(this, "gui/menu/menu_profile_panel", W + 200.0f, 250.0f);
    choosePanel->SetColor(0xC0FFFFFFu);
    choosePanel->SetBusy(true);
    chooseTitle = MakeLabel(choosePanel, Text("GUI_CHOOSEPLAYER"), MAIN_FONT, 0.0f, 80.0f, 800.0f, 120.0f);
    chooseTitle->SetStyle(cText::ALIGN_CENTER, 0xCFFFFFFFu, 48.0f, 64.0f, 0.0f, 0xCFCFCF00u, 0.0f);
    chooseBack = MakeButton(choosePanel, Text("GUI_BACK"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                            "gui/menu/menu_profilecreate_button", 272.0f, 692.0f);
    chooseBack->SetTextOffset(0.0f, -4.0f, 0.0f);

    createPanel = MakeImage(this, "gui/menu/menu_profilecreate_panel", W + 200.0f, 250.0f);
    createPanel->SetBusy(true);
    namePrompt = MakeLabel(createPanel, Text("GUI_ENTERNAME"), MAIN_FONT, 0.0f, 96.0f, 800.0f, 72.0f);
    namePrompt->SetStyle(cText::ALIGN_CENTER, 0xCFFFFFFFu, 48.0f, 64.0f, 0.0f, 0xCFCFCF00u, 0.0f);
    nameField = MakeLabel(createPanel, cString(), BODY_FONT, 0.0f, 192.0f, 800.0f, 72.0f);
    nameField->SetStyle(cText::ALIGN_CENTER, WHITE, 48.0f, 48.0f, 0.0f, 0xFFCFCF00u, 0.0f);
    createOk = MakeButton(createPanel, Text("GUI_OK"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                          "gui/menu/menu_profilecreate_button", 168.0f, 256.0f);
    createOk->SetTextOffset(0.0f, -4.0f, 0.0f);
    createBack = MakeButton(createPanel, Text("GUI_BACK"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                            "gui/menu/menu_profilecreate_button", 392.0f, 256.0f);
    createBack->SetTextOffset(0.0f, -4.0f, 0.0f);
    // Made after the create panel, so that the warning draws over it.
    nameWarning = MakeLabel(this, Text("GUI_EXISTS"), BODY_FONT, W - 660.0f, 700.0f, 500.0f, 128.0f);
    nameWarning->SetStyle(cText::ALIGN_LEFT, 0x00FF8040u, 64.0f, 72.0f, -0.02f, 0x00FF0000u, 0.0f);
    nameWarning->SetVisible(false);
}

void cMenuInterface::BuildPauseAndOptions() {
    const float W = width;
    const float halfW = static_cast<float>(static_cast<int>(W) / 2);
    const char* const VOLUME_TEXTS[VOLUME_ROWS] = {"GUI_SFX", "GUI_MUSIC"};
    const auto volumeRows = [&](ciImagePanel* panel, float barX, float barY, float labelX, float labelY,
                                ciImagePanel** backs, ciImagePanel** fills, cText** labels) {
        for (int i = 0; i < VOLUME_ROWS; ++i) {
            const float step = 96.0f * static_cast<float>(i);
            backs[i] = MakeImage(panel, "gui/main/maingui_basebar_small", barX, barY + step);
            backs[i]->SetColor(0x80808080u);
            fills[i] = MakeImage(panel, "gui/main/maingui_basebar_small", barX, barY + step);
            fills[i]->SetColor(0xFF60FF30u);
            for (ciImagePanel* bar : {backs[i], fills[i]}) {
                bar->SetHitTransparent(false);
                bar->SetEventHandler(this);
            }
            labels[i] =
                MakeLabel(panel, Text(VOLUME_TEXTS[i]), MAIN_FONT, labelX, labelY + step, 112.0f, 72.0f);
            labels[i]->SetStyle(cText::ALIGN_LEFT, 0xCFFFFFFFu, 48.0f, 64.0f, 0.0f, 0xCFFFFFFFu, 0.0f);
        }
    };

    pausePanel = MakeImage(this, "gui/menu/menu_pause_panel", halfW - 400.0f, -900.0f);
    pausePanel->SetColor(0xE0FFFFFFu);
    pausePanel->SetBusy(true);
    pauseTitle = MakeLabel(pausePanel, Text("GUI_PAUSED"), MAIN_FONT, 0.0f, 112.0f, 800.0f, 72.0f);
    pauseTitle->SetStyle(cText::ALIGN_CENTER, 0xCFFFFFC0u, 48.0f, 64.0f, 0.0f, 0xCFFFC080u, 0.0f);
    continueButton = MakeButton(pausePanel, Text("GUI_CONTINUEGAME"), 42.0f, WHITE, BUTTON_HOVER, 0.0f,
                                "gui/menu/menu_pause_button", 140.0f, 480.0f);
    continueButton->SetTextOffset(0.0f, -4.0f, 0.0f);
    saveQuitButton = MakeButton(pausePanel, Text("GUI_SAVEQUIT"), 42.0f, WHITE, BUTTON_HOVER, 0.0f,
                                "gui/menu/menu_pause_button", 140.0f, 560.0f);
    saveQuitButton->SetTextOffset(0.0f, -4.0f, 0.0f);
    volumeRows(pausePanel, 344.0f, 232.0f, 200.0f, 208.0f, pauseVolumeBack, pauseVolumeFill,
               pauseVolumeLabel);

    optionsPanel = MakeImage(this, "gui/menu/menu_pause_panel", W + 200.0f, 250.0f);
    optionsPanel->SetColor(0xCFFFFFFFu);
    optionsPanel->SetBusy(true);
    optionsTitle = MakeLabel(optionsPanel, Text("GUI_OPTIONS"), MAIN_FONT, 0.0f, 104.0f, 800.0f, 72.0f);
    optionsTitle->SetStyle(cText::ALIGN_CENTER, 0xCFFFFFFFu, 48.0f, 64.0f, 0.0f, 0xCFCFCF00u, 0.0f);
    optionsOk = MakeButton(optionsPanel, Text("GUI_OK"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                           "gui/menu/menu_popup_button", 220.0f, 528.0f);
    optionsOk->SetTextOffset(0.0f, -6.0f, 0.0f);
    volumeRows(optionsPanel, 328.0f, 208.0f, 184.0f, 184.0f, optionsVolumeBack, optionsVolumeFill,
               optionsVolumeLabel);
    const char* const BOX_TEXTS[3] = {"GUI_FULLSCREEN", "GUI_HIRES", "GUI_CUSTOMC"};
    cButton** boxes[3] = {&fullScreenBox, &hiResBox, &cursorBox};
    cText** labels[3] = {&fullScreenLabel, &hiResLabel, &cursorLabel};
    for (int i = 0; i < 3; ++i) {
        const float step = 60.0f * static_cast<float>(i);
        cButton* box = MakeButton(optionsPanel, cString(), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                                  "gui/menu/check_out", 180.0f, 352.0f + step);
        box->Setup(cString(), cString(MAIN_FONT), 48.0f, cButton::LOOK_IMAGE, cButton::MODE_TOGGLE, WHITE,
                   BUTTON_HOVER, 0.0f);
        box->SetSize(48.0f, 48.0f);
        *boxes[i] = box;
        cText* label =
            MakeLabel(optionsPanel, Text(BOX_TEXTS[i]), MAIN_FONT, 261.0f, 350.0f + step, 400.0f, 72.0f);
        label->SetStyle(cText::ALIGN_LEFT, 0xCFFFFFFFu, 32.0f, 48.0f, 0.0f, 0xCFFFFFFFu, 0.0f);
        *labels[i] = label;
    }

    confirmPopup = MakeImage(this, "gui/menu/menu_popup_panel", halfW - 512.0f, 1300.0f);
    confirmPopup->SetColor(0xE0FFFFFFu);
    confirmPopup->SetBusy(true);
    popupTitle = MakeLabel(confirmPopup, cString(), MAIN_FONT, 0.0f, 80.0f, 1024.0f, 72.0f);
    popupTitle->SetStyle(cText::ALIGN_CENTER, 0xCFFFFFFFu, 48.0f, 64.0f, 0.0f, 0xCFCFCF00u, 0.0f);
    popupQuestion = MakeLabel(confirmPopup, cString(), BODY_FONT, 210.0f, 152.0f, 604.0f, 96.0f);
    popupQuestion->SetStyle(cText::ALIGN_CENTER, 0xCFFFFF00u, 48.0f, 64.0f, 0.0f, 0xCF00CF00u, -0.3f);
    yesButton = MakeButton(confirmPopup, Text("GUI_YES"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                           "gui/menu/menu_popup_button", 154.0f, 296.0f);
    yesButton->SetTextOffset(0.0f, -4.0f, 0.0f);
    noButton = MakeButton(confirmPopup, Text("GUI_NO"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                          "gui/menu/menu_popup_button", 469.0f, 296.0f);
    noButton->SetTextOffset(0.0f, -4.0f, 0.0f);
    inGameMenuButton = MakeButton(this, Text("GUI_MENU"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                                  "gui/menu/menu_popup_button", -32.0f, -128.0f);
    inGameMenuButton->SetTextOffset(0.0f, -4.0f, 0.0f);
}

void cMenuInterface::BuildResults() {
    const float halfW = static_cast<float>(static_cast<int>(width) / 2);
    resultsPanel = MakeImage(this, "gui/menu/menu_profile_panel", halfW - 400.0f, 1300.0f);
    resultsPanel->SetBusy(true);
    resultsTitle = MakeLabel(resultsPanel, Text("GUI_STATUS"), MAIN_FONT, 0.0f, 96.0f, 800.0f, 72.0f);
    resultsTitle->SetStyle(cText::ALIGN_CENTER, MENU_PALE_TOP, 40.0f, 50.0f, 0.0f, MENU_PALE_BOTTOM, 0.0f);
    resultsBody = MakeLabel(resultsPanel, cString(), BODY_FONT, 120.0f, 192.0f, 560.0f, 700.0f);
    resultsBody->SetStyle(cText::ALIGN_CENTER, MENU_PALE_TOP, 48.0f, 48.0f, 0.0f, MENU_PALE_BOTTOM, -0.3f);
    resultsOk = MakeButton(resultsPanel, Text("GUI_OK"), 40.0f, WHITE, BUTTON_HOVER, -0.05f,
                           "gui/menu/menu_pause_button", 146.0f, 690.0f);
    resultsOk->SetTextOffset(-4.0f, -2.0f, 0.0f);
    tryAgain = MakeButton(resultsPanel, Text("GUI_TRYAGAIN"), 40.0f, WHITE, BUTTON_HOVER, -0.05f,
                          "gui/menu/menu_pause_button", 146.0f, 602.0f);
    tryAgain->SetTextOffset(-4.0f, -2.0f, 0.0f);
}

void cMenuInterface::AddMissionButton(const cString& levelType, const cString& levelName, float mapX,
                                      float mapY) {
    if (levelType == "menu") {
        return;
    }
    cButton* button = NEW cButton();
    button->SetName(levelName);
    button->Setup(cString(), cString(MAIN_FONT), 1.0f, cButton::LOOK_IMAGE, cButton::MODE_PUSH, WHITE, WHITE,
                  0.0f);
    if (levelType == "normal") {
        button->SetImage(cString("gui/map/map_mission"));
    }
    button->SetIPosition(mapX * 1200.0f / 1024.0f * MapScale(), mapY * 1200.0f / 1024.0f * MapScale());
    button->SetVisible(false);
    button->SetEnabled(false);
    button->SetEventHandler(this);
    mapPicture->AddChild(button);
    button->Rebuild();
    button->SetColor(0x00808080u);
    ciImagePanel* cross = NEW ciImagePanel();
    cross->SetName("CompletedX");
    cross->SetImage(cString("gui/map/map_completed"));
    cross->SetVisible(false);
    button->AddChild(cross);
    cText* text = NEW cText();
    text->SetName("CompletedText");
    text->SetFont(cString(BODY_FONT));
    text->SetStyle(cText::ALIGN_CENTER, MENU_PALE_TOP, 48.0f, 48.0f, 0.0f, MENU_PALE_BOTTOM, -0.3f);
    text->SetRect(-77.0f, 128.0f, 256.0f, 64.0f);
    text->SetVisible(false);
    button->AddChild(text);
}

bool cMenuInterface::IsMissionButton(const cInterfaceObject* widget) const {
    return widget && widget->GetParentWidget() == mapPicture && widget->GetClassName() == "Button";
}

// ---- profile buttons ------------------------------------------------------------------------------

void cMenuInterface::AddProfileButton(cProfile* profile) {
    const int i = profileCount;
    if (i >= MAX_PROFILES || profileButtons[i]) {
        // Eight buttons are all the page holds: a further profile keeps its file but gets no button.
        if (profile) {
            Log("Profile '" + profile->GetFileName() + "' has no button: the menus hold " +
                    Number(MAX_PROFILES) + ".",
                LOG_MISSING);
        }
        return;
    }
    cButton* button;
    if (profile && profile->IsUnreadable()) {
        // Its file is kept as it is: the button says so and cannot be chosen or deleted.
        profileFiles[i] = profile->GetFileName();
        button = MakeButton(choosePanel, Text("GUI_UNREADABLE"), 40.0f, PLAYER_COLOR, PLAYER_HOVER, -0.05f,
                            "gui/menu/menu_profile_button", 140.0f, 166.0f + 68.0f * i);
        button->SetEnabled(false);
    } else if (profile) {
        profileFiles[i] = profile->GetFileName();
        button = MakeButton(choosePanel, profile->GetStringProperty("PlayerName"), 40.0f, PLAYER_COLOR,
                            PLAYER_HOVER, -0.05f, "gui/menu/menu_profile_button", 140.0f, 166.0f + 68.0f * i);
    } else {
        button = MakeButton(choosePanel, Text("GUI_NEWPLAYER"), 40.0f, WHITE, 0xFFCFCF00u, 0.0f,
                            "gui/menu/menu_profile_button", 140.0f, 166.0f + 68.0f * i);
    }
    button->SetTextOffset(-2.0f, -6.0f, 0.0f);
    profileButtons[i] = button;
    if (profile && !profile->IsUnreadable()) {
        cButton* del = MakeButton(button, cString(" "), 40.0f, WHITE, WHITE, -0.05f,
                                  "gui/menu/menu_delete_button", 412.0f, 6.0f);
        del->SetImageStyle(1);
        deleteButtons[i] = del;
    }
    if (profile) {
        ++profileCount;
    }
}

void cMenuInterface::ClearProfileButtons() {
    if (gInterface) {
        gInterface->ForgetWidget(choosePanel);
    }
    for (int i = 0; i < MAX_PROFILES; ++i) {
        if (profileButtons[i]) {
            choosePanel->RemoveChild(profileButtons[i]);
            delete profileButtons[i];  // its delete button with it
            profileButtons[i] = nullptr;
        }
        deleteButtons[i] = nullptr;
        profileFiles[i] = cString();
    }
    profileCount = 0;
}

void cMenuInterface::RebuildProfileButtons() {
    ClearProfileButtons();
    cGame* game = Game();
    if (!game) {
        AddProfileButton(nullptr);
        return;
    }
    cSearchableArray& profiles = game->GetProfiles();
    for (int i = 0; i < profiles.GetCount(); ++i) {
        AddProfileButton(static_cast<cProfile*>(profiles[i]));
    }
    if (profiles.GetCount() < MAX_PROFILES) {
        AddProfileButton(nullptr);
    }
}

void cMenuInterface::UpdateWelcome() {
    cProfile* profile = CurrentProfile();
    if (!profile) {
        welcomeShadow->SetText(Text("GUI_WELCOME"));
        welcomeText->SetText(Text("GUI_WELCOME"));
        return;
    }
    const cString name = profile->GetStringProperty("PlayerName");
    welcomeShadow->SetText(Text("GUI_WELCOMEX") + " " + name + "!");
    welcomeText->SetText(Text("GUI_WELCOMEX") + " #o4#O4" + name + "#o0#O0!");
}

void cMenuInterface::ChooseProfile(const cString& file) {
    cGame* game = Game();
    if (!game) {
        return;
    }
    game->SetProfile(file);
    game->SaveConfig();  // the last player is remembered
    UpdateWelcome();
    if (cLevel* level = RunningLevel()) {
        level->Reset();
    }
    SetState(STATE_ENTER_MAIN);
}

void cMenuInterface::CreateProfile() {
    cGame* game = Game();
    if (!game) {
        return;
    }
    cSearchableArray& profiles = game->GetProfiles();
    int n = 0;
    for (int i = 0; i < profiles.GetCount(); ++i) {
        if (static_cast<cProfile*>(profiles[i])->GetFileName() == "profile" + Number(n)) {
            ++n;
        }
    }
    cProfile* profile = NEW cProfile();
    profile->SetStringProperty("PlayerName", typedName);
    profile->Load("profile" + Number(n));
    profiles.Add(profile);
    RebuildProfileButtons();
    ChooseProfile(profile->GetFileName());
}

void cMenuInterface::DeleteAskedProfile() {
    cGame* game = Game();
    if (!game || deleteFile.GetLength() == 0) {
        return;
    }
    const cString file = deleteFile;
    deleteFile = cString();
    const cString path = cOrbel::ProfilePath(file);
    if (!plat::DeleteFile(path.GetText())) {
        Log("Cannot delete profile '" + path + "'.", LOG_MISSING);
    }
    cSearchableArray& profiles = game->GetProfiles();
    if (cSearchable* listed = profiles.Find(file)) {
        profiles.Remove(listed);
        delete listed;
    }
    // The deleted player stops being current, and the configuration stops naming the file.
    cProfile* current = CurrentProfile();
    if (current && current->GetFileName() == file) {
        game->SetCurrentProfile(nullptr);
        delete current;
        game->SaveConfig();
        UpdateWelcome();
    }
    RebuildProfileButtons();
}

cString cMenuInterface::PlayerNameOf(const cString& file) const {
    cGame* game = Game();
    cSearchable* listed = game ? game->GetProfiles().Find(file) : nullptr;
    cProfile* profile = dynamic_cast<cProfile*>(listed);
    return profile ? profile->GetStringProperty("PlayerName") : cString();
}

// ---- name entry -----------------------------------------------------------------------------------

void cMenuInterface::HandleNameEntry(int code, int value) {
    (void)value;
    int length = typedName.GetLength();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(typedName.GetText());
    const bool erase = code == CHAR_BACKSPACE || code == -plat::SCAN_DELETE;
    if (erase) {
        if (length > 0) {
            const bool extended = length >= 3 && bytes[length - 3] == 0xFF;
            typedName.SetLength(length - (extended ? 3 : 1));
        }
    } else {
        int characters = 0;
        for (int i = 0; i < length; ++i, ++characters) {
            if (bytes[i] == 0xFF && i + 2 < length) {
                i = i + 2;
            }
        }
        const int mapped = gInterpreter ? gInterpreter->MapChar(code) : 0;
        if (characters < NAME_LIMIT && mapped != 0 && code != '"' && code != '#' && code != '\'') {
            if (mapped < 255) {
                const char one[2] = {static_cast<char>(mapped), 0};
                typedName = typedName + one;
            } else {
                const char three[4] = {static_cast<char>(0xFF),
                                       static_cast<char>(0x80 + ((mapped / 128) & 0x7F)),
                                       static_cast<char>(0x80 + (mapped % 128)), 0};
                typedName = typedName + three;
            }
        }
    }
    JudgeName();
}

void cMenuInterface::JudgeName() {
    nameWarning->FadeColors(0x00FF8040u, 0x00FF0000u, 0.5f);
    bool blanksOnly = true;
    for (int i = 0; i < typedName.GetLength(); ++i) {
        blanksOnly = blanksOnly && typedName.GetText()[i] == ' ';
    }
    bool taken = false;
    for (int i = 0; i < profileCount; ++i) {
        taken = taken || (profileButtons[i] && profileButtons[i]->GetText() == typedName);
    }
    const bool valid = !blanksOnly && !taken;
    if (taken || (blanksOnly && typedName.GetLength() > 0)) {
        nameWarning->SetText(Text(taken ? "GUI_EXISTS" : "GUI_BLANKWARNING"));
        nameWarning->SetVisible(true);
        nameWarning->FadeColors(0xCFFF8040u, 0xCFFF0000u, 0.5f);
    }
    createOk->SetEnabled(valid);
}

// ---- states ---------------------------------------------------------------------------------------

cString cMenuInterface::BackgroundLevel() const {
    cProfile* profile = CurrentProfile();
    if (!profile) {
        return cString("mainmenu_01");
    }
    if (profile->GetLevelState(cString(WORLD_FIRST_LEVELS[2])) >= cProfile::LEVEL_UNLOCKED) {
        return cString("mainmenu_04");
    }
    if (profile->GetLevelState(cString(WORLD_FIRST_LEVELS[1])) >= cProfile::LEVEL_UNLOCKED) {
        return cString("mainmenu_03");
    }
    if (profile->GetLevelState(cString(WORLD_FIRST_LEVELS[0])) >= cProfile::LEVEL_UNLOCKED) {
        return cString("mainmenu_02");
    }
    return cString("mainmenu_01");
}

void cMenuInterface::SetState(int s) {
    if (s == state) {
        return;
    }
    const cString background = BackgroundLevel();
    nameWarning->FadeColors(0x00FF8040u, 0x00FF0000u, 0.5f);
    cLevel* level = RunningLevel();
    if (s == STATE_ENTER_MAIN && level && level->GetName() == background && !IsLoading()) {
        legalText->FadeColors(CLEAR_WHITE, CLEAR_WHITE, 3.0f);
        companyLogo->FadeColor(CLEAR_WHITE, 3.0f);
        fader->FadeOut(3.0f);
        fader->SetVisible(true);
        PlayLevelMusic(2);
        s = STATE_MAIN;
    }
    if (s == STATE_RESULTS) {
        tryAgain->SetEnabled(false);
        tryAgain->SetBusy(true);
        cGameInterface* hud = Hud();
        if (hud && !hud->IsLevelWon()) {
            tryAgain->SetBusy(false);
            tryAgain->SetEnabled(true);
            tryAgain->SetText(Text("GUI_TRYAGAIN"));
        }
        resultsOk->SetText(Text("GUI_GOTOMAP"));
    }
    if (s == STATE_MAIN) {
        if (profileCount == 0) {
            s = STATE_CREATE;
        } else if (!CurrentProfile()) {
            s = STATE_CHOOSE;
        }
    }
    nextState = s;
    previousState = state;
    Enter(s);
    state = s;
}

void cMenuInterface::LoadBackgroundLevel() {
    // Only a level the game has read: a Data folder without menu levels keeps what it shows.
    cGame* game = Game();
    const cString name = BackgroundLevel();
    if (game && FindLevel(name)) {
        game->LoadLevel(name);
    }
}

void cMenuInterface::MainButtonsInert(bool inert) {
    for (int i = 0; i < 5; ++i) {
        mainButtons[i]->SetHitTransparent(inert);
    }
}

void cMenuInterface::MapOff() {
    missionFadeSpeed = -3.0f;
    mapPath->FadeColor(CLEAR_WHITE, 1.0f);
}

void cMenuInterface::View(int preset) {
    if (cGameWorld* world = CurrentWorld()) {
        world->SetCameraPreset(preset);
    }
}

void cMenuInterface::PlayLevelMusic(int mode) {
    cLevel* level = RunningLevel();
    if (level && gSoundManager) {
        gSoundManager->PlayMusic("music/" + level->GetStringProperty("Music"), 1.0f, mode, 2.0f, 0);
    }
}

void cMenuInterface::ShowPanel(cInterfaceObject* panel) {
    Show(panel, width - 800.0f, 250.0f, 1.0f, 0.5f);
}

void cMenuInterface::HidePanel(cInterfaceObject* panel) {
    Hide(panel, width + 200.0f, 250.0f);
}

void cMenuInterface::ShowMenuButton(cButton* button) {
    Show(button, -32.0f, -16.0f);
}

void cMenuInterface::HideMenuButton(cButton* button) {
    Hide(button, -32.0f, -128.0f);
}

void cMenuInterface::HidePopup() {
    Hide(confirmPopup, static_cast<float>(static_cast<int>(width) / 2) - 512.0f, 1300.0f);
}

void cMenuInterface::HideResults() {
    Hide(resultsPanel, static_cast<float>(static_cast<int>(width) / 2) - 400.0f, 1300.0f);
}

void cMenuInterface::HidePause() {
    Hide(pausePanel, static_cast<float>(static_cast<int>(width) / 2) - 400.0f, -900.0f);
}

void cMenuInterface::Enter(int s) {
    const float W = width;
    cButton* change = mainButtons[MAIN_CHANGE_PLAYER];
    const auto hideCompany = [this, W]() {
        if (companyButton) {
            Hide(companyButton, W - companyButton->GetWidth() - 32.0f, -224.0f);
        }
    };
    const auto showCompany = [this, W]() {
        if (companyButton) {
            Show(companyButton, W - companyButton->GetWidth() - 32.0f, 32.0f);
        }
    };
    switch (s) {
        case STATE_LOGO1:
        case STATE_LOGO2:
        case STATE_LOGO3: {
            MainButtonsInert(true);
            const int shown = s - STATE_LOGO1;
            for (int i = 0; i < 3; ++i) {
                if (i == shown) {
                    FadeTo(introLogos[i], WHITE, 1.0f);
                } else if (i < shown) {
                    introLogos[i]->FadeColor(CLEAR_WHITE, 1.0f);
                }
            }
            stateTimer = 3.0f;
            nextState = STATE_COMPANY;
            for (int i = 2; i > shown; --i) {
                if (TextureExists(BRAND_LOGOS[i])) {
                    nextState = STATE_LOGO1 + i;
                }
            }
            Catch();
            return;
        }
        case STATE_COMPANY: {
            MainButtonsInert(true);
            for (ciImagePanel* logo : introLogos) {
                logo->FadeColor(CLEAR_WHITE, 1.0f);
            }
            legalText->FadeColors(0x80D0D0D0u, 0xFFA0A0A0u, 2.0f);
            FadeTo(companyLogo, WHITE, 2.0f);
            stateTimer = 3.5f;
            nextState = STATE_ENTER_MAIN;
            LoadBackgroundLevel();
            Catch();
            return;
        }
        case STATE_ENTER_MAIN:
            if (previousState != STATE_COMPANY) {
                LoadBackgroundLevel();
            }
            UpdateWelcome();
            hideCompany();
            MainButtonsInert(true);
            titleLogo->FadeColor(CLEAR_WHITE, 1.0f);
            bottomBar->MoveTo(false, EASE_OUT, 0.0f, 1216.0f, 2.0f, 0.0f);
            Hide(mapBar, 0.0f, 1216.0f, 2.0f);
            companyLogo->FadeColor(CLEAR_WHITE, 3.0f);
            // The legal text goes with the company logo: a new player's road never passes the
            // direct step into the main menu that would fade it, and it would stay over every page.
            legalText->FadeColors(CLEAR_WHITE, CLEAR_WHITE, 3.0f);
            fader->FadeOut(3.0f);
            fader->SetVisible(true);
            HidePanel(choosePanel);
            HidePanel(createPanel);
            HidePause();
            HideMenuButton(mapMenuButton);
            HideMenuButton(inGameMenuButton);
            HideResults();
            change->MoveTo(false, EASE_OUT, W + 32.0f, 48.0f, 2.0f, 0.0f);
            MapOff();
            Catch();
            View(0);
            return;
        case STATE_MAIN:
            MainButtonsInert(false);
            showCompany();
            trophyBackground->FadeColor(CLEAR_WHITE, 2.0f);
            trophyBackground->SetHitTransparent(true);
            for (int i = 0; i < TROPHIES; ++i) {
                trophies[i]->FadeColor(CLEAR_WHITE, 1.0f);
                trophies[i]->SetHitTransparent(true);
            }
            for (int i = 0; i < FLOWERS; ++i) {
                flowerSpin[i] = 2.6f + 0.2f * static_cast<float>(i);
                flowerPhase[i] = 0.2f * static_cast<float>(i);
            }
            Show(bottomBar, 0.0f, 1075.0f, 2.0f);
            Hide(mapBar, 0.0f, 1216.0f, 2.0f);
            HidePanel(choosePanel);
            HidePanel(createPanel);
            HidePanel(optionsPanel);
            FadeTo(titleLogo, WHITE, 4.0f);
            HidePause();
            HideMenuButton(inGameMenuButton);
            Show(change, W - 512.0f, 48.0f, 2.0f);
            HideMenuButton(mapMenuButton);
            HideResults();
            MapOff();
            Catch();
            View(0);
            if (RunningLevel()) {
                PlayLevelMusic(2);
            }
            return;
        case STATE_MAP:
            EnterMap();
            return;
        case STATE_RESULTS:
            EnterResults();
            return;
        case STATE_TROPHIES:
            EnterTrophies();
            return;
        case STATE_BLANK:
            showCompany();
            HidePanel(choosePanel);
            HidePanel(createPanel);
            Hide(change, W + 32.0f, 48.0f);
            Hide(bottomBar, 0.0f, 1216.0f);
            Hide(mapBar, 0.0f, 1216.0f, 2.0f);
            MapOff();
            Catch();
            View(4);
            return;
        case STATE_OPTIONS:
            EnterOptions();
            return;
        case STATE_CHOOSE:
        case STATE_CREATE:
            EnterProfilePage(s);
            return;
        case STATE_INGAME:
            EnterInGame();
            return;
        case STATE_PAUSE:
            Show(pausePanel, static_cast<float>(static_cast<int>(W) / 2) - 400.0f, 240.0f);
            HidePopup();
            Catch();
            if (cGameWorld* world = CurrentWorld()) {
                world->SetPaused(true);
                View(0);
            }
            return;
        case STATE_START_CONFIRM:
        case STATE_CONTINUE_CONFIRM:
        case STATE_DELETE_CONFIRM:
            EnterConfirm(s);
            return;
        default:
            return;  // 5, 11, 13, 19 and 22 have no page
    }
}

void cMenuInterface::EnterMap() {
    const float W = width;
    MainButtonsInert(true);
    startButton->SetVisible(!challengeMode);
    if (companyButton) {
        Hide(companyButton, W - companyButton->GetWidth() - 32.0f, -224.0f);
    }
    titleLogo->FadeColor(CLEAR_WHITE, 1.0f);
    HidePanel(choosePanel);
    HidePanel(createPanel);
    HidePause();
    HidePopup();
    HideResults();
    hud::Place(inGameMenuButton, -32.0f, -16.0f);
    HideMenuButton(inGameMenuButton);
    mapMenuButton->SetBusy(false);
    ShowMenuButton(mapMenuButton);
    Hide(mainButtons[MAIN_CHANGE_PLAYER], W + 32.0f, 48.0f);
    Hide(bottomBar, 0.0f, 1216.0f);
    mapBar->SetBusy(false);
    Show(mapBar, 0.0f, 1075.0f, 2.0f);
    Catch();
    mapZoomSpeed = 1.0f;
    View(2);
    if (!CurrentProfile()) {
        return;
    }
    mapPath->SetColor(CLEAR_WHITE);
    static const char* const PATHS[4] = {"gui/map/map_path_04", "gui/map/map_path_03", "gui/map/map_path_02",
                                         "gui/map/map_path_01"};
    int path = -1;
    for (int i = 0; i < 4 && path < 0; ++i) {
        if (LevelState(cString(WORLD_TENTH_LEVELS[i])) >= cProfile::LEVEL_COMPLETED) {
            path = i;
        }
    }
    if (path >= 0) {
        mapPath->SetBusy(false);
        mapPath->SetImage(MapPathImage(PATHS[path]));
        mapPath->SetVisible(true);
        mapPath->FadeColor(WHITE, 2.0f);
    } else {
        mapPath->SetBusy(true);
    }
    for (int i = 0; i < LOCKS; ++i) {
        locks[i]->SetBusy(LevelState(cString(WORLD_FIRST_LEVELS[i])) >= cProfile::LEVEL_UNLOCKED);
    }
}

void cMenuInterface::EnterConfirm(int s) {
    const float W = width;
    Hide(mainButtons[MAIN_CHANGE_PLAYER], W + 32.0f, 48.0f);
    Show(confirmPopup, static_cast<float>(static_cast<int>(W) / 2) - 512.0f, 256.0f);
    Catch();
    HideMenuButton(mapMenuButton);
    if (s == STATE_START_CONFIRM) {
        popupTitle->SetText(Text("GUI_STARTMISSION"));
        popupQuestion->SetText(Text("GUI_STARTSURE"));
        MapOff();
        return;
    }
    missionFadeSpeed = -3.0f;
    titleLogo->FadeColor(CLEAR_WHITE, 1.0f);
    if (s == STATE_CONTINUE_CONFIRM) {
        popupTitle->SetText(Text("GUI_PLAY"));
        popupQuestion->SetText(Text("GUI_CONTINUEMISSION"));
        return;
    }
    HidePanel(choosePanel);
    popupTitle->SetText(Text("GUI_DELETEPROFILE"));
    // The question names the player whose delete button was pressed, who need not be current.
    popupQuestion->SetText(Text("GUI_DELETESURE") + " '" + PlayerNameOf(deleteFile) + "'?");
}

void cMenuInterface::EnterProfilePage(int s) {
    const float W = width;
    Hide(mainButtons[MAIN_CHANGE_PLAYER], W + 32.0f, 48.0f);
    HidePopup();
    bottomBar->MoveTo(false, EASE_OUT, 0.0f, 1216.0f, 2.0f, 0.0f);
    for (int i = 0; i < mapPicture->GetChildCount(); ++i) {
        cInterfaceObject* child = dynamic_cast<cInterfaceObject*>(mapPicture->GetChild(i));
        if (IsMissionButton(child)) {
            child->SetVisible(false);
        }
    }
    if (s == STATE_CHOOSE) {
        cGame* game = Game();
        for (int i = 0; i < MAX_PROFILES; ++i) {
            if (profileButtons[i]) {
                // A profile whose file cannot be read keeps its button disabled.
                const auto* profile = game && i < profileCount
                                          ? static_cast<cProfile*>(game->GetProfiles().Find(profileFiles[i]))
                                          : nullptr;
                profileButtons[i]->SetEnabled(!profile || !profile->IsUnreadable());
            }
        }
        chooseTitle->SetText(Text("GUI_CHOOSEPLAYER"));
        // The current player's button stands out lit brighter, its name in white; the others' names
        // are yellow.
        const cProfile* current = CurrentProfile();
        for (int i = 0; i < profileCount; ++i) {
            const bool isCurrent = current && profileFiles[i] == current->GetFileName();
            profileButtons[i]->SetColors(isCurrent ? WHITE : PLAYER_COLOR, isCurrent ? WHITE : PLAYER_HOVER);
            profileButtons[i]->SetFixedTint(isCurrent ? CURRENT_PLAYER_TINT : 0u);
        }
        // Back leads to the main menu of the current player; without one a player must be chosen.
        chooseBack->SetEnabled(CurrentProfile() != nullptr);
        missionFadeSpeed = -3.0f;
        Catch();
        choosePanel->SetBusy(false);
        ShowPanel(choosePanel);
        HidePanel(createPanel);
    } else {
        typedName = cString();
        createOk->SetEnabled(false);
        createBack->SetEnabled(profileCount != 0);
        missionFadeSpeed = -3.0f;
        Catch();
        HidePanel(choosePanel);
        createPanel->SetBusy(false);
        ShowPanel(createPanel);
    }
    View(1);
}

void cMenuInterface::EnterInGame() {
    const float W = width;
    const float halfW = static_cast<float>(static_cast<int>(W) / 2);
    if (companyButton) {
        Hide(companyButton, W - companyButton->GetWidth() - 32.0f, -224.0f);
    }
    MainButtonsInert(true);
    for (int i = 0; i < mapPicture->GetChildCount(); ++i) {
        cInterfaceObject* child = dynamic_cast<cInterfaceObject*>(mapPicture->GetChild(i));
        if (IsMissionButton(child)) {
            child->SetVisible(false);
        }
    }
    PlayLevelMusic(1);
    titleLogo->FadeColor(CLEAR_WHITE, 1.0f);
    // A fade still running from the map would resume the panel over the HUD; it ends here, clear.
    infoPanel->FadeColor(CLEAR_WHITE, 0.0f);
    infoPanel->MoveTo(true, 0, halfW - 512.0f, -256.0f, 0.0f, 0.0f);
    infoBody->FadeColors(CLEAR_BLACK, CLEAR_BLACK, 0.3f);
    missionFadeSpeed = -3.0f;
    SetHitTransparent(true);
    HidePause();
    if (previousState != STATE_PAUSE) {
        hud::Place(inGameMenuButton, -32.0f, -128.0f);
        inGameMenuButton->SetBusy(false);
        Show(inGameMenuButton, -32.0f, -16.0f, 1.0f, 5.0f);
    }
    HideMenuButton(mapMenuButton);
    HidePopup();
    HideResults();
    Hide(mainButtons[MAIN_CHANGE_PLAYER], W + 32.0f, 48.0f);
    Hide(bottomBar, 0.0f, 1216.0f, 1.0f);
    Hide(mapBar, 0.0f, 1216.0f, 2.0f);
    mapPath->FadeColor(CLEAR_WHITE, 1.0f);
    if (cGameWorld* world = CurrentWorld()) {
        world->SetPaused(false);
        View(0);
    }
}

void cMenuInterface::SetCheckBox(cButton* box, bool checked) {
    box->SetImage(cString(checked ? "gui/menu/check_in" : "gui/menu/check_out"));
    box->SetSize(48.0f, 48.0f);
    if (checked) {
        box->Check();
    } else {
        box->Uncheck();
    }
}

void cMenuInterface::EnterOptions() {
    missionFadeSpeed = -3.0f;
    optionsPanel->SetBusy(false);
    ShowPanel(optionsPanel);
    Hide(mainButtons[MAIN_CHANGE_PLAYER], width + 32.0f, 48.0f);
    Catch();
    cGame* game = Game();
    if (game) {
        SetCheckBox(fullScreenBox, !game->windowed);
        SetCheckBox(hiResBox, game->screenWidth == 0);
        SetCheckBox(cursorBox, game->customCursors);
    }
    View(3);
}

cString cMenuInterface::FormatTime(float seconds) {
    const int32_t t = static_cast<int32_t>(seconds * 100.0f);
    return Number(t / 6000) + ":" + Number((t / 100) % 60, -2) + "." + Number(t % 100, -2);
}

cString cMenuInterface::ComposeResults() {
    cGame* game = Game();
    cLevel* level = RunningLevel();
    cProfile* profile = CurrentProfile();
    cGameInterface* hud = Hud();
    if (!game || !level || !profile || !hud) {
        return cString();
    }
    cString text;
    if (level->GetStringProperty("Type") == "challenge") {
        int place = 6;
        if (hud->IsLevelWon()) {
            const float time = level->GetProperty("DayTime");
            text = Text("GUI_CHALLENGECOMPLETED") + "\n" + Text("GUI_CHALLENGETIME") + " " + FormatTime(time);
            place = game->AddPlayerHighScore(time);
            if (place >= 0 && place < 5) {
                game->SaveConfig();
                text = text + " " + Text(PLACE_TEXTS[place]);
            }
        }
        resultsBody->SetColors(MENU_PALE_TOP, 0xFFFF8040u);
        text = text + "\n\n#ca#Cy" + Text("GUI_HIGHSCORES") + ":";
        if (cGame::cHighScores* table = game->FindHighScores(level->GetName())) {
            for (int i = 0; i < cGame::HIGHSCORE_RANKS; ++i) {
                const char* mark = i == place ? "g" : "a";
                if (table->scores[i] != 0.0f) {
                    text = text + cString("\n#ca#C") + mark + table->players[i] + " " +
                           FormatTime(table->scores[i]);
                } else {
                    text = text + cString("\n#ck#C") + mark + table->players[i];
                }
            }
        }
        return text;
    }
    resultsBody->SetColors(MENU_PALE_TOP, 0xFFFF8040u);
    const float money = level->GetProperty("LevelMoney");
    if (money < level->GetProperty("MoneyGoal")) {
        text = Text("GUI_ENDFAIL");
    } else if (money >= level->GetProperty("MoneyExpert")) {
        text = Text("GUI_ENDREACHEDEXPERT");
    } else {
        text = Text("GUI_ENDREACHEDGOAL");
    }
    text = text + "\n\n" +
           Format("RESULTS_ORDERS", {Whole(level->GetProperty("Stat_CompletedOrders")),
                                     Whole(level->GetProperty("Stat_AllOrders")),
                                     Whole(level->GetProperty("Stat_OrderMoney"))});
    text = text + "\n\n" +
           Format("RESULTS_MIXED",
                  {Whole(level->GetProperty("Stat_MixMade")), Whole(level->GetProperty("Stat_MixMoney"))});
    text = text + "\n\n";
    if (Whole(money) != 0) {
        text = text + Format("RESULTS_MONEY", {Whole(money)}) + "\n\n";
    }
    text = text + Format("RESULTS_TOTAL", {Whole(profile->GetProperty("TotalMoney"))});
    return text;
}

void cMenuInterface::EnterResults() {
    const float W = width;
    if (companyButton) {
        Hide(companyButton, W - companyButton->GetWidth() - 32.0f, -224.0f);
    }
    Hide(mainButtons[MAIN_CHANGE_PLAYER], W + 32.0f, 48.0f);
    resultsOk->SetEnabled(true);
    resultsTitle->SetText(Text("GUI_MISSIONRESULTS"));
    HideMenuButton(inGameMenuButton);
    HideMenuButton(mapMenuButton);
    HidePopup();
    HidePause();
    resultsPanel->SetBusy(false);
    Show(resultsPanel, static_cast<float>(static_cast<int>(W) / 2) - 400.0f, 128.0f);
    Catch();
    View(5);
    if (RunningLevel() && CurrentProfile() && Hud()) {
        resultsBody->SetText(ComposeResults());
    }
}

void cMenuInterface::EnterTrophies() {
    const float W = width;
    MainButtonsInert(true);
    Hide(mainButtons[MAIN_CHANGE_PLAYER], W + 32.0f, 48.0f);
    if (companyButton) {
        Hide(companyButton, W - companyButton->GetWidth() - 32.0f, -224.0f);
    }
    titleLogo->FadeColor(CLEAR_WHITE, 1.0f);
    FadeTo(trophyBackground, 0xCFFFFFFFu, 2.0f);
    trophyBackground->SetHitTransparent(false);
    for (int i = 0; i < TROPHIES; ++i) {
        trophies[i]->SetHitTransparent(false);
        FadeTo(trophies[i], WHITE, 2.0f);
    }
    if (cProfile* profile = CurrentProfile()) {
        static const char* const LEVEL_TEXTS[3] = {"TROPHY_BRONZE", "TROPHY_SILVER", "TROPHY_GOLD"};
        static const uint32_t TOP[4] = {0xFFB0B0B0u, 0xFFFFC080u, 0xFFFFFFFFu, 0xFFFFFF00u};
        static const uint32_t BOTTOM[4] = {0xFF808080u, 0xFFC04020u, 0xFFC0C0C0u, 0xFFFF8000u};
        for (int i = 0; i < TROPHIES; ++i) {
            const cString n = Number(i + 1);
            const int32_t v = Whole(profile->GetProperty("TrophyValue" + Number(i)));
            const cString main = Format(("TROPHY_MAIN_0" + n).GetText(), {v});
            int reached = 0;  // levels reached: 0 none .. 3 gold
            while (reached < 3 && v >= hud::TrophyThreshold(i, reached)) {
                ++reached;
            }
            trophies[i]->SetImage("gui/main/trophy_0" + n + "_0" + Number(reached));
            cString tip = main;
            if (reached < 3) {
                tip = tip + "\n\n" + Format(LEVEL_TEXTS[reached], {hud::TrophyThreshold(i, reached)});
            }
            trophies[i]->SetTooltipText(tip);
            trophies[i]->SetTooltipTitleColor(TOP[reached]);
            trophies[i]->SetTooltipTitleColor2(BOTTOM[reached]);
        }
    }
    mapMenuButton->SetBusy(false);
    ShowMenuButton(mapMenuButton);
    Catch();
    missionFadeSpeed = -3.0f;
    View(5);
}

// ---- per frame ------------------------------------------------------------------------------------

void cMenuInterface::Update(float dt, float modelDt) {
    clock = clock + dt;
    if (stateTimer != 0.0f) {
        if (!(nextState == STATE_MAIN && IsLoading())) {
            stateTimer -= dt;
        }
        if (stateTimer <= 0.0f) {
            stateTimer = 0.0f;
            SetState(nextState);
        }
    }
    titleLogo->SetIPosition(128.0f + 16.0f * std::sin(clock * PI / 14.0f),
                            16.0f * std::sin(clock * PI / 6.0f));
    if (state == STATE_MAP) {
        const bool lit = (static_cast<int>(clock * 4.0f) % 2) == 1 || startButton->IsHovered();
        startButton->SetColors(lit ? 0xFFFFC000u : 0xFFFFFF40u, lit ? 0xFF800000u : 0xFFC04040u);
    }
    mainFade += state == STATE_MAIN ? dt / 2.0f : -dt / 2.0f;
    mainFade = Clamp01(mainFade);
    if (state == STATE_INGAME) {
        cLevel* level = RunningLevel();
        if (level && level->GetName() == LAST_LEVEL && !level->IsScriptBusy()) {
            SetState(STATE_ENTER_MAIN);
            cInterfaceObject::Update(dt, modelDt);
            return;
        }
    }
    StepMainMenu(dt);
    volumeCooldown = volumeCooldown > dt ? volumeCooldown - dt : 0.0f;
    if (state == STATE_PAUSE || state == STATE_OPTIONS) {
        StepVolumeBars();
    }
    blinkPhase = blinkPhase + dt;
    if (blinkPhase > 0.5f) {
        blinkPhase -= 0.5f;
    }
    StepMap(dt);
    if (state == STATE_ENTER_MAIN && nextState != STATE_MAIN && !IsLoading()) {
        nextState = STATE_MAIN;
        stateTimer = 1.0f;
    }
    if (state == STATE_CREATE) {
        nameField->SetText(typedName + (blinkPhase < 0.25f ? "#o3#O3|" : "#o1#O1|"));
    }
    StepInfo(dt);
    cInterfaceObject::Update(dt, modelDt);
}

bool cMenuInterface::IsPictureAtRest() const {
    if (state == STATE_PAUSE) {
        return true;
    }
    switch (state) {
        case STATE_MAIN:
        case STATE_MAP:
        case STATE_RESULTS:
        case STATE_TROPHIES:
        case STATE_OPTIONS:
        case STATE_CHOOSE:
        case STATE_CREATE:
        case STATE_START_CONFIRM:
        case STATE_CONTINUE_CONFIRM:
        case STATE_DELETE_CONFIRM:
            break;
        default:
            return false;  // the intro, play and the changes between pages
    }
    if (stateTimer != 0.0f || IsLoading() || (mainFade != 0.0f && mainFade != 1.0f) || mapZoomSpeed != 0.0f) {
        return false;
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        const cInterfaceObject* page = dynamic_cast<const cInterfaceObject*>(GetChild(i));
        if (page && page->IsMoving()) {
            return false;
        }
    }
    return true;
}

void cMenuInterface::StepMainMenu(float dt) {
    for (int i = 0; i < FLOWERS; ++i) {
        if (flowerSpin[i] != 0.0f) {
            flowerSpin[i] = flowerSpin[i] > dt ? flowerSpin[i] - dt : 0.0f;
            cMatrix local = flowers[i]->GetLocalMatrix();
            local.RotateZ(dt * flowerSpin[i] * std::sin((clock - flowerPhase[i]) * PI) / 2.0f);
            flowers[i]->SetLocalMatrix(local);
        }
    }
    const float f = mainFade;
    for (int i = 0; i < FLOWERS; ++i) {
        const float size = i == selectedMain ? 256.0f + 256.0f * (1.0f - f) : 256.0f * f;
        if (flowers[i]->GetWidth() != size) {
            flowers[i]->SetSize(size, size);
            flowers[i]->Build();
        }
        flowers[i]->SetColor(Alpha((mainButtons[i]->IsHovered() ? 255.0f : 192.0f) * f, 0xFFFFFFu));
        mainButtons[i]->SetColors(Alpha(255.0f * f, MAIN_LABEL), Alpha(255.0f * f, MAIN_LABEL_HOVER));
    }
}

void cMenuInterface::StepMap(float dt) {
    const float W = width;
    if (mapZoomSpeed != 0.0f) {
        mapZoom = mapZoom + dt * mapZoomSpeed;
        if (mapZoom <= 0.0f) {
            mapZoom = 0.0f;
            mapZoomSpeed = 0.0f;
            mapPicture->SetBusy(true);
        } else if (mapZoom >= 1.0f) {
            mapZoom = 1.0f;
            // The buttons fade in only while the map is still wanted: a page left during the zoom
            // sends the map back out instead of leaving it over the next page.
            missionFadeSpeed = state == STATE_MAP ? 1.0f : -3.0f;
            mapZoomSpeed = 0.0f;
            infoTitle->SetText(cString());
        } else {
            mapPicture->SetBusy(false);
        }
        const float s = ((1.0f - mapZoom) * 4.0f + 1.171875f) * MapScale();
        mapPicture->SetColor(Alpha(255.0f * mapZoom, 0xFFFFFFu));
        mapPicture->SetSize(1821.0f * s, 1024.0f * s);
        mapPath->SetSize(1821.0f * s, 1024.0f * s);
        mapPicture->SetIPosition(static_cast<float>(static_cast<int>(W) / 2) - 910.0f * s,
                                 600.0f * MapScale() - 512.0f * s);
        return;
    }
    if (state == STATE_INGAME) {
        cGameInterface* hud = Hud();
        if (hud && hud->GetMode() == cGameInterface::MODE_MENUS) {
            hud->SetMode(0);
            SetState(STATE_RESULTS);
            returnToMenu = false;
        }
    }
    if (state == STATE_MAP) {
        mapPicture->SetIPosition(static_cast<float>(static_cast<int>(W) / 2) - 1066.40625f * MapScale(),
                                 0.0f);
    }
    if (missionFadeSpeed == 0.0f && state != STATE_MAP) {
        return;
    }
    missionFade = missionFade + dt * missionFadeSpeed;
    if (missionFade <= 0.0f) {
        missionFade = 0.0f;
        missionFadeSpeed = 0.0f;
        mapZoomSpeed = -1.0f;
    } else if (missionFade >= 1.0f) {
        missionFade = 1.0f;
        missionFadeSpeed = 0.0f;
    }
    const float fade = missionFade;
    for (int i = 0; i < LOCKS; ++i) {
        if (LevelState(cString(WORLD_FIRST_LEVELS[i])) <= cProfile::LEVEL_LOCKED) {
            locks[i]->SetColor(Alpha(255.0f * fade, 0xFFFFFFu));
            locks[i]->SetVisible(true);
        }
    }
    if (!CurrentProfile()) {
        return;
    }
    for (int i = 0; i < mapPicture->GetChildCount(); ++i) {
        cButton* button = dynamic_cast<cButton*>(mapPicture->GetChild(i));
        if (!button || !IsMissionButton(button)) {
            continue;
        }
        const cString& name = button->GetName();
        const int levelState = LevelState(name);
        cLevel* level = FindLevel(name);
        const bool last = name == LAST_LEVEL;
        const bool unreadable = level && level->IsUnreadable();
        if (levelState <= cProfile::LEVEL_LOCKED || unreadable) {
            button->SetEnabled(false);
            cModule* cross = name == "CompletedX" ? button : button->FindInTree(cString("CompletedX"));
            if (cBody* body = dynamic_cast<cBody*>(cross)) {
                body->SetVisible(false);
            }
            button->SetImage(cString("gui/map/map_mission_lock"));
            button->SetFixedTint(Alpha(160.0f * fade, 0x909090u));
            button->SetTooltipTitle(unreadable ? Text("GUI_UNREADABLE") : cString("Locked!"));
            button->SetTooltipTitleColor(0xCFC0C0C0u);
            button->SetTooltipTitleColor2(0x8F808080u);
            button->Rebuild();
            if (last) {
                button->SetBusy(true);
            }
        } else {
            if (missionFadeSpeed == 0.0f) {
                static const char* const LOOKS[3] = {"gui/map/map_mission", "gui/map/map_mission_ready",
                                                     "gui/map/map_mission_expert"};
                button->SetImage(cString(
                    LOOKS[(levelState > cProfile::LEVEL_EXPERT ? cProfile::LEVEL_EXPERT : levelState) - 1]));
            }
            button->SetEnabled(fade > 0.0f);
            button->SetFixedTint(0);
            button->SetImageStyle(3);
            button->Rebuild();
            if (!button->IsHovered()) {
                button->SetColor(Alpha(192.0f * fade, 0xC0C0C0u));
            }
            button->SetTooltipTitle(level ? Text(level->GetStringProperty("NameText")) : cString());
            button->SetTooltipTitleColor(MENU_PALE_TOP);
            button->SetTooltipTitleColor2(MENU_PALE_BOTTOM);
            if (last) {
                button->SetBusy(false);
            }
        }
        bool visible = false;
        if (level && fade != 0.0f) {
            visible = level->GetStringProperty("Type") == (challengeMode ? "challenge" : "normal");
        }
        button->SetVisible(visible);
    }
}

void cMenuInterface::StepInfo(float dt) {
    if (!CurrentWorld() || !RunningLevel() || state == STATE_INGAME) {
        return;
    }
    infoPanel->SetBusy(false);
    infoPanel->SetVisible(true);
    cInterfaceObject* w = gInterface ? gInterface->FindWidgetAt(true) : nullptr;
    if (infoHideTimer != 0.0f) {
        infoHideTimer -= dt;
        if (infoHideTimer <= 0.0f) {
            infoHideTimer = 0.0f;
            infoTitle->SetText(cString());
        }
    }
    const bool hasInfo = w && w->GetTooltipTitle().GetLength() > 0;
    if ((w && !hasInfo) || (!w && infoTitle->GetText().GetLength() > 0)) {
        if (infoHideTimer == 0.0f) {
            infoTitle->FadeColors(CLEAR_BLACK, CLEAR_BLACK, 0.3f);
            infoBody->FadeColors(CLEAR_BLACK, CLEAR_BLACK, 0.3f);
            infoPanel->FadeColor(CLEAR_BLACK, 0.3f);
            infoPanel->SetBusy(false);
            infoHideTimer = 0.3f;
        }
    }
    if (hasInfo && state != STATE_START_CONFIRM) {
        if (state == STATE_TROPHIES) {
            infoTitle->SetText(w->GetTooltipTitle());
            infoBody->SetText(w->GetTooltipText());
            infoTitle->FadeColors(w->GetTooltipTitleColor(), w->GetTooltipTitleColor2(), 0.2f);
            infoBody->FadeColors(w->GetTooltipTitleColor(), w->GetTooltipTitleColor2(), 0.2f);
            infoHideTimer = 0.0f;
        } else {
            ShowMissionInfo(w);
        }
    }
    if (InfoPanelClear()) {
        infoPanel->SetIPosition(static_cast<float>(static_cast<int>(width) / 2) - 512.0f, 16.0f);
        infoPanel->SetColor(CLEAR_WHITE);
    }
}

bool cMenuInterface::InfoPanelClear() const {
    return mapZoom >= 1.0f || state == STATE_RESULTS || state == STATE_TROPHIES;
}

void cMenuInterface::ShowMissionInfo(cInterfaceObject* w) {
    cGame* game = Game();
    if (!game || !CurrentProfile()) {
        return;
    }
    infoHideTimer = 0.0f;
    const bool onMap = w->GetParentWidget() == mapPicture;
    const int levelState = onMap ? LevelState(w->GetName()) : LevelState(selectedLevel);
    if (onMap && levelState <= cProfile::LEVEL_LOCKED) {
        infoTitle->SetStyle(cText::ALIGN_CENTER, 0xCF807040u, 64.0f, 64.0f, 0.0f, 0xCF403000u, 0.0f);
        infoTitle->SetText(Text("GUI_LOCKED"));
        infoBody->SetText(cString(" "));
        infoTitle->FadeColors(0xCFC0C0C0u, 0x8F808080u, 0.2f);
        return;
    }
    infoTitle->SetText(w->GetTooltipTitle());
    bool bodySet = false;
    if (onMap) {
        selectedLevel = w->GetName();
        cLevel* level = FindLevel(selectedLevel);
        if (level && level->GetStringProperty("Type") == "challenge") {
            bodySet = true;
            cGame::cHighScores* table = game->FindHighScores(selectedLevel);
            if (table) {
                cString body =
                    Text(level->GetStringProperty("Description")) + "\n#C0" + Text("GUI_HIGHSCORES") + ":\n";
                for (int i = 0; i < cGame::HIGHSCORE_RANKS; ++i) {
                    if (table->scores[i] != 0.0f) {
                        body = body + "\n#Ca" + table->players[i] + " #Ca" + FormatTime(table->scores[i]);
                    }
                }
                infoBody->SetText(body);
                infoBody->FadeColors(0xCFFFFF60u, 0xCFFF8000u, 0.2f);
            } else {
                infoBody->SetText(cString(" "));
            }
        }
    }
    infoTitle->SetStyle(cText::ALIGN_CENTER, MENU_PALE_TOP, 64.0f, 64.0f, 0.0f, MENU_PALE_BOTTOM, 0.0f);
    // On the map, the results and the trophies the panel stays clear (see StepInfo): a fade in begun
    // here would run on after StepInfo cleared it and lay the panel half shown over the map.
    if (!InfoPanelClear()) {
        FadeTo(infoPanel, 0xE0FFFFFFu, 0.2f);
    }
    infoTitle->FadeColors(MENU_PALE_TOP, MENU_PALE_BOTTOM, 0.2f);
    if (!bodySet) {
        const int selected = LevelState(selectedLevel);
        if (selected == cProfile::LEVEL_EXPERT) {
            infoBody->SetText(Text("GUI_COMPLETEDEXPERT"));
            infoBody->FadeColors(0xCFFFFFFFu, 0xCF00FFFFu, 0.2f);
        } else if (selected == cProfile::LEVEL_COMPLETED) {
            infoBody->SetText(Text("GUI_COMPLETED"));
            infoBody->FadeColors(0xCFFFFFFFu, 0xCF00FF00u, 0.2f);
        } else {
            infoBody->SetText(cString(" "));
        }
    }
}

void cMenuInterface::StepVolumeBars() {
    ciImagePanel** backs = state == STATE_PAUSE ? pauseVolumeBack : optionsVolumeBack;
    ciImagePanel** fills = state == STATE_PAUSE ? pauseVolumeFill : optionsVolumeFill;
    cInterfaceObject* under = gInterface ? gInterface->FindWidgetAt(false) : nullptr;
    for (int i = 0; i < VOLUME_ROWS; ++i) {
        float v = 0.0f;
        if (gSoundManager) {
            v = Clamp01(i == 0 ? gSoundManager->GetEffectsVolume() : gSoundManager->GetMusicVolume());
        }
        fills[i]->SetSize(v * VOLUME_BAR_UNITS, 26.0f);
        fills[i]->GetSprite()->SetTextureRect(0.0f, 0.0f, v, 1.0f);
        const bool over = under == backs[i] || under == fills[i];
        const uint32_t alpha = static_cast<uint32_t>((over ? 128.0f : 64.0f) + v * 127.0f);
        const uint32_t tint = (alpha << 24) | (static_cast<uint32_t>(v * 255.0f) << 16) | 0x0000FF00u;
        if (fills[i]->GetColor() != tint) {
            fills[i]->SetColor(tint);
        }
    }
}

// ---- events ---------------------------------------------------------------------------------------

bool cMenuInterface::HandleVolumeEvent(cInterfaceObject* sender, int code, float px) {
    if (code != EVENT_MOUSEMOVE && code != EVENT_MOUSEDOWN) {
        return false;
    }
    ciImagePanel** backs = state == STATE_PAUSE ? pauseVolumeBack : optionsVolumeBack;
    ciImagePanel** fills = state == STATE_PAUSE ? pauseVolumeFill : optionsVolumeFill;
    cInterfaceObject* pressed = gInterface ? gInterface->GetPressedWidget() : nullptr;
    for (int i = 0; i < VOLUME_ROWS; ++i) {
        const bool onRow = sender == backs[i] || sender == fills[i];
        if (!onRow) {
            continue;
        }
        // A press is delivered to the widget it landed on, so a mouse down on the row is its own;
        // the button may be up again by then (a click within one frame). A move changes the
        // volume only while the button that went down on this bar is held.
        if (code != EVENT_MOUSEDOWN && pressed != backs[i] && pressed != fills[i]) {
            return true;  // the press did not start on this bar
        }
        float x = px;
        if (code == EVENT_MOUSEDOWN) {
            float left = 0.0f;  // the sender's left edge on the screen
            for (const cInterfaceObject* up = sender; up; up = up->GetParentWidget()) {
                left += up->GetX();
            }
            x = gInterface->GetPressX() - left;  // where the button went down
        }
        // A press beyond either end gives the end's volume, never more than full.
        const float v = Clamp01(x / VOLUME_BAR_UNITS);
        if (!gSoundManager) {
            return true;
        }
        if (i == 1) {
            gSoundManager->SetMusicVolume(v);
        } else {
            gSoundManager->SetEffectsVolume(v);
            if (volumeCooldown == 0.0f) {
                PlaySound("sfx/attack_antiairhit", 1.0f);
                volumeCooldown = VOLUME_SOUND_COOLDOWN;
            }
        }
        return true;
    }
    return false;
}

void cMenuInterface::HandleOptionsClick(cInterfaceObject* sender) {
    cGame* game = Game();
    if (sender == fullScreenBox || sender == hiResBox || sender == cursorBox) {
        cButton* box = static_cast<cButton*>(sender);
        SetCheckBox(box, box->IsChecked());
        if (box == cursorBox && game) {
            game->customCursors = box->IsChecked();
            // The display count must end below 0 to hide the system pointer, at 0 or above to show it.
            for (int i = 0; i < 64; ++i) {
                const int count = plat::ShowCursor(!box->IsChecked());
                if (box->IsChecked() ? count < 0 : count >= 0) {
                    break;
                }
            }
        }
        return;
    }
    if (sender != optionsOk || !game) {
        return;
    }
    const bool fullScreen = fullScreenBox->IsChecked();
    const bool hiRes = hiResBox->IsChecked();
    if (fullScreen == !game->windowed && hiRes == (game->screenWidth == 0)) {
        game->SaveConfig();
        SetState(STATE_MAIN);
        return;
    }
    game->windowed = !fullScreen;
    if (hiRes) {
        game->screenWidth = 0;
        game->screenHeight = 0;
    } else {
        game->screenHeight = 600;
        game->screenWidth = gRenderer && gRenderer->IsWideDesktop() ? 960 : 800;
    }
    game->SaveConfig();
    game->menusSkipIntro = true;  // the menus come back to the main menu, the page's caller
    game->resetPending = true;
}

void cMenuInterface::StartSelectedLevel() {
    cGame* game = Game();
    if (game && FindLevel(selectedLevel)) {
        game->LoadLevel(selectedLevel);
        SetState(STATE_INGAME);
    }
}

void cMenuInterface::LevelLoadedByCommand() {
    // Hidden menus (no background level, the editor), the intro, which loads the background level
    // itself, and a level in play or paused stay as they are; so does a menu level.
    cLevel* level = RunningLevel();
    if (!IsVisible() || state < STATE_MAIN || state == STATE_BLANK || state == STATE_INGAME ||
        state == STATE_PAUSE || !level || level->GetStringProperty("Type") == "menu") {
        return;
    }
    selectedLevel = level->GetName();
    SetState(STATE_INGAME);
}

void cMenuInterface::HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y,
                                 int value) {
    (void)ownerId;
    (void)y;
    cGame* game = Game();
    if (IsLoading()) {
        return;
    }
    if (companyButton && sender == companyButton) {
        if (code == EVENT_MOUSEENTER && !companyHovered) {
            companyHovered = true;
            companyButton->SetImage(cString("zunlogo_a"));
            PlaySound("sfx/menu_mouseover_01", 1.0f);
        } else if (code == EVENT_MOUSELEAVE && companyHovered) {
            companyHovered = false;
            companyButton->SetImage(cString("zunlogo_na"));
        } else if (code == EVENT_CLICK) {
            PlaySound("sfx/menu_buttonclick_02", 0.7f);
            if (plat::FileExists("website.url")) {
                plat::OpenUrlFile("website.url");
            }
        }
        return;
    }
    if ((state == STATE_PAUSE || state == STATE_OPTIONS) && HandleVolumeEvent(sender, code, x)) {
        return;
    }
    if (code == EVENT_KEYDOWN) {
        const int key = static_cast<int>(x);
        if (state == STATE_INGAME && (key == plat::SCAN_ESCAPE || key == plat::SCAN_SPACE)) {
            SetState(STATE_PAUSE);
        } else if (state == STATE_PAUSE && (key == plat::SCAN_ESCAPE || key == plat::SCAN_SPACE)) {
            SetState(STATE_INGAME);
        } else if (state == STATE_CREATE && key == plat::SCAN_DELETE) {
            HandleNameEntry(-plat::SCAN_DELETE, value);
        } else if (state == STATE_CREATE && key == plat::SCAN_RETURN && createOk->IsEnabled()) {
            CreateProfile();
        }
        return;
    }
    if (code == EVENT_CHAR) {
        if (state == STATE_CREATE) {
            HandleNameEntry(static_cast<int>(x), value);
        }
        return;
    }
    if (state == STATE_MAIN && code >= EVENT_MOUSEENTER && code <= EVENT_CLICK && code != EVENT_MOUSEDOWN &&
        code != EVENT_MOUSEUP) {
        for (int i = 0; i < 5; ++i) {
            if (sender == mainButtons[i]) {
                flowerSpin[i] = 3.0f;
                if (code == EVENT_CLICK) {
                    selectedMain = i;
                }
            }
        }
    }
    if (code != EVENT_CLICK) {
        return;
    }
    cProfile* profile = CurrentProfile();
    switch (state) {
        case STATE_MAIN:
            if (sender == mainButtons[MAIN_PLAY] || sender == mainButtons[MAIN_CHALLENGES]) {
                challengeMode = sender == mainButtons[MAIN_CHALLENGES];
                SetState(profile && profile->IsMissionInProgress() ? STATE_CONTINUE_CONFIRM : STATE_MAP);
            } else if (sender == mainButtons[MAIN_OPTIONS]) {
                SetState(STATE_OPTIONS);
            } else if (sender == mainButtons[MAIN_TROPHIES]) {
                returnToMenu = true;
                SetState(STATE_TROPHIES);
            } else if (sender == mainButtons[MAIN_QUIT]) {
                if (game) {
                    game->RequestState(cGame::STATE_QUITTING);
                }
            } else if (sender == mainButtons[MAIN_CHANGE_PLAYER]) {
                selectedMain = -1;
                SetState(STATE_CHOOSE);
            }
            return;
        case STATE_MAP:
            if (sender == startButton && profile) {
                for (int w = 4; w >= 1; --w) {
                    for (int m = 10; m >= 1; --m) {
                        const cString name = "level_" + Number(w) + "_" + Number(m, -2);
                        const cLevel* level = FindLevel(name);
                        if (profile->GetLevelState(name) >= 1 && !(level && level->IsUnreadable())) {
                            selectedLevel = name;
                            if (game) {
                                game->LoadLevel(selectedLevel);
                            }
                            SetState(STATE_INGAME);
                            return;
                        }
                    }
                }
            } else if (sender == mapMenuButton) {
                SetState(STATE_ENTER_MAIN);
            } else if (IsMissionButton(sender)) {
                selectedLevel = sender->GetName();
                if (LevelState(selectedLevel) < cProfile::LEVEL_COMPLETED || challengeMode) {
                    StartSelectedLevel();
                } else {
                    SetState(STATE_START_CONFIRM);
                }
            }
            return;
        case STATE_RESULTS:
            if (sender == resultsOk) {
                if (profile) {
                    profile->Save(false);
                }
                SetState(returnToMenu ? STATE_ENTER_MAIN : STATE_MAP);
            } else if (sender == tryAgain) {
                if (cLevel* level = RunningLevel()) {
                    selectedLevel = level->GetName();
                    if (cGameInterface* hud = Hud()) {
                        hud->SetLetterbox(true, false);
                    }
                    if (game) {
                        game->LoadLevel(selectedLevel);
                    }
                    SetState(STATE_INGAME);
                }
            }
            return;
        case STATE_TROPHIES:
            if (sender == mapMenuButton) {
                SetState(STATE_MAIN);
            }
            return;
        case STATE_OPTIONS:
            HandleOptionsClick(sender);
            return;
        case STATE_CHOOSE:
            if (sender == chooseBack) {
                SetState(STATE_MAIN);
                return;
            }
            for (int i = 0; i < MAX_PROFILES; ++i) {
                if (!profileButtons[i]) {
                    continue;
                }
                if (i == profileCount && sender == profileButtons[i]) {
                    SetState(STATE_CREATE);
                } else if (i < profileCount && sender == profileButtons[i]) {
                    if (profileButtons[i]->IsEnabled()) {
                        ChooseProfile(profileFiles[i]);
                    }
                } else if (i < profileCount && sender == deleteButtons[i]) {
                    deleteFile = profileFiles[i];
                    SetState(STATE_DELETE_CONFIRM);
                } else {
                    continue;
                }
                return;
            }
            return;
        case STATE_CREATE:
            if (sender == createBack) {
                SetState(STATE_CHOOSE);
            } else if (sender == createOk && createOk->IsEnabled()) {
                CreateProfile();
            }
            return;
        case STATE_INGAME:
            if (sender == inGameMenuButton) {
                SetState(STATE_PAUSE);
            }
            return;
        case STATE_PAUSE:
            if (sender == continueButton) {
                if (game) {
                    game->SaveConfig();
                }
                SetState(STATE_INGAME);
            } else if (sender == inGameMenuButton) {
                SetState(STATE_INGAME);
            } else if (sender == saveQuitButton && game) {
                game->SaveConfig();
                cGameInterface* hud = Hud();
                if (hud && (hud->GetMode() == cGameInterface::MODE_MENUS ||
                            hud->GetMode() == cGameInterface::MODE_RESULT)) {
                    SetState(STATE_RESULTS);
                    return;
                }
                game->SaveGame();
                SetState(STATE_ENTER_MAIN);
                if (hud) {
                    hud->SetMode(0);
                }
            }
            return;
        case STATE_START_CONFIRM:
            if (sender == yesButton) {
                StartSelectedLevel();
            } else if (sender == noButton) {
                SetState(STATE_MAP);
            }
            return;
        case STATE_CONTINUE_CONFIRM:
            if (sender == yesButton && game) {
                // A saved mission that cannot resume was named; the map offers the level afresh.
                SetState(game->LoadSavedGame() ? STATE_INGAME : STATE_MAP);
            } else if (sender == noButton) {
                SetState(STATE_MAP);
            }
            return;
        case STATE_DELETE_CONFIRM:
            if (sender == yesButton) {
                DeleteAskedProfile();
            }
            if (sender == yesButton || sender == noButton) {
                deleteFile = cString();
                SetState(STATE_CHOOSE);
            }
            return;
        default:
            return;
    }
}

void cMenuInterface::SaveOnQuit() {
    cGame* game = Game();
    cProfile* profile = CurrentProfile();
    if (state == STATE_CHOOSE || state == STATE_CREATE || !game || !profile) {
        return;
    }
    if (state == STATE_INGAME || state == STATE_PAUSE) {
        game->SaveGame();
        return;
    }
    profile->Save(profile->IsMissionInProgress());
}
