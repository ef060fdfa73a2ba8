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
    // Kept for the tutorial that follows it: the last step reported and how many were.
    void CompleteTutorialStep(const cString& step) {
        lastTutorialStep = step;
        ++tutorialSteps;
    }

    bool menuMode;        // a menu backdrop
    bool skipLock;        // set by "start"; the world places the camera
    bool loadedFromSave;  // the level part of a saved game
    int seedDrops;        // DropSeeds calls
    bool raining;
    cString lastTutorialStep;
    int tutorialSteps;
};
