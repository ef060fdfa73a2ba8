// cLight: a light record that a layer's owner keeps; the renderer sends up to eight of a layer's
// lights to the device each frame.
#pragma once

#include <cstdint>

#include "base/cVector.h"

class cLight {
public:
    enum Type { NONE = 0, DIRECTIONAL = 1, POINT = 2 };

    cLight();

    void SetPoint(float x, float y, float z, uint32_t colour, float intensity, float range);
    // The direction is normalised; a zero vector stays zero.
    void SetDirectional(float dx, float dy, float dz, uint32_t colour, float intensity);
    // How much of the light falls on a surface with this normal: a directional light's cosine term
    // (never negative), 1 for any other light. The position is not used.
    float GetIntensity(const cVector& position, const cVector& normal) const;

    int32_t type;
    float x, y, z;     // position
    float dx, dy, dz;  // direction
    float range;
    uint32_t user0;  // two words the display does not use
    uint32_t user1;
    uint32_t colour;  // ARGB
    float intensity;
};
