// cBeam: a flat band of one quad between two points, coloured from one end to the other.
#pragma once

#include <cstdint>

#include "base/cVector.h"
#include "render/cModel.h"

class cBeam : public cModel {
public:
    cBeam() = default;

    void Build() override;

    cVector start;
    cVector end;
    uint32_t startColor = 0xFFFFFFFFu;
    uint32_t endColor = 0xFFFFFFFFu;
    float halfWidth = 1.0f;
};
