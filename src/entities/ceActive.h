// ceActive: a physics sphere that steers itself toward a wanted direction at a wanted speed; the
// base of the bugs, never spawned by itself.
#pragma once

#include <cstdint>

#include "base/cVector.h"
#include "scene/cpSphere.h"

class ceActive : public cpSphere {
public:
    static constexpr const char* TYPE = "ACTIVE";  // the module type
    enum PropertyId {
        PROP_ACCELERATION = 26,
        PROP_DIRECTIONFACTOR = 27,
        PROP_ACTIVEMODE = 28,
        PROP_TARGETSPEED = 29,
        PROP_TARGETDIRECTION = 30,
        PROP_FIRST_DERIVED = 31,
    };

    ceActive();

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Update(float dt, float modelDt) override;
    // The type's script commands, once per type: here the body's two.
    virtual void RegisterCommands();

    int32_t activeMode;  // not 0: no steering, a plain physics body
    float acceleration;
    float directionFactor;
    float targetSpeed;
    cVector targetDirection;
};
