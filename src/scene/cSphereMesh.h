// cSphereMesh: a sphere of rings and segments round the z axis.
#pragma once

#include <cstdint>

#include "render/cModel.h"

class cSphereMesh : public cModel {
public:
    cSphereMesh() = default;

    void Build() override;

    float radius = 1.0f;
    int segments = 8;
    int rings = 4;
    uint32_t color = 0xFFFFFFFFu;
};
