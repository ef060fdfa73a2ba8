// A new player's name page, the mission map with the game's own missions and play with its HUD, drawn
// by the real device with the build's pictures at 800 x 600 and at 1920 x 1080, over a world of plain
// fog colour, against their golden pictures (tests/game/golden/shape_<page>_<w>x<h>.png). A failure
// leaves the actual picture and its difference in build/golden-failures; after looking at them, copy
// the actual one over the golden.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GoldenPicture.h"
#include "game/MenuFixture.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "game/cMenuInterface.h"
#include "game/cProfile.h"
#include "gui/cButton.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "gui/cMousePointer.h"
#include "platform/Clock.h"
#include "platform/FrameCapture.h"
#include "platform/GfxAdapter.h"
#include "platform/GfxDevice.h"
#include "platform/ScopedEnv.h"
#include "render/cRenderer.h"
#include "render/cScreen.h"

namespace {

using M = cMenuInterface;

class MenuShapeGoldenTest : public MenuFixture {
protected:
    void StartAt(int width, int height) {
        display->desktop.width = 2560;
        display->desktop.height = 1600;
        WriteConfig({"screensize " + std::to_string(width) + " " + std::to_string(height), "fullscreen 0"});
        WriteMenuData(
            {
                {"GUI_OK", "OK"},
                {"GUI_BACK", "Back"},
                {"GUI_ENTERNAME", "Type your name:"},
                {"GUI_MAP", "Map"},
                {"GUI_START", "Start"},
                {"GUI_MENU", "Menu"},
                {"GUI_SHOP", "Shop"},
                {"GUI_GOAL", "Goal"},
                {"GUI_EXPERT", "Expert"},
                {"GUI_SKIP", "Skip"},
                {"GUI_BLANKWARNING", "Type a name!"},
            },
            std::string("char 0020 32\r\n") + ADA_CHARS);
        WriteProfile("profile0", "Ada");
        StartGame(REAL_DEVICE, true);
        if (HasFatalFailure()) {
            return;
        }
        Load({"sp FogType fog_linear", "sp FogColor FF4080C0", "sp FogStart 50", "sp FogEnd 150"});
        gInterface->SetMouseClientPosition(width - 1, height / 2);  // rests on nothing
        SkipIntro();
        shape = std::to_string(width) + "x" + std::to_string(height);
    }
    void Frames(int n) { MenuFixture::Frames(n, 1.0 / 30.0); }
    void ExpectLooksAsItsGolden(const std::string& page) {
        std::vector<uint8_t> rgba;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(gDevice->ReadBackBuffer(rgba, w, h));
        const std::string failures = std::string(QUILLIMET_BUILD_DIR) + "/golden-failures/";
        std::filesystem::create_directories(failures);
        const std::string name = "shape_" + page + "_" + shape + ".png";
        ASSERT_TRUE(plat::WritePng((failures + name).c_str(), rgba.data(), w, h));
        EXPECT_TRUE(golden::Matches(failures + name, std::string(QUILLIMET_GAME_GOLDEN_DIR) + "/" + name));
    }
    void Stop() {
        game->SetCurrentLevel(nullptr);
        delete level;
        level = nullptr;
        delete game;
        game = nullptr;
        for (const auto& entry : std::filesystem::directory_iterator(UserFolder())) {
            std::filesystem::remove_all(entry.path());
        }
        std::filesystem::remove_all("Data");
    }

    ScopedEnv headlessRun{"QUILLIMET_HEADLESS", "1"};
    ScopedEnv desktop{"QUILLIMET_DESKTOP", "2560x1600"};  // the window takes the size it asks for
    cLevel* level = nullptr;
    std::string shape;
};

TEST_F(MenuShapeGoldenTest, TheNamePageTheMapAndPlayLookAsTheirGoldensAt800x600And1920x1080) {
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
        StartAt(width, height);
        if (HasFatalFailure()) {
            return;
        }
        // The name page with a blank typed: its warning over the panel, OK disabled.
        menu->SetState(M::STATE_CREATE);
        menu->HandleEvent(menu, cInterfaceObject::EVENT_CHAR, 0, float(' '), 0, 0);
        Frames(60);
        ExpectLooksAsItsGolden("create");

        // The map of a new player: level 1 open, the rest of world 1 locked, the three locks.
        game->SetProfile("profile0");
        for (const MapPlace& place : LevelMapPlaces()) {
            if (place.type != "normal" && place.type != "challenge") {
                continue;
            }
            AddMapLevel(place);
        }
        game->GetCurrentProfile()->SetLevelState("level_1_01", 1);
        menu->SetState(M::STATE_MAIN);
        Frames(60);
        menu->HandleEvent(menu->mainButtons[M::MAIN_PLAY], cInterfaceObject::EVENT_CLICK, 0, 0, 0, 0);
        ASSERT_EQ(menu->GetState(), M::STATE_MAP);
        Frames(90);
        ExpectLooksAsItsGolden("map");

        // Play: the HUD in, the clock, the Menu button hung from the corner, nothing of the menus.
        level = NEW cLevel();
        level->SetName("level_1_01");
        level->levelName = "level_1_01";
        level->SetStringProperty("Type", "normal");
        for (const char* property : {"MoneyGoal", "MoneyExpert", "LevelMoney"}) {
            level->RegisterProperty(property, -1, 0.0f, 0);
        }
        level->SetProperty("MoneyGoal", 0, 120.0f);
        level->SetProperty("MoneyExpert", 0, 200.0f);
        game->SetCurrentLevel(level);
        cGameInterface* hud = world->GetGameInterface();
        hud->SetBusy(false);  // the world's interface starts suspended
        world->SetPaused(false);
        menu->SetState(M::STATE_INGAME);
        hud->SetMode(cGameInterface::MODE_PLAY);
        Frames(210);
        ExpectLooksAsItsGolden("play");
        Stop();
    }
}

}  // namespace
