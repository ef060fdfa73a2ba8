// ceAnimated: the animated prop entity.
#include "entities/ceAnimated.h"

ceAnimated::ceAnimated() {
    type = "ANIMATED";
    RegisterStringProperty("Animation", PROP_ANIMATION, "", 0);
    RegisterProperty("MinPlaySpeed", PROP_MINPLAYSPEED, 1.0f, 0);
    RegisterProperty("MaxPlaySpeed", PROP_MAXPLAYSPEED, 1.0f, 0);
}

cBody* ceAnimated::Spawn(const cString& spawnName) {
    ceAnimated* entity = NEW ceAnimated();
    entity->SetName(spawnName);
    return entity;
}
