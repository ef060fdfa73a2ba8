// cRadialPoly: a flat disc or star of concentric rings of vertices round the origin.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cVector.h"
#include "render/cModel.h"

class cRadialPoly : public cModel {
public:
    struct cRing {
        float radiusStep;
        float angleStep;
        uint32_t color;
    };

    cRadialPoly();

    void Build() override;
    void SetSides(int n);
    // The list grows with zero rings up to i.
    void SetRing(int i, float radiusStep, float angleStep, uint32_t ringColor);
    void SetRing(int i, int radiusStep, int angleStep, uint32_t ringColor) {
        SetRing(i, static_cast<float>(radiusStep), static_cast<float>(angleStep), ringColor);
    }
    // Turns side offsets on (reset the first time); a side number not below sides is ignored.
    void SetSideOffset(int i, float x, float y, float z);
    void ResetSideOffsets();
    void SetColor(uint32_t c) { color = c; }

private:
    int sides;
    bool useSideOffsets;
    uint32_t color;
    cArray<cRing> rings;
    cArray<cVector> sideOffsets;
};
