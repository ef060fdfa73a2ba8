// cMenuInterface: everything the player sees outside a running level, and the few menu widgets that
// stay over it: the intro, the main menu over a live background level, the mission map, the results
// and trophies, the options, the player pages, the pause page and the confirm popup. One widget that
// builds every page once and is the event handler of all of them; a state machine of 23 states
// slides and fades the pages in and out, picks the level to load and the music to play.
#pragma once

#include <array>
#include <cstdint>

#include "base/cString.h"
#include "gui/cEventHandler.h"
#include "gui/cInterfaceObject.h"

class cButton;
class cFader;
class cGame;
class cLevel;
class cProfile;
class cSprite;
class cText;
class ciImagePanel;

class cMenuInterface : public cInterfaceObject, public cEventHandler {
public:
    enum State {
        STATE_NONE = 0,
        STATE_LOGO1 = 1,
        STATE_LOGO2 = 2,
        STATE_LOGO3 = 3,
        STATE_COMPANY = 4,
        STATE_ENTER_MAIN = 6,
        STATE_MAIN = 7,
        STATE_MAP = 8,
        STATE_RESULTS = 9,
        STATE_TROPHIES = 10,
        STATE_BLANK = 12,
        STATE_OPTIONS = 14,
        STATE_CHOOSE = 15,
        STATE_CREATE = 16,
        STATE_INGAME = 17,
        STATE_PAUSE = 18,
        STATE_START_CONFIRM = 20,
        STATE_CONTINUE_CONFIRM = 21,
        STATE_DELETE_CONFIRM = 23,
    };
    static constexpr int ORDER_KEY = 3010;
    static constexpr int MAIN_BUTTONS = 6;  // Play, Challenges, Options, Trophies, Quit, Change player
    static constexpr int FLOWERS = 5;
    static constexpr int MAX_PROFILES = 8;
    static constexpr int TROPHIES = 8;
    static constexpr int LOCKS = 3;
    static constexpr int VOLUME_ROWS = 2;  // 0 effects, 1 music
    static constexpr int NAME_LIMIT = 14;  // characters of a typed name
    static constexpr float VOLUME_BAR_UNITS = 238.0f;
    static constexpr float VOLUME_SOUND_COOLDOWN = 0.2f;
    // The map shows at 4:3 what its placement was made for; a narrower screen shows the same part of
    // it, smaller (the map, its trails, locks and mission places scaled by W / 1600 about the top of
    // the screen's middle), so that nothing the 4:3 screen shows falls outside.
    static constexpr float MAP_VIEW_WIDTH = 1600.0f;
    enum MainButton {
        MAIN_PLAY = 0,
        MAIN_CHALLENGES = 1,
        MAIN_OPTIONS = 2,
        MAIN_TROPHIES = 3,
        MAIN_QUIT = 4,
        MAIN_CHANGE_PLAYER = 5
    };

    cMenuInterface();
    ~cMenuInterface() override;

    void SetState(int s);
    // The menus of a reset the options page asked for: straight to the main menu, no intro.
    void SkipIntro();
    int GetState() const { return state; }
    void Update(float dt, float modelDt) override;
    void HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) override;
    void SaveOnQuit();
    // Whether the picture rests: the pause page, or a menu page that is not sliding, fading or
    // changing (the engine then draws fewer frames).
    bool IsPictureAtRest() const;
    // Whether that resting picture only drifts: a page where nothing moves but the backdrop's sway
    // and the title's bob, both slow enough for the fewest frames an idle picture gets (not the map,
    // whose START blinks, the new player's page, whose caret blinks, the results or the pause page).
    bool IsPictureDrifting() const;
    // Seconds from the frame about to be drawn (whose update moves the menus' clock by dt) until
    // that resting picture next changes on its own, 0 not known: on the map, START's next blink
    // while it blinks.
    double SecondsToChange(float dt) const;
    // Whether a page's opaque picture hides the whole window (the map at its full size): the world
    // under it need not be drawn.
    bool IsWorldCovered() const;
    // The "LoadLevel" command (the console, a script) has made a level current: a play level has
    // the menus step aside as the map's START does.
    void LevelLoadedByCommand();
    // A level's button on the map; none for a "menu" level.
    void AddMissionButton(const cString& levelType, const cString& levelName, float mapX, float mapY);
    // A profile's button, or with null the new-player button; at most eight profile buttons.
    void AddProfileButton(cProfile* profile);
    void ClearProfileButtons();

    // The background level of the current profile's progress.
    cString BackgroundLevel() const;
    // Seconds as M:SS.HH.
    static cString FormatTime(float seconds);
    // The results body of the level's end as the current level, profile and world give it.
    cString ComposeResults();

    // The widgets, by page; every page is built once at start-up.
    // Intro, main menu, bottom bar, info area (cMenuInterfaceMain.cpp)
    cFader* fader;
    ciImagePanel* companyLogo;
    ciImagePanel* introLogos[3];  // "brandlogo3", "brandlogo2", "brandlogo1"
    cText* legalText;
    ciImagePanel* companyButton;  // null unless its two textures were loaded before the menus
    bool companyHovered;
    cButton* mainButtons[MAIN_BUTTONS];
    cSprite* flowers[FLOWERS];   // in the models of the first five main buttons
    float flowerSpin[FLOWERS];   // seconds of spinning left
    float flowerPhase[FLOWERS];  // seconds
    float mainFade;              // 0..1
    ciImagePanel* bottomBar;
    ciImagePanel* titleLogo;
    ciImagePanel* infoPanel;
    cText* infoTitle;
    cText* infoBody;
    float infoHideTimer;    // seconds
    cString infoPlacedFor;  // the map's info texts (and the width) the place below was found for
    float infoPlacedX, infoPlacedY;

    // Map (cMenuInterfaceMap.cpp)
    ciImagePanel* mapPicture;
    ciImagePanel* mapPath;
    ciImagePanel* locks[LOCKS];
    ciImagePanel* mapBar;
    cButton* startButton;
    cText* mapTitle;
    cText* mapTitleShadow;
    cButton* mapMenuButton;
    bool challengeMode;
    float mapZoom, mapZoomSpeed;          // 0..1, per second
    float missionFade, missionFadeSpeed;  // 0..1, per second
    cString selectedLevel;

    // Trophies (cMenuInterfaceResults.cpp)
    ciImagePanel* trophyBackground;
    ciImagePanel* trophies[TROPHIES];
    bool returnToMenu;

    // Player pages (cMenuInterfacePlayers.cpp)
    cText* welcomeShadow;
    cText* welcomeText;
    ciImagePanel* choosePanel;
    cText* chooseTitle;
    cText* nameWarning;
    cButton* chooseBack;
    ciImagePanel* createPanel;
    cText* namePrompt;
    cText* nameField;
    cButton* createOk;
    cButton* createBack;
    int profileCount;                       // profile buttons, the new-player button not counted
    cButton* profileButtons[MAX_PROFILES];  // the new-player button, when there, after the last
    cButton* deleteButtons[MAX_PROFILES];
    cString profileFiles[MAX_PROFILES];
    cString typedName;   // 8-bit; a mapped character from 255 on is three bytes 0xFF, hi, lo
    cString deleteFile;  // the profile whose delete button was pressed

    // Pause, options, confirm popup, in-game Menu button (cMenuInterfaceOptions.cpp)
    ciImagePanel* pausePanel;
    cText* pauseTitle;
    cButton* continueButton;
    cButton* saveQuitButton;
    ciImagePanel* pauseVolumeBack[VOLUME_ROWS];
    ciImagePanel* pauseVolumeFill[VOLUME_ROWS];
    cText* pauseVolumeLabel[VOLUME_ROWS];
    ciImagePanel* optionsPanel;
    cText* optionsTitle;
    cButton* optionsOk;
    ciImagePanel* optionsVolumeBack[VOLUME_ROWS];
    ciImagePanel* optionsVolumeFill[VOLUME_ROWS];
    cText* optionsVolumeLabel[VOLUME_ROWS];
    cButton* fullScreenBox;
    cText* fullScreenLabel;
    cButton* hiResBox;
    cText* hiResLabel;
    cButton* cursorBox;
    cText* cursorLabel;
    ciImagePanel* confirmPopup;
    cText* popupTitle;
    cText* popupQuestion;
    cButton* yesButton;
    cButton* noButton;
    cButton* inGameMenuButton;
    float volumeCooldown;  // seconds until the effects bar may sound again

    // Results (cMenuInterfaceResults.cpp)
    ciImagePanel* resultsPanel;
    cText* resultsTitle;
    cText* resultsBody;
    cButton* resultsOk;
    cButton* tryAgain;

    // The state machine (cMenuInterface.cpp)
    int state;
    int previousState;
    int nextState;
    float stateTimer;                // seconds; 0 not running
    float clock;                     // seconds since construction
    float blinkPhase;                // 0..0.5 s
    int selectedMain;                // 0-4, -1 none
    bool releasingArt;               // a level plays: page art goes once nothing draws it
    bool releasingPlayArt;           // the same for the pages play shows now and then, once a level
    bool restoringArt;               // menu art released for play is being read again
    bool releasingIntroArt = false;  // the intro is over: its logos go once nothing draws them

private:
    // The pages and bars that the states slide in and away, each between its shown and its away
    // place. The table of the states (cMenuInterface.cpp) says for each state which it shows,
    // which it sends away and which it leaves as they are.
    enum Page {
        PAGE_COMPANY = 0,  // the company-logo button
        PAGE_CHANGE_PLAYER,
        PAGE_BOTTOM_BAR,
        PAGE_MAP_BAR,
        PAGE_CHOOSE,
        PAGE_CREATE,
        PAGE_OPTIONS,
        PAGE_PAUSE,
        PAGE_POPUP,
        PAGE_RESULTS,
        PAGE_MAP_MENU,
        PAGE_INGAME_MENU,
        PAGES
    };
    struct PagePlaces {
        cInterfaceObject* widget;  // null when the page was not built (the company-logo button)
        float shownX, shownY, showSeconds, showDelay;
        float awayX, awayY, awaySeconds;
    };
    PagePlaces PlacesOf(int page);
    // Shows, sends away or keeps each page as the state's row of the table says.
    void MovePages(int s);

    // Construction (cMenuInterfaceMain.cpp and each page's file, called in this order).
    void BuildCommon();
    void BuildIntro();
    void BuildTrophies();
    void BuildMainButtons();
    void BuildMap();
    void BuildInfoArea();
    void BuildProfilePages();
    void BuildPauseAndOptions();
    void BuildResults();
    ciImagePanel* MakeBar();
    ciImagePanel* MakeImage(cInterfaceObject* parent, const char* image, float px, float py);
    cText* MakeLabel(cInterfaceObject* parent, const cString& content, const char* font, float px, float py,
                     float w, float h);
    cButton* MakeButton(cInterfaceObject* parent, const cString& label, float fontSize, uint32_t color,
                        uint32_t hover, float textSpacing, const char* image, float px, float py);

    // Entering a state: what it does besides moving its pages.
    void Enter(int s);
    void EnterIntro(int s);
    void EnterMainMenu(int s);
    void EnterMap();
    void EnterResults();
    void EnterTrophies();
    void EnterOptions();
    void EnterInGame();
    void EnterPause();
    void EnterProfilePage(int s);
    void EnterConfirm(int s);

    void LoadBackgroundLevel();
    void MainButtonsInert(bool inert);
    void MapOff();
    void Catch() { SetHitTransparent(false); }
    void View(int preset);
    void PlayLevelMusic(int mode);

    // Intro and main menu.
    void StepMainMenu(float dt);
    void HandleCompanyEvent(int code);
    void HandleMainEvent(cInterfaceObject* sender, int code);
    void HandleMainClick(cInterfaceObject* sender);

    // Map and info area.
    void StepMap(float dt);
    void StepMapZoom(float dt);
    void StepMissionButtons(float fade);
    void StepInfo(float dt);
    // The art of the pages a running level never shows (the map and its path, the title, the
    // briefing, the new-player page, the trophy page) gives its storage up while a level plays, as
    // soon as nothing draws it, and is read again, one picture a frame, from the moment the menus
    // are on their way back. The pages play shows now and then (the pause page, the popup, the
    // results) give theirs up once at the start of a level and read it again at their next draw;
    // the intro's logos give theirs up once the intro's last fade is over.
    void ReleaseIntroArt();
    void HoldBackPageArt();
    void StepMenuArt();
    std::array<const ciImagePanel*, 6> PageArt() const;
    void ShowMissionInfo(cInterfaceObject* w);
    // On the map the info texts keep clear of the shown mission buttons, the Menu button and the bar:
    // placed where they first find room, the body's letters made smaller where they find none.
    void PlaceMapInfo();
    bool FindMapInfoPlace(float& x, float& y) const;
    // The map, the results and the trophies show the info texts at the top without the panel.
    bool InfoPanelClear() const;
    cString MapPathImage(const char* base) const;
    bool HighResMap() const;
    float MapScale() const;  // 1 from 4:3 on, W / 1600 on a narrower screen
    bool IsMissionButton(const cInterfaceObject* widget) const;
    void HideMissionButtons();
    void HandleMapClick(cInterfaceObject* sender);
    // START: the most advanced open mission that can be read.
    void StartMostAdvancedLevel();
    void StartSelectedLevel();

    // Player pages.
    void HandleNameEntry(int code, int value);
    void JudgeName();
    void CreateProfile();
    // The profile the delete question is about: its file, its entry and its button go; when it
    // is the current one, the game is left without a current player.
    void DeleteAskedProfile();
    cString PlayerNameOf(const cString& file) const;
    void RebuildProfileButtons();
    void UpdateWelcome();
    // Makes the profile current, remembers it and goes back to the main menu over its background.
    void ChooseProfile(const cString& file);
    void HandleChooseClick(cInterfaceObject* sender);
    void HandleCreateClick(cInterfaceObject* sender);

    // Results and trophies.
    void HandleResultsClick(cInterfaceObject* sender);

    // Options, pause, play and the confirm popup.
    void StepVolumeBars();
    bool HandleVolumeEvent(cInterfaceObject* sender, int code, float px);
    void HandleOptionsClick(cInterfaceObject* sender);
    void SetCheckBox(cButton* box, bool checked);
    void HandleKey(int key, int value);
    void HandlePauseClick(cInterfaceObject* sender);
    void HandleConfirmClick(cInterfaceObject* sender);
};
