// cpeEmitter: emits whole particles at a rate into every target, carrying fractions over.
#pragma once

#include <cstdint>

#include "scene/cParticleEffector.h"

class cpeEmitter : public cParticleEffector {
public:
    cpeEmitter() = default;

    void Update(float dt) override;
    virtual void Emit(cParticleSystem* system, int count) {
        (void)system;
        (void)count;
    }
    void Burst(int count);
    void SetRate(float particlesPerSecond) { rate = particlesPerSecond; }
    void SetColor(uint32_t color) { colour = color; }
    float GetAccumulator() const { return accumulator; }

    float accumulator = 0.0f;
    float rate = 0.0f;     // particles per second
    uint32_t colour = 0u;  // ARGB copied into each particle's own colour; 0 = none
    float size = 1.0f;     // copied into each particle's size
};
