// cRectangle: a quad of width x height in the model's x-y plane from its origin, with a colour per
// corner and texture coordinates 0..1; the image panels and widgets draw with it.
#pragma once

#include <cstdint>

#include "render/cModel.h"

class cRectangle : public cModel {
public:
    enum Corner { TOP_LEFT = 0, TOP_RIGHT = 1, BOTTOM_LEFT = 2, BOTTOM_RIGHT = 3 };

    cRectangle();

    void Build() override;

    // Neither marks the model dirty: callers follow them with Invalidate.
    void SetSize(float w, float h) {
        width = w;
        height = h;
    }
    void SetCornerColors(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight);
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    uint32_t GetCornerColor(int corner) const { return cornerColors[corner]; }

private:
    uint32_t cornerColors[4];  // ARGB: top-left, top-right, bottom-left, bottom-right
    float width;
    float height;
};
