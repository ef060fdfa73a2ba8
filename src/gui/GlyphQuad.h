// GlyphQuad: what the interface's glyph models hold: vertices of format 1 (position, colour, one
// texture coordinate pair) in cells of a 16 x 16 font texture, and the six 16-bit indices a quad
// takes.
#pragma once

#include <cstdint>

struct GlyphVertex {
    float x, y, z;
    uint32_t color;  // ARGB
    float u, v;
};
static_assert(sizeof(GlyphVertex) == 24);

constexpr int GLYPH_VERTEX_FORMAT = 1;
constexpr float GLYPH_CELL = 0.0625f;  // a cell of the font texture in texture coordinates

// The quad of glyph code between left and right, top and bottom: its four corners, top edge first,
// and the code's cell of the font texture.
inline void WriteGlyphQuad(GlyphVertex* v, float left, float right, float top, float bottom, float z,
                           uint32_t topColor, uint32_t bottomColor, unsigned code) {
    const float cu = static_cast<float>(code % 16) * GLYPH_CELL;
    const float cv = static_cast<float>(code / 16) * GLYPH_CELL;
    v[0] = {left, top, z, topColor, cu, cv};
    v[1] = {right, top, z, topColor, cu + GLYPH_CELL, cv};
    v[2] = {left, bottom, z, bottomColor, cu, cv + GLYPH_CELL};
    v[3] = {right, bottom, z, bottomColor, cu + GLYPH_CELL, cv + GLYPH_CELL};
}

// The two triangles of quad k: 4k, 4k + 1, 4k + 2 and 4k + 3, 4k + 2, 4k + 1.
inline void WriteGlyphIndices(uint16_t* at, int k) {
    const uint16_t first = static_cast<uint16_t>(4 * k);
    at[0] = first;
    at[1] = static_cast<uint16_t>(first + 1);
    at[2] = static_cast<uint16_t>(first + 2);
    at[3] = static_cast<uint16_t>(first + 3);
    at[4] = static_cast<uint16_t>(first + 2);
    at[5] = static_cast<uint16_t>(first + 1);
}
