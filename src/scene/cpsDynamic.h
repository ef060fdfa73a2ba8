// cpsDynamic: a particle system whose particles move, spin, age and die.
#pragma once

#include "scene/cParticleSystem.h"

class cpsDynamic : public cParticleSystem {
public:
    // Kept parallel to the particles.
    struct cMotion {
        float spin;        // radians per second
        float vx, vy, vz;  // units per second
        float age;         // seconds
        float lifetime;    // seconds; 0 or below = lives until killed
    };

    cpsDynamic();

    void Update(float dt) override;
    void SetParticleCount(int n) override;
    void ResetParticles(int first, int end) override;

    // Copies both records into the next free slot, alive; null when the system holds no particles.
    cMotion* AddParticle(const cParticle& particle, const cMotion& motion);
    void SetSpin(float radiansPerSecond) { templateMotion.spin = radiansPerSecond; }
    void SetLifetime(float seconds) { templateMotion.lifetime = seconds; }
    cArray<cMotion>& GetMotions() { return motions; }
    cMotion& GetTemplateMotion() { return templateMotion; }

protected:
    cArray<cMotion> motions;
    cMotion templateMotion;
};
