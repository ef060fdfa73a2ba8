// cLevel: the level module.
#include "game/cLevel.h"

cLevel::cLevel()
    : menuMode(false), skipLock(false), loadedFromSave(false), seedDrops(0), raining(false),
      tutorialSteps(0) {
    type = "LEVEL";
    RegisterStringProperty("World", PROP_WORLD, "", 0);
    RegisterStringProperty("Type", PROP_TYPE, "", 0);
}
