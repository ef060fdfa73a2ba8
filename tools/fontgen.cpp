// fontgen: a bitmap font for the interface, rendered from a TrueType font with FreeType.
//   fontgen FONT.ttf PIXEL_SIZE CELL_SIZE DATA_FOLDER NAME
// writes DATA_FOLDER/Textures/Fonts/NAME.otx, a texture of 16 x 16 cells of CELL_SIZE texels (code c
// in column c mod 16, row c div 16), and DATA_FOLDER/FontMetrics/NAME.ofm, 256 little-endian uint16
// widths in 1/64 of a cell. Codes 32-126 and 160-255 (Latin-1) are drawn: white texels with the
// glyph's coverage in alpha, the glyph's advance box centred in its cell on a baseline common to
// all cells, clipped to the cell. A code the font has no glyph for (and every other code) keeps an
// empty cell and the space's width. The texture's last four texel rows stay transparent: codes
// above 255 read there through the clamped texture coordinates.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "WholeFile.h"

namespace {

constexpr int CELLS = 16;        // cells a row and rows
constexpr int CLEAR_ROWS = 4;    // transparent texel rows at the bottom of the texture
constexpr int WIDTH_UNITS = 64;  // a metrics value of 64 is a whole cell
constexpr int CODES = 256;

bool IsDrawn(int code) {
    return (code >= 32 && code <= 126) || (code >= 160 && code <= 255);
}

int Fail(const std::string& reason) {
    std::fprintf(stderr, "fontgen: %s\n", reason.c_str());
    return 1;
}

bool ParseSize(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    value = int(parsed);
    return true;
}

// The width value of an advance in pixels: 1/64 of a cell, rounded, at most a cell.
uint16_t WidthValue(double advance, int cell) {
    const long value = std::lround(advance / cell * WIDTH_UNITS);
    return uint16_t(std::clamp(value, 0L, long(WIDTH_UNITS)));
}

struct Atlas {
    explicit Atlas(int cell) : cell(cell), size(cell * CELLS), alpha(size_t(size) * size, 0) {}

    // Copies a rendered glyph bitmap whose top-left texel lies at (x, y) inside the cell of code,
    // dropping what falls outside the cell.
    void Put(int code, int x, int y, const FT_Bitmap& bitmap) {
        const int cellX = (code % CELLS) * cell;
        const int cellY = (code / CELLS) * cell;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int ty = y + int(row);
            if (ty < 0 || ty >= cell) {
                continue;
            }
            const uint8_t* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int tx = x + int(column);
                if (tx < 0 || tx >= cell) {
                    continue;
                }
                uint8_t& texel = alpha[size_t(cellY + ty) * size + size_t(cellX + tx)];
                texel = std::max(texel, source[column]);
            }
        }
    }

    // White texels, B, G, R, A, with the coverage in alpha and the bottom rows clear.
    std::vector<uint8_t> Texels() const {
        std::vector<uint8_t> texels(alpha.size() * 4, 0xFF);
        for (size_t i = 0; i < alpha.size(); ++i) {
            const bool cleared = i >= size_t(size - CLEAR_ROWS) * size;
            texels[i * 4 + 3] = cleared ? 0 : alpha[i];
        }
        return texels;
    }

    const int cell;
    const int size;  // texels each way

private:
    std::vector<uint8_t> alpha;
};

struct FontFace {
    ~FontFace() {
        if (face) {
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }

    bool Open(const std::string& path, int pixelSize) {
        if (FT_Init_FreeType(&library) != 0) {
            error = "FreeType cannot start";
            return false;
        }
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            error = "cannot read the font " + path;
            return false;
        }
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
            error = "the font " + path + " has no size of " + std::to_string(pixelSize) + " pixels";
            return false;
        }
        return true;
    }

    // Renders every drawn code into the atlas and fills the widths.
    bool Render(Atlas& atlas, uint16_t (&widths)[CODES]) {
        // The line's box (ascender to descender) is centred in the cell above the clear rows.
        const double ascender = face->size->metrics.ascender / 64.0;
        const double descender = -face->size->metrics.descender / 64.0;
        const double margin = std::max(0.0, (atlas.cell - CLEAR_ROWS - ascender - descender) / 2);
        const int baseline = int(std::lround(margin + ascender));

        double spaceAdvance = 0;
        if (!LoadOutline(' ', spaceAdvance)) {
            error = "the font has no space";
            return false;
        }
        std::fill(std::begin(widths), std::end(widths), WidthValue(spaceAdvance, atlas.cell));
        for (int code = 0; code < CODES; ++code) {
            double advance = 0;
            if (!IsDrawn(code) || !LoadOutline(FT_ULong(code), advance)) {
                continue;
            }
            widths[code] = WidthValue(advance, atlas.cell);
            // The advance box's left edge, in whole texels and the 1/64 rest that moves the outline.
            const double left = (atlas.cell - advance) / 2;
            const double whole = std::floor(left);
            FT_Outline_Translate(&face->glyph->outline, FT_Pos(std::lround((left - whole) * 64)), 0);
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
                error = "cannot render code " + std::to_string(code);
                return false;
            }
            const FT_GlyphSlot glyph = face->glyph;
            atlas.Put(code, int(whole) + glyph->bitmap_left, baseline - glyph->bitmap_top, glyph->bitmap);
        }
        return true;
    }

    std::string error;

private:
    // Loads the outline of a character (Unicode = Latin-1 here); false when the font lacks it.
    bool LoadOutline(FT_ULong character, double& advance) {
        const FT_UInt index = FT_Get_Char_Index(face, character);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            return false;
        }
        advance = face->glyph->linearHoriAdvance / 65536.0;
        return true;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

bool WriteMetrics(const std::string& path, const uint16_t (&widths)[CODES], std::string& why) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    uint8_t bytes[CODES * 2];
    for (int code = 0; code < CODES; ++code) {
        bytes[code * 2] = uint8_t(widths[code] & 0xFF);
        bytes[code * 2 + 1] = uint8_t(widths[code] >> 8);
    }
    return WriteWholeFile(path, bytes, sizeof(bytes), why);
}

}  // namespace

int main(int argc, char** argv) {
    int pixelSize = 0;
    int cell = 0;
    if (argc != 6 || !ParseSize(argv[2], 1, 1024, pixelSize) ||
        !ParseSize(argv[3], CLEAR_ROWS + 1, 256, cell)) {
        std::fprintf(stderr, "usage: fontgen FONT.ttf PIXEL_SIZE CELL_SIZE DATA_FOLDER NAME\n");
        return 2;
    }
    const std::string data = argv[4];
    const std::string name = argv[5];
    FontFace generator;
    Atlas atlas(cell);
    uint16_t widths[CODES];
    if (!generator.Open(argv[1], pixelSize) || !generator.Render(atlas, widths)) {
        return Fail(generator.error);
    }
    const std::string texture = data + "/Textures/Fonts/" + name + ".otx";
    const std::string metrics = data + "/FontMetrics/" + name + ".ofm";
    std::string why;
    if (!WriteOtx(texture, atlas.size, atlas.size, atlas.size, atlas.size, atlas.Texels(), &why)) {
        return Fail("cannot write " + texture + ": " + why);
    }
    if (!WriteMetrics(metrics, widths, why)) {
        return Fail("cannot write " + metrics + ": " + why);
    }
    return 0;
}
