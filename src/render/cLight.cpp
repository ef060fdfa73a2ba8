// cLight: point and directional light records.
#include "render/cLight.h"

#include <cmath>

// Fills a light record as a point or a directional light, each setter leaving the other kind's
// fields as they were, and weighs the light against a surface normal.
cLight::cLight()
    : type(NONE), x(0), y(0), z(0), dx(0), dy(0), dz(0), range(0), user0(0), user1(0), colour(0),
      intensity(0) {}

void cLight::SetPoint(float px, float py, float pz, uint32_t argb, float strength, float reach) {
    type = POINT;
    x = px;
    y = py;
    z = pz;
    colour = argb;
    intensity = strength;
    range = reach;
}

void cLight::SetDirectional(float vx, float vy, float vz, uint32_t argb, float strength) {
    type = DIRECTIONAL;
    float length = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (length > 0.0f) {
        vx /= length;
        vy /= length;
        vz /= length;
    }
    dx = vx;
    dy = vy;
    dz = vz;
    colour = argb;
    intensity = strength;
}

float cLight::GetIntensity(const cVector& position, const cVector& normal) const {
    (void)position;
    if (type != DIRECTIONAL) {
        return 1.0f;
    }
    // The direction counts as pointing towards the light: (0, 0.6, 0.8) on the normal (0, 1, 0)
    // with intensity 2 gives 1.2.
    float value = (dx * normal.x + dy * normal.y + dz * normal.z) * intensity;
    return value > 0.0f ? value : 0.0f;
}
