// cObservedLevel: a level recording what the entities and the interface report to it: the tutorial
// steps, the power-up slots used and the rescue-seed drops asked for.
#pragma once

#include "base/cString.h"
#include "game/cLevel.h"

class cObservedLevel : public cLevel {
public:
    void CompleteTutorialStep(const cString& hintId) override {
        lastTutorialStep = hintId;
        ++tutorialSteps;
        cLevel::CompleteTutorialStep(hintId);
    }
    void UsePowerUp(int slot) override {
        lastPowerUp = slot;
        cLevel::UsePowerUp(slot);
    }
    void DropSeeds() override {
        ++seedDrops;
        cLevel::DropSeeds();
    }
    cString lastTutorialStep;  // the last step reported
    int tutorialSteps = 0;     // steps reported
    int lastPowerUp = -1;      // slot of the last UsePowerUp; -1 none
    int seedDrops = 0;         // DropSeeds calls
};
