// cObservedGame: the game object counting the saves its callers ask for, of the game and of the
// configuration, so that the tests of the menus see them.
#pragma once

#include "game/cGame.h"

class cObservedGame : public cGame {
public:
    bool SaveGame() override {
        ++saveGameCount;
        return cGame::SaveGame();
    }
    bool SaveConfig() override {
        ++saveConfigCount;
        return cGame::SaveConfig();
    }
    int saveGameCount = 0;
    int saveConfigCount = 0;
};
