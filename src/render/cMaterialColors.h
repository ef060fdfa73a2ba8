// cMaterialColors: the colours a material lights with (ARGB) and its specular power.
#pragma once

#include <cstdint>

struct cMaterialColors {
    uint32_t diffuse = 0xFFFFFFFF;
    uint32_t ambient = 0xFF202020;
    uint32_t emissive = 0;
    uint32_t specular = 0;
    float power = 1.0f;
};
