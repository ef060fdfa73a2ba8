// cMenuInterface, options, play and pause: the options page (volume bars, full screen, high
// resolution, own pointer), the in-game Menu button, the pause page with its volume bars, the
// confirm popup, the keys of play and name entry, and what quitting saves.
#include "base/Color.h"
#include "game/HudTerms.h"
#include "game/MenuTerms.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cLevel.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "render/cRenderer.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

using namespace menu;

// Builds and runs the pages around play: pause, options and the confirm popup, with the in-game
// Menu button. The panels are made once, away from their shown places; the Enter methods then
// refresh texts and boxes and stop or resume the world, and the click handlers move on by changing
// the state. Pause and options have their own volume bars, chosen by state, which hold no value
// but show the sound manager's. The pointer box acts at once, while full screen and resolution
// wait for OK. One popup serves three questions, also told apart by state.
void cMenuInterface::BuildPauseAndOptions() {
    const float W = width;
    const float halfW = static_cast<float>(static_cast<int>(W) / 2);
    const char* const VOLUME_TEXTS[VOLUME_ROWS] = {"GUI_SFX", "GUI_MUSIC"};
    // Makes one panel's volume rows, 96 units apart, and writes the widgets into the arrays it is
    // given. On the pause page the bars of rows 0 and 1 lie at y 232 and 328.
    const auto volumeRows = [&](ciImagePanel* panel, float barX, float barY, float labelX, float labelY,
                                ciImagePanel** backs, ciImagePanel** fills, cText** labels) {
        for (int i = 0; i < VOLUME_ROWS; ++i) {
            const float step = 96.0f * static_cast<float>(i);
            backs[i] = MakeImage(panel, "gui/main/maingui_basebar_small", barX, barY + step);
            backs[i]->SetColor(0x80808080u);
            fills[i] = MakeImage(panel, "gui/main/maingui_basebar_small", barX, barY + step);
            fills[i]->SetColor(0xFF60FF30u);
            // Both bars must take the pointer: the fill covers the back only up to the present
            // volume, so a press can land on either.
            for (ciImagePanel* bar : {backs[i], fills[i]}) {
                bar->SetHitTransparent(false);
                bar->SetEventHandler(this);
            }
            labels[i] =
                MakeLabel(panel, Text(VOLUME_TEXTS[i]), MAIN_FONT, labelX, labelY + step, 112.0f, 72.0f);
            labels[i]->SetStyle(cText::ALIGN_LEFT, 0xCFFFFFFFu, 48.0f, 64.0f, 0.0f, 0xCFFFFFFFu, 0.0f);
            labels[i]->SetOutline();
        }
    };

    pausePanel = MakeImage(this, "gui/menu/menu_pause_panel", halfW - 400.0f, -900.0f);
    pausePanel->SetColor(0xE0FFFFFFu);
    pausePanel->SetBusy(true);
    pauseTitle = MakeLabel(pausePanel, Text("GUI_PAUSED"), MAIN_FONT, 0.0f, 112.0f, 800.0f, 72.0f);
    pauseTitle->SetStyle(cText::ALIGN_CENTER, MENU_PALE_TOP, 48.0f, 64.0f, 0.0f, MENU_PALE_BOTTOM, 0.0f);
    pauseTitle->SetOutline();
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
    optionsTitle = MakePageTitle(optionsPanel, Text("GUI_OPTIONS"), 104.0f, 800.0f, 72.0f);
    optionsOk = MakeButton(optionsPanel, Text("GUI_OK"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                           "gui/menu/menu_popup_button", 220.0f, 528.0f);
    optionsOk->SetTextOffset(0.0f, -6.0f, 0.0f);
    volumeRows(optionsPanel, 328.0f, 208.0f, 184.0f, 184.0f, optionsVolumeBack, optionsVolumeFill,
               optionsVolumeLabel);
    const char* const BOX_TEXTS[3] = {"GUI_FULLSCREEN", "GUI_HIRES", "GUI_CUSTOMC"};
    // The addresses of the members, so that one loop can make the three rows and store each widget
    // in its place.
    cButton** boxes[3] = {&fullScreenBox, &hiResBox, &cursorBox};
    cText** labels[3] = {&fullScreenLabel, &hiResLabel, &cursorLabel};
    for (int i = 0; i < 3; ++i) {
        const float step = 60.0f * static_cast<float>(i);
        cButton* box = MakeButton(optionsPanel, cString(), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                                  "gui/menu/check_out", 180.0f, 352.0f + step);
        // Set up a second time as a toggle without text, so a click flips the checked state that
        // HandleOptionsClick reads.
        box->Setup(cString(), cString(MAIN_FONT), 48.0f, cButton::LOOK_IMAGE, cButton::MODE_TOGGLE, WHITE,
                   BUTTON_HOVER, 0.0f);
        box->SetSize(48.0f, 48.0f);
        *boxes[i] = box;
        cText* label =
            MakeLabel(optionsPanel, Text(BOX_TEXTS[i]), MAIN_FONT, 261.0f, 350.0f + step, 400.0f, 72.0f);
        label->SetStyle(cText::ALIGN_LEFT, 0xCFFFFFFFu, 32.0f, 48.0f, 0.0f, 0xCFFFFFFFu, 0.0f);
        label->SetOutline();
        *labels[i] = label;
    }

    confirmPopup = MakeImage(this, "gui/menu/menu_popup_panel", halfW - 512.0f, 1300.0f);
    confirmPopup->SetColor(0xE0FFFFFFu);
    confirmPopup->SetBusy(true);
    // Title and question are made empty, since EnterConfirm writes them for the question being
    // asked.
    popupTitle = MakePageTitle(confirmPopup, cString(), 80.0f, 1024.0f, 72.0f);
    popupQuestion = MakeLabel(confirmPopup, cString(), BODY_FONT, 210.0f, 152.0f, 604.0f, 96.0f);
    popupQuestion->SetStyle(cText::ALIGN_CENTER, 0xCFFFFF00u, 48.0f, 64.0f, 0.0f, 0xCF00CF00u,
                            BODY_LINE_SPACING);
    yesButton = MakeButton(confirmPopup, Text("GUI_YES"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                           "gui/menu/menu_popup_button", 154.0f, 296.0f);
    yesButton->SetTextOffset(0.0f, -4.0f, 0.0f);
    noButton = MakeButton(confirmPopup, Text("GUI_NO"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                          "gui/menu/menu_popup_button", 469.0f, 296.0f);
    noButton->SetTextOffset(0.0f, -4.0f, 0.0f);
    // Hung under the interface and not under the pause panel, because it is used in play as well
    // as on the pause page.
    inGameMenuButton = MakeButton(this, Text("GUI_MENU"), 48.0f, WHITE, BUTTON_HOVER, 0.0f,
                                  "gui/menu/menu_popup_button", -32.0f, -128.0f);
    inGameMenuButton->SetTextOffset(0.0f, -4.0f, 0.0f);
}

// ---- states ---------------------------------------------------------------------------------------

void cMenuInterface::EnterOptions() {
    missionFadeSpeed = -3.0f;
    Catch();
    cGame* game = Game();
    if (game) {
        SetCheckBox(fullScreenBox, !game->windowed);
        // A stored width of 0 stands for high resolution; HandleOptionsClick writes the same
        // value.
        SetCheckBox(hiResBox, game->screenWidth == 0);
        SetCheckBox(cursorBox, game->customCursors);
    }
    View(3);
}

// Keeps the picture and the checked state in step. After a click the state has already changed,
// and the call is made for the picture.
void cMenuInterface::SetCheckBox(cButton* box, bool checked) {
    box->SetImage(cString(checked ? "gui/menu/check_in" : "gui/menu/check_out"));
    // Set again after the image, so the box stays 48 by 48 whatever size the picture has.
    box->SetSize(48.0f, 48.0f);
    if (checked) {
        box->Check();
    } else {
        box->Uncheck();
    }
}

// Entered both for a level just loaded and on the way back from pause. It clears the menu's
// widgets away and lets the world run again; without a world the view stays as it was.
void cMenuInterface::EnterInGame() {
    const float halfW = static_cast<float>(static_cast<int>(width) / 2);
    MainButtonsInert(true);
    HideMissionButtons();
    PlayLevelMusic(1);
    titleLogo->FadeColor(CLEAR_WHITE, 1.0f);
    // A fade still running from the map would resume the panel over the HUD; it ends here, clear.
    infoPanel->FadeColor(CLEAR_WHITE, 0.0f);
    infoPanel->MoveTo(true, 0, halfW - 512.0f, -256.0f, 0.0f, 0.0f);
    infoBody->FadeColors(CLEAR_BLACK, CLEAR_BLACK, 0.3f);
    missionFadeSpeed = -3.0f;
    SetHitTransparent(true);
    // The Menu button comes down 5 s into a level; back from the pause page it stays where it is.
    if (previousState != STATE_PAUSE) {
        const PagePlaces menuButton = PlacesOf(PAGE_INGAME_MENU);
        // Put at its away place first, so that it comes in from there wherever it was left before.
        hud::Place(inGameMenuButton, menuButton.awayX, menuButton.awayY);
        inGameMenuButton->SetBusy(false);
        Show(inGameMenuButton, menuButton.shownX, menuButton.shownY, menuButton.showSeconds, 5.0f);
    }
    mapPath->FadeColor(CLEAR_WHITE, 1.0f);
    if (cGameWorld* world = CurrentWorld()) {
        world->SetPaused(false);
        View(0);
    }
}

// The counterpart of EnterInGame: it stops the world but asks for the same view, 0, that play
// uses.
void cMenuInterface::EnterPause() {
    Catch();
    if (cGameWorld* world = CurrentWorld()) {
        world->SetPaused(true);
        View(0);
    }
}

// The parameter is the state being entered and picks the texts. Whatever is neither the start nor
// the continue question falls through to the deletion, so a further question would need its own
// branch before that.
void cMenuInterface::EnterConfirm(int s) {
    Catch();
    if (s == STATE_START_CONFIRM) {
        popupTitle->SetText(Text("GUI_STARTMISSION"));
        popupQuestion->SetText(Text("GUI_STARTSURE"));
        // This question is asked from the map, so the trail has to fade along with the missions.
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
    popupTitle->SetText(Text("GUI_DELETEPROFILE"));
    // The question names the player whose delete button was pressed, who need not be current.
    popupQuestion->SetText(Text("GUI_DELETESURE") + " '" + PlayerNameOf(deleteFile) + "'?");
}

// ---- per frame ------------------------------------------------------------------------------------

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
        // The texture is cut at the same fraction as the width, so the picture is uncovered and
        // not squeezed: at 0.5 the fill is half as wide and shows the image's left half.
        fills[i]->GetSprite()->SetTextureRect(0.0f, 0.0f, v, 1.0f);
        const bool over = under == backs[i] || under == fills[i];
        // Reaches at most 128 + 127 = 255, so it fits the top byte of the colour. A volume of 0.5
        // without the pointer gives 64 + 63.5, cut to 127.
        const uint32_t alpha = static_cast<uint32_t>((over ? 128.0f : 64.0f) + v * 127.0f);
        // Green is always full and red rises with the volume, so the fill turns from green at 0 to
        // yellow at 1.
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
            // The press point is on the screen's scale, so the bar's left edge is taken off to get
            // the same measure as px.
            x = gInterface->GetPressX() - sender->GetScreenRect().x0;  // where the button went down
        }
        // A press beyond either end gives the end's volume, never more than full.
        const float v = Clamp01(x / VOLUME_BAR_UNITS);
        if (!gSoundManager) {
            return true;
        }
        // Row 1 is the music and row 0 the effects. The order of the labels in
        // BuildPauseAndOptions and the reading in StepVolumeBars must match this.
        if (i == 1) {
            gSoundManager->SetMusicVolume(v);
        } else {
            gSoundManager->SetEffectsVolume(v);
            // Played after the new volume is set, so the player hears the level just chosen. The
            // cooldown keeps a drag from starting the sound on every move.
            if (volumeCooldown == 0.0f) {
                PlaySound("sfx/attack_antiairhit", 1.0f);
                volumeCooldown = VOLUME_SOUND_COOLDOWN;
            }
        }
        return true;
    }
    return false;
}

// A click on a box updates its picture, and only the pointer box changes a setting there and then.
// The other two are read when OK is pressed.
void cMenuInterface::HandleOptionsClick(cInterfaceObject* sender) {
    cGame* game = Game();
    if (sender == fullScreenBox || sender == hiResBox || sender == cursorBox) {
        cButton* box = static_cast<cButton*>(sender);
        SetCheckBox(box, box->IsChecked());
        if (box == cursorBox && game) {
            game->customCursors = box->IsChecked();
            // The display count must end below 0 to hide the system pointer, at 0 or above to show it.
            for (int i = 0; i < 64; ++i) {
                // Each call moves the count by one and returns the new value, so from 2 it takes
                // three calls to hide the pointer: 1, 0, -1. The limit of 64 ends the loop if the
                // count never gets there.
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
    // Neither setting that needs a reset has changed, so saving is enough. Only whether the width
    // is 0 counts: a stored 960 with the box unticked is no change.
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
        // The lower resolution keeps the desktop's kind of shape: 960 by 600 is 16:10 and 800 by
        // 600 is 4:3. The latter is also used without a renderer.
        game->screenHeight = 600;
        game->screenWidth = gRenderer && gRenderer->IsWideDesktop() ? 960 : 800;
    }
    // Saved before the reset is asked for, so the config already holds the new mode. The two flags
    // below only make the request; nothing is reset inside this call.
    game->SaveConfig();
    game->menusSkipIntro = true;  // the menus come back to the main menu, the page's caller
    game->resetPending = true;
}

// Escape and Space switch between play and pause. The branches must stay one else-if chain: as
// separate tests, the second would see the state the first had just set and switch straight back.
void cMenuInterface::HandleKey(int key, int value) {
    if (state == STATE_INGAME && (key == plat::SCAN_ESCAPE || key == plat::SCAN_SPACE)) {
        SetState(STATE_PAUSE);
    } else if (state == STATE_PAUSE && (key == plat::SCAN_ESCAPE || key == plat::SCAN_SPACE)) {
        SetState(STATE_INGAME);
    } else if (state == STATE_CREATE && key == plat::SCAN_DELETE) {
        // Passed on negated, which keeps Delete's scan code apart from the positive codes.
        HandleNameEntry(-plat::SCAN_DELETE, value);
    } else if (state == STATE_CREATE && key == plat::SCAN_RETURN && createOk->IsEnabled()) {
        CreateProfile();
    }
}

// The in-game Menu button in play and on the pause page; Continue and Save and quit.
void cMenuInterface::HandlePauseClick(cInterfaceObject* sender) {
    cGame* game = Game();
    // In play the Menu button is the only sender that counts; the rest of the method belongs to
    // the pause page.
    if (state == STATE_INGAME) {
        if (sender == inGameMenuButton) {
            SetState(STATE_PAUSE);
        }
        return;
    }
    if (sender == continueButton) {
        if (game) {
            game->SaveConfig();
        }
        SetState(STATE_INGAME);
    } else if (sender == inGameMenuButton) {
        // Leads back to play as Continue does, but without saving the config.
        SetState(STATE_INGAME);
    } else if (sender == saveQuitButton && game) {
        // Done before the ways out part, so the settings are kept on both.
        game->SaveConfig();
        cGameInterface* hud = Hud();
        // With the HUD in its menus or result mode the player goes to the results page, and no
        // saved game is written.
        if (hud &&
            (hud->GetMode() == cGameInterface::MODE_MENUS || hud->GetMode() == cGameInterface::MODE_RESULT)) {
            SetState(STATE_RESULTS);
            return;
        }
        game->SaveGame();
        SetState(STATE_ENTER_MAIN);
        if (hud) {
            hud->SetMode(0);
        }
    }
}

// The state tells which question is open, since the same two buttons answer all three. Other
// senders are ignored. Answering No to starting or continuing a mission leads to the map.
void cMenuInterface::HandleConfirmClick(cInterfaceObject* sender) {
    switch (state) {
        case STATE_START_CONFIRM:
            if (sender == yesButton) {
                StartSelectedLevel();
            } else if (sender == noButton) {
                SetState(STATE_MAP);
            }
            return;
        case STATE_CONTINUE_CONFIRM:
            if (sender == yesButton) {
                // A saved mission that cannot resume was named; the map offers the level afresh.
                if (cGame* game = Game()) {
                    SetState(game->LoadSavedGame() ? STATE_INGAME : STATE_MAP);
                }
            } else if (sender == noButton) {
                SetState(STATE_MAP);
            }
            return;
        default:  // the question whether to delete a player
            // The order matters: deleteFile says which player was asked about, so it is emptied
            // only after the deletion. Both answers empty it, so it does not linger after the page
            // is left.
            if (sender == yesButton) {
                DeleteAskedProfile();
            }
            if (sender == yesButton || sender == noButton) {
                deleteFile = cString();
                SetState(STATE_CHOOSE);
            }
            return;
    }
}

// ---- quitting -------------------------------------------------------------------------------------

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
    // On the other pages no level is being played, so only the profile is written, and its own
    // mission-in-progress mark is handed back to it unchanged.
    profile->Save(profile->IsMissionInProgress());
}
