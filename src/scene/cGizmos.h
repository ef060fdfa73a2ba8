// cGizmos: particles that stand still or turn once a second, with the model colour faded between two
// colours over a set time.
#pragma once

#include <cstdint>

#include "scene/cParticleSystem.h"

class cGizmos : public cParticleSystem {
public:
    struct cGizmo {
        int32_t spinMode;  // 0 still, 1 one turn a second
        int32_t reserved;
    };

    cGizmos();

    void Update(float dt) override;
    void SetParticleCount(int n) override;
    // Fades from one colour to the other over the time, then back again.
    void SetColorCycle(uint32_t from, uint32_t to, float seconds);
    cArray<cGizmo>& GetGizmos() { return gizmos; }

private:
    cArray<cGizmo> gizmos;
    uint32_t cycleFrom;
    uint32_t cycleTo;
    float cycleSeconds;
};
