// ceLight: carries one light record of the world's light list and keeps it on the entity: a
// directional light turns with the entity, a point light sits at its position. Flash lights the
// field for a while.
#pragma once

#include <cstdint>

#include "render/cBody.h"
#include "render/cLight.h"

class ceLight : public cBody {
public:
    static constexpr const char* TYPE = "LIGHT";  // the module type
    ceLight();

    void Update(float dt, float modelDt) override;
    cBody* Spawn(const cString& spawnName) override;

    // Form 0 fades, 1 rises and falls; intensity and reach are the flash's peak; seconds its length.
    void Flash(int32_t form, uint32_t colour, float intensity, float reach, float seconds);

    cLight light;  // the record the world's light list points at

    float timer;  // seconds left of the flash
    float life;   // seconds the flash lasts
    uint32_t flashColour;
    float flashIntensity;
    float flashReach;
    int32_t flashForm;  // 0 fade, 1 rise and fall
};
