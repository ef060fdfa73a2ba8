// cMenuInterface, the mission map: the map picture with its trails, world locks and mission buttons,
// the map bar with START, the zoom in and out, the missions' fade by their state in the profile, the
// info texts of the mission under the pointer, and the clicks that start a mission.
#include "base/Color.h"
#include "game/HudTerms.h"
#include "game/LevelNames.h"
#include "game/MenuTerms.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "render/cRenderer.h"
#include "scene/cSprite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

using namespace menu;

// Runs the mission map page, from building its widgets to starting a level. The trail, the locks
// and the mission buttons are children of the map picture, and their layout is multiplied by
// MapScale, which shrinks it in narrow windows and never exceeds 1. Each frame StepMap runs either
// the zoom or the missions' fade: a zoom in that ends starts the fade in, and a fade out that ends
// starts the zoom out. A mission button's name is its level's name, which links it to the profile
// state, the level and the high scores. Pointing at an open mission or clicking one sets
// selectedLevel, which the start methods then load.
float cMenuInterface::MapScale() const {
    return width < MAP_VIEW_WIDTH ? width / MAP_VIEW_WIDTH : 1.0f;
}

// Needs both a device that takes textures of 2048 and a screen wider than 1024. Without a renderer
// the answer is false, so the low resolution images are used.
bool cMenuInterface::HighResMap() const {
    return gRenderer && gRenderer->GetDeviceInfo().maxTextureSize >= 2048 &&
           gRenderer->GetScreenWidth() > 1024;
}

// Trail images share one name with "_lowres" added for the small version: "gui/map/map_path_01"
// becomes "gui/map/map_path_01_lowres". The background does not follow this scheme, so BuildMap
// names both of its images in full.
cString cMenuInterface::MapPathImage(const char* base) const {
    return HighResMap() ? cString(base) : cString(base) + "_lowres";
}

// The picture has to be made first, because the trail, the locks and later the mission buttons are
// hung under it. Picture and trail start clear and busy; EnterMap and StepMapZoom bring them in.
void cMenuInterface::BuildMap() {
    const float W = width;
    // Halved as a whole number, so centred widgets start on a whole unit: a width of 1365 gives
    // 682, not 682.5.
    const float halfW = static_cast<float>(static_cast<int>(W) / 2);
    mapPicture = MakeImage(this, HighResMap() ? "gui/map/map_bg_hires" : "gui/map/map_bg_lowres",
                           halfW - 800.0f, 24.0f);
    mapPicture->SetColor(CLEAR_WHITE);
    mapPicture->SetBusy(true);
    mapPath = MakeImage(mapPicture, MapPathImage("gui/map/map_path_01").GetText(), 0.0f, 0.0f);
    mapPath->SetColor(CLEAR_WHITE);
    mapPath->SetBusy(true);
    // Places on the picture at its resting size. They shrink with MapScale as the picture does: at
    // a scale of 0.5 the first lock sits at 641, 315.
    static const float LOCK_AT[LOCKS][2] = {{1282, 630}, {530, 115}, {1282, 102}};
    for (int i = 0; i < LOCKS; ++i) {
        locks[i] = MakeImage(mapPicture, "gui/map/map_loc_lock", LOCK_AT[i][0] * MapScale(),
                             LOCK_AT[i][1] * MapScale());
        locks[i]->SetColor(WHITE);
    }

    mapBar = MakeBar();
    startButton = MakeButton(mapBar, Text("GUI_START"), 56.0f, 0xFFFFC000u, 0xFF800000u, 0.0f,
                             "gui/menu/menu_popup_button_dir", W - 384.0f, 16.0f);
    // 12 units higher than its first place, where the letters' feet ran past the screen's bottom edge.
    // Like the welcome on the main menu's bar, it reads on the pale bar by its outline, with its shadow
    // a small drop under it rather than a second word 12 units aside.
    mapTitleShadow = MakeLabel(mapBar, Text("GUI_MAP"), MAIN_FONT, 32.0f + WELCOME_SHADOW_DX,
                               2.0f + WELCOME_SHADOW_DY, 512.0f, 256.0f);
    mapTitleShadow->SetStyle(cText::ALIGN_LEFT, CLEAR_BLACK, 128.0f, 128.0f, -0.02f, 0x80000000u, 0.0f);
    mapTitle = MakeLabel(mapBar, Text("GUI_MAP"), MAIN_FONT, 32.0f, 2.0f, 1024.0f, 128.0f);
    mapTitle->SetStyle(cText::ALIGN_LEFT, 0x8FFFFF40u, 128.0f, 128.0f, -0.02f, 0x8F80FF00u, 0.0f);
    mapTitle->SetOutline();

    // A child of the interface and not of the map picture, so it does not move with the zoom and
    // IsMissionButton turns it away.
    mapMenuButton = MakeButton(this, Text("GUI_MENU"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                               "gui/menu/menu_popup_button", -32.0f, -128.0f);
    mapMenuButton->SetTextOffset(0.0f, -4.0f, 0.0f);
}

// Adds one level's button to the map, hidden, disabled and with no alpha. StepMissionButtons
// decides later, from the profile and the map's mode, how it looks and whether it shows. BuildMap
// must have run before, since the button hangs under mapPicture.
void cMenuInterface::AddMissionButton(const cString& levelType, const cString& levelName, float mapX,
                                      float mapY) {
    if (levelType == "menu") {
        return;
    }
    cButton* button = NEW cButton();
    button->SetName(levelName);
    button->Setup(cString(), cString(MAIN_FONT), 1.0f, cButton::LOOK_IMAGE, cButton::MODE_PUSH, WHITE, WHITE,
                  0.0f);
    // Other types, challenges among them, have no image yet at this point; StepMissionButtons
    // gives them the lock or one of the open looks.
    if (levelType == "normal") {
        button->SetImage(cString("gui/map/map_mission"));
    }
    // Positions come on a grid of 1024 and are stretched by 1200 / 1024 = 1.171875, the factor
    // StepMapZoom ends on when the map is fully in. A mapX of 512 thus lands at 600 before
    // MapScale. Changing one factor without the other would move the buttons off their spots on
    // the picture.
    button->SetIPosition(mapX * 1200.0f / 1024.0f * MapScale(), mapY * 1200.0f / 1024.0f * MapScale());
    button->SetVisible(false);
    button->SetEnabled(false);
    button->SetEventHandler(this);
    mapPicture->AddChild(button);
    button->Rebuild();
    button->SetColor(0x00808080u);
    ciImagePanel* cross = NEW ciImagePanel();
    // StepMissionButtons looks the cross up by this name.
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

// The trail and the locks share the parent but are images, while START and Menu are buttons with
// another parent, so both tests are needed. Null gives false, which lets callers pass the result
// of a failed cast.
bool cMenuInterface::IsMissionButton(const cInterfaceObject* widget) const {
    return widget && widget->GetParentWidget() == mapPicture && widget->GetClassName() == "Button";
}

// Hides them for the moment only: StepMissionButtons sets each button's visibility again whenever
// it runs, from the fade and the level's type.
void cMenuInterface::HideMissionButtons() {
    for (int i = 0; i < mapPicture->GetChildCount(); ++i) {
        cInterfaceObject* child = dynamic_cast<cInterfaceObject*>(mapPicture->GetChild(i));
        if (IsMissionButton(child)) {
            child->SetVisible(false);
        }
    }
}

// Only starts the way out. A full fade at -3 per second takes a third of a second, and StepMap
// begins the zoom out when it reaches 0. The trail fades on its own over a second.
void cMenuInterface::MapOff() {
    missionFadeSpeed = -3.0f;
    mapPath->FadeColor(CLEAR_WHITE, 1.0f);
}

// The first part, up to the profile check, starts the zoom and clears other pages' widgets away.
// The second sets trail and locks from the profile's progress; without a profile these stay as
// they were.
void cMenuInterface::EnterMap() {
    MainButtonsInert(true);
    startButton->SetVisible(!challengeMode);
    titleLogo->FadeColor(CLEAR_WHITE, 1.0f);
    // The in-game Menu button leaves from its shown place (the page table sends it away).
    hud::Place(inGameMenuButton, -32.0f, -16.0f);
    Catch();
    // StepMapZoom carries the zoom on from here, and the missions begin to fade in once it reaches
    // 1.
    mapZoomSpeed = 1.0f;
    View(2);
    if (!CurrentProfile()) {
        return;
    }
    // Cleared so that the fade to white below starts from nothing, even if the trail is still part
    // shown from the last visit.
    mapPath->SetColor(CLEAR_WHITE);
    static const char* const PATHS[4] = {"gui/map/map_path_04", "gui/map/map_path_03", "gui/map/map_path_02",
                                         "gui/map/map_path_01"};
    // Takes the first entry of WORLD_TENTH_LEVELS that is completed, so that list must be in the
    // same order as PATHS. If entry 0 is not completed but entries 1 and 2 are, path becomes 1 and
    // map_path_03 is shown. With none completed it stays -1 and no trail is faded in.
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
        // A lock goes busy once its world's first level is open. StepMap makes visible only the
        // locks whose level is still locked.
        locks[i]->SetBusy(LevelState(cString(WORLD_FIRST_LEVELS[i])) >= cProfile::LEVEL_UNLOCKED);
    }
}

// ---- per frame ------------------------------------------------------------------------------------

void cMenuInterface::StepMap(float dt) {
    const float W = width;
    if (mapZoomSpeed != 0.0f) {
        StepMapZoom(dt);
        return;
    }
    if (state == STATE_INGAME) {
        cGameInterface* hud = Hud();
        if (hud && hud->GetMode() == cGameInterface::MODE_MENUS) {
            // Setting the mode to 0 uses up the HUD's request, so the same one does not open the
            // results again the next time this runs in play.
            hud->SetMode(0);
            SetState(STATE_RESULTS);
            returnToMenu = false;
        }
    }
    if (state == STATE_MAP) {
        // The spot where StepMapZoom leaves the picture: at zoom 1, 910 * 1.171875 = 1066.40625
        // gives the x, and 600 - 512 * 1.171875 = 0 gives the y. Set every frame, it keeps the map
        // centred when the width changes.
        mapPicture->SetIPosition(static_cast<float>(static_cast<int>(W) / 2) - 1066.40625f * MapScale(),
                                 0.0f);
    }
    // On the map page the work below goes on with no fade running, so the buttons keep following
    // the profile and the pointer.
    if (missionFadeSpeed == 0.0f && state != STATE_MAP) {
        return;
    }
    missionFade = missionFade + dt * missionFadeSpeed;
    if (missionFade <= 0.0f) {
        // The zoom out may start only now: it resizes the picture but does not move the buttons on
        // it, so any still showing would drift off their spots. The clamp takes care of an
        // overshoot, as when 0.2 falls by 0.3 in one slow frame.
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
    if (CurrentProfile()) {
        StepMissionButtons(fade);
    }
}

// Moves mapZoom between 0, out of sight, and 1, at rest, then lays the picture out from it. At
// either end the speed is set to 0, which hands the following frames back to StepMap.
void cMenuInterface::StepMapZoom(float dt) {
    const float W = width;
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
    // Runs from 5.171875 at zoom 0 to 1.171875 at zoom 1, so the map comes in more than four times
    // too large and shrinks into place while it grows opaque. Halfway it is 3.171875.
    const float s = ((1.0f - mapZoom) * 4.0f + 1.171875f) * MapScale();
    mapPicture->SetColor(Alpha(255.0f * mapZoom, 0xFFFFFFu));
    mapPicture->SetSize(1821.0f * s, 1024.0f * s);
    // The trail is drawn to lie on the picture, so the two must always get the same size.
    mapPath->SetSize(1821.0f * s, 1024.0f * s);
    // Holds the picture's middle, about 910 by 512 of its 1821 by 1024, at the window's middle and
    // 600 * MapScale down, so it scales around that point and not around its corner.
    mapPicture->SetIPosition(static_cast<float>(static_cast<int>(W) / 2) - 910.0f * s,
                             600.0f * MapScale() - 512.0f * s);
}

// Each mission button by its state in the profile: locked (or unreadable) greyed and disabled, else
// its look for open, completed or expert; shown while the missions fade in, in the map's mode.
void cMenuInterface::StepMissionButtons(float fade) {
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
            // The fixed tint greys the lock image and follows the fade.
            button->SetFixedTint(Alpha(160.0f * fade, 0x909090u));
            button->SetTooltipTitle(unreadable ? Text("GUI_UNREADABLE") : cString("Locked!"));
            button->SetTooltipTitleColor(0xCFC0C0C0u);
            button->SetTooltipTitleColor2(0x8F808080u);
            button->Rebuild();
            // The last level's button is also held busy while locked, which keeps it out of the
            // rectangles FindMapInfoPlace avoids; the open branch releases it.
            if (last) {
                button->SetBusy(true);
            }
        } else {
            // The look changes only between fades, so a button keeps its image while it fades in
            // or out.
            if (missionFadeSpeed == 0.0f) {
                static const char* const LOOKS[3] = {"gui/map/map_mission", "gui/map/map_mission_ready",
                                                     "gui/map/map_mission_expert"};
                // States above LEVEL_EXPERT are cut down to it, then 1 is taken off to make the
                // index: state 1 gives map_mission and state 2 map_mission_ready. This holds only
                // while the lowest open state is 1 and LEVEL_EXPERT is at most 3.
                button->SetImage(cString(
                    LOOKS[(levelState > cProfile::LEVEL_EXPERT ? cProfile::LEVEL_EXPERT : levelState) - 1]));
            }
            button->SetEnabled(fade > 0.0f);
            // Takes off the tint of the locked look, which the button may still carry from before
            // its mission was unlocked.
            button->SetFixedTint(0);
            button->SetImageStyle(3);
            button->Rebuild();
            // This runs every frame on the map, so without the test it would keep overwriting the
            // colour of the button under the pointer.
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
        // Decided last and for both branches: a button shows only when its level is found, the
        // fade is above 0 and the type fits the mode, so locked missions show too.
        bool visible = false;
        if (level && fade != 0.0f) {
            visible = level->GetStringProperty("Type") == (challengeMode ? "challenge" : "normal");
        }
        button->SetVisible(visible);
    }
}

// On the map the widget names the level, and an open one becomes selectedLevel. Elsewhere the
// widget gives only the title, and the body tells of the level selected before. A locked mission
// gets its own text and leaves selectedLevel as it was. The widget must not be null.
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
            // Set for a challenge even when it has no table, so the completed texts at the end do
            // not replace its body.
            bodySet = true;
            cGame::cHighScores* table = game->FindHighScores(selectedLevel);
            if (table) {
                cString body =
                    Text(level->GetStringProperty("Description")) + "\n#C0" + Text("GUI_HIGHSCORES") + ":\n";
                for (int i = 0; i < cGame::HIGHSCORE_RANKS; ++i) {
                    // A score of 0 is a rank without a time and gets no line.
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

// Searches only when the window's whole width or one of the texts has changed; otherwise it puts
// the panel back where the last search left it.
void cMenuInterface::PlaceMapInfo() {
    const int wholeWidth = static_cast<int>(width);
    if (infoPlaced && wholeWidth == infoPlacedWidth && infoTitle->GetText() == infoPlacedTitle &&
        infoBody->GetText() == infoPlacedBody) {
        infoPanel->SetIPosition(infoPlacedX, infoPlacedY);
        return;
    }
    // The width and texts are noted before the search, so one that finds nothing is not repeated
    // every frame either.
    infoPlaced = true;
    infoPlacedWidth = wholeWidth;
    infoPlacedTitle = infoTitle->GetText();
    infoPlacedBody = infoBody->GetText();
    // The present place is kept as the result in case none of the sizes below finds room.
    infoPlacedX = infoPanel->GetX();
    infoPlacedY = infoPanel->GetY();
    // The body (a challenge's best times run to nine lines) gets smaller letters only where the
    // texts find no room at their size; with none at the smallest they stay at the top's middle.
    for (const float scale : {1.0f, 0.8f, 0.64f}) {
        // The size has to be set before the search, which measures the body with it. The title
        // keeps its own size.
        infoBody->SetGlyphSize(INFO_GLYPH * scale, INFO_GLYPH * scale);
        float x = 0.0f, y = 0.0f;
        if (FindMapInfoPlace(x, y)) {
            infoPlacedX = x;
            infoPlacedY = y;
            infoPanel->SetIPosition(x, y);
            return;
        }
    }
    // Undoes the smallest size, left over from the last try.
    infoBody->SetGlyphSize(INFO_GLYPH, INFO_GLYPH);
}

// Measures the texts as one block, gathers the rectangles in the way and takes the first free
// spot. What it hands back is the panel's position, not the block's; on false both references are
// left untouched.
bool cMenuInterface::FindMapInfoPlace(float& placeX, float& placeY) const {
    // The texts as they will draw: centred in the panel's width, the body under the title's line.
    for (cText* text : {infoTitle, infoBody}) {
        if (text->IsDirty()) {
            text->Rebuild();
        }
    }
    const float widest = std::max(infoTitle->GetWidestLine(), infoBody->GetWidestLine());
    // The block ends where the lower of the two texts ends: a body at 60 that is 100 high gives
    // 160 against a title of 64. A body without lines is left out, or its offset alone would add
    // empty room.
    const float height =
        std::max(infoTitle->GetTextHeight(),
                 infoBody->GetLineCount() > 0 ? infoBody->GetY() + infoBody->GetTextHeight() : 0.0f);
    // With no text there is nothing to place. Written as a negated test, it turns away a NaN as
    // well.
    if (!(widest > 0.0f) || !(height > 0.0f)) {
        return false;
    }
    std::vector<cRect> taken;
    for (int i = 0; i < mapPicture->GetChildCount(); ++i) {
        const auto* child = dynamic_cast<const cInterfaceObject*>(mapPicture->GetChild(i));
        if (child && dynamic_cast<const cButton*>(child) && child->IsVisible() && !child->IsBusy()) {
            taken.push_back(child->GetScreenRect());
        }
    }
    for (const cInterfaceObject* other : {static_cast<const cInterfaceObject*>(mapMenuButton),
                                          static_cast<const cInterfaceObject*>(startButton)}) {
        if (other && other->IsVisible() && !other->IsBusy()) {
            taken.push_back(other->GetScreenRect());
        }
    }
    // At the top's middle while nothing is in the way there; else the free place highest up, and of
    // those the nearest the middle. Such a place touches the window's edge or an edge of what is in
    // the way, so those edges are the places tried.
    constexpr float MARGIN = 16.0f;
    constexpr float GAP = 4.0f;
    const float half = 0.5f * static_cast<float>(infoTitle->GetWidth());
    const float left = MARGIN, right = width - MARGIN - widest;  // the block's left edge
    const float middle = static_cast<float>(static_cast<int>(width) / 2) - 0.5f * widest;
    const float bottom = mapBar->GetScreenRect().y0 - MARGIN - height;  // the block's top edge
    std::vector<float> rows{MARGIN};
    std::vector<float> columns{middle, left, right};
    // Each box offers the row under it and the columns to its right and left. Rows above a box are
    // not needed: a free block can slide up until it meets the margin or the lower edge of some
    // box.
    for (const cRect& box : taken) {
        rows.push_back(box.y1 + GAP);
        columns.push_back(box.x1 + GAP);
        columns.push_back(box.x0 - GAP - widest);
    }
    std::sort(rows.begin(), rows.end());
    // Stable, so of two columns equally far from the middle the one added first is tried first.
    std::stable_sort(columns.begin(), columns.end(),
                     [middle](float a, float b) { return std::abs(a - middle) < std::abs(b - middle); });
    for (const float y : rows) {
        if (y < MARGIN || y > bottom) {
            continue;
        }
        for (const float x : columns) {
            if (x < left || x > right) {
                continue;
            }
            const cRect block{x, y, x + widest, y + height};
            bool free = true;
            for (const cRect& box : taken) {
                free = free && !block.Meets(box);
            }
            if (free) {
                // Turns the block's left edge into the panel's, as the texts are centred in it.
                // With x 100, widest 300 and half 512 the panel goes to -262: its edge lies
                // outside the window while the text stays inside.
                placeX = x + 0.5f * widest - half;
                placeY = y;
                return true;
            }
        }
    }
    return false;
}

// ---- events ---------------------------------------------------------------------------------------

void cMenuInterface::HandleMapClick(cInterfaceObject* sender) {
    if (sender == startButton) {
        StartMostAdvancedLevel();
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
}

void cMenuInterface::StartMostAdvancedLevel() {
    cProfile* profile = CurrentProfile();
    cGame* game = Game();
    if (!profile || !game) {
        return;
    }
    // Missions are "level_<w>_<mm>": in name order the last open one is the most advanced, however
    // many missions a world has (world 4 has eleven).
    const auto isMission = [](const std::string& name) {
        // The length is tested first, which keeps the index reads inside the name: "level_4_11"
        // has ten characters and passes, "level_4_1" has nine and fails. The cast is there because
        // isdigit is undefined for negative char values.
        return name.size() == 10 && name.compare(0, 6, "level_") == 0 && std::isdigit(uint8_t(name[6])) &&
               name[7] == '_' && std::isdigit(uint8_t(name[8])) && std::isdigit(uint8_t(name[9]));
    };
    cSearchableArray& levels = game->GetLevels();
    // Goes backwards so that the first match is the last in order. If no mission is open and
    // readable, the page stays as it is.
    for (int i = levels.GetCount() - 1; i >= 0; --i) {
        const cLevel* level = static_cast<const cLevel*>(levels[i]);
        const cString name = level->GetName();
        if (isMission(name.GetText()) && profile->GetLevelState(name) >= 1 && !level->IsUnreadable()) {
            selectedLevel = name;
            game->LoadLevel(selectedLevel);
            SetState(STATE_INGAME);
            return;
        }
    }
}

// Shared by the map's click and the popup's Yes. If selectedLevel names no level, nothing is
// loaded and the state does not change.
void cMenuInterface::StartSelectedLevel() {
    cGame* game = Game();
    if (game && FindLevel(selectedLevel)) {
        game->LoadLevel(selectedLevel);
        SetState(STATE_INGAME);
    }
}
