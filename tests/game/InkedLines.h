// InkedLines: where the letters of each line of a text are inked, read from the glyphs its model
// draws and the font texture's texels, so a test can tell whether a text's lines run into each other.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "gui/GlyphQuad.h"
#include "gui/cText.h"
#include "render/cModel.h"
#include "render/cTexture.h"

// The inked rows of each line of a text, top to bottom, in interface units: the glyphs of a line share
// their top edge, and each glyph counts down to the texels of its cell at alpha 32 and above.
inline std::vector<std::pair<float, float>> InkedLines(cText* text) {
    std::map<float, std::pair<float, float>> lines;
    cModel* model = text->GetGlyphModel();
    cTexture* font = model ? model->GetTexture(0, 0) : nullptr;
    if (!font || font->GetWidth() <= 0) {
        return {};
    }
    const bool lockedBefore = font->GetImage().locked;
    const cTexture::cImage& image = font->Lock(true);
    const int stride = image.bytesPerTexel > 0 ? image.bytesPerTexel : 4;
    const int alphaByte = font->GetFormat() == cTexture::FORMAT_A8 ? 0 : 3;
    const int quads = model->GetVertexBytesUsed() / static_cast<int>(4 * sizeof(GlyphVertex));
    for (int q = 0; q < quads && image.bits; ++q) {
        GlyphVertex corner[4];
        std::memcpy(corner, model->GetVertexData() + static_cast<size_t>(q) * sizeof corner, sizeof corner);
        if ((corner[0].color >> 24) == 0) {
            continue;
        }
        const int c0 = static_cast<int>(corner[0].u * static_cast<float>(font->GetWidth()) + 0.5f);
        const int c1 = static_cast<int>(corner[1].u * static_cast<float>(font->GetWidth()) + 0.5f);
        const int r0 = static_cast<int>(corner[0].v * static_cast<float>(font->GetHeight()) + 0.5f);
        const int r1 = static_cast<int>(corner[2].v * static_cast<float>(font->GetHeight()) + 0.5f);
        int top = r1, bottom = r0 - 1;
        for (int r = r0; r < r1; ++r) {
            for (int c = c0; c < c1; ++c) {
                if (image.bits[static_cast<size_t>(r) * static_cast<size_t>(image.pitch) +
                               static_cast<size_t>(c * stride + alphaByte)] >= 32) {
                    top = std::min(top, r);
                    bottom = r;
                }
            }
        }
        if (bottom < top) {
            continue;  // a blank
        }
        const float scale = (corner[2].y - corner[0].y) / static_cast<float>(r1 - r0);
        const float y0 = corner[0].y + static_cast<float>(top - r0) * scale;
        const float y1 = corner[0].y + static_cast<float>(bottom + 1 - r0) * scale;
        const auto found = lines.find(corner[0].y);
        if (found == lines.end()) {
            lines[corner[0].y] = {y0, y1};
        } else {
            found->second = {std::min(found->second.first, y0), std::max(found->second.second, y1)};
        }
    }
    if (!lockedBefore) {
        font->Unlock();
    }
    std::vector<std::pair<float, float>> out;
    for (const auto& line : lines) {
        out.push_back(line.second);
    }
    return out;
}
