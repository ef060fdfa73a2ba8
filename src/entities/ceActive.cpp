// ceActive: the steering sphere.
#include "entities/ceActive.h"

#include <algorithm>

#include "base/MathUtil.h"
#include "engine/cProperty.h"

// Steers a sphere by values that property writes put into members and property reads take from
// them. While the mode is 0 and time passes, Update blends the facing toward the target direction,
// accelerates along it and limits the speed, then runs the base sphere's step. In other modes only
// that base step runs.
ceActive::ceActive()
    : activeMode(0), acceleration(500.0f), directionFactor(20.0f), targetSpeed(0.0f),
      targetDirection(0.0f, 1.0f, 0.0f) {
    type = TYPE;
    RegisterProperty("Acceleration", PROP_ACCELERATION, 0.0f, 0);
    RegisterProperty("DirectionFactor", PROP_DIRECTIONFACTOR, 0.0f, 0);
    RegisterProperty("ActiveMode", PROP_ACTIVEMODE, 0.0f, 0);
    RegisterProperty("TargetDirection", PROP_TARGETDIRECTION, 0.0f, 0);
    RegisterProperty("TargetSpeed", PROP_TARGETSPEED, 0.0f, 0);
    ceActive::RegisterCommands();
}

void ceActive::RegisterCommands() {
    cBody::RegisterCommands();
}

void ceActive::ExecuteCommand(cCommand* command) {
    cBody::ExecuteCommand(command);
}

void ceActive::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_ACCELERATION:
            property->SetValue(0, acceleration);
            return;
        case PROP_DIRECTIONFACTOR:
            property->SetValue(0, directionFactor);
            return;
        case PROP_ACTIVEMODE:
            property->SetValue(0, static_cast<float>(activeMode));
            return;
        case PROP_TARGETSPEED:
            property->SetValue(0, targetSpeed);
            return;
        case PROP_TARGETDIRECTION:
            property->SetVector(targetDirection);
            return;
        default:
            cpSphere::UpdateProperty(property);
    }
}

void ceActive::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_ACCELERATION:
            acceleration = property->GetValue(0);
            return;
        case PROP_DIRECTIONFACTOR:
            directionFactor = property->GetValue(0);
            return;
        case PROP_ACTIVEMODE:
            // Truncation toward zero means 0.9 still selects mode 0, which steers.
            activeMode = TruncateToInt(property->GetValue(0));
            return;
        case PROP_TARGETSPEED:
            targetSpeed = property->GetValue(0);
            return;
        case PROP_TARGETDIRECTION:
            targetDirection = property->GetVector();
            return;
        default:
            cpSphere::CommitProperty(property);
    }
}

void ceActive::Update(float dt, float modelDt) {
    if (activeMode == 0 && dt != 0.0f) {
        // With the initial factor of 20, a dt of 0.01 gives a weight of 0.2; from 0.05 up the
        // weight stays at 1, so the blend never overshoots the target.
        const float w = std::min(dt * directionFactor, 1.0f);
        SetAngularVelocity(cVector());
        // The limited direction is stored back, so the property reads it too: (0, 1, 1) becomes
        // (0, 1, 0.25), then about (0, 0.97, 0.24).
        if (targetDirection.z > 0.25f || targetDirection.z < -0.25f) {
            targetDirection.z = targetDirection.z > 0.0f ? 0.25f : -0.25f;
            targetDirection.Normalize();
        }
        SetDirection(local.GetRow(1) * (1.0f - w) + targetDirection * w);
        Accelerate(local.GetRow(1) * acceleration);
        // A negative speed (scripts are data) counts as 0, so a resting sphere, whose zero velocity
        // has no length to set, is left as it is.
        const float cap = std::max(targetSpeed, 0.0f);
        cVector v = GetVelocity();
        // The target speed is only an upper limit: slower motion is left alone, while velocity (3,
        // 4, 0) under a cap of 2 becomes (1.2, 1.6, 0).
        if (v.Length() > cap) {
            v.SetLength(cap);
            SetVelocity(v);
        }
        SetLinearDamping(1.0f);
    }
    cpSphere::Update(dt, modelDt);
}
