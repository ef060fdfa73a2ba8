// ceStatic: the static prop entity.
#include "entities/ceStatic.h"

ceStatic::ceStatic() {
    type = "STATIC";
    RegisterStringProperty("Model", PROP_MODEL, "", 0);
}

cBody* ceStatic::Spawn(const cString& spawnName) {
    ceStatic* entity = NEW ceStatic();
    entity->SetName(spawnName);
    return entity;
}
