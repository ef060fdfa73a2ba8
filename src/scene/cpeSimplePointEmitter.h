// cpeSimplePointEmitter: releases particles from a point, with random spreads of the source and the
// velocity in a ball (mode 0), a disc (1) or a circle (2) in the X-Y plane.
#pragma once

#include <cstdint>

#include "base/cRandom.h"
#include "base/cVector.h"
#include "scene/cpeEmitter.h"

class cpeSimplePointEmitter : public cpeEmitter {
public:
    static constexpr uint32_t INITIAL_SEED = 0xEA38A250u;
    enum eSpread { SPREAD_BALL = 0, SPREAD_DISC = 1, SPREAD_CIRCLE = 2 };

    cpeSimplePointEmitter() = default;

    // Systems that are not moving systems are skipped: particles need motion records.
    void Emit(cParticleSystem* system, int count) override;
    void SetSource(const cVector& position, float spread) {
        source = position;
        sourceSpread = spread;
        sourceMode = SPREAD_BALL;
    }
    void SetVelocity(const cVector& value, float spread, int mode) {
        velocity = value;
        velocitySpread = spread;
        velocityMode = mode;
    }
    void SetFrameRange0To3() {
        frameMin = 0;
        frameMax = 3;
    }

    cVector source;
    cVector velocity;
    float sourceSpread = 0.0f;
    float velocitySpread = 0.0f;
    cRandom random{INITIAL_SEED};
    int velocityMode = SPREAD_BALL;
    int sourceMode = SPREAD_BALL;
    int frameMin = -1;  // -1 and -1: no range
    int frameMax = -1;

private:
    float Draw() { return static_cast<float>(random.Step() / 4294967296.0); }
    cVector Spread(float spread, int mode);
};
