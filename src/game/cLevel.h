// cLevel: a level (mission) of the game: its world, its type and the flags the world reads while
// it runs. So far it holds what the world stands on; its script commands, orders, weather, hints
// and per-frame rules come with the level itself.
#pragma once

#include "engine/cModule.h"

class cLevel : public cModule {
public:
    enum PropertyId { PROP_WORLD = 1, PROP_TYPE = 6 };

    cLevel();

    // The level's first queued script lines, run when its world is set up.
    void RunScript() {}
    // Seeds for a field that has none left.
    void DropSeeds() { ++seedDrops; }
    void Update(float dt) { (void)dt; }

    bool IsStarted() const { return skipLock; }  // "start" has run: the level proper has begun
    bool IsMenuMode() const { return menuMode; }
    bool IsLoadedFromSave() const { return loadedFromSave; }
    bool IsRaining() const { return raining; }

    bool menuMode;        // a menu backdrop
    bool skipLock;        // set by "start"; the world places the camera
    bool loadedFromSave;  // the level part of a saved game
    bool raining = false;
    int seedDrops;  // DropSeeds calls
};
