// cParticleEffector: acts on one or more particle systems each frame; never owns them.
#pragma once

#include "base/cArray.h"

class cParticleSystem;

class cParticleEffector {
public:
    cParticleEffector() = default;
    virtual ~cParticleEffector() = default;
    cParticleEffector(const cParticleEffector&) = delete;
    cParticleEffector& operator=(const cParticleEffector&) = delete;

    virtual void Update(float dt) { (void)dt; }
    // Null is ignored; a system added twice is served twice.
    virtual void AddSystem(cParticleSystem* system) {
        if (system != nullptr) {
            systems.Add(system);
        }
    }
    void ClearSystems() { systems.SetCount(0); }
    int GetSystemCount() const { return systems.GetCount(); }
    cParticleSystem* GetSystem(int i) const { return systems[i]; }

protected:
    cArray<cParticleSystem*> systems;
};
