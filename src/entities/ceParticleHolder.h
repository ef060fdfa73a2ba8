// ceParticleHolder: carries one of the world's shared particle systems as its model, so entities
// find the system by the holder's name.
#pragma once

#include "render/cBody.h"

class cParticleSystem;

class ceParticleHolder : public cBody {
public:
    static constexpr const char* TYPE = "PARTICLEHOLDER";  // the module type
    ceParticleHolder();
    ~ceParticleHolder() override;  // leaves "ParticleHolders"

    cBody* Spawn(const cString& spawnName) override;  // the new holder joins "ParticleHolders"

    cParticleSystem* particleSystem;  // set by the world; owned as the holder's model
};
