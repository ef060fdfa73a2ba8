// The generated textures keep the promises the code relies on: sizes the widgets and the volume bar
// measure by, transparent rows below the particle atlases, and palette cells of flat colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/ArtList.h"
#include "render/cOtxFile.h"

namespace {

const std::string TEXTURES = std::string(QUILLIMET_BUILD_DIR) + "/Data/Textures/";

struct Otx {
    int32_t width = 0, height = 0, contentWidth = 0, contentHeight = 0;
    std::vector<uint8_t> bgra;
    uint8_t Alpha(int x, int y) const { return bgra[(size_t(y) * width + x) * 4 + 3]; }
    uint32_t Argb(int x, int y) const {
        const uint8_t* t = &bgra[(size_t(y) * width + x) * 4];
        return uint32_t(t[3]) << 24 | uint32_t(t[2]) << 16 | uint32_t(t[1]) << 8 | t[0];
    }
};

Otx Read(const std::string& name) {
    Otx otx;
    std::ifstream in(TEXTURES + name + ".otx", std::ios::binary);
    in.read(reinterpret_cast<char*>(&otx.width), 16);
    if (in && otx.width > 0 && otx.height > 0) {
        otx.bgra.resize(size_t(otx.width) * otx.height * 4);
        in.read(reinterpret_cast<char*>(otx.bgra.data()), std::streamsize(otx.bgra.size()));
    }
    return otx;
}

}  // namespace

TEST(TextureArt, SizesTheCodeMeasuresBy) {
    const struct {
        const char* name;
        int width, height, contentWidth, contentHeight;
    } cases[] = {
        {"gui/main/maingui_basebar_small", 256, 32, 238, 26},  // 238 units are full volume
        {"gui/map/map_bg_hires", 2048, 1024, 1821, 1024},      // map pixels
        {"gui/map/map_path_01", 2048, 1024, 1821, 1024},      {"gui/map/map_bg_lowres", 1024, 512, 910, 512},
        {"gui/main/bottom_bar", 512, 128, 512, 128},  // repeats every 512 units
        {"gui/main/hidden_rain_hud_01", 256, 256, 256, 256},  {"gui/gizmos/cursor_v1_a", 32, 64, 32, 48},
    };
    for (const auto& c : cases) {
        const Otx otx = Read(c.name);
        EXPECT_EQ(otx.width, c.width) << c.name;
        EXPECT_EQ(otx.height, c.height) << c.name;
        EXPECT_EQ(otx.contentWidth, c.contentWidth) << c.name;
        EXPECT_EQ(otx.contentHeight, c.contentHeight) << c.name;
    }
}

// The map at its full size hides the world under it, which is then not drawn: its picture is opaque.
TEST(TextureArt, TheMapIsOpaque) {
    for (const char* name : {"gui/map/map_bg_hires", "gui/map/map_bg_lowres"}) {
        const Otx otx = Read(name);
        ASSERT_FALSE(otx.bgra.empty()) << name;
        int seeThrough = 0;
        for (int y = 0; y < otx.contentHeight; ++y) {
            for (int x = 0; x < otx.contentWidth; ++x) {
                seeThrough += otx.Alpha(x, y) != 255;
            }
        }
        EXPECT_EQ(seeThrough, 0) << name;
    }
}

// An emitter whose frame range runs one past a 2 x 2 atlas samples below it, where clamping repeats
// the bottom row: that row must show nothing.
TEST(TextureArt, AtlasesEndInATransparentRow) {
    for (const char* name : {"Particles/sprites_smoke", "Particles/sprites_fire_rain",
                             "Particles/sprites_compost", "Particles/sprites_stars", "Particles/seeds_a",
                             "Particles/seeds_outline_a", "Particles/foliage_grass_01"}) {
        const Otx otx = Read(name);
        ASSERT_FALSE(otx.bgra.empty()) << name;
        int shown = 0;
        for (int x = 0; x < otx.width; ++x) {
            shown += otx.Alpha(x, otx.height - 1) != 0;
        }
        EXPECT_EQ(shown, 0) << name;
        // Every frame shows something.
        for (int frame = 0; frame < 4; ++frame) {
            int drawn = 0;
            const int half = otx.width / 2;
            for (int y = 0; y < half; ++y) {
                for (int x = 0; x < half; ++x) {
                    drawn += otx.Alpha((frame % 2) * half + x, (frame / 2) * half + y) != 0;
                }
            }
            EXPECT_GT(drawn, 0) << name << " frame " << frame;
        }
    }
}

// Models sample a palette cell at its centre: each 16 x 16 cell is one colour, so filtering and
// mip levels down to a texel a cell keep it.
TEST(TextureArt, PaletteCellsAreFlat) {
    for (const char* name : {"pal_bug01", "pal_flw01", "pal_itm01", "pal_wld01", "pal_wld02"}) {
        const Otx otx = Read(name);
        ASSERT_EQ(otx.width, 128) << name;
        ASSERT_EQ(otx.height, 128) << name;
        int uneven = 0;
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                uneven += otx.Argb(x, y) != otx.Argb(x / 16 * 16 + 8, y / 16 * 16 + 8);
            }
        }
        EXPECT_EQ(uneven, 0) << name;
        EXPECT_EQ(otx.Argb(8, 8), 0xFFE0A030u) << name << ": cell 0 is honey";
    }
}

// Textures that repeat across a surface show no seam: the mean step across the wrap is no larger
// than the largest mean step between two neighbouring rows (or columns) inside.
TEST(TextureArt, RepeatingTexturesWrapWithoutASeam) {
    const struct {
        const char* name;
        bool acrossU, acrossV;
    } cases[] = {{"grass_g01", true, true},
                 {"grass_g02", true, true},
                 {"belt_0001", true, true},
                 {"gui/main/bottom_bar", true, false}};
    for (const auto& c : cases) {
        const Otx otx = Read(c.name);
        ASSERT_FALSE(otx.bgra.empty()) << c.name;
        auto step = [&](int x0, int y0, int x1, int y1) {
            int sum = 0;
            for (int k = 0; k < 3; ++k) {
                sum += std::abs(int(otx.bgra[(size_t(y0) * otx.width + x0) * 4 + k]) -
                                int(otx.bgra[(size_t(y1) * otx.width + x1) * 4 + k]));
            }
            return sum;
        };
        for (const bool u : {true, false}) {
            if (u ? !c.acrossU : !c.acrossV) {
                continue;
            }
            const int along = u ? otx.width : otx.height, across = u ? otx.height : otx.width;
            // Mean step between line b and the next one (the last wraps to the first).
            auto lineStep = [&](int b) {
                const int next = (b + 1) % along;
                double sum = 0;
                for (int a = 0; a < across; ++a) {
                    sum += u ? step(b, a, next, a) : step(a, b, a, next);
                }
                return sum / across;
            };
            double inside = 0;
            for (int b = 0; b + 1 < along; ++b) {
                inside = std::max(inside, lineStep(b));
            }
            EXPECT_LE(lineStep(along - 1), inside * 1.1 + 1) << c.name << (u ? " across u" : " across v");
        }
    }
}

// The glow of wide screens adds 0xCF / 0xFF of a blurred copy of the world on top: the ground that
// fills most of the field stays at or below 80 % brightness under it only when its texture stays
// near 60 % (the field's light takes a little off). A texture at 70 % went yellow-white.
TEST(TextureArt, TheGroundLeavesRoomForTheGlow) {
    for (const char* name : {"grass_g01", "grass_g02"}) {
        const Otx otx = Read(name);
        ASSERT_FALSE(otx.bgra.empty()) << name;
        double brightness = 0;
        for (size_t i = 0; i < otx.bgra.size(); i += 4) {
            brightness += std::max({otx.bgra[i], otx.bgra[i + 1], otx.bgra[i + 2]}) / 255.0;
        }
        EXPECT_LE(brightness / (otx.bgra.size() / 4), 0.6) << name;
    }
}

// Every listed texture reads whole through the engine's texture reader, its content inside it.
TEST(TextureArt, EveryListedTextureReadsWhole) {
    ArtList list;
    std::string error;
    ASSERT_TRUE(list.Read(std::string(QUILLIMET_SOURCE_DIR) + "/tests/content/art-names.txt", error))
        << error;
    int textures = 0;
    for (const ArtList::Row& row : list.Rows()) {
        if (row.kind != "texture") {
            continue;
        }
        ++textures;
        std::ifstream in(TEXTURES + row.name + ".otx", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        cOtxFile file;
        EXPECT_EQ(file.Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 4096),
                  cOtxFile::RESULT_OK)
            << row.name;
        EXPECT_EQ(bytes.size(), size_t(cOtxFile::HEADER_BYTES) + size_t(file.width) * file.height * 4)
            << row.name;
        EXPECT_TRUE(file.contentWidth >= 1 && file.contentWidth <= file.width && file.contentHeight >= 1 &&
                    file.contentHeight <= file.height)
            << row.name;
    }
    EXPECT_GT(textures, 0);
}

// Transparent texels at a picture's rim carry the colour beside them, so that filtering does not
// draw a dark fringe round a light picture.
TEST(TextureArt, TransparentRimsCarryThePicturesColour) {
    for (const char* name : {"Particles/glow_a", "gui/main/hidden_hud_glow", "gui/main/queen_light",
                             "Particles/sprites_stars"}) {
        const Otx otx = Read(name);
        ASSERT_FALSE(otx.bgra.empty()) << name;
        int rim = 0, dark = 0;
        for (int y = 1; y + 1 < otx.height; ++y) {
            for (int x = 1; x + 1 < otx.width; ++x) {
                if (otx.Alpha(x, y) != 0 || (otx.Alpha(x + 1, y) == 0 && otx.Alpha(x - 1, y) == 0 &&
                                             otx.Alpha(x, y + 1) == 0 && otx.Alpha(x, y - 1) == 0)) {
                    continue;
                }
                ++rim;
                const uint32_t argb = otx.Argb(x, y);
                dark += ((argb >> 16) & 255) + ((argb >> 8) & 255) + (argb & 255) < 96;
            }
        }
        EXPECT_GT(rim, 0) << name;
        EXPECT_EQ(dark, 0) << name;
    }
}
