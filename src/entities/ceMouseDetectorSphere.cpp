// ceMouseDetectorSphere: the clickable sphere of beds and items.
#include "entities/ceMouseDetectorSphere.h"

// Remembers its owner both as a pointer and as a name, so that GetOwner can check the pointer
// before handing it out. Group membership starts in Init, which is why the destructor tests for it
// first.
ceMouseDetectorSphere::ceMouseDetectorSphere() : hovered(false), clicked(false), owner(nullptr) {
    type = TYPE;
    RegisterCommands();
}

ceMouseDetectorSphere::~ceMouseDetectorSphere() {
    if (FindGroup("MouseDetectorSpheres")) {
        LeaveGroup("MouseDetectorSpheres");
    }
}

void ceMouseDetectorSphere::Init() {
    JoinGroup("MouseDetectorSpheres");
    cpSphere::Init();
}

cBody* ceMouseDetectorSphere::Spawn(const cString& spawnName) {
    ceMouseDetectorSphere* entity = NEW ceMouseDetectorSphere();
    entity->SetName(spawnName);
    return entity;
}

void ceMouseDetectorSphere::SetOwner(cBody* entity) {
    owner = entity;
    ownerName = entity ? entity->GetName() : cString();
}

cBody* ceMouseDetectorSphere::GetOwner() const {
    const cModule* world = GetParent();
    if (!world || !owner) {
        return owner;
    }
    // The stored pointer is compared and not followed, since the owner may be gone; another child
    // found under the same name at a different address gives null.
    return world->FindChild(ownerName) == owner ? owner : nullptr;
}
