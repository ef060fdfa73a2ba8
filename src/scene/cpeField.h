// cpeField: a force field that accelerates the particles of its targets and pulls their velocity
// towards a target velocity. Up is -Z, so the default acceleration pulls down.
#pragma once

#include "base/cVector.h"
#include "scene/cParticleEffector.h"

class cpeField : public cParticleEffector {
public:
    cpeField() = default;

    void Update(float dt) override;
    void SetAcceleration(const cVector& value) { acceleration = value; }
    void SetTarget(const cVector& targetVelocity, float perSecond) {
        target = targetVelocity;
        rate = perSecond;
    }

    cVector acceleration{0.0f, 0.0f, 15.0f};
    cVector target;
    float rate = 0.5f;  // per second
};
