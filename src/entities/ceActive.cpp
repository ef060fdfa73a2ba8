// ceActive: the steering sphere.
#include "entities/ceActive.h"

#include "base/MathUtil.h"
#include "engine/cProperty.h"

ceActive::ceActive()
    : activeMode(0), acceleration(500.0f), directionFactor(20.0f), targetSpeed(0.0f),
      targetDirection(0.0f, 1.0f, 0.0f) {
    type = "ACTIVE";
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
    cpSphere::Update(dt, modelDt);
}
