// cMenuInterface: construction, the state machine with its table of the pages each state shows, the
// per-frame step and the dispatch of events to the pages. Each page's widgets, entry, steps and
// clicks live in the file of its subject: cMenuInterfaceMain.cpp (intro, main menu, info area),
// cMenuInterfaceMap.cpp, cMenuInterfacePlayers.cpp, cMenuInterfaceResults.cpp (results and
// trophies) and cMenuInterfaceOptions.cpp (options, play, pause, the confirm popup, quitting).
#include "game/cMenuInterface.h"

#include <array>
#include <cmath>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "game/LevelNames.h"
#include "game/MenuTerms.h"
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
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

using namespace menu;

namespace {

// What entering a state does with each page, one letter a page in the order of cMenuInterface::Page:
// S shows it, A sends it away (suspended on arrival), L lowers it to its away place in 2 s without
// suspending it, and - leaves it as it is. A state without a row moves no page.
struct StatePages {
    int state;
    // Exactly TABLE_PAGES letters; the position of a letter is the number of its page.
    const char* moves;
};
// MovePages indexes a row by page number, so a new or moved page needs its letter moved in every
// row. In the STATE_MAP row, for example, the S letters at positions 3 and 10 bring in the map bar
// and the map's Menu button, while the dash at 6 leaves the options page alone.
constexpr StatePages STATE_PAGES[] = {
    //                                     company, change player, bottom bar, map bar, choose, create,
    //                                     options, pause, popup, results, map Menu, in-game Menu
    {cMenuInterface::STATE_ENTER_MAIN, "ALLAAA-A-AAA"},
    {cMenuInterface::STATE_MAIN, "SSSAAAAA-AAA"},
    {cMenuInterface::STATE_MAP, "AAASAA-AAASA"},
    {cMenuInterface::STATE_RESULTS, "AA-----AASAA"},
    {cMenuInterface::STATE_TROPHIES, "AA--------S-"},
    {cMenuInterface::STATE_BLANK, "SAAAAA------"},
    {cMenuInterface::STATE_OPTIONS, "-A----S-----"},
    {cMenuInterface::STATE_CHOOSE, "-AL-SA--A---"},
    {cMenuInterface::STATE_CREATE, "-AL-AS--A---"},
    {cMenuInterface::STATE_INGAME, "AAAA---AAAA-"},  // the in-game Menu button: EnterInGame
    {cMenuInterface::STATE_PAUSE, "-------SA---"},
    {cMenuInterface::STATE_START_CONFIRM, "-A------S-A-"},
    {cMenuInterface::STATE_CONTINUE_CONFIRM, "-A------S-A-"},
    {cMenuInterface::STATE_DELETE_CONFIRM, "-A--A---S-A-"},
};
// MovePages asserts that this equals PAGES, so adding a page stops the build until the rows are
// extended.
constexpr int TABLE_PAGES = 12;  // the letters of a row

// Evaluated while compiling. The inner loop runs to the string's end, so n is the row's length and
// a row that is too short or too long fails as surely as a wrong letter.
constexpr bool RowsComplete() {
    for (const StatePages& row : STATE_PAGES) {
        int n = 0;
        while (row.moves[n] != 0) {
            const char c = row.moves[n++];
            if (c != 'S' && c != 'A' && c != 'L' && c != '-') {
                return false;
            }
        }
        if (n != TABLE_PAGES) {
            return false;
        }
    }
    return true;
}
static_assert(RowsComplete(), "every row of the state table names each page once, with S, A, L or -");

// Used by L in place of the page's own away time.
constexpr float LOWER_SECONDS = 2.0f;

}  // namespace

// ---- construction ---------------------------------------------------------------------------------

cMenuInterface::cMenuInterface()
    : fader(nullptr), companyLogo(nullptr), introLogos{}, legalText(nullptr), companyButton(nullptr),
      companyHovered(false), mainButtons{}, flowers{}, flowerSpin{}, flowerPhase{}, mainFade(0.0f),
      bottomBar(nullptr), titleLogo(nullptr), infoPanel(nullptr), infoTitle(nullptr), infoBody(nullptr),
      infoHideTimer(0.0f), infoPlacedX(0.0f), infoPlacedY(0.0f), mapPicture(nullptr),
      mapPath(nullptr), locks{}, mapBar(nullptr), startButton(nullptr), mapTitle(nullptr),
      mapTitleShadow(nullptr), mapMenuButton(nullptr), challengeMode(false), mapZoom(0.0f),
      mapZoomSpeed(0.0f), missionFade(0.0f), missionFadeSpeed(0.0f), trophyBackground(nullptr), trophies{},
      returnToMenu(false), welcomeShadow(nullptr), welcomeText(nullptr), choosePanel(nullptr),
      chooseTitle(nullptr), nameWarning(nullptr), chooseBack(nullptr), createPanel(nullptr),
      namePrompt(nullptr), nameField(nullptr), createOk(nullptr), createBack(nullptr),
      profileCount(0), profileButtons{}, deleteButtons{}, pausePanel(nullptr), pauseTitle(nullptr),
      continueButton(nullptr),
      saveQuitButton(nullptr), pauseVolumeBack{}, pauseVolumeFill{}, pauseVolumeLabel{},
      optionsPanel(nullptr), optionsTitle(nullptr),
      optionsOk(nullptr), optionsVolumeBack{}, optionsVolumeFill{}, optionsVolumeLabel{},
      fullScreenBox(nullptr), fullScreenLabel(nullptr), hiResBox(nullptr), hiResLabel(nullptr),
      cursorBox(nullptr), cursorLabel(nullptr), confirmPopup(nullptr), popupTitle(nullptr),
      popupQuestion(nullptr), yesButton(nullptr), noButton(nullptr), inGameMenuButton(nullptr),
      volumeCooldown(0.0f), resultsPanel(nullptr), resultsTitle(nullptr), resultsBody(nullptr),
      resultsOk(nullptr), tryAgain(nullptr), state(STATE_NONE), previousState(STATE_NONE),
      nextState(STATE_COMPANY), stateTimer(0.1f), clock(0.0f), blinkPhase(0.0f), selectedMain(-1),
      releasingArt(false), releasingPlayArt(false), restoringArt(false) {
    SetName("MenuInterface");
    type = "MENUINTERFACE";
    className = "MenuInterface";
    SetKey(ORDER_KEY);
    // The widget spans the whole screen and takes hits itself.
    SetHitTransparent(false);
    SetEventHandler(this);  // keys and characters reach the menus as top-level widget
    const int guiWidth = gRenderer ? gRenderer->GetGuiWidth() : 0;
    // Without a renderer, or before it knows its width, the width the widget already has is kept.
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

    // The intro starts at the first brand logo whose texture exists, or at STATE_COMPANY, set
    // above, when none does. The sum relies on the three logo states having consecutive numbers.
    for (int i = 0; i < 3; ++i) {
        if (TextureExists(BRAND_LOGOS[i])) {
            nextState = STATE_LOGO1 + i;
            break;
        }
    }
    // Comes last, as it needs the panels that the Build calls create.
    HoldBackPageArt();
}

cMenuInterface::~cMenuInterface() = default;

// Only queues the change: Update counts the 0.1 s down and then calls SetState, which may still
// turn the request into another state.
void cMenuInterface::SkipIntro() {
    nextState = STATE_ENTER_MAIN;
    stateTimer = 0.1f;
}

ciImagePanel* cMenuInterface::MakeImage(cInterfaceObject* parent, const char* image, float px, float py) {
    ciImagePanel* panel = NEW ciImagePanel();
    panel->SetSize(0.0f, 0.0f);  // a missing picture shows nothing, not a screen-sized block
    // A null image is allowed: the panel then keeps its size of 0 until it is given a picture.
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
    // Asked after SetImage, so it covers both a null image and one that gave the sprite no
    // texture.
    if (!button->GetSprite()->GetTexture(0, 0)) {
        button->SetSize(0.0f, 0.0f);  // no picture, no block
    }
    button->SetIPosition(px, py);
    // Clicks arrive in HandleEvent, where the handlers tell the buttons apart by the sender
    // pointer.
    button->SetEventHandler(this);
    parent->AddChild(button);
    return button;
}

// ---- states ---------------------------------------------------------------------------------------

cMenuInterface::PagePlaces cMenuInterface::PlacesOf(int page) {
    // Places are worked out anew on each call from the current width. At a width of 1920 the
    // choose page rests at x 1120 and waits at x 2120, beyond the right edge.
    const float W = width;
    // Cut to a whole number so that centred pages sit on whole positions: a width of 1365 gives
    // 682.
    const float halfW = static_cast<float>(static_cast<int>(W) / 2);
    switch (page) {
        case PAGE_COMPANY: {
            // Set 32 in from the right edge by the button's own width, which is why a missing
            // button has to be caught here.
            const float x = companyButton ? W - companyButton->GetWidth() - 32.0f : 0.0f;
            // The order in each of these lists is the widget, its shown place with seconds and
            // delay, then its away place with seconds.
            return {companyButton, x, 32.0f, 1.0f, 0.0f, x, -224.0f, 1.0f};
        }
        case PAGE_CHANGE_PLAYER:
            return {mainButtons[MAIN_CHANGE_PLAYER], W - 512.0f, 48.0f, 2.0f, 0.0f, W + 32.0f, 48.0f, 1.0f};
        case PAGE_BOTTOM_BAR:
            return {bottomBar, 0.0f, 1075.0f, 2.0f, 0.0f, 0.0f, 1216.0f, 1.0f};
        case PAGE_MAP_BAR:
            return {mapBar, 0.0f, 1075.0f, 2.0f, 0.0f, 0.0f, 1216.0f, 2.0f};
        // The right-hand pages come in after half a second.
        case PAGE_CHOOSE:
            return {choosePanel, W - 800.0f, 250.0f, 1.0f, 0.5f, W + 200.0f, 250.0f, 1.0f};
        case PAGE_CREATE:
            return {createPanel, W - 800.0f, 250.0f, 1.0f, 0.5f, W + 200.0f, 250.0f, 1.0f};
        case PAGE_OPTIONS:
            return {optionsPanel, W - 800.0f, 250.0f, 1.0f, 0.5f, W + 200.0f, 250.0f, 1.0f};
        case PAGE_PAUSE:
            return {pausePanel, halfW - 400.0f, 240.0f, 1.0f, 0.0f, halfW - 400.0f, -900.0f, 1.0f};
        case PAGE_POPUP:
            return {confirmPopup, halfW - 512.0f, 256.0f, 1.0f, 0.0f, halfW - 512.0f, 1300.0f, 1.0f};
        case PAGE_RESULTS:
            return {resultsPanel, halfW - 400.0f, 128.0f, 1.0f, 0.0f, halfW - 400.0f, 1300.0f, 1.0f};
        case PAGE_MAP_MENU:
            return {mapMenuButton, -32.0f, -16.0f, 1.0f, 0.0f, -32.0f, -128.0f, 1.0f};
        case PAGE_INGAME_MENU:
            return {inGameMenuButton, -32.0f, -16.0f, 1.0f, 0.0f, -32.0f, -128.0f, 1.0f};
        // An unknown page has no widget, and MovePages passes over it.
        default:
            return {nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void cMenuInterface::MovePages(int s) {
    static_assert(PAGES == TABLE_PAGES, "the state table has a letter for every page");
    for (const StatePages& row : STATE_PAGES) {
        // The first row for a state is the one used, since the function returns after it; a second
        // row for the same state would have no effect.
        if (row.state != s) {
            continue;
        }
        for (int page = 0; page < PAGES; ++page) {
            const PagePlaces at = PlacesOf(page);
            // A page whose widget does not exist is skipped, and the rest of the row still
            // applies.
            if (!at.widget) {
                continue;
            }
            switch (row.moves[page]) {
                case 'S':
                    at.widget->SetBusy(false);
                    Show(at.widget, at.shownX, at.shownY, at.showSeconds, at.showDelay);
                    break;
                case 'A':
                    Hide(at.widget, at.awayX, at.awayY, at.awaySeconds);
                    break;
                case 'L':
                    // Moved directly and not through Hide, so the page stays active while it sinks
                    // and afterwards.
                    at.widget->MoveTo(false, EASE_OUT, at.awayX, at.awayY, LOWER_SECONDS, 0.0f);
                    break;
                default:
                    break;
            }
        }
        return;
    }
}

void cMenuInterface::SetState(int s) {
    // Tests the state asked for, not the one it may be turned into below. Asking for STATE_MAIN
    // from STATE_CREATE with no profiles therefore enters STATE_CREATE again.
    if (s == state) {
        return;
    }
    const cString background = BackgroundLevel();
    // Both colours have an alpha of 0, so any real change of state fades the name warning out.
    nameWarning->FadeColors(0x00FF8040u, 0x00FF0000u, 0.5f);
    cLevel* level = RunningLevel();
    // When the background level already runs there is nothing to load, so the intro's pictures
    // fade and the request becomes STATE_MAIN at once. This has to stand before the STATE_MAIN
    // test below, which may turn it into a profile page.
    if (s == STATE_ENTER_MAIN && level && level->GetName() == background && !IsLoading()) {
        legalText->FadeColors(CLEAR_WHITE, CLEAR_WHITE, 3.0f);
        companyLogo->FadeColor(CLEAR_WHITE, 3.0f);
        fader->FadeOut(3.0f);
        fader->SetVisible(true);
        PlayLevelMusic(2);
        s = STATE_MAIN;
    }
    if (s == STATE_RESULTS) {
        // The button starts out disabled and comes back only when the HUD exists and says the
        // level was not won; without a HUD it stays off.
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
    // The main menu needs a current player: no profiles at all leads to creating one, profiles
    // without a current one to choosing.
    if (s == STATE_MAIN) {
        if (profileCount == 0) {
            s = STATE_CREATE;
        } else if (!CurrentProfile()) {
            s = STATE_CHOOSE;
        }
    }
    // Set before Enter, so that a follow-up state queued during entry is not overwritten. If an
    // older countdown is still running, it ends in a request for the state already current, which
    // does nothing.
    nextState = s;
    previousState = state;
    // During entry the member state still holds the old state, as previousState does.
    Enter(s);
    state = s;
    if (s == STATE_INGAME) {
        releasingArt = true;
        restoringArt = false;
        // Coming back from the pause does not start a release of the pause, question and results
        // panels; only entering play from elsewhere does.
        if (previousState != STATE_PAUSE) {
            releasingPlayArt = true;
        }
    } else if (s != STATE_PAUSE && (previousState == STATE_INGAME || previousState == STATE_PAUSE)) {
        releasingArt = releasingPlayArt = false;
        restoringArt = true;
    }
    if (s == STATE_ENTER_MAIN && previousState == STATE_COMPANY) {
        ReleaseIntroArt();
    }
}

// ---- art held while a level plays ---------------------------------------------------------------

namespace {

// Null when there is no panel, no resource manager, no image name or no such texture; callers read
// that as nothing to hold or release.
cTexture* ArtOf(const ciImagePanel* panel) {
    if (!panel || !gResourceManager || panel->GetImageName().GetLength() == 0) {
        return nullptr;
    }
    return gResourceManager->FindTexture(panel->GetImageName(), false);
}

// Whether the widget is drawn: it and every body above it neither hidden nor suspended.
bool IsDrawn(const cBody* widget) {
    // Climbs to the top of the tree. Links that are not bodies do not hide anything, and a null
    // widget counts as drawn, so callers check the panel or its texture first.
    for (const cModule* at = widget; at; at = at->GetParent()) {
        const cBody* body = dynamic_cast<const cBody*>(at);
        if (body && !body->IsActive()) {
            return false;
        }
    }
    return true;
}

// Releases the panel's art once nothing draws the panel; true when it holds none now. A panel
// whose fade runs draws at its next update, even a suspended one (the fade resumes it), and would
// read its art back at once.
bool ReleaseWhenHidden(const ciImagePanel* panel) {
    cTexture* texture = ArtOf(panel);
    // Nothing left to release, which counts as done.
    if (!texture || texture->IsReleased()) {
        return true;
    }
    // The release is tried only after both tests pass. A false result means that the caller should
    // try again on a later step.
    return !IsDrawn(panel) && !panel->IsFading() && texture->ReleaseStorage();
}

}  // namespace

std::array<const ciImagePanel*, 6> cMenuInterface::PageArt() const {
    // The order is also the order in which StepMenuArt reads the art back after play, the map's
    // picture first.
    return {mapPicture, mapPath, titleLogo, infoPanel, createPanel, trophyBackground};
}

void cMenuInterface::ReleaseIntroArt() {
    // The company logo is still fading out: it goes when that is over.
    releasingIntroArt = true;
}

void cMenuInterface::HoldBackPageArt() {
    // The intro shows none of the pages: their art is read again before a page first shows it (the
    // pause, question and results panels' at their first draw).
    for (const ciImagePanel* panel : PageArt()) {
        // One attempt with the result dropped: a panel that is still drawn simply keeps its art.
        ReleaseWhenHidden(panel);
    }
    for (const ciImagePanel* panel : {pausePanel, confirmPopup, resultsPanel}) {
        ReleaseWhenHidden(panel);
    }
}

void cMenuInterface::StepMenuArt() {
    // Runs on every step, whatever the flags say, so a page that appears while its art is released
    // gets it back.
    for (const ciImagePanel* panel : PageArt()) {
        cTexture* texture = ArtOf(panel);
        if (texture && texture->IsReleased() && IsDrawn(panel)) {
            texture->Prepare();  // before the page's first frame on screen
        }
    }
    if (releasingIntroArt) {
        bool pending = false;
        for (const ciImagePanel* panel : {introLogos[0], introLogos[1], introLogos[2], companyLogo}) {
            // The call stands before the old value on purpose: the other way round, the first
            // panel still pending would short-circuit the rest and they would not be tried on this
            // step.
            pending = !ReleaseWhenHidden(panel) || pending;
        }
        // Stays set, and the loop is repeated on each step, until every one of the four panels
        // reports that it holds no art.
        releasingIntroArt = pending;
    }
    if (releasingArt) {
        // A page still fading out keeps its art until it is gone.
        bool pending = false;
        for (const ciImagePanel* panel : PageArt()) {
            pending = !ReleaseWhenHidden(panel) || pending;
        }
        releasingArt = pending;
    }
    if (releasingPlayArt) {
        bool pending = false;
        for (const ciImagePanel* panel : {pausePanel, confirmPopup, resultsPanel}) {
            pending = !ReleaseWhenHidden(panel) || pending;
        }
        releasingPlayArt = pending;
    }
    if (!restoringArt) {
        return;
    }
    for (const ciImagePanel* panel : PageArt()) {
        cTexture* texture = ArtOf(panel);
        if (texture && texture->IsReleased()) {
            // One texture a step, then out, which spreads the reading over several frames. The
            // flag falls on the first step that finds nothing released.
            texture->Prepare();
            return;
        }
    }
    restoringArt = false;
}

void cMenuInterface::Enter(int s) {
    switch (s) {
        case STATE_LOGO1:
        case STATE_LOGO2:
        case STATE_LOGO3:
        case STATE_COMPANY:
            EnterIntro(s);
            break;
        case STATE_ENTER_MAIN:
        case STATE_MAIN:
        case STATE_BLANK:
            EnterMainMenu(s);
            break;
        case STATE_MAP:
            EnterMap();
            break;
        case STATE_RESULTS:
            EnterResults();
            break;
        case STATE_TROPHIES:
            EnterTrophies();
            break;
        case STATE_OPTIONS:
            EnterOptions();
            break;
        case STATE_CHOOSE:
        case STATE_CREATE:
            EnterProfilePage(s);
            break;
        case STATE_INGAME:
            EnterInGame();
            break;
        case STATE_PAUSE:
            EnterPause();
            break;
        case STATE_START_CONFIRM:
        case STATE_CONTINUE_CONFIRM:
        case STATE_DELETE_CONFIRM:
            EnterConfirm(s);
            break;
        default:
            break;  // 5, 11, 13, 19 and 22 have no page
    }
    // After the page's own entry, so the places are taken from the widgets as that entry left
    // them.
    MovePages(s);
}

void cMenuInterface::MainButtonsInert(bool inert) {
    // Transparent buttons let hits pass through, so they can stay on screen without being clicked.
    for (int i = 0; i < 5; ++i) {
        mainButtons[i]->SetHitTransparent(inert);
    }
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

void cMenuInterface::LevelLoadedByCommand() {
    // Hidden menus (no background level, the editor), the intro, which loads the background level
    // itself, and a level in play or paused stay as they are; so does a menu level.
    cLevel* level = RunningLevel();
    // States numbered below STATE_MAIN count as the intro, so the order of the state values
    // matters here.
    if (!IsVisible() || state < STATE_MAIN || state == STATE_BLANK || state == STATE_INGAME ||
        state == STATE_PAUSE || !level || level->GetStringProperty("Type") == "menu") {
        return;
    }
    // Set before the change of state, so that the level is already selected when play is entered.
    selectedLevel = level->GetName();
    SetState(STATE_INGAME);
}

// ---- per frame ------------------------------------------------------------------------------------

void cMenuInterface::Update(float dt, float modelDt) {
    clock = clock + dt;
    // A timer other than 0 means a change to nextState is waiting.
    if (stateTimer != 0.0f) {
        // The way into the main menu stands still while a level loads; other changes count down
        // regardless.
        if (!(nextState == STATE_MAIN && IsLoading())) {
            stateTimer -= dt;
        }
        if (stateTimer <= 0.0f) {
            // Cleared before SetState, so a new countdown started during entry survives.
            stateTimer = 0.0f;
            SetState(nextState);
        }
    }
    // The logo drifts by 16 either way around x 128 and y 0, in 28 s across and 12 s up and down:
    // at 7 s x is 144, at 3 s y is 16.
    titleLogo->SetIPosition(128.0f + 16.0f * std::sin(clock * PI / 14.0f),
                            16.0f * std::sin(clock * PI / 6.0f));
    if (state == STATE_MAP) {
        // START changes colour four times a second: clock 1.3 gives 5, odd and lit, clock 1.1
        // gives 4 and unlit. Hovering keeps it lit. SecondsToChange has to follow the same rate.
        const bool lit = (static_cast<int>(clock * 4.0f) % 2) == 1 || startButton->IsHovered();
        startButton->SetColors(lit ? 0xFFFFC000u : 0xFFFFFF40u, lit ? 0xFF800000u : 0xFFC04040u);
    }
    // Takes two seconds from 0 to 1 and as long back. The clamp yields exactly 0 or 1 at the ends,
    // which IsPictureAtRest compares against.
    mainFade += state == STATE_MAIN ? dt / 2.0f : -dt / 2.0f;
    mainFade = Clamp01(mainFade);
    if (state == STATE_INGAME) {
        cLevel* level = RunningLevel();
        // The last level hands back to the menus when its script is no longer busy. The remaining
        // menu steps are left out this time, but the children still get their update.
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
        // Taking off the period instead of setting 0 keeps the remainder, so the blink holds its
        // rate.
        blinkPhase -= 0.5f;
    }
    StepMap(dt);
    // The test of nextState lets this happen once; without it the second would start again on each
    // step and the main menu would not come.
    if (state == STATE_ENTER_MAIN && nextState != STATE_MAIN && !IsLoading()) {
        nextState = STATE_MAIN;
        stateTimer = 1.0f;
    }
    if (state == STATE_CREATE) {
        // The bar is in both texts and only the codes before it change, every quarter of a second.
        nameField->SetText(typedName + (blinkPhase < 0.25f ? "#o3#O3|" : "#o1#O1|"));
    }
    StepInfo(dt);
    // After the state change and the page steps above, so a page shown on this step has its art
    // prepared before the children update.
    StepMenuArt();
    cInterfaceObject::Update(dt, modelDt);
}

bool cMenuInterface::IsPictureAtRest() const {
    // The pause counts as at rest at once, without any of the tests below.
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
    // A waiting state change, a load, a half-run fade of the main menu or a moving map zoom or
    // mission fade all mean that the next frames differ.
    if (stateTimer != 0.0f || IsLoading() || (mainFade != 0.0f && mainFade != 1.0f) || mapZoomSpeed != 0.0f ||
        missionFadeSpeed != 0.0f) {
        return false;
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        // Looks at the direct children only, which is where a sliding page is found.
        const cInterfaceObject* page = dynamic_cast<const cInterfaceObject*>(GetChild(i));
        if (page && page->IsMoving()) {
            return false;
        }
    }
    return true;
}

bool cMenuInterface::IsPictureDrifting() const {
    // Of the resting states, the map, the results, the create page and the pause are left out
    // here.
    switch (state) {
        case STATE_MAIN:
        case STATE_TROPHIES:
        case STATE_OPTIONS:
        case STATE_CHOOSE:
        case STATE_START_CONFIRM:
        case STATE_CONTINUE_CONFIRM:
        case STATE_DELETE_CONFIRM:
            return IsPictureAtRest();
        default:
            return false;
    }
}

double cMenuInterface::SecondsToChange(float dt) const {
    // 0 means that no time can be given. A hovered START is among these cases, as it stays lit and
    // does not turn.
    if (state != STATE_MAP || !IsPictureAtRest() || !IsDrawn(startButton) || startButton->IsHovered()) {
        return 0.0;
    }
    // START turns every quarter of a second of the menus' clock (see Update).
    const double at = double(clock + dt);
    // The time from there to the next quarter: at 1.3 the product is 5.2, the next turn is at 6 /
    // 4 = 1.5, and the result is 0.2. Exactly on a turn it gives the full 0.25.
    return (std::floor(at * 4.0) + 1.0) / 4.0 - at;
}

bool cMenuInterface::IsWorldCovered() const {
    // The map's art is opaque over its whole picture (the content tests hold it so): shown whole at
    // its full size over the window, it hides the world and everything drawn before it.
    const cTexture* art = ArtOf(mapPicture);
    // Released art, a hidden picture or one that is partly faded cannot cover the world.
    if (!art || art->IsReleased() || !IsDrawn(mapPicture) || (mapPicture->GetColor() >> 24) != 0xFFu) {
        return false;
    }
    float left = 0.0f;
    float top = 0.0f;
    // Positions are relative to the parent, so they are added up to the top to get the place on
    // screen.
    for (const cInterfaceObject* at = mapPicture; at; at = at->GetParentWidget()) {
        left += at->GetX();
        top += at->GetY();
    }
    // All four edges have to reach the window's: with left at -100 the picture must be at least
    // 100 wider than the window.
    return left <= 0.0f && top <= 0.0f && left + mapPicture->GetWidth() >= width &&
           top + mapPicture->GetHeight() >= cInterface::HEIGHT;
}

// ---- events ---------------------------------------------------------------------------------------

void cMenuInterface::HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y,
                                 int value) {
    (void)ownerId;
    (void)y;
    // While a level loads every event is dropped, keys included.
    if (IsLoading()) {
        return;
    }
    // Handled before the states are looked at, so the company button works on any page. The null
    // test keeps a missing button from matching an event without a sender.
    if (companyButton && sender == companyButton) {
        HandleCompanyEvent(code);
        return;
    }
    // Volume events come first on these two pages; those that are not for the bars go on to the
    // handling below.
    if ((state == STATE_PAUSE || state == STATE_OPTIONS) && HandleVolumeEvent(sender, code, x)) {
        return;
    }
    if (code == EVENT_KEYDOWN) {
        // For key and character events x carries the code and not a position, hence the cast.
        HandleKey(static_cast<int>(x), value);
        return;
    }
    if (code == EVENT_CHAR) {
        // Typing counts only on the create page; elsewhere characters end here.
        if (state == STATE_CREATE) {
            HandleNameEntry(static_cast<int>(x), value);
        }
        return;
    }
    if (state == STATE_MAIN) {
        // Does not return: a click in the main menu passes through here and then reaches
        // HandleMainClick as well.
        HandleMainEvent(sender, code);
    }
    if (code != EVENT_CLICK) {
        return;
    }
    // The current state alone picks the handler, whichever page the sender belongs to, so a button
    // still sliding away is judged by the new page's rules.
    switch (state) {
        case STATE_MAIN:
            HandleMainClick(sender);
            return;
        case STATE_MAP:
            HandleMapClick(sender);
            return;
        case STATE_RESULTS:
            HandleResultsClick(sender);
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
            HandleChooseClick(sender);
            return;
        case STATE_CREATE:
            HandleCreateClick(sender);
            return;
        // Play and pause share one handler, so it has to expect senders from both states.
        case STATE_INGAME:
        case STATE_PAUSE:
            HandlePauseClick(sender);
            return;
        case STATE_START_CONFIRM:
        case STATE_CONTINUE_CONFIRM:
        case STATE_DELETE_CONFIRM:
            HandleConfirmClick(sender);
            return;
        // The intro, the blank state and the change into the main menu ignore clicks.
        default:
            return;
    }
}
