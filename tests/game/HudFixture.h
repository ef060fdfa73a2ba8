// HudFixture: the game with a level, a profile and a set-up world current, its in-game interface
// at hand and driven frame by frame at 0.02 s, with the build's HUD pictures and fonts and a small
// language of the ids the HUD shows.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Color.h"
#include "game/GameFixture.h"
#include "game/LanguageFile.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "game/cProfile.h"
#include "gui/cInterface.h"
#include "platform/GfxAdapter.h"
#include "render/cRenderer.h"

constexpr float DT = 0.02f;

inline std::string Language() {
    return LanguageBytes({
        {"GUI_SKIP", "Skip"},
        {"GUI_START", "Start"},
        {"GUI_SHOP", "Shop"},
        {"GUI_GOAL", "Goal"},
        {"GUI_EXPERT", "Expert"},
        {"HINT_A", "First hint"},
        {"HINT_B", "Second hint"},
        {"HINT_C", "Third hint"},
        {"TROPHY_NEWBRONZE", "New bronze trophy:"},
        {"TROPHY_NEWSILVER", "New silver trophy:"},
        {"TROPHY_NEWGOLD", "New gold trophy:"},
        {"TROPHY_NAME_02", "Gardener"},
        {"TROPHY_MAIN_02", "You grew %d flowers."},
        {"FMT_S", "%s"},
        {"FMT_DD", "%d %d"},
        {"FMT_PCT", "100%% %d"},
        {"FMT_LONE", "%"},
        {"TROPHY_MAIN_01", "You won %d challenges."},
        {"GUI_ENDOFDAY", "End of day"},
        {"GUI_ENDOFNIGHT", "End of night"},
        {"GUI_MONEYEARNED", "Earned"},
        {"GUI_ENDFAIL", "Failed"},
        {"GUI_ENDREACHEDGOAL", "Goal reached"},
        {"GUI_ENDREACHEDEXPERT", "Expert reached"},
        {"GUI_GOALREACHED", "Goal\nreached"},
        {"GUI_EXPERTREACHED", "Expert!"},
        {"GUI_CHALLENGECOMPLETED", "Challenge done"},
        {"GUI_CHALLENGETIME", "Time"},
        {"POWERUP_RAIN", "Rain"},
        {"POWERUP_RAIN_DETAILS", "Rain falls"},
        {"POWERUP_COLLECT_4", "Find four"},
        {"POWERUP_COLLECT_3", "Find three"},
        {"POWERUP_COLLECT_1", "Find one"},
        {"ITEM_JAR", "Jar"},
        {"JARFOR_MIXED", "Mixed honey"},
        {"JARFOR_ROSE", "Rose honey"},
        {"ITEM_SPOT", "Empty bed"},
        {"ROSE", "Rose"},
        {"BEE", "Bee"},
        {"SEEDBOX", "Seed box"},
        {"METER", "Meter"},
        {"GYM", "Gym"},
        {"GYM2", "Big gym"},
        {"GUI_VALUE", "Value"},
        {"DESC_A", "Red"},
        {"DESC_B", "Thorny"},
        {"GUI_PERJAR", "/jar"},
        {"GUI_NOORDERS", "No orders"},
        {"SCORE_COMPLETIONBONUS", "Bonus"},
        {"SCORE_TIMEBONUS", "Time bonus"},
        {"GUI_UPGRADABLETO", "Upgrade to"},
        {"GUI_CLICKTOUPGRADE", "Click to upgrade"},
        {"GUI_CLICKTOBUY", "Click to buy"},
        {"GUI_NOTENOUGHMONEY", "Not enough money"},
        {"GUI_RIGHTCLICKSEED", "Right-click"},
        {"FLOWERSTATE_PLANNED", "Planned"},
    });
}

class GameInterfaceTest : public GameFixture {
protected:
    // The game at a screen size, with a level and a profile current and a world set up; on the
    // recording display, or with realDevice on the real one.
    void StartAt(int width, int height, const char* levelName = "level_1_01", bool realDevice = false) {
        WriteConfig({"screensize " + std::to_string(width) + " " + std::to_string(height)});
        WriteBytes("Data/Scripts/lang0.oln", Language());
        std::filesystem::create_directories("Data/Textures");
        for (const char* folder :
             {"Textures/gui", "Textures/Particles", "Textures/Fonts", "FontMetrics", "Audio"}) {
            std::filesystem::create_symlink(std::string(QUILLIMET_BUILD_DIR) + "/Data/" + folder,
                                            std::string("Data/") + folder);
        }
        if (realDevice) {
            StartOnDevice();
        } else {
            Start();
        }
        level = NEW cObservedLevel();
        level->SetName(levelName);
        level->levelName = levelName;
        for (const char* name : {"MoneyGoal", "MoneyExpert", "LevelMoney"}) {
            level->RegisterProperty(name, -1, 0.0f, 0);
        }
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 4; ++j) {
                level->RegisterProperty(("PowerUpFound" + std::to_string(k) + std::to_string(j)).c_str(), -1,
                                        0.0f, 0);
            }
        }
        game->SetCurrentLevel(level);
        profile = NEW cProfile();
        game->SetCurrentProfile(profile);
        Load(worldScript);
        hud = world->GetGameInterface();
        ASSERT_NE(hud, nullptr);
        startMode = hud->GetMode();
        hud->SetMode(cGameInterface::MODE_HIDDEN);  // no follow-up armed
        hud->SetBusy(false);
        world->SetPaused(false);
        W = static_cast<float>(gRenderer->GetGuiWidth());
    }
    void TearDown() override {
        if (game) {
            game->SetCurrentProfile(nullptr);
        }
        delete profile;
        profile = nullptr;
        GameFixture::TearDown();
    }
    void Run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / DT));
        for (int i = 0; i < frames; ++i) {
            hud->Update(DT, DT);
        }
    }
    // Into play by the shop's start button, with nothing else running.
    void Play() {
        hud->SetMode(cGameInterface::MODE_SHOP);
        hud->SetMode(cGameInterface::MODE_PLAY);
    }

    cObservedLevel* level = nullptr;
    cProfile* profile = nullptr;
    cGameInterface* hud = nullptr;
    float W = 0.0f;
    int startMode = -1;  // the mode the world's set-up left
    std::vector<std::string> worldScript;
};

// Where a panel fade to a colour ends: the engine's colour blend stops a step short of full.
inline uint32_t Faded(uint32_t to) {
    return LerpColor(0, to, 1.0f);
}

inline void ExpectAt(const cInterfaceObject* widget, float x, float y) {
    EXPECT_NEAR(widget->GetX(), x, 0.01f) << widget->GetName().GetText();
    EXPECT_NEAR(widget->GetY(), y, 0.01f) << widget->GetName().GetText();
}
