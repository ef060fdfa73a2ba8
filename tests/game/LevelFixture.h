// LevelFixture: the game with a current level and a world set up for it, as a level load leaves
// them: the level's lines run first (immediate commands, queued "Script" lines), then the world is
// built and set up, which runs the first queued lines. Frames call the level's update only, so the
// interface stays in the mode a test puts it in.
#pragma once

#include <string>
#include <vector>

#include "entities/ceTextHolder.h"
#include "game/GameFixture.h"
#include "game/LanguageFile.h"
#include "game/cGameInterface.h"
#include "game/cLevel.h"
#include "render/cRenderer.h"

class LevelFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The language texts the level shows, as id and text pairs.
        WriteBytes("Data/Scripts/lang0.oln", LanguageBytes({{"GUI_OK", "OK"},
                                                            {"GUI_MAKE", "Make this"},
                                                            {"GUI_MAKEMORE", "Make these"},
                                                            {"GUI_NEWORDER", "New order"},
                                                            {"SCORE_ORDERCOMPLETED", "Done"},
                                                            {"TWO_LINES", "upper\nlower"},
                                                            {"HELLO", "Hello"}}));
    }

    // The level's lines, then a world from the world lines, set up.
    void Begin(const std::vector<std::string>& levelLines, const std::vector<std::string>& worldLines = {}) {
        Start();
        level = NEW cObservedLevel();
        game->SetCurrentLevel(level);
        Run(levelLines);
        Load(worldLines);
        hud = world->GetGameInterface();
    }
    void Run(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            gInterpreter->ExecuteLine(line.c_str(), level);
        }
    }
    void Frames(int count, float dt = 0.02f) {
        for (int i = 0; i < count; ++i) {
            level->Update(dt);
        }
    }
    void Play() { hud->SetMode(cGameInterface::MODE_PLAY); }

    // The world's text holders in name order ("Text", "Text01", ...).
    std::vector<ceTextHolder*> Texts() const {
        std::vector<ceTextHolder*> texts;
        for (int i = 0; i < world->GetChildCount(); ++i) {
            if (ceTextHolder* holder = dynamic_cast<ceTextHolder*>(world->GetChild(i))) {
                texts.push_back(holder);
            }
        }
        return texts;
    }
    int HalfWidth() const { return gRenderer->GetGuiWidth() / 2; }

    cObservedLevel* level = nullptr;
    cGameInterface* hud = nullptr;
};
