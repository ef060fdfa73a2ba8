// cFont: a loaded bitmap font. The glyph texture holds 16 x 16 cells; each glyph code has a width
// as a fraction of its cell, read from the font's metrics file for codes 0-255.
#pragma once

#include <algorithm>
#include <cstdint>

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

    cFont() { ReadMetrics(nullptr, 0); }

    // The widths from a metrics file's bytes: little-endian 16-bit values in 1/64 of a cell for
    // codes 0-255; bytes past the table are ignored, and every width a short file lacks is 1.0.
    void ReadMetrics(const uint8_t* data, int size) {
        for (float& width : widths) {
            width = 1.0f;
        }
        const int codes = data ? std::min(size / 2, METRIC_CODES) : 0;
        for (int i = 0; i < codes; ++i) {
            const uint16_t value = uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
            widths[i] = float(value) * 0.015625f;
        }
    }
};
