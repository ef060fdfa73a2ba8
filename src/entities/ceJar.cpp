// ceJar: the honey jar entity.
#include "entities/ceJar.h"

ceJar::ceJar() : state(0), fillLevel(0), hovered(false), jarIndex(-1), flowerKind(-1) {
    type = "JAR";
    for (int32_t& kind : honeyKinds) {
        kind = -1;
    }
    dynamic = false;
    collides = true;
    ownContacts = true;
}

ceJar::~ceJar() {
    if (FindGroup("Jars")) {
        LeaveGroup("Jars");
    }
}

void ceJar::Init() {
    JoinGroup("Jars");
    cpSphere::Init();
}

cBody* ceJar::Spawn(const cString& spawnName) {
    ceJar* entity = NEW ceJar();
    entity->SetName(spawnName);
    return entity;
}
