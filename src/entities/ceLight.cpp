// ceLight: the light entity.
#include "entities/ceLight.h"

// Keeps one light record in step with its entity and runs timed flashes on it. Flash stores the
// peak values and the length; Update works out each step's strength from those stored values, so
// the peak survives the scaling. When the time runs out the record's type becomes NONE, and Update
// then leaves it dark until a new flash or a caller sets the type.
ceLight::ceLight()
    : timer(0.0f), life(0.0f), flashColour(0xFFFFFFFFu), flashIntensity(1.0f), flashReach(300.0f),
      flashForm(0) {
    type = TYPE;
    light.type = cLight::DIRECTIONAL;
    light.dx = 0.0f;
    light.dy = 0.0f;
    light.dz = 1.0f;
    light.colour = 0xFFFFFFFFu;
    light.intensity = 1.0f;
    SetPosition(0.0f, 0.0f, -1.0f);
    visible = false;
}

cBody* ceLight::Spawn(const cString& spawnName) {
    ceLight* entity = NEW ceLight();
    entity->SetName(spawnName);
    return entity;
}

void ceLight::Flash(int32_t form, uint32_t colour, float intensity, float reach, float seconds) {
    flashForm = form;
    flashColour = colour;
    flashIntensity = intensity;
    flashReach = reach;
    timer = seconds;
    life = seconds;
    // Form 1 starts from zero strength, so its light is first set by the next Update with a
    // nonzero modelDt.
    if (form == 0) {
        const cVector p = GetPosition();
        light.SetPoint(p.x, p.y, p.z, colour, intensity, reach);
    }
}

void ceLight::Update(float dt, float modelDt) {
    (void)dt;
    const float t = modelDt;
    if (t != 0.0f && timer != 0.0f) {
        timer -= t;
        if (timer <= 0.0f) {
            light.type = cLight::NONE;
            timer = 0.0f;
        } else {
            const float f = timer / life;
            // Form 1 rises over the first 15 % of the flash, then fades over the rest.
            float k = f;
            if (flashForm == 1) {
                // With life 2 and 1.9 left, f is 0.95 and k about 0.33; with 1 left, k is about
                // 0.59. Both branches give 1 at f = 0.85, so the peak has no jump.
                k = f > 0.85f ? (1.0f - f) / 0.15f : f / 0.85f;
            }
            const cVector p = GetPosition();
            light.SetPoint(p.x, p.y, p.z, flashColour, flashIntensity * k, flashReach * k);
        }
    }
    if (light.type == cLight::DIRECTIONAL) {
        cVector d = local.GetRow(1);
        d.Normalize();
        light.dx = d.x;
        light.dy = d.y;
        light.dz = d.z;
    } else if (light.type == cLight::POINT) {
        const cVector p = GetPosition();
        light.x = p.x;
        light.y = p.y;
        light.z = p.z;
    }
}
