// cMaterialColors: a material's colours (ARGB) and specular power. The defaults are a material's;
// the renderer keeps its own defaults beside them.
#pragma once

#include <cstdint>

struct cMaterialColors {
    uint32_t diffuse = 0xFF808080u;
    uint32_t ambient = 0xFF404040u;
    uint32_t emissive = 0;
    uint32_t specular = 0;
    float power = 100.0f;
};
