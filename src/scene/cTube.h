// cTube: an open tube between two points round an axis in the xy plane.
#pragma once

#include <cstdint>

#include "base/cVector.h"
#include "render/cModel.h"

class cTube : public cModel {
public:
    cTube() = default;

    void Build() override;

    int segments = 8;
    float radius = 1.0f;
    cVector start;
    cVector end;
    uint32_t color = 0xFFFFFFFFu;
    bool flipU = false;
};
