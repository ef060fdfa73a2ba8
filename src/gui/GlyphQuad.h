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
