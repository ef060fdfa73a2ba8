// cFont: a loaded bitmap font. The glyph texture holds 16 x 16 cells; each glyph code has a width
// as a fraction of its cell, read from the font's metrics file for codes 0-255.
#pragma once

#include "base/cString.h"
#include "base/cTracked.h"

class cTexture;

class cFont : public cTracked {
public:
    static constexpr int CODES = 1024;
    static constexpr int METRIC_CODES = 256;  // codes the metrics file covers

    cString name;
    cTexture* texture = nullptr;  // "Fonts/<name>", owned by the resource manager
    float widths[CODES];
    float scale = 1.0f;

    cFont() {
        for (float& width : widths) {
            width = 1.0f;
        }
    }
};
