// The generated interface content in the build folder: the font textures and metrics that fontgen
// renders, and the pointer's pictures, read back as the engine reads them.
#include <gtest/gtest.h>

#include "render/RunProgram.h"

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "render/ManagerFixture.h"
#include "render/cOtxFile.h"

namespace {

const std::string DATA = std::string(QUILLIMET_BUILD_DIR) + "/Data/";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A texture file of the build, read strictly; its bytes stay in the object.
struct Picture {
    explicit Picture(const std::string& path) : bytes(ReadFile(path)) {
        result = otx.Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 4096);
    }
    const uint8_t* Texel(int x, int y) const { return otx.texelData + (size_t(y) * otx.width + x) * 4; }
    int Alpha(int x, int y) const { return Texel(x, y)[3]; }

    std::string bytes;
    cOtxFile otx;
    cOtxFile::Result result;
};

// What the alpha of one cell holds: its covered texels, their mean column and the lowest covered row.
struct CellCoverage {
    int covered = 0;
    int strongest = 0;
    double meanX = 0;
    int lowestRow = -1;
};

CellCoverage Coverage(const Picture& atlas, int cell, int code) {
    CellCoverage coverage;
    double weight = 0;
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
            const int alpha = atlas.Alpha((code % 16) * cell + x, (code / 16) * cell + y);
            if (alpha > 0) {
                ++coverage.covered;
                coverage.strongest = std::max(coverage.strongest, alpha);
                coverage.meanX += (x + 0.5) * alpha;
                weight += alpha;
                coverage.lowestRow = y;
            }
        }
    }
    coverage.meanX = weight > 0 ? coverage.meanX / weight : 0;
    return coverage;
}

struct FontCase {
    const char* name;
    int size;  // texels each way
    bool monospaced;
};

void PrintTo(const FontCase& font, std::ostream* out) {
    *out << font.name;
}

class FontContent : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontContent, AtlasAndMetricsReadBack) {
    const FontCase& font = GetParam();
    const int cell = font.size / 16;
    const Picture atlas(DATA + "Textures/Fonts/" + font.name + ".otx");
    ASSERT_EQ(atlas.result, cOtxFile::RESULT_OK) << cOtxFile::Describe(atlas.result);
    EXPECT_EQ(atlas.otx.width, font.size);
    EXPECT_EQ(atlas.otx.height, font.size);
    EXPECT_EQ(atlas.otx.contentWidth, font.size);
    EXPECT_EQ(atlas.otx.contentHeight, font.size);
    EXPECT_EQ(atlas.bytes.size(), size_t(cOtxFile::HEADER_BYTES) + size_t(font.size) * font.size * 4);

    // White everywhere, the coverage in alpha; the last four rows clear.
    int notWhite = 0;
    int bottomCovered = 0;
    for (int y = 0; y < font.size; ++y) {
        for (int x = 0; x < font.size; ++x) {
            const uint8_t* texel = atlas.Texel(x, y);
            notWhite += texel[0] != 255 || texel[1] != 255 || texel[2] != 255;
            bottomCovered += y >= font.size - 4 && texel[3] != 0;
        }
    }
    EXPECT_EQ(notWhite, 0);
    EXPECT_EQ(bottomCovered, 0);

    // 'A' is drawn, its advance box centred in the cell; capitals share the baseline.
    const CellCoverage a = Coverage(atlas, cell, 'A');
    EXPECT_GT(a.covered, cell * cell / 16);
    EXPECT_EQ(a.strongest, 255);
    EXPECT_NEAR(a.meanX, cell / 2.0, cell / 16.0);
    for (int code : {int('B'), int('H'), int('M'), int('Z'), 0xC9}) {
        EXPECT_EQ(Coverage(atlas, cell, code).lowestRow, a.lowestRow) << code;
    }
    EXPECT_GT(Coverage(atlas, cell, 'g').lowestRow, a.lowestRow);  // a descender
    // Codes outside 32-126 and 160-255 keep empty cells; the space is empty too.
    for (int code : {0, 1, 31, 32, 127, 128, 159}) {
        EXPECT_EQ(Coverage(atlas, cell, code).covered, 0) << code;
    }

    const std::string metrics = ReadFile(DATA + "FontMetrics/" + font.name + ".ofm");
    ASSERT_EQ(metrics.size(), 512u);
    int widths[256];
    for (int code = 0; code < 256; ++code) {
        widths[code] = uint8_t(metrics[code * 2]) | uint8_t(metrics[code * 2 + 1]) << 8;
        EXPECT_GE(widths[code], 1) << code;
        EXPECT_LE(widths[code], 64) << code;
    }
    // Codes without a glyph advance as far as the space.
    for (int code : {0, 1, 10, 31, 127, 128, 159}) {
        EXPECT_EQ(widths[code], widths[' ']) << code;
    }
    if (font.monospaced) {
        for (int code : {int('A'), int('i'), int('W'), 0xE9, 0xFF}) {
            EXPECT_EQ(widths[code], widths[' ']) << code;
        }
    } else {
        EXPECT_LT(widths['i'], widths['A']);
        EXPECT_LT(widths['A'], widths['W']);
    }
    // A glyph's coverage stays within its advance box, give or take the glyph's overhang.
    const CellCoverage i = Coverage(atlas, cell, 'i');
    EXPECT_NEAR(i.meanX, cell / 2.0, cell / 16.0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontContent,
                         ::testing::Values(FontCase{"system", 512, true},
                                           FontCase{"menufont_01", 1024, false},
                                           FontCase{"menufont_02", 1024, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontContentFiles, CopyrightBesideTheAtlases) {
    const std::string copyright = ReadFile(DATA + "Textures/Fonts/fonts-dejavu-core.copyright");
    EXPECT_NE(copyright.find("DejaVu"), std::string::npos);
}

// Runs the font generator; its exit code and its output.
int RunFontgen(const std::string& arguments, std::string& output) {
    return RunProgram(FONTGEN_BINARY, arguments, output);
}

TEST(FontContentFiles, FontgenRefusesWhatItCannotUse) {
    TempFolder folder;
    std::string output;
    EXPECT_EQ(RunFontgen(folder / "none.ttf 24 32 " + folder / "Data x", output), 1);
    EXPECT_NE(output.find("none.ttf"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(folder / "Data"));
    EXPECT_EQ(RunFontgen("font.ttf 24 4 data x", output), 2);  // no cell without the clear rows
    EXPECT_EQ(RunFontgen("font.ttf 24x 32 data x", output), 2);
    EXPECT_EQ(RunFontgen("", output), 2);
}

// The pointer's pictures: 32 x 48 in a 32 x 64 texture, the arrow's tip opaque in pixel (12, 20)
// with nothing above or left of it, the rest of the texture clear.
TEST(CursorContent, ArrowPicturesReadBack) {
    for (const char* name : {"cursor_v1_a", "cursor_v1_b"}) {
        SCOPED_TRACE(name);
        const Picture cursor(DATA + "Textures/gui/gizmos/" + name + ".otx");
        ASSERT_EQ(cursor.result, cOtxFile::RESULT_OK) << cOtxFile::Describe(cursor.result);
        EXPECT_EQ(cursor.otx.width, 32);
        EXPECT_EQ(cursor.otx.height, 64);
        EXPECT_EQ(cursor.otx.contentWidth, 32);
        EXPECT_EQ(cursor.otx.contentHeight, 48);
        EXPECT_EQ(cursor.Alpha(12, 20), 255);
        EXPECT_LT(cursor.Alpha(11, 19), 64);
        EXPECT_EQ(cursor.Alpha(10, 18), 0);
        EXPECT_EQ(cursor.Alpha(12, 18), 0);
        EXPECT_EQ(cursor.Alpha(10, 20), 0);
        // The dark edge at the tip, a lighter fill inside the arrow.
        EXPECT_LT(cursor.Texel(12, 20)[2], 64);
        EXPECT_EQ(cursor.Alpha(16, 28), 255);
        EXPECT_GT(cursor.Texel(16, 28)[2], 192);
        int outside = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 32; ++x) {
                outside += (y >= 48 || y < 18 || x < 10) && cursor.Alpha(x, y) != 0;
            }
        }
        EXPECT_EQ(outside, 0);
    }
    // The held look differs from the idle one in colour, not in shape.
    const Picture idle(DATA + "Textures/gui/gizmos/cursor_v1_a.otx");
    const Picture held(DATA + "Textures/gui/gizmos/cursor_v1_b.otx");
    EXPECT_NE(idle.bytes, held.bytes);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(idle.Alpha(x, y), held.Alpha(x, y)) << x << "," << y;
        }
    }
}

// The resource manager finds the pictures by their names, with their content sizes.
using CursorContentManager = ManagerFixture;

TEST_F(CursorContentManager, FoundByName) {
    for (const char* name : {"gui/gizmos/cursor_v1_a", "gui/gizmos/cursor_v1_b", "Fonts/system"}) {
        const std::string file = std::string("Textures/") + name + ".otx";
        std::filesystem::create_directories(std::filesystem::path("Data/" + file).parent_path());
        std::filesystem::copy_file(DATA + file, "Data/" + file);
    }
    cTexture* cursor = manager->FindTexture("gui/gizmos/cursor_v1_a", true);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetWidth(), 32);
    EXPECT_EQ(cursor->GetContentWidth(), 32);
    EXPECT_EQ(cursor->GetContentHeight(), 48);
    cursor = manager->FindTexture("gui/gizmos/cursor_v1_b", true);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetContentHeight(), 48);
    // The font texture by both spellings of its folder.
    cTexture* font = manager->LoadTexture("Fonts/system", "fonts/system", 1, false);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetContentWidth(), 512);
    EXPECT_EQ(font->GetContentHeight(), 512);
}

}  // namespace
