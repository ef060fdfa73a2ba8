// cMenuInterface, the common pages: the intro with its brand pictures and the company logo, the main
// menu over its background level with the flower buttons and the bottom bar, the company-logo button
// and the info area that describes the widget under the pointer.
#include <cmath>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "game/LevelNames.h"
#include "game/MenuTerms.h"
#include "game/cGame.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/Files.h"
#include "platform/UrlFile.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"
#include "scene/cSprite.h"

using namespace menu;

namespace {

// The main menu's labels lie on white petals and a cream heart: deep greens read on both.
constexpr uint32_t MAIN_LABEL = 0x1B4D1Eu;
constexpr uint32_t MAIN_LABEL_HOVER = 0x003000u;

}  // namespace

// The bar across the bottom of the main menu and of the map, below the screen until shown; its
// picture repeats every 512 units.
ciImagePanel* cMenuInterface::MakeBar() {
    const float W = width;
    ciImagePanel* bar = MakeImage(this, "gui/main/bottom_bar", 0.0f, 1216.0f);
    bar->GetSprite()->SetMaterialByName(0, cString("SYSTEM/blendedguiwrap"));
    bar->GetSprite()->SetTextureRect(0.0f, 0.05f, (W + 1.0f) / 512.0f, 1.0f);
    if (bar->GetWidth() > 0.0f) {
        bar->SetSize(W + 1.0f, 128.0f);
    }
    bar->SetColor(0xC0FFFFFFu);
    return bar;
}

// The common widgets in the order they draw: the bottom bar, the intro's pictures, the trophies'
// frame, the white curtain, the main buttons with their flowers, the bar's welcome, the title and
// the legal text.
void cMenuInterface::BuildCommon() {
    const float W = width;
    bottomBar = MakeBar();
    BuildIntro();
    BuildTrophies();
    fader = NEW cFader();
    fader->CreateModels();
    fader->SetName("Fader");
    fader->SetColor(WHITE);
    fader->SetOpaque();
    fader->SetRect(0.0f, 0.0f, W, SCREEN_HEIGHT);
    AddChild(fader);

    BuildMainButtons();
    // The bar's texts stand 12 units higher than their first place, where the letters' feet ran past
    // the screen's bottom edge; the welcome 8 more, for its outline. It reads as one word on the pale
    // bar: its letters outlined, and its shadow a small drop under them, where a shadow 12 units
    // aside read as a second word.
    welcomeShadow = MakeLabel(bottomBar, Text("GUI_WELCOME"), BODY_FONT, 32.0f + WELCOME_SHADOW_DX,
                              10.0f + WELCOME_SHADOW_DY, 1280.0f, 256.0f);
    welcomeShadow->SetStyle(cText::ALIGN_LEFT, CLEAR_BLACK, 96.0f, 112.0f, -0.02f, 0x80000000u, 0.0f);
    welcomeText = MakeLabel(bottomBar, Text("GUI_WELCOME"), BODY_FONT, 32.0f, 10.0f, 1280.0f, 128.0f);
    welcomeText->SetStyle(cText::ALIGN_LEFT, 0x8FFFFF40u, 96.0f, 112.0f, -0.02f, 0x8FFF8000u, 0.0f);
    welcomeText->SetOutline();

    titleLogo = MakeImage(this, "gui/menu/quillimet_logo_v01", 128.0f, 0.0f);
    titleLogo->SetColor(CLEAR_WHITE);

    legalText = MakeLabel(this, Text("GAME_LEGAL"), MAIN_FONT, 0.0f, 1152.0f, W, 256.0f);
    legalText->SetStyle(cText::ALIGN_CENTER, CLEAR_WHITE, 40.0f, 48.0f, 0.03f, CLEAR_WHITE, 0.0f);
    // Its first line stands where a one-line notice would; the lines it wraps into at the screen's
    // width rise with it, so that the last ends above the screen's bottom edge.
    legalText->Rebuild();
    const float legalBottom = 1152.0f + static_cast<float>(legalText->GetLineCount()) * 48.0f;
    if (legalBottom > SCREEN_HEIGHT - 8.0f) {
        legalText->SetIPosition(0.0f, 1152.0f - (legalBottom - (SCREEN_HEIGHT - 8.0f)));
    }
}

void cMenuInterface::BuildIntro() {
    const float W = width;
    const float halfW = static_cast<float>(static_cast<int>(W) / 2);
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
}

void cMenuInterface::BuildMainButtons() {
    const float W = width;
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
}

// After the map: siblings draw in the order they were made, and the info texts show over the map.
void cMenuInterface::BuildInfoArea() {
    const float halfW = static_cast<float>(static_cast<int>(width) / 2);
    infoPanel = MakeImage(this, "gui/menu/menu_briefing_panel", halfW - 512.0f, 1300.0f);
    infoPanel->SetColor(0xE0FFFFFFu);
    infoTitle = MakeLabel(infoPanel, Text("GUI_BRIEFING"), MAIN_FONT, 0.0f, 0.0f, 1024.0f, 72.0f);
    infoTitle->SetStyle(cText::ALIGN_CENTER, MENU_PALE_TOP, 64.0f, 64.0f, 0.0f, MENU_PALE_BOTTOM, 0.0f);
    infoTitle->SetOutline();
    // The body starts under the title's line, so that a name and its description never overlap.
    infoBody = MakeLabel(infoPanel, cString(), BODY_FONT, 0.0f, 72.0f, 1024.0f, 600.0f);
    infoBody->SetStyle(cText::ALIGN_CENTER, MENU_PALE_TOP, INFO_GLYPH, INFO_GLYPH, 0.0f, MENU_PALE_BOTTOM,
                       BODY_LINE_SPACING);
    infoBody->SetOutline();
}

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

void cMenuInterface::LoadBackgroundLevel() {
    // Only a level the game has read: a Data folder without menu levels keeps what it shows.
    cGame* game = Game();
    const cString name = BackgroundLevel();
    if (game && FindLevel(name)) {
        game->LoadLevel(name);
    }
}

void cMenuInterface::EnterIntro(int s) {
    MainButtonsInert(true);
    if (s == STATE_COMPANY) {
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
}

// The way into the main menu, the main menu itself, and the blank page over the background.
void cMenuInterface::EnterMainMenu(int s) {
    if (s == STATE_ENTER_MAIN) {
        if (previousState != STATE_COMPANY) {
            LoadBackgroundLevel();
        }
        UpdateWelcome();
        MainButtonsInert(true);
        titleLogo->FadeColor(CLEAR_WHITE, 1.0f);
        companyLogo->FadeColor(CLEAR_WHITE, 3.0f);
        // The legal text goes with the company logo: a new player's road never passes the
        // direct step into the main menu that would fade it, and it would stay over every page.
        legalText->FadeColors(CLEAR_WHITE, CLEAR_WHITE, 3.0f);
        fader->FadeOut(3.0f);
        fader->SetVisible(true);
        MapOff();
        Catch();
        View(0);
        return;
    }
    if (s == STATE_BLANK) {
        MapOff();
        Catch();
        View(4);
        return;
    }
    MainButtonsInert(false);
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
    FadeTo(titleLogo, WHITE, 4.0f);
    MapOff();
    Catch();
    View(0);
    if (RunningLevel()) {
        PlayLevelMusic(2);
    }
}

// ---- per frame ------------------------------------------------------------------------------------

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

void cMenuInterface::StepInfo(float dt) {
    if (state != STATE_MAP && infoPlaced) {
        infoPlaced = false;
        infoBody->SetGlyphSize(INFO_GLYPH, INFO_GLYPH);  // the map may have made it smaller
    }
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
    // Info already gone (no title, clear texts, a clear panel) is not faded again: the fade would
    // wake its texts every 0.3 s and keep a page at rest from showing one picture.
    const auto shows = [](uint32_t color) { return (color >> 24) != 0; };
    const bool shown = infoTitle->GetText().GetLength() > 0 || shows(infoTitle->GetColor()) ||
                       shows(infoTitle->GetColor2()) || shows(infoBody->GetColor()) ||
                       shows(infoBody->GetColor2()) || (!InfoPanelClear() && shows(infoPanel->GetColor()));
    if (shown && ((w && !hasInfo) || (!w && infoTitle->GetText().GetLength() > 0))) {
        if (infoHideTimer == 0.0f) {
            infoTitle->FadeColors(CLEAR_BLACK, CLEAR_BLACK, 0.3f);
            infoBody->FadeColors(CLEAR_BLACK, CLEAR_BLACK, 0.3f);
            // A panel kept clear (below) is not faded: the fade would change its tint every frame
            // and keep a page at rest from showing one picture.
            if (!InfoPanelClear()) {
                infoPanel->FadeColor(CLEAR_BLACK, 0.3f);
            }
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
        if (state == STATE_MAP) {
            PlaceMapInfo();
        }
        infoPanel->SetColor(CLEAR_WHITE);
    }
}

bool cMenuInterface::InfoPanelClear() const {
    return mapZoom >= 1.0f || state == STATE_RESULTS || state == STATE_TROPHIES;
}

// ---- events ---------------------------------------------------------------------------------------

void cMenuInterface::HandleCompanyEvent(int code) {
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
}

// Entering, leaving or clicking a flower button spins its flower; a click also selects it.
void cMenuInterface::HandleMainEvent(cInterfaceObject* sender, int code) {
    if (code < EVENT_MOUSEENTER || code > EVENT_CLICK || code == EVENT_MOUSEDOWN || code == EVENT_MOUSEUP) {
        return;
    }
    for (int i = 0; i < 5; ++i) {
        if (sender == mainButtons[i]) {
            flowerSpin[i] = 3.0f;
            if (code == EVENT_CLICK) {
                selectedMain = i;
            }
        }
    }
}

void cMenuInterface::HandleMainClick(cInterfaceObject* sender) {
    cProfile* profile = CurrentProfile();
    if (sender == mainButtons[MAIN_PLAY] || sender == mainButtons[MAIN_CHALLENGES]) {
        challengeMode = sender == mainButtons[MAIN_CHALLENGES];
        SetState(profile && profile->IsMissionInProgress() ? STATE_CONTINUE_CONFIRM : STATE_MAP);
    } else if (sender == mainButtons[MAIN_OPTIONS]) {
        SetState(STATE_OPTIONS);
    } else if (sender == mainButtons[MAIN_TROPHIES]) {
        returnToMenu = true;
        SetState(STATE_TROPHIES);
    } else if (sender == mainButtons[MAIN_QUIT]) {
        if (cGame* game = Game()) {
            game->RequestState(cGame::STATE_QUITTING);
        }
    } else if (sender == mainButtons[MAIN_CHANGE_PLAYER]) {
        selectedMain = -1;
        SetState(STATE_CHOOSE);
    }
}
