// ceParticleHolder: the particle system carrier.
#include "entities/ceParticleHolder.h"

// Carries a particle system pointer and keeps group membership for the holder: Spawn joins the
// group, and the destructor leaves it if still a member.
ceParticleHolder::ceParticleHolder() : particleSystem(nullptr) {
    type = TYPE;
}

ceParticleHolder::~ceParticleHolder() {
    if (FindGroup("ParticleHolders")) {
        LeaveGroup("ParticleHolders");
    }
}

cBody* ceParticleHolder::Spawn(const cString& spawnName) {
    ceParticleHolder* entity = NEW ceParticleHolder();
    entity->SetName(spawnName);
    entity->JoinGroup("ParticleHolders");
    return entity;
}
