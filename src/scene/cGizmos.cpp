// cGizmos: spin modes and the colour cycle.
#include "scene/cGizmos.h"

#include <cstring>

#include "base/MathUtil.h"

// Sets the rotation of live particles by spin mode and swings the model colour between two values.
// SetColorCycle starts the first fade, and Update starts the next one back whenever the running
// fade has ended. A cycle time of 0, as set here, keeps Update from starting fades.
cGizmos::cGizmos() : cycleFrom(0xFFFFFFFFu), cycleTo(0xFFFFFFFFu), cycleSeconds(0.0f) {}

void cGizmos::SetParticleCount(int n) {
    const int count = static_cast<int>(static_cast<uint16_t>(n));
    const int old = gizmos.GetCount();
    gizmos.SetCount(count);
    // Only entries new to the array are zeroed, so added gizmos stand still while kept ones hold
    // their mode.
    for (int i = old; i < count; ++i) {
        std::memset(static_cast<void*>(&gizmos[i]), 0, sizeof(cGizmo));
    }
    cParticleSystem::SetParticleCount(n);
}

void cGizmos::SetColorCycle(uint32_t from, uint32_t to, float seconds) {
    cycleFrom = from;
    cycleTo = to;
    cycleSeconds = seconds;
    SetColor(from);
    FadeToColor(to, seconds);
}

void cGizmos::Update(float dt) {
    // The two arrays are sized separately, so the shorter one bounds the loop.
    const int n = particles.GetCount() < gizmos.GetCount() ? particles.GetCount() : gizmos.GetCount();
    for (int i = 0; i < n; ++i) {
        cParticle& p = particles[i];
        if (!p.alive) {
            continue;
        }
        if (gizmos[i].spinMode == 0) {
            p.rotation = 0.0f;
        } else if (gizmos[i].spinMode == 1) {
            p.rotation += TWO_PI * dt;
        }
    }
    Invalidate();
    cModel::Update(dt);
    if (cycleSeconds > 0.0f && fadeDuration == 0.0f) {
        // The fade reached its end: turn round.
        const uint32_t reached = cycleTo;
        cycleTo = cycleFrom;
        cycleFrom = reached;
        FadeToColor(cycleTo, cycleSeconds);
    }
}
