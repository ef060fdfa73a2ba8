// The menus: the state machine and its redirects, the intro, the background level by progress, the
// pause keys, the mission map, the player pages with name entry, the results and trophies, the
// options, the volume bars and saving on quit. The menus are driven frame by frame at 0.02 s on the
// recording display with the build's menu pictures and a small language.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GoldenPicture.h"
#include "game/InkedLines.h"
#include "game/MenuFixture.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/GfxAdapter.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScopedCapture.h"
#include "platform/ScopedEnv.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"
#include "scene/cSprite.h"
#include "sound/cSoundManager.h"

namespace {

constexpr float DT = 0.02f;
using M = cMenuInterface;

// The texts every test of the menus reads.
const MenuFixture::Texts LANGUAGE = {
    {"GUI_OK", "OK"},
    {"GUI_EXISTS", "Name taken"},
    {"GUI_BLANKWARNING", "Blank name"},
    {"GUI_TRYAGAIN", "Try again"},
    {"GUI_GOTOMAP", "To the map"},
    {"GUI_ENDFAIL", "Failed"},
    {"GUI_ENDREACHEDGOAL", "Goal"},
    {"GUI_ENDREACHEDEXPERT", "Expert"},
    {"RESULTS_ORDERS", "Orders %d/%d for %d"},
    {"RESULTS_MIXED", "Mixed %d %s %n for %d %d"},
    {"RESULTS_MONEY", "Money %d"},
    {"RESULTS_TOTAL", "Total %d 100%%"},
    {"GUI_CHALLENGECOMPLETED", "Done"},
    {"GUI_CHALLENGETIME", "Time"},
    {"GUI_1STPLACE", "First!"},
    {"GUI_HIGHSCORES", "Best"},
    {"TROPHY_MAIN_04", "Earned %d"},
    {"TROPHY_NAME_04", "Money maker"},
    {"TROPHY_GOLD", "Gold at %d"},
    {"TROPHY_SILVER", "Silver at %d"},
    {"GUI_NEWPLAYER", "New player"},
    {"GUI_UNREADABLE", "Unreadable"},
    {"GAME_LEGAL", "Made here.\nFonts by their makers.\nUsed under their licence."},
};

class MenuInterfaceTest : public MenuFixture {
protected:
    // The game with profile files of these names (each naming its player "P" + its digit) and the
    // build's menu pictures; the first profile becomes current when asked.
    void StartMenus(const std::vector<std::string>& profileFiles = {}, bool makeCurrent = true) {
        std::string chars;
        for (int c = 32; c < 127; ++c) {
            char line[32];
            std::snprintf(line, sizeof line, "char %04X %d\r\n", c, c);
            chars += line;
        }
        chars += "char 00E9 300\r\n";  // a character beyond the 8-bit range
        WriteMenuData(LANGUAGE, chars);
        for (const std::string& file : profileFiles) {
            WriteProfile(file, std::string("P").append(file, 7));
        }
        StartGame(RECORDING, false);
        if (makeCurrent && !profileFiles.empty()) {
            game->SetProfile(profileFiles[0].c_str());
        }
    }
    void Run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / DT));
        for (int i = 0; i < frames; ++i) {
            menu->Update(DT, DT);
        }
    }
    void Click(cInterfaceObject* widget) {
        menu->HandleEvent(widget, cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
    }
    void Key(int code) { menu->HandleEvent(menu, cInterfaceObject::EVENT_KEYDOWN, 0, float(code), 0, 0); }
    void Char(int code) { menu->HandleEvent(menu, cInterfaceObject::EVENT_CHAR, 0, float(code), 0, 0); }
    cLevel* AddLevel(const char* name, const char* levelType, float mapX = 100.0f, float mapY = 100.0f) {
        cLevel* level = NEW cObservedLevel();
        level->SetName(name);
        level->levelName = name;
        level->SetStringProperty("OriginalName", name);  // as a load sets it
        level->SetStringProperty("Type", levelType);
        game->GetLevels().Add(level);
        menu->AddMissionButton(cString(levelType), cString(name), mapX, mapY);
        return level;
    }
    cButton* Mission(const char* name) const {
        return dynamic_cast<cButton*>(menu->mapPicture->FindChild(cString(name)));
    }
    static std::string ImageOf(cButton* button) {
        const cTexture* texture = button->GetSprite()->GetTexture(0, 0);
        return texture ? texture->GetName().GetText() : "";
    }
    cProfile* Profile() const { return game->GetCurrentProfile(); }
    std::string CurrentLevelName() const {
        return game->GetCurrentLevel() ? game->GetCurrentLevel()->GetName().GetText() : "";
    }
    bool UserFileExists(const std::string& name) const {
        return std::filesystem::exists(UserFolder() + "/" + name);
    }
};

// ---- states ----

TEST_F(MenuInterfaceTest, TheStateInForceIsNotEnteredAgainAndTheMainMenuRedirects) {
    StartMenus();
    EXPECT_EQ(menu->GetState(), M::STATE_NONE);
    menu->SetState(M::STATE_MAIN);  // no profile button: create a player
    EXPECT_EQ(menu->GetState(), M::STATE_CREATE);

    menu->AddProfileButton(nullptr);
    cProfile listed;
    listed.SetStringProperty("PlayerName", "Ada");
    menu->ClearProfileButtons();
    menu->AddProfileButton(&listed);
    menu->SetState(M::STATE_MAIN);  // a button but no current player: choose one
    EXPECT_EQ(menu->GetState(), M::STATE_CHOOSE);

    game->SetProfile("profile0");
    menu->SetState(M::STATE_MAIN);
    EXPECT_EQ(menu->GetState(), M::STATE_MAIN);
    EXPECT_FLOAT_EQ(menu->flowerSpin[4], 3.4f);
    menu->flowerSpin[4] = 0.0f;
    menu->SetState(M::STATE_MAIN);  // nothing runs twice
    EXPECT_EQ(menu->flowerSpin[4], 0.0f);
}

TEST_F(MenuInterfaceTest, TheIntroShowsTheBrandLogosPresentThreeSecondsEach) {
    StartMenus({"profile0"});
    struct Case {
        std::vector<const char*> logos;
        std::vector<int> states;  // at 0.1 s, then every 3 s
    };
    const Case cases[] = {
        {{}, {M::STATE_COMPANY}},
        {{"brandlogo1"}, {M::STATE_LOGO3, M::STATE_COMPANY}},
        {{"brandlogo1", "brandlogo2", "brandlogo3"},
         {M::STATE_LOGO1, M::STATE_LOGO2, M::STATE_LOGO3, M::STATE_COMPANY}},
    };
    for (const Case& c : cases) {
        for (const char* logo : c.logos) {
            gResourceManager->CreateTexture(logo, 16, 16, 3, 0, false);
        }
        cMenuInterface* intro = NEW cMenuInterface();
        for (size_t i = 0; i < c.states.size(); ++i) {
            const float seconds = i == 0 ? 0.1f : 3.0f;
            for (int f = 0; f < static_cast<int>(std::lround(seconds / 0.01f)); ++f) {
                intro->Update(0.01f, 0.01f);
            }
            intro->Update(0.0001f, 0.0001f);
            EXPECT_EQ(intro->GetState(), c.states[i]) << c.logos.size() << " logos, step " << i;
            // Clicks during the intro change nothing.
            intro->HandleEvent(intro->mainButtons[M::MAIN_PLAY], cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
            EXPECT_EQ(intro->GetState(), c.states[i]);
        }
        delete intro;
    }
}

TEST_F(MenuInterfaceTest, TheBackgroundLevelFollowsTheProfilesProgress) {
    StartMenus({"profile0"});
    struct Case {
        std::vector<const char*> unlocked;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "mainmenu_01"},
        {{"level_2_01"}, "mainmenu_02"},
        {{"level_2_01", "level_3_01"}, "mainmenu_03"},
        {{"level_4_01"}, "mainmenu_04"},
    };
    for (const Case& c : cases) {
        game->SetProfile("profile0");
        for (const char* name : c.unlocked) {
            Profile()->SetLevelState(name, 1);
        }
        EXPECT_EQ(menu->BackgroundLevel(), cString(c.expected));
    }
    game->SetCurrentProfile(nullptr);
    EXPECT_EQ(menu->BackgroundLevel(), cString("mainmenu_01"));
}

TEST_F(MenuInterfaceTest, EscapeAndSpaceTogglePauseAndTheWorldsPausedFlagFollows) {
    StartMenus({"profile0"});
    menu->SetState(M::STATE_INGAME);
    EXPECT_TRUE(menu->IsHitTransparent());  // clicks reach the running level
    for (int key : {1, 57}) {
        Key(key);
        EXPECT_EQ(menu->GetState(), M::STATE_PAUSE) << key;
        EXPECT_TRUE(world->IsPaused());
        EXPECT_FALSE(menu->IsHitTransparent());
        Key(key);
        EXPECT_EQ(menu->GetState(), M::STATE_INGAME) << key;
        EXPECT_FALSE(world->IsPaused());
    }
    menu->SetState(M::STATE_MAP);
    Key(1);
    Key(57);
    EXPECT_EQ(menu->GetState(), M::STATE_MAP);

    // The last level's script over, the menus return to the main menu by themselves.
    cLevel* last = NEW cLevel();
    last->SetName("level_4_11");
    last->levelName = "level_4_11";
    game->SetCurrentLevel(last);
    menu->SetState(M::STATE_INGAME);
    Run(0.02);
    EXPECT_EQ(menu->GetState(), M::STATE_ENTER_MAIN);
}

// The picture rests (and the engine draws fewer frames) on a page that has settled and while the
// game is paused, never while a page slides in or a level plays.
TEST_F(MenuInterfaceTest, ThePictureRestsOnASettledPageAndWhilePaused) {
    StartMenus({"profile0"});
    menu->SetVisible(true);
    EXPECT_FALSE(menu->IsPictureAtRest());  // the intro
    // A page whose picture does no more than drift (the backdrop's sway, the title's bob) against
    // one where something blinks: the map's START, the new player's caret. Only the map at its full
    // size hides the world whole.
    const struct {
        int page;
        bool drifts;
        bool covers;
    } pages[] = {{M::STATE_MAIN, true, false},     {M::STATE_OPTIONS, true, false},
                 {M::STATE_TROPHIES, true, false}, {M::STATE_CHOOSE, true, false},
                 {M::STATE_CREATE, false, false},  {M::STATE_DELETE_CONFIRM, true, false},
                 {M::STATE_MAP, false, true}};
    for (const auto& row : pages) {
        SCOPED_TRACE(row.page);
        menu->SetState(row.page);
        Run(DT);
        EXPECT_FALSE(menu->IsPictureAtRest());
        EXPECT_FALSE(menu->IsWorldCovered());  // the map zooms in over the world
        Run(3.0f);
        EXPECT_TRUE(menu->IsPictureAtRest());
        EXPECT_EQ(menu->IsPictureDrifting(), row.drifts);
        EXPECT_EQ(menu->IsWorldCovered(), row.covers);  // the map's art read again as it shows
    }
    menu->SetState(M::STATE_INGAME);
    Run(3.0f);
    EXPECT_FALSE(menu->IsPictureAtRest());
    Key(1);
    EXPECT_TRUE(menu->IsPictureAtRest());
    EXPECT_FALSE(menu->IsPictureDrifting());  // the pause page's light pulses and its queen wobbles
}

// In a player's run the engine draws the main page's resting picture, which only drifts, at fewer
// frames a second once idle than a page whose widgets move; input brings it back with the rest.
TEST_F(MenuInterfaceTest, TheIdleMainPageDrawsTheFewestFrames) {
    ScopedEnv shown("DISPLAY", ":0");  // a run with a display is a player's
    StartMenus({"profile0"});
    game->RequestState(cGame::STATE_RUNNING);
    plat::SetManualClock(1000);
    for (int i = 0; i < 200 && game->GetCurrentState() != cGame::STATE_RUNNING; ++i) {
        plat::AdvanceClock(0.05);
        game->Tick();
    }
    ASSERT_EQ(game->GetCurrentState(), cGame::STATE_RUNNING);
    auto restingInterval = [&](int page, double sinceInput) {
        menu->SetState(page);
        Run(3.0f);
        plat::SetManualClock(1000);
        game->Tick();  // the game tells the engine how its picture rests
        plat::ResetClock();
        plat::SetInputIdleForTesting(sinceInput);
        const double interval = game->GetFrameInterval();
        plat::SetInputIdleForTesting(-1);
        return interval;
    };
    const double mainIdle = restingInterval(M::STATE_MAIN, cGame::DRIFT_AFTER);
    const double mapIdle = restingInterval(M::STATE_MAP, cGame::DRIFT_AFTER);
    // The same offset for a swap that waits for the display comes off both.
    EXPECT_NEAR(mainIdle - mapIdle, 1.0 / cGame::DRIFT_FRAME_RATE - 1.0 / cGame::IDLE_FRAME_RATE, 1e-9);
    // A page over the backdrop whose widgets stand still rests as the main page does.
    EXPECT_NEAR(restingInterval(M::STATE_OPTIONS, cGame::DRIFT_AFTER), mainIdle, 1e-9);
    const double mainActive = restingInterval(M::STATE_MAIN, 0.0);
    EXPECT_GT(mainActive, 0.0);
    EXPECT_NEAR(mainActive, restingInterval(M::STATE_MAP, 0.0), 1e-9);
}

// The art of the pages the intro leaves hidden holds no storage and is read again before a page first
// shows it. The art of the pages a level never shows gives its storage up while the level plays, once nothing
// draws it, and comes back, a picture a frame, with the same texels once the menus return; the pause page's
// reads its file again at its draw; the intro's logos give theirs up once the intro's last fade is over.
TEST_F(MenuInterfaceTest, PlayHoldsNoneOfTheMenuArtAndItComesBackAsItWas) {
    StartMenus({"profile0"});
    menu->SetVisible(true);
    ciImagePanel* const art[] = {menu->mapPicture, menu->mapPath,     menu->titleLogo,
                                 menu->infoPanel,  menu->createPanel, menu->trophyBackground};
    std::vector<cTexture*> textures;
    std::vector<std::vector<uint8_t>> before;
    for (ciImagePanel* panel : art) {
        cTexture* texture = gResourceManager->FindTexture(panel->GetImageName(), false);
        ASSERT_NE(texture, nullptr) << panel->GetImageName().GetText();
        // Those of pages the intro leaves hidden (not the title's nor the info area's).
        if (panel != menu->titleLogo && panel != menu->infoPanel) {
            EXPECT_TRUE(texture->IsReleased()) << panel->GetImageName().GetText();
        }
        const cTexture::cImage& image = texture->Lock(true);  // its file read again
        before.emplace_back(image.bits, image.bits + size_t(image.pitch) * size_t(image.height));
        texture->Unlock();
        textures.push_back(texture);
    }
    cTexture* pause = gResourceManager->FindTexture(menu->pausePanel->GetImageName(), false);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->IsReleased());
    const cTexture::cImage& pauseImage = pause->Lock(true);
    const std::vector<uint8_t> pauseTexels(pauseImage.bits, pauseImage.bits + size_t(pauseImage.pitch) *
                                                                                  size_t(pauseImage.height));
    pause->Unlock();
    cTexture* company = gResourceManager->FindTexture(menu->companyLogo->GetImageName(), false);
    ASSERT_NE(company, nullptr);
    // The intro as at start-up, each frame drawn: a draw reads back what it draws.
    const auto drawnRun = [&](float seconds) {
        for (int frame = 0; frame < int(std::lround(seconds / DT)); ++frame) {
            Run(DT);
            if (menu->companyLogo->IsActive() && company->IsReleased()) {
                company->Prepare();
            }
        }
    };
    menu->stateTimer = 0.1f;
    drawnRun(4.0f);
    ASSERT_EQ(menu->GetState(), M::STATE_ENTER_MAIN);
    menu->SetState(M::STATE_MAIN);
    drawnRun(4.0f);
    ASSERT_EQ(menu->GetState(), M::STATE_MAIN);
    EXPECT_TRUE(company->IsReleased());  // once its fade into the main menu is over

    menu->SetState(M::STATE_INGAME);
    Run(DT);
    // The title fades out over a second: drawn until then, it keeps its art.
    EXPECT_FALSE(textures[2]->IsReleased());
    Run(1.5f);
    Key(1);
    EXPECT_EQ(menu->GetState(), M::STATE_PAUSE);
    Run(1.0f);
    for (const cTexture* texture : textures) {
        EXPECT_TRUE(texture->IsReleased()) << texture->GetName().GetText();
        EXPECT_EQ(texture->GetD3DTexture(), nullptr) << texture->GetName().GetText();
    }
    // The pause page's art reads its file again at its draw, to the same texels.
    EXPECT_TRUE(pause->IsReleased());
    pause->Prepare();
    EXPECT_FALSE(pause->IsReleased());
    EXPECT_TRUE(std::equal(pauseTexels.begin(), pauseTexels.end(), pause->Lock(true).bits));
    pause->Unlock();
    Key(1);
    Key(1);
    EXPECT_FALSE(pause->IsReleased());  // back from the pause page it keeps what it holds

    menu->SetState(M::STATE_RESULTS);
    Run(DT * float(std::size(art)));
    for (size_t i = 0; i < textures.size(); ++i) {
        SCOPED_TRACE(textures[i]->GetName().GetText());
        EXPECT_FALSE(textures[i]->IsReleased());
        const cTexture::cImage& image = textures[i]->Lock(true);
        ASSERT_NE(image.bits, nullptr);
        EXPECT_TRUE(std::equal(before[i].begin(), before[i].end(), image.bits));
        textures[i]->Unlock();
    }
}

// A saved mission resumed from the continue question: the title, already faded out there, fades
// again as play starts and draws (clear) until that fade ends, so it gives its art up only then;
// a draw reads back what it drew, as the renderer's does.
TEST_F(MenuInterfaceTest, TheTitleGivesItsArtUpOnceItsLastFadeIntoPlayHasEnded) {
    StartMenus({"profile0"});
    menu->SetVisible(true);
    menu->SetState(M::STATE_MAIN);
    Run(4.0f);
    cTexture* title = gResourceManager->FindTexture(menu->titleLogo->GetImageName(), false);
    ASSERT_NE(title, nullptr);
    menu->SetState(M::STATE_CONTINUE_CONFIRM);
    Run(1.5f);
    menu->SetState(M::STATE_INGAME);
    for (int frame = 0; frame < 100; ++frame) {
        Run(DT);
        if (menu->titleLogo->IsActive() && title->IsReleased()) {
            title->Prepare();
        }
    }
    EXPECT_FALSE(menu->titleLogo->IsActive());
    EXPECT_TRUE(title->IsReleased());
}

// ---- map ----

TEST_F(MenuInterfaceTest, TheMapShowsLocksPathAndButtonsByTheProfilesLevelStates) {
    StartMenus({"profile0"});
    AddLevel("mainmenu_01", "menu");
    EXPECT_EQ(menu->mapPicture->FindChild("mainmenu_01"), nullptr);
    const char* const names[] = {"level_1_01", "level_1_02", "level_1_03", "level_1_10"};
    const int states[] = {0, 1, 2, 3};
    const char* const images[] = {"gui/map/map_mission_lock", "gui/map/map_mission",
                                  "gui/map/map_mission_ready", "gui/map/map_mission_expert"};
    for (int i = 0; i < 4; ++i) {
        AddLevel(names[i], "normal", 100.0f * i, 512.0f);
        Profile()->SetLevelState(names[i], states[i]);
    }
    AddLevel("challenge_01", "challenge");
    AddLevel("odd_01", "special");
    EXPECT_FLOAT_EQ(Mission("level_1_02")->GetX(), 100.0f * 1200.0f / 1024.0f);
    EXPECT_FLOAT_EQ(Mission("level_1_02")->GetY(), 600.0f);
    Profile()->SetLevelState("level_2_01", 1);
    Profile()->SetLevelState("level_3_01", 0);

    menu->SetState(M::STATE_MAP);
    EXPECT_TRUE(menu->locks[0]->IsBusy());  // world 2 open
    EXPECT_FALSE(menu->locks[1]->IsBusy());
    EXPECT_FALSE(menu->locks[2]->IsBusy());
    EXPECT_FALSE(menu->mapPath->IsBusy());  // level_1_10 completed: the first path
    EXPECT_TRUE(std::string(menu->mapPath->GetImageName().GetText()).find("gui/map/map_path_01") == 0);
    EXPECT_TRUE(menu->startButton->IsVisible());

    Run(0.5);  // zooming: no button yet
    EXPECT_FALSE(Mission("level_1_02")->IsVisible());
    Run(1.6);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ImageOf(Mission(names[i])), images[i]) << names[i];
        EXPECT_EQ(Mission(names[i])->IsEnabled(), states[i] > 0) << names[i];
        EXPECT_TRUE(Mission(names[i])->IsVisible()) << names[i];
    }
    EXPECT_EQ(Mission("level_1_01")->GetTooltipTitle(), cString("Locked!"));
    EXPECT_FALSE(Mission("challenge_01")->IsVisible());
    EXPECT_FALSE(Mission("odd_01")->IsVisible());
    EXPECT_GT(menu->locks[1]->GetColor() >> 24, 0xF0u);

    // Leaving: the buttons fade out in a third of a second, then the map zooms out.
    menu->SetState(M::STATE_OPTIONS);
    Run(0.4);
    EXPECT_FALSE(Mission("level_1_02")->IsVisible());
    EXPECT_LT(menu->mapZoomSpeed, 0.0f);
    Run(1.1);
    EXPECT_TRUE(menu->mapPicture->IsBusy());

    // Left while it still zooms in, the map goes back out instead of staying over the next page.
    menu->SetState(M::STATE_MAP);
    Run(0.5);
    menu->SetState(M::STATE_OPTIONS);
    Run(2.0);
    EXPECT_TRUE(menu->mapPicture->IsBusy());
    EXPECT_FALSE(Mission("level_1_02")->IsVisible());

    game->SetProfile("profile0");  // nothing completed: no path
    menu->SetState(M::STATE_MAP);
    EXPECT_TRUE(menu->mapPath->IsBusy());
}

TEST_F(MenuInterfaceTest, StartAndMissionClicksLoadOrAskFirst) {
    StartMenus({"profile0"});
    for (const char* name : {"level_3_01", "level_3_02", "level_3_03", "level_3_04", "level_3_05"}) {
        AddLevel(name, "normal");
    }
    AddLevel("challenge_01", "challenge");
    for (const char* name : {"level_3_01", "level_3_02", "level_3_03", "level_3_04"}) {
        Profile()->SetLevelState(name, 1);
    }
    Profile()->SetLevelState("level_3_02", 2);
    Profile()->SetLevelState("challenge_01", 2);

    // A level asked for while a world still builds waits for that build: each load is let finish
    // before the next click, so every click loads at once.
    auto finishLoad = [this] {
        ASSERT_TRUE(WaitUntil([this] {
            plat::AdvanceClock(0.02);
            game->Tick();
            return game->GetCurrentState() == cGame::STATE_RUNNING && !game->IsWorldLoadPending();
        }));
    };

    menu->challengeMode = true;
    menu->SetState(M::STATE_MAP);
    EXPECT_FALSE(menu->startButton->IsVisible());
    Click(Mission("challenge_01"));  // any challenge loads at once
    EXPECT_EQ(menu->GetState(), M::STATE_INGAME);
    EXPECT_EQ(CurrentLevelName(), "challenge_01");
    finishLoad();

    menu->challengeMode = false;
    menu->SetState(M::STATE_MAP);
    Click(menu->startButton);
    EXPECT_EQ(CurrentLevelName(), "level_3_04");
    EXPECT_EQ(menu->GetState(), M::STATE_INGAME);
    finishLoad();

    menu->SetState(M::STATE_MAP);
    Click(Mission("level_3_02"));  // completed: asks first
    EXPECT_EQ(menu->GetState(), M::STATE_START_CONFIRM);
    Click(menu->noButton);
    EXPECT_EQ(menu->GetState(), M::STATE_MAP);
    Click(Mission("level_3_02"));
    Click(menu->yesButton);
    EXPECT_EQ(CurrentLevelName(), "level_3_02");
    EXPECT_EQ(menu->GetState(), M::STATE_INGAME);
    finishLoad();

    menu->SetState(M::STATE_MAP);
    Click(Mission("level_3_03"));  // open: loads at once
    EXPECT_EQ(CurrentLevelName(), "level_3_03");
    EXPECT_EQ(menu->GetState(), M::STATE_INGAME);
}

// START plays the last open mission in name order: a world of eleven missions reaches its eleventh,
// not the tenth.
TEST_F(MenuInterfaceTest, StartPlaysTheMostAdvancedOpenMissionOfAWorldOfEleven) {
    StartMenus({"profile0"});
    for (const char* name : {"level_3_10", "level_4_09", "level_4_10", "level_4_11", "challenge_04"}) {
        AddLevel(name, name[0] == 'c' ? "challenge" : "normal");
    }
    for (const char* name : {"level_3_10", "level_4_09", "level_4_10"}) {
        Profile()->SetLevelState(name, 2);
    }
    Profile()->SetLevelState("challenge_04", 1);
    Profile()->SetLevelState("level_4_11", 1);
    menu->SetState(M::STATE_MAP);
    Click(menu->startButton);
    EXPECT_EQ(CurrentLevelName(), "level_4_11");
    EXPECT_EQ(menu->GetState(), M::STATE_INGAME);
}

// "LoadLevel" typed or scripted: a play level has the shown menus step aside into the game as START
// does, from the main menu as from the map; a menu level, hidden menus and the intro stay as they are.
TEST_F(MenuInterfaceTest, ALevelLoadedByTheCommandTakesTheMenusIntoTheGame) {
    WriteBytes("Data/Scripts/Levels/play_a.osc", "sp Type normal\r\n");
    WriteBytes("Data/Scripts/Levels/backdrop.osc", "sp Type menu\r\nmenumode 1\r\n");
    StartMenus({"profile0"});
    const auto loadLevel = [](const char* name) {
        gInterpreter->SetCurrentModule(gEngine);
        gInterpreter->ExecuteLine((std::string("LoadLevel ") + name).c_str());
    };
    struct Case {
        bool visible;
        int state;
        const char* level;
        int after;
    };
    const Case cases[] = {
        {true, M::STATE_MAIN, "play_a", M::STATE_INGAME},
        {true, M::STATE_MAP, "play_a", M::STATE_INGAME},
        {true, M::STATE_MAIN, "backdrop", M::STATE_MAIN},
        {false, M::STATE_MAIN, "play_a", M::STATE_MAIN},
        {true, M::STATE_COMPANY, "play_a", M::STATE_COMPANY},
        {true, M::STATE_PAUSE, "play_a", M::STATE_PAUSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " from " + std::to_string(c.state));
        menu->SetVisible(c.visible);
        menu->SetState(c.state);
        loadLevel(c.level);
        EXPECT_EQ(CurrentLevelName(), c.level);
        EXPECT_EQ(menu->GetState(), c.after);
        ASSERT_TRUE(WaitUntil([this] {
            plat::AdvanceClock(0.02);
            game->Tick();
            return !game->IsWorldLoadPending();
        }));
    }
}

TEST_F(MenuInterfaceTest, TimesShowAsMinutesSecondsAndHundredths) {
    const std::pair<float, const char*> cases[] = {
        {83.456f, "1:23.45"}, {0.0f, "0:00.00"}, {59.999f, "0:59.99"}, {600.5f, "10:00.50"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(cMenuInterface::FormatTime(seconds), cString(text)) << seconds;
    }
}

// ---- profiles ----

TEST_F(MenuInterfaceTest, NameEntryKeepsFourteenCharactersAndRefusesQuotesAndHashes) {
    StartMenus({"profile0"});
    menu->SetState(M::STATE_CREATE);
    EXPECT_FALSE(menu->createOk->IsEnabled());
    for (int c : {'A', '#', '"', '\'', 'd'}) {
        Char(c);
    }
    EXPECT_EQ(menu->typedName, cString("Ad"));
    Char(0xE9);  // mapped beyond 255: three bytes, one character
    EXPECT_EQ(menu->typedName.GetLength(), 5);
    EXPECT_EQ(static_cast<unsigned char>(menu->typedName.GetText()[2]), 0xFFu);
    for (int i = 0; i < 20; ++i) {
        Char('x');
    }
    EXPECT_EQ(menu->typedName.GetLength(), 5 + 11);  // 14 characters in all
    for (int i = 0; i < 11; ++i) {
        Char(8);
    }
    Char(8);  // the extended character goes whole
    EXPECT_EQ(menu->typedName, cString("Ad"));
    EXPECT_TRUE(menu->createOk->IsEnabled());
    Key(211);
    Key(211);
    Char(' ');
    Char(' ');
    EXPECT_FALSE(menu->createOk->IsEnabled());
    EXPECT_EQ(menu->nameWarning->GetText(), cString("Blank name"));
    Key(211);
    Key(211);
    for (int c : {'P', '0'}) {
        Char(c);
    }
    EXPECT_EQ(menu->nameWarning->GetText(), cString("Name taken"));
    EXPECT_FALSE(menu->createOk->IsEnabled());
    Key(28);  // Enter with a taken name creates nothing
    EXPECT_EQ(menu->GetState(), M::STATE_CREATE);
}

TEST_F(MenuInterfaceTest, ANewProfileTakesTheLowestFreeNumber) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"profile0", "profile2"}, "profile1"},
        {{"profile1"}, "profile0"},
    };
    for (const auto& [existing, expected] : cases) {
        StartMenus(existing, false);
        menu->SetState(M::STATE_CREATE);
        for (int c : {'A', 'd', 'a'}) {
            Char(c);
        }
        Key(28);
        EXPECT_EQ(menu->GetState(), M::STATE_ENTER_MAIN);
        ASSERT_NE(Profile(), nullptr);
        EXPECT_EQ(Profile()->GetFileName(), cString(expected));
        EXPECT_EQ(Profile()->GetStringProperty("PlayerName"), cString("Ada"));
        EXPECT_TRUE(UserFileExists(std::string(expected) + ".osc"));
        EXPECT_EQ(menu->profileCount, static_cast<int>(existing.size()) + 1);
        EXPECT_EQ(menu->welcomeText->GetText(), cString(" #o4#O4Ada#o0#O0!"));  // no GUI_WELCOMEX here
        delete game;
        game = nullptr;
        for (const auto& entry : std::filesystem::directory_iterator(UserFolder())) {
            std::filesystem::remove_all(entry.path());
        }
        std::filesystem::remove_all("Data");
    }
}

TEST_F(MenuInterfaceTest, DeletingTheLastProfileLeavesTheNewPlayerButtonAndNoWayBack) {
    StartMenus({"profile0"}, false);
    ASSERT_EQ(menu->profileCount, 1);
    menu->SetState(M::STATE_CHOOSE);
    Click(menu->deleteButtons[0]);
    EXPECT_EQ(menu->GetState(), M::STATE_DELETE_CONFIRM);
    Click(menu->yesButton);
    EXPECT_EQ(menu->GetState(), M::STATE_CHOOSE);
    EXPECT_FALSE(UserFileExists("profile0.osc"));
    EXPECT_EQ(menu->profileCount, 0);
    ASSERT_NE(menu->profileButtons[0], nullptr);
    EXPECT_EQ(menu->profileButtons[0]->GetText(), cString("New player"));
    EXPECT_EQ(menu->profileButtons[1], nullptr);
    EXPECT_FALSE(menu->chooseBack->IsEnabled());
    Click(menu->profileButtons[0]);
    EXPECT_EQ(menu->GetState(), M::STATE_CREATE);
}

// Asking to delete a player makes no one current; deleting the current one leaves the game without
// one, and the configuration never names a deleted file. Back works while someone is current.
TEST_F(MenuInterfaceTest, DeletingAPlayerMakesNoOneCurrentAndTheConfigurationNamesNoDeletedFile) {
    StartMenus({"profile0", "profile1"});  // P0 current
    const auto config = [this] {
        std::ifstream in(UserFolder() + "/config.osc", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    menu->SetState(M::STATE_CHOOSE);
    EXPECT_TRUE(menu->chooseBack->IsEnabled());
    Click(menu->deleteButtons[1]);
    EXPECT_EQ(menu->GetState(), M::STATE_DELETE_CONFIRM);
    EXPECT_EQ(Profile()->GetFileName(), cString("profile0"));
    EXPECT_NE(std::string(menu->popupQuestion->GetText().GetText()).find("'P1'"), std::string::npos);
    Click(menu->yesButton);
    EXPECT_EQ(menu->GetState(), M::STATE_CHOOSE);
    EXPECT_FALSE(UserFileExists("profile1.osc"));
    ASSERT_NE(Profile(), nullptr);
    EXPECT_EQ(Profile()->GetFileName(), cString("profile0"));
    EXPECT_NE(config().find("LastProfile profile0"), std::string::npos);
    EXPECT_TRUE(menu->chooseBack->IsEnabled());
    Click(menu->chooseBack);
    EXPECT_EQ(menu->GetState(), M::STATE_MAIN);

    menu->SetState(M::STATE_CHOOSE);
    Click(menu->deleteButtons[0]);
    Click(menu->yesButton);
    EXPECT_FALSE(UserFileExists("profile0.osc"));
    EXPECT_EQ(Profile(), nullptr);
    EXPECT_EQ(config().find("LastProfile"), std::string::npos) << config();
    EXPECT_FALSE(menu->chooseBack->IsEnabled());
}

// The choose page tells the current player apart (a brighter button, the name in white) and its
// rows, a full page of them, overlap neither each other nor the Back button.
TEST_F(MenuInterfaceTest, TheChoosePageTellsTheCurrentPlayerApartAndItsRowsStayApart) {
    std::vector<std::string> files;
    for (int i = 0; i < 7; ++i) {
        files.push_back("profile" + std::to_string(i));
    }
    StartMenus(files, false);
    game->SetProfile("profile3");
    menu->SetState(M::STATE_CHOOSE);
    Run(0.1f);
    const auto rect = [](const cInterfaceObject* w) {
        return std::array<float, 4>{w->GetX(), w->GetY(), w->GetX() + w->GetWidth(),
                                    w->GetY() + w->GetHeight()};
    };
    std::vector<std::array<float, 4>> rows;
    for (int i = 0; i <= menu->profileCount; ++i) {
        cButton* row = menu->profileButtons[i];
        ASSERT_NE(row, nullptr) << i;
        row->Rebuild();
        rows.push_back(rect(row));
        if (i < menu->profileCount) {
            const bool current = i == 3;
            EXPECT_EQ((row->GetLabel()->GetColor() & 0xFFFFFFu) == 0xFFFFFFu, current)
                << i;  // white, else yellow
            EXPECT_EQ(row->GetSprite()->GetColor() == menu->profileButtons[0]->GetSprite()->GetColor(),
                      !current || i == 0)
                << i;
        }
    }
    rows.push_back(rect(menu->chooseBack));
    for (size_t a = 0; a < rows.size(); ++a) {
        EXPECT_GT(rows[a][2], rows[a][0]);
        for (size_t b = a + 1; b < rows.size(); ++b) {
            const bool apart = rows[a][3] <= rows[b][1] || rows[b][3] <= rows[a][1] ||
                               rows[a][2] <= rows[b][0] || rows[b][2] <= rows[a][0];
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
}

// Nothing of the menus stays over a new player's pages or over play: the intro's legal text, whole
// on the screen while it shows, fades on the way to the name page, and an info panel whose fade still ran
// when play began is put away.
TEST_F(MenuInterfaceTest, NothingOfTheIntroOrTheMapStaysOverTheNextPages) {
    StartMenus({});
    menu->SetState(M::STATE_COMPANY);
    Run(2.5f);
    // Shown with the company logo, each of its lines wholly on the screen.
    menu->legalText->Rebuild();
    ASSERT_EQ(menu->legalText->GetLineCount(), 3);
    EXPECT_GT(menu->legalText->GetColor() >> 24, 0x40u);
    EXPECT_GE(menu->legalText->GetY(), 0.0f);
    EXPECT_LE(menu->legalText->GetY() + 3.0f * menu->legalText->GetGlyphHeight(), cInterface::HEIGHT);
    Run(5.5f);
    ASSERT_EQ(menu->GetState(), M::STATE_CREATE);
    EXPECT_TRUE(menu->legalText->IsBusy() || (menu->legalText->GetColor() >> 24) == 0u);

    menu->infoPanel->FadeColor(0xE0FFFFFFu, 0.2f);  // as hovering a mission leaves it
    menu->SetState(M::STATE_INGAME);
    Run(1.0f);
    EXPECT_TRUE(menu->infoPanel->IsBusy()) << "not drawn over the HUD";
}

// The configuration makes its last player current before the menus are built, at start-up and
// after a display reset: the main menu's welcome names that player.
TEST_F(MenuInterfaceTest, TheWelcomeNamesThePlayerTheConfigurationMadeCurrent) {
    WriteConfig({"LastProfile profile1"});
    StartMenus({"profile0", "profile1"}, false);
    ASSERT_NE(Profile(), nullptr);
    EXPECT_EQ(menu->welcomeText->GetText(), cString(" #o4#O4P1#o0#O0!"));  // no GUI_WELCOMEX here
    EXPECT_EQ(menu->welcomeShadow->GetText(), cString(" P1!"));

    // An Options change that resets the display builds the menus again around the same player.
    WriteBytes("Data/Scripts/Levels/mainmenu_01.osc", "sp Type menu\r\n");
    menu->SetState(M::STATE_OPTIONS);
    menu->hiResBox->Uncheck();
    Click(menu->hiResBox);
    Click(menu->optionsOk);
    ASSERT_TRUE(game->resetPending);
    game->Tick();
    menu = game->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->welcomeText->GetText(), cString(" #o4#O4P1#o0#O0!"));
    EXPECT_EQ(menu->welcomeShadow->GetText(), cString(" P1!"));
}

// A profile whose file cannot be read has a button that says so and cannot be pressed or deleted;
// a level whose script cannot be read stays locked on the map and START passes it over.
TEST_F(MenuInterfaceTest, WhatCannotBeReadCannotBeChosen) {
    const std::string cut = "MissionInProgress 0\r\nsp \"PlayerName\" \"P1";
    WriteBytes(UserFolder() + "/profile1.osc", cut);
    StartMenus({"profile0"}, false);
    ASSERT_EQ(menu->profileCount, 2);
    menu->SetState(M::STATE_CHOOSE);
    EXPECT_TRUE(menu->profileButtons[0]->IsEnabled());
    EXPECT_FALSE(menu->profileButtons[1]->IsEnabled());
    EXPECT_EQ(menu->profileButtons[1]->GetText(), cString("Unreadable"));
    EXPECT_EQ(menu->deleteButtons[1], nullptr);
    Click(menu->profileButtons[1]);
    EXPECT_EQ(Profile(), nullptr);
    EXPECT_EQ(menu->GetState(), M::STATE_CHOOSE);
    game->SetProfile("profile1");
    EXPECT_EQ(Profile(), nullptr);
    EXPECT_EQ(ReadBytes(UserFolder() + "/profile1.osc"), cut);

    Click(menu->profileButtons[0]);
    ASSERT_NE(Profile(), nullptr);
    for (const char* name : {"level_1_01", "level_1_02"}) {
        AddLevel(name, "normal");
        Profile()->SetLevelState(name, 1);
    }
    cLevel* garbled = static_cast<cLevel*>(game->GetLevels().Find(cString("level_1_02")));
    garbled->unreadable = true;
    menu->SetState(M::STATE_MAP);
    Run(2.1);
    EXPECT_TRUE(Mission("level_1_01")->IsEnabled());
    EXPECT_FALSE(Mission("level_1_02")->IsEnabled());
    EXPECT_EQ(Mission("level_1_02")->GetTooltipTitle(), cString("Unreadable"));
    Click(menu->startButton);
    EXPECT_EQ(CurrentLevelName(), "level_1_01");
}

TEST_F(MenuInterfaceTest, EightButtonsHoldTheProfilesAndFurtherFilesAreNamed) {
    struct Case {
        int files;
        int buttons;
        bool newPlayer;
    };
    for (const Case& c : {Case{7, 7, true}, Case{8, 8, false}, Case{9, 8, false}}) {
        std::vector<std::string> files;
        for (int i = 0; i < c.files; ++i) {
            files.push_back("profile" + std::to_string(i));
        }
        StartMenus(files, false);
        EXPECT_EQ(menu->profileCount, c.buttons) << c.files;
        if (c.newPlayer) {
            ASSERT_NE(menu->profileButtons[7], nullptr);
            EXPECT_EQ(menu->profileButtons[7]->GetText(), cString("New player"));
            EXPECT_FLOAT_EQ(menu->profileButtons[7]->GetX(), 140.0f);
            EXPECT_FLOAT_EQ(menu->profileButtons[7]->GetY(), 642.0f);
        }
        EXPECT_EQ(Logged("Warning: Profile 'profile8' has no button: the menus hold 8."), c.files == 9)
            << c.files;
        int named = 0;  // once, not by both the start-up and the menus
        for (const std::string& line : Lines()) {
            named += line.find("'profile8'") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(named, c.files == 9 ? 1 : 0) << c.files;
        EXPECT_EQ(static_cast<int>(game->GetProfiles().GetCount()), c.files);
        delete game;
        game = nullptr;
        for (const auto& entry : std::filesystem::directory_iterator(UserFolder())) {
            std::filesystem::remove_all(entry.path());
        }
        std::filesystem::remove_all("Data");
    }
}

// ---- results and trophies ----

class MenuResultsTest : public MenuInterfaceTest {
protected:
    void StartLevel(const char* levelType) {
        StartMenus({"profile0"});
        level = NEW cObservedLevel();
        level->SetName("level_1_01");
        level->levelName = "level_1_01";
        level->SetStringProperty("OriginalName", "level_1_01");  // as a load sets it
        level->SetStringProperty("Type", levelType);
        game->SetCurrentLevel(level);
        hud = world->GetGameInterface();
    }
    cLevel* level = nullptr;
    cGameInterface* hud = nullptr;
};

TEST_F(MenuResultsTest, ANormalLevelsBodyTellsFailGoalOrExpertWithItsNumbers) {
    StartLevel("normal");
    Profile()->SetProperty("TotalMoney", 0, 1234.0f);
    level->SetProperty("MoneyGoal", 0, 500.0f);
    level->SetProperty("MoneyExpert", 0, 1000.0f);
    level->SetProperty("Stat_CompletedOrders", 0, 3.0f);
    level->SetProperty("Stat_AllOrders", 0, 4.0f);
    level->SetProperty("Stat_OrderMoney", 0, 90.7f);
    level->SetProperty("Stat_MixMade", 0, 2.0f);
    level->SetProperty("Stat_MixMoney", 0, 20.0f);
    const std::string numbers = "Orders 3/4 for 90\n\nMixed 2 %s %n for 20 0\n\n";
    const std::pair<float, std::string> cases[] = {
        {0.0f, "Failed\n\n" + numbers + "Total 1234 100%"},
        {600.0f, "Goal\n\n" + numbers + "Money 600\n\nTotal 1234 100%"},
        {1000.0f, "Expert\n\n" + numbers + "Money 1000\n\nTotal 1234 100%"},
    };
    for (const auto& [money, body] : cases) {
        level->SetProperty("LevelMoney", 0, money);
        menu->SetState(M::STATE_MAIN);
        menu->SetState(M::STATE_RESULTS);
        EXPECT_EQ(std::string(menu->resultsBody->GetText().GetText()), body) << money;
    }
    EXPECT_EQ(menu->resultsOk->GetText(), cString("To the map"));
    EXPECT_FALSE(menu->tryAgain->IsBusy());  // not won: Try again is there
    EXPECT_TRUE(menu->tryAgain->IsEnabled());
    Click(menu->tryAgain);  // the same level again, behind the letterbox
    EXPECT_EQ(menu->GetState(), M::STATE_INGAME);
    EXPECT_EQ(CurrentLevelName(), "level_1_01");
    EXPECT_TRUE(hud->IsLetterboxOn());
    hud->levelWon = true;
    menu->SetState(M::STATE_MAIN);
    menu->SetState(M::STATE_RESULTS);
    EXPECT_TRUE(menu->tryAgain->IsBusy());
    EXPECT_FALSE(menu->tryAgain->IsEnabled());
}

// The game's own English text of an id, from data/lang.
std::string English(const std::string& id) {
    std::ifstream in(std::string(QUILLIMET_SOURCE_DIR) + "/data/lang/en.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() > id.size() && line.compare(0, id.size(), id) == 0 && line[id.size()] == '\t') {
            return line.substr(id.size() + 1);
        }
    }
    ADD_FAILURE() << id << " is not in data/lang/en.txt";
    return id;
}

// The widget's top on the screen, in interface units.
float TopOf(const cInterfaceObject* widget) {
    float y = 0.0f;
    for (const cInterfaceObject* up = widget; up; up = up->GetParentWidget()) {
        y += up->GetY();
    }
    return y;
}

// The question box's and the results' bodies in the game's own English at their longest: each line's
// letters (a descender over the next line's capitals too) stand clear of the next line's, and the last
// line ends above the buttons under it.
TEST_F(MenuResultsTest, TheQuestionAndTheResultsReadLineByLineAboveTheirButtons) {
    StartLevel("normal");
    const auto format = [](std::string text, const std::vector<std::string>& numbers) {
        for (const std::string& n : numbers) {
            text.replace(text.find("%d"), 2, n);
        }
        return text;
    };
    const std::string results =
        English("GUI_ENDREACHEDEXPERT") + "\n\n" + format(English("RESULTS_ORDERS"), {"24", "24", "9999"}) +
        "\n\n" + format(English("RESULTS_MIXED"), {"24", "9999"}) + "\n\n" +
        format(English("RESULTS_MONEY"), {"99999"}) + "\n\n" + format(English("RESULTS_TOTAL"), {"999999"});
    std::string best = English("GUI_CHALLENGECOMPLETED") + "\n" + English("GUI_CHALLENGETIME") +
                       " 12:34.56 " + English("GUI_1STPLACE") + "\n\n#ca#Cy" + English("GUI_HIGHSCORES") +
                       ":";
    for (int i = 0; i < 5; ++i) {
        best += "\n#ca#CgWwwwwwwwwwwwww 12:34.56";
    }
    struct Case {
        cText* body;
        std::string text;
        const cInterfaceObject* below;  // the highest button under it
    };
    const Case cases[] = {
        {menu->popupQuestion, English("GUI_CONTINUEMISSION"), menu->yesButton},
        {menu->popupQuestion, English("GUI_STARTSURE"), menu->yesButton},
        {menu->popupQuestion, English("GUI_DELETESURE") + " 'Wwwwwwwwwwwwww'?", menu->yesButton},
        {menu->resultsBody, results, menu->tryAgain},
        {menu->resultsBody, best, menu->tryAgain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.body->SetText(c.text.c_str());
        c.body->Rebuild();
        const std::vector<std::pair<float, float>> lines = InkedLines(c.body);
        ASSERT_GE(lines.size(), 1u);
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_GT(lines[i].first - lines[i - 1].second, 0.05f * c.body->GetGlyphHeight())
                << "line " << i << " ends at " << lines[i - 1].second << ", line " << i + 1 << " starts at "
                << lines[i].first;
        }
        EXPECT_LE(TopOf(c.body) + lines.back().second, TopOf(c.below)) << "the last line over the button";
    }
}

TEST_F(MenuResultsTest, AChallengePlacedSavesTheConfigurationOnceAndASixthNothing) {
    StartLevel("challenge");
    hud->levelWon = true;
    level->SetProperty("DayTime", 0, 83.456f);
    const int saves = game->saveConfigCount;
    menu->SetState(M::STATE_RESULTS);
    const std::string body = menu->resultsBody->GetText().GetText();
    EXPECT_EQ(body.rfind("Done\nTime 1:23.45 First!", 0), 0u) << body;
    EXPECT_NE(body.find("\n#ca#CgP0 1:23.45"), std::string::npos) << body;
    EXPECT_EQ(game->saveConfigCount, saves + 1);
    EXPECT_TRUE(UserFileExists("config.osc"));

    for (int i = 0; i < 4; ++i) {
        game->AddPlayerHighScore(10.0f + i);
    }
    level->SetProperty("DayTime", 0, 200.0f);  // sixth
    menu->SetState(M::STATE_MAIN);
    menu->SetState(M::STATE_RESULTS);
    EXPECT_EQ(game->saveConfigCount, saves + 1);
    EXPECT_EQ(std::string(menu->resultsBody->GetText().GetText()).find("First!"), std::string::npos);
}

TEST_F(MenuResultsTest, TrophiesShowTheirLevelAndWhatTheNextNeeds) {
    StartLevel("normal");
    Profile()->SetProperty("TrophyValue3", 0, 60000.0f);
    menu->SetState(M::STATE_TROPHIES);
    EXPECT_EQ(std::string(menu->trophies[3]->GetImageName().GetText()), "gui/main/trophy_04_02");
    EXPECT_EQ(menu->trophies[3]->GetTooltipText(), cString("Earned 60000\n\nGold at 100000"));
    EXPECT_EQ(std::string(menu->trophies[0]->GetImageName().GetText()), "gui/main/trophy_01_00");
    EXPECT_FALSE(menu->trophyBackground->IsHitTransparent());
    Click(menu->mapMenuButton);
    EXPECT_EQ(menu->GetState(), M::STATE_MAIN);
}

// The info area names the widget under the pointer: a trophy's name and what it needs, a challenge
// mission's high scores without the empty entries; off any widget with a text it clears.
TEST_F(MenuResultsTest, TheInfoAreaDescribesWhatThePointerIsOver) {
    StartLevel("normal");
    plat::SetWindowStateForTesting(false, true);
    menu->SetVisible(true);
    const float W = static_cast<float>(gRenderer->GetGuiWidth());
    auto pointAt = [&](const cInterfaceObject* widget) {
        float left = 0.0f, top = 0.0f;
        for (const cInterfaceObject* up = widget; up; up = up->GetParentWidget()) {
            left += up->GetX();
            top += up->GetY();
        }
        left += widget->GetWidth() / 2.0f;
        top += widget->GetHeight() / 2.0f;
        gInterface->SetMouseClientPosition(static_cast<int>(left * gInterface->GetClientWidth() / W),
                                           static_cast<int>(top * gInterface->GetClientHeight() / 1200.0f));
        gInterface->MouseMove(left, top);
    };
    Profile()->SetProperty("TrophyValue3", 0, 60000.0f);
    menu->SetState(M::STATE_TROPHIES);
    Run(2.1);
    pointAt(menu->trophies[3]);
    Run(0.3);
    EXPECT_EQ(menu->infoTitle->GetText(), cString("Money maker"));
    EXPECT_EQ(menu->infoBody->GetText(), cString("Earned 60000\n\nGold at 100000"));

    cLevel* challenge = AddLevel("challenge_02", "challenge", 400.0f, 400.0f);
    challenge->SetStringProperty("Description", "GUI_OK");
    challenge->SetStringProperty("NameText", "GUI_HIGHSCORES");
    Profile()->SetLevelState("challenge_02", 1);
    game->SetCurrentLevel(challenge);
    game->AddPlayerHighScore(83.456f);
    game->SetCurrentLevel(level);
    menu->challengeMode = true;
    menu->SetState(M::STATE_MAP);
    Run(2.2);
    pointAt(Mission("challenge_02"));
    // On the map the texts show over the map picture, without their panel: the panel is drawn after
    // the map and stays clear in every frame, never half shown over the map.
    int mapAt = -1, panelAt = -1;
    for (int i = 0; i < menu->GetChildCount(); ++i) {
        mapAt = menu->GetChild(i) == menu->mapPicture ? i : mapAt;
        panelAt = menu->GetChild(i) == menu->infoPanel ? i : panelAt;
    }
    EXPECT_GT(panelAt, mapAt);
    for (int i = 0; i < 10; ++i) {
        Run(0.02);
        EXPECT_EQ(menu->infoPanel->GetColor() >> 24, 0u) << i;
    }
    EXPECT_FALSE(menu->infoPanel->IsBusy());
    EXPECT_EQ(menu->selectedLevel, cString("challenge_02"));  // hovering selects
    EXPECT_EQ(menu->infoBody->GetText(), cString("OK\n#C0Best:\n\n#CaP0 #Ca1:23.45"));
    gInterface->SetMouseClientPosition(0, gInterface->GetClientHeight() - 1);
    gInterface->MouseMove(0.0f, 1199.0f);  // the bare bar: no text
    Run(0.4);
    EXPECT_EQ(menu->infoTitle->GetText(), cString());
    // Gone, it stays so while the pointer rests there: not faded again, its texts suspended and
    // the clear panel's tint unchanged, so the page at rest shows one picture.
    Run(0.5);
    const uint32_t panelTint = menu->infoPanel->GetColor();
    for (int i = 0; i < 20; ++i) {
        Run(0.05);
        EXPECT_TRUE(menu->infoTitle->IsBusy()) << i;
        EXPECT_TRUE(menu->infoBody->IsBusy()) << i;
        EXPECT_EQ(menu->infoPanel->GetColor(), panelTint) << i;
    }
}

// The company-logo button exists only with its two pictures loaded before the menus are built.
TEST_F(MenuInterfaceTest, TheCompanyButtonNeedsItsPicturesLoadedFirst) {
    StartMenus({"profile0"});
    EXPECT_EQ(menu->companyButton, nullptr);
    menu->SetState(M::STATE_MAIN);  // no button in any state: nothing to show
    gResourceManager->CreateTexture("zunlogo_a", 64, 32, 3, 0, false);
    gResourceManager->CreateTexture("zunlogo_na", 64, 32, 3, 0, false);
    cMenuInterface* withLogo = NEW cMenuInterface();
    ASSERT_NE(withLogo->companyButton, nullptr);
    EXPECT_TRUE(gResourceManager->FindTexture("zunlogo_na", false)->IsPersistent());
    withLogo->HandleEvent(withLogo->companyButton, cInterfaceObject::EVENT_MOUSEENTER, 0, 0, 0, 0);
    EXPECT_TRUE(withLogo->companyHovered);
    EXPECT_EQ(withLogo->companyButton->GetImageName(), cString("zunlogo_a"));
    withLogo->HandleEvent(withLogo->companyButton, cInterfaceObject::EVENT_MOUSELEAVE, 0, 0, 0, 0);
    EXPECT_EQ(withLogo->companyButton->GetImageName(), cString("zunlogo_na"));
    withLogo->HandleEvent(withLogo->companyButton, cInterfaceObject::EVENT_CLICK, 0, 0, 0,
                          0);  // no website.url
    delete withLogo;
}

// ---- options, pause and quitting ----

TEST_F(MenuInterfaceTest, OptionsOkSavesOrAsksForAResetWithTheDesktopsResolution) {
    struct Case {
        uint32_t desktopWidth, desktopHeight;
        int width;
    };
    for (const Case& c : {Case{1680, 1050, 960}, Case{1024, 768, 800}}) {
        display->desktop.width = c.desktopWidth;
        display->desktop.height = c.desktopHeight;
        WriteConfig({"screensize 0 0", "fullscreen 1"});
        StartMenus({"profile0"});
        menu->SetState(M::STATE_OPTIONS);
        EXPECT_TRUE(menu->fullScreenBox->IsChecked());
        EXPECT_TRUE(menu->hiResBox->IsChecked());
        const int saves = game->saveConfigCount;
        Click(menu->optionsOk);
        EXPECT_EQ(menu->GetState(), M::STATE_MAIN);
        EXPECT_EQ(game->saveConfigCount, saves + 1);
        EXPECT_FALSE(game->resetPending);

        menu->SetState(M::STATE_OPTIONS);
        menu->hiResBox->Uncheck();  // as its own click does before the event
        Click(menu->hiResBox);
        Click(menu->optionsOk);
        EXPECT_EQ(game->screenWidth, c.width) << c.desktopWidth;
        EXPECT_EQ(game->screenHeight, 600);
        EXPECT_TRUE(game->resetPending);
        EXPECT_EQ(game->saveConfigCount, saves + 2);
        EXPECT_EQ(menu->GetState(), M::STATE_OPTIONS);
        game->resetPending = false;
        delete game;
        game = nullptr;
        std::filesystem::remove_all("Data");
    }
}

// OK after a display change resets the display; the menus built afresh come back to the main menu,
// the options page's caller, without the intro's splashes and logo. A reset for another reason
// still plays the intro.
TEST_F(MenuInterfaceTest, TheMenusComeBackToTheMainMenuAfterADisplayChange) {
    WriteConfig({"screensize 0 0", "fullscreen 1"});
    WriteBytes("Data/Scripts/Levels/mainmenu_01.osc", "sp Type menu\r\n");  // the menus show
    StartMenus({"profile0"});
    const int introStart = menu->nextState;
    ASSERT_NE(introStart, M::STATE_ENTER_MAIN);
    menu->SetState(M::STATE_OPTIONS);
    menu->hiResBox->Uncheck();
    Click(menu->hiResBox);
    Click(menu->optionsOk);
    ASSERT_TRUE(game->resetPending);
    game->Tick();  // runs the reset
    menu = game->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->nextState, M::STATE_ENTER_MAIN);
    EXPECT_GT(menu->stateTimer, 0.0f);
    EXPECT_LE(menu->stateTimer, 0.1f);

    game->Execute(cString("reset"));
    menu = game->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->nextState, introStart);
}

TEST_F(MenuInterfaceTest, CustomCursorsApplyAtOnce) {
    StartMenus({"profile0"});
    menu->SetState(M::STATE_OPTIONS);
    for (bool on : {true, false, true}) {
        if (on) {
            menu->cursorBox->Check();
        } else {
            menu->cursorBox->Uncheck();
        }
        Click(menu->cursorBox);
        EXPECT_EQ(game->customCursors, on);
        const int count = plat::ShowCursor(true);  // the count before, plus one
        plat::ShowCursor(false);
        EXPECT_EQ(count - 1 < 0, on) << count;
    }
}

TEST_F(MenuInterfaceTest, VolumeBarsFollowPressesOnTheSameBarLimitedToFull) {
    StartMenus({"profile0"});
    ASSERT_NE(gSoundManager, nullptr);
    plat::SetWindowStateForTesting(false, true);
    menu->SetVisible(true);
    menu->SetState(M::STATE_PAUSE);
    Run(1.2);  // the pause panel in place
    gInterface->SortWidgets();
    ciImagePanel* effects = menu->pauseVolumeBack[0];
    ciImagePanel* music = menu->pauseVolumeBack[1];
    // Presses at x units right of a bar's left edge, through the interface as the pointer does.
    auto press = [&](ciImagePanel* bar, float x) {
        float left = 0.0f, top = 0.0f;
        for (const cInterfaceObject* up = bar; up; up = up->GetParentWidget()) {
            left += up->GetX();
            top += up->GetY();
        }
        const float W = static_cast<float>(gRenderer->GetGuiWidth());
        gInterface->SetMouseClientPosition(
            static_cast<int>(std::lround((left + x) * gInterface->GetClientWidth() / W)),
            static_cast<int>((top + 10.0f) * gInterface->GetClientHeight() / 1200.0f));
        gInterface->MouseMove(left + x, top + 10.0f);
        gInterface->MouseDown(0);
    };
    press(effects, 119.0f);
    menu->HandleEvent(effects, cInterfaceObject::EVENT_MOUSEDOWN, 0, 0, 0, 0);
    EXPECT_NEAR(gSoundManager->GetEffectsVolume(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(menu->volumeCooldown, 0.2f);  // the test sound played
    menu->volumeCooldown = 0.1f;
    menu->HandleEvent(effects, cInterfaceObject::EVENT_MOUSEMOVE, 0, 500.0f, 0, 0);
    EXPECT_FLOAT_EQ(gSoundManager->GetEffectsVolume(), 1.0f);  // beyond the end: full, no more
    EXPECT_FLOAT_EQ(menu->volumeCooldown, 0.1f);               // too soon for another sound
    // A move over the other bar while this one is held changes nothing.
    const float musicBefore = gSoundManager->GetMusicVolume();
    menu->HandleEvent(music, cInterfaceObject::EVENT_MOUSEMOVE, 0, 10.0f, 0, 0);
    EXPECT_FLOAT_EQ(gSoundManager->GetMusicVolume(), musicBefore);
    menu->HandleEvent(effects, cInterfaceObject::EVENT_MOUSEMOVE, 0, -50.0f, 0, 0);
    EXPECT_FLOAT_EQ(gSoundManager->GetEffectsVolume(), 0.0f);
    gInterface->MouseUp(0);

    press(music, 59.5f);
    menu->volumeCooldown = 0.0f;
    menu->HandleEvent(music, cInterfaceObject::EVENT_MOUSEDOWN, 0, 0, 0, 0);
    EXPECT_NEAR(gSoundManager->GetMusicVolume(), 0.25f, 0.01f);
    EXPECT_EQ(menu->volumeCooldown, 0.0f);  // the music bar plays no test sound
    gInterface->MouseUp(0);
    Run(0.02);
    EXPECT_NEAR(menu->pauseVolumeFill[1]->GetWidth(), 0.25f * 238.0f, 1.0f);
}

// A click as a player makes it, down and up again before the next frame, sets the volume at the
// point where the button went down, on either bar of either page.
TEST_F(MenuInterfaceTest, AClickWithinOneFrameSetsTheVolumeAtItsPoint) {
    StartMenus({"profile0"});
    ASSERT_NE(gSoundManager, nullptr);
    plat::SetWindowStateForTesting(false, true);
    menu->SetVisible(true);
    struct Case {
        int state;
        int row;  // 0 effects, 1 music
        float x;  // units right of the bar's left edge
    };
    for (const Case& c : {Case{M::STATE_PAUSE, 0, 59.5f}, Case{M::STATE_PAUSE, 1, 178.5f},
                          Case{M::STATE_OPTIONS, 0, 178.5f}, Case{M::STATE_OPTIONS, 1, 59.5f}}) {
        menu->SetState(c.state);
        Run(3.0);  // the page in place
        gInterface->SortWidgets();
        gSoundManager->SetEffectsVolume(1.0f);
        gSoundManager->SetMusicVolume(1.0f);
        ciImagePanel* bar =
            (c.state == M::STATE_PAUSE ? menu->pauseVolumeBack : menu->optionsVolumeBack)[c.row];
        float left = 0.0f, top = 0.0f;
        for (const cInterfaceObject* up = bar; up; up = up->GetParentWidget()) {
            left += up->GetX();
            top += up->GetY();
        }
        const float W = static_cast<float>(gRenderer->GetGuiWidth());
        gInterface->SetMouseClientPosition(
            static_cast<int>(std::lround((left + c.x) * gInterface->GetClientWidth() / W)),
            static_cast<int>((top + 10.0f) * gInterface->GetClientHeight() / 1200.0f));
        gInterface->Update(DT);  // the pointer over the bar
        gInterface->MouseDown(0);
        gInterface->MouseUp(0);
        gInterface->Update(DT);  // both in one frame
        const float volume = c.row == 0 ? gSoundManager->GetEffectsVolume() : gSoundManager->GetMusicVolume();
        EXPECT_NEAR(volume, c.x / 238.0f, 0.02f) << "state " << c.state << " row " << c.row;
        menu->SetState(M::STATE_MAIN);
        Run(1.2);
    }
}

TEST_F(MenuInterfaceTest, SaveOnQuitSavesByTheStateInForce) {
    StartMenus({"profile0"});
    struct Case {
        int state;
        bool game;     // SaveGame
        bool profile;  // the profile file written
    };
    const Case cases[] = {
        {M::STATE_INGAME, true, true},   {M::STATE_PAUSE, true, true}, {M::STATE_CHOOSE, false, false},
        {M::STATE_CREATE, false, false}, {M::STATE_MAIN, false, true},
    };
    for (const Case& c : cases) {
        menu->SetState(M::STATE_MAP);
        menu->SetState(c.state);
        game->SetProfile("profile0");
        Profile()->Save(true);  // a mission saved earlier
        std::filesystem::remove(UserFolder() + "/profile0.osc");
        const int games = game->saveGameCount;
        menu->SaveOnQuit();
        EXPECT_EQ(game->saveGameCount - games, c.game ? 1 : 0) << c.state;
        EXPECT_EQ(UserFileExists("profile0.osc"), c.profile) << c.state;
        if (c.state == M::STATE_MAIN) {
            game->SetProfile("profile0");
            EXPECT_TRUE(Profile()->IsMissionInProgress());  // the flag as it was
        }
    }
}

TEST_F(MenuInterfaceTest, SaveAndQuitShowsTheResultsOfAnEndedLevelElseSavesTheGame) {
    StartMenus({"profile0"});
    cGameInterface* hud = world->GetGameInterface();
    menu->SetState(M::STATE_INGAME);
    menu->SetState(M::STATE_PAUSE);
    hud->SetMode(cGameInterface::MODE_MENUS);
    int games = game->saveGameCount;
    Click(menu->saveQuitButton);
    EXPECT_EQ(menu->GetState(), M::STATE_RESULTS);
    EXPECT_EQ(game->saveGameCount, games);

    hud->SetMode(cGameInterface::MODE_PLAY);
    menu->SetState(M::STATE_INGAME);
    menu->SetState(M::STATE_PAUSE);
    Click(menu->saveQuitButton);
    EXPECT_EQ(game->saveGameCount, games + 1);
    EXPECT_EQ(menu->GetState(), M::STATE_ENTER_MAIN);
    EXPECT_EQ(hud->GetMode(), cGameInterface::MODE_HIDDEN);
}

// ---- as a player sees it ----

// The real device draws the menus over a world of plain fog colour: the company logo of the intro,
// the create-player page with a typed name, the main menu, the map, the pause page, the options,
// the results and the trophies. The main menu, the map, the pause page and the trophies (each
// trophy's own picture) are compared with their golden pictures; the others are left in
// build/golden-failures for looking at. Regenerate after a
// deliberate change by copying build/golden-failures/menu_*.png over those in tests/game/golden,
// after looking at them.
TEST_F(MenuInterfaceTest, ThePagesLookAsTheirGoldenPictures) {
    const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures/";
    std::filesystem::create_directories(failures);
    const char* const names[] = {"menu_intro", "menu_create",  "menu_main",    "menu_map",
                                 "menu_pause", "menu_results", "menu_options", "menu_trophies"};
    const int seconds[] = {2, 2, 5, 3, 2, 3, 3, 3};
    std::string entries;
    int frame = 0;
    for (int i = 0; i < 8; ++i) {
        frame += seconds[i] * 60;
        std::filesystem::remove(failures + names[i] + ".png");
        entries += (i ? "," : "") + std::to_string(frame - 1) + ":" + failures + names[i] + ".png";
    }
    ScopedCapture capture{entries.c_str()};
    ScopedEnv headlessRun{"QUILLIMET_HEADLESS", "1"};
    WriteConfig({"screensize 640 400"});
    MenuFixture::Texts texts = LANGUAGE;
    texts.insert(texts.end(), {
                                  {"GUI_PLAY", "Play"},
                                  {"GUI_CHALLENGES", "Challenges"},
                                  {"GUI_OPTIONS", "Options"},
                                  {"GUI_TROPHIES", "Trophies"},
                                  {"GUI_QUIT", "Quit"},
                                  {"GUI_MAP", "Map"},
                                  {"GUI_START", "Start"},
                                  {"GUI_PAUSED", "Paused"},
                                  {"GUI_ENTERNAME", "Your name"},
                                  {"GUI_WELCOMEX", "Welcome"},
                                  {"GAME_LEGAL", "Our own game, made here"},
                                  {"GUI_CONTINUEGAME", "Continue"},
                                  {"GUI_SAVEQUIT", "Save and quit"},
                                  {"GUI_SFX", "Sound"},
                                  {"GUI_MUSIC", "Music"},
                                  {"GUI_FULLSCREEN", "Full screen"},
                                  {"GUI_HIRES", "High resolution"},
                                  {"GUI_CUSTOMC", "Own pointer"},
                                  {"GUI_MENU", "Menu"},
                                  {"GUI_MISSIONRESULTS", "Results"},
                                  {"GUI_CHANGEPLAYER", "Change player"},
                                  {"GUI_BACK", "Back"},
                              });
    WriteMenuData(texts);
    WriteProfile("profile0", "Ada");
    StartGame(REAL_DEVICE, true);
    if (HasFatalFailure()) {
        return;
    }
    Load({"sp FogType fog_linear", "sp FogColor FF4080C0", "sp FogStart 50", "sp FogEnd 150"});
    const auto frames = [&](int n) { Frames(n, 1.0 / 60.0); };
    menu->stateTimer = 0.1f;  // the intro as at start-up
    frames(120);              // the company logo and the legal text
    menu->SetState(M::STATE_CREATE);
    for (int c : {'A', 'd', 'a'}) {
        Char(c);
    }
    frames(120);
    game->SetProfile("profile0");
    cLevel* background = NEW cLevel();
    background->SetName("mainmenu_01");
    background->levelName = "mainmenu_01";
    game->SetCurrentLevel(background);  // loaded: the curtain clears and the main menu follows
    menu->SetState(M::STATE_ENTER_MAIN);
    EXPECT_EQ(menu->GetState(), M::STATE_MAIN);
    frames(300);
    const float mapAt[][2] = {{250, 760}, {330, 700}, {420, 740}, {520, 690}};
    const char* const levels[] = {"level_1_01", "level_1_02", "level_1_03", "level_1_04"};
    for (int i = 0; i < 4; ++i) {
        AddLevel(levels[i], "normal", mapAt[i][0], mapAt[i][1]);
        Profile()->SetLevelState(levels[i], i < 2 ? 2 : (i == 2 ? 1 : 0));
    }
    Click(menu->mainButtons[M::MAIN_PLAY]);
    EXPECT_EQ(menu->GetState(), M::STATE_MAP);
    frames(180);
    background->SetStringProperty("Type", "normal");  // the level being played
    background->SetProperty("MoneyGoal", 0, 500.0f);
    background->SetProperty("MoneyExpert", 0, 1000.0f);
    background->SetProperty("LevelMoney", 0, 640.0f);
    menu->SetState(M::STATE_INGAME);
    Key(1);
    EXPECT_EQ(menu->GetState(), M::STATE_PAUSE);
    frames(120);
    Key(1);
    world->GetGameInterface()->SetMode(cGameInterface::MODE_MENUS);  // the level has ended
    frames(180);
    EXPECT_EQ(menu->GetState(), M::STATE_RESULTS);
    Click(menu->resultsOk);
    Click(menu->mapMenuButton);
    EXPECT_EQ(menu->GetState(), M::STATE_MAIN);  // the background level is the one loaded
    frames(60);
    Click(menu->mainButtons[M::MAIN_OPTIONS]);
    EXPECT_EQ(menu->GetState(), M::STATE_OPTIONS);
    frames(120);
    Click(menu->optionsOk);
    Profile()->SetProperty("TrophyValue3", 0, 60000.0f);
    Profile()->SetProperty("TrophyValue0", 0, 4.0f);
    Profile()->SetProperty("TrophyValue1", 0, 10.0f);
    Click(menu->mainButtons[M::MAIN_TROPHIES]);
    EXPECT_EQ(menu->GetState(), M::STATE_TROPHIES);
    frames(180);
    for (int i : {2, 3, 4, 7}) {
        EXPECT_TRUE(golden::Matches(failures + names[i] + ".png",
                                    std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/" + names[i] + ".png"));
    }
}

}  // namespace
