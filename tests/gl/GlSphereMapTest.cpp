// The sphere map against a golden image: a reflecting quad with the states of "SYSTEM/a_metal_01"
// (base texture times the lit colour, plus the reflection on stage 1 with sphere-map coordinates),
// its normals bent like a dome so that the reflection spreads across it. The reflection texture is
// a landscape with a red post on the left and a sun at the upper right, so that a flipped or
// mirrored reflection shows. QUILLIMET_UPDATE_GOLDEN=1 writes the golden image anew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "gl/BuiltInStates.h"
#include "gl/GlTestDevice.h"

using namespace plat;

namespace {

const int SIZE = 128;

// Sky over grass, a sun at the upper right, a red post at the left.
std::vector<uint32_t> Landscape(int size) {
    std::vector<uint32_t> texels(size_t(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint32_t color;
            float sunX = float(x) - 0.7f * size, sunY = float(y) - 0.28f * size;
            if (sunX * sunX + sunY * sunY < 0.012f * size * size) {
                color = 0xFFFFE020;
            } else if (x >= size / 5 && x < size / 5 + size / 12 && y > size / 3 && y < 4 * size / 5) {
                color = 0xFFD02020;
            } else if (y < size / 2) {
                uint32_t light = uint32_t(40 + 160 * y / size);
                color = 0xFF000000 | (light << 16) | ((light + 40) << 8) | 0xFF;
            } else {
                uint32_t green = uint32_t(200 - 120 * (y - size / 2) / size);
                color = 0xFF000000 | (0x30u << 16) | (green << 8) | 0x30u;
            }
            texels[size_t(y) * size + x] = color;
        }
    }
    return texels;
}

struct LitVertex {
    float x, y, z, nx, ny, nz;
    uint32_t color;
    float u, v;
};

}  // namespace

TEST(GlSphereMapTest, ReflectingQuadMatchesTheGoldenImage) {
    GlTestDevice gl(SIZE, SIZE);
    ASSERT_TRUE(gl.IsReady()) << "no OpenGL 3.3 core context";
    GfxDevice& device = gl.Get();
    ASSERT_EQ(device.SetFVF(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1), GFX_OK);
    ApplyDeviceDefaults(device);
    ApplyBuiltIn(device, 22, 0x20202020);
    // The renderer's samplers: linear on stages 0 and 1, stage 0 clamped.
    for (uint32_t sampler = 0; sampler < 2; ++sampler) {
        device.SetSamplerState(sampler, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);
        device.SetSamplerState(sampler, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR);
        device.SetSamplerState(sampler, GFX_SAMP_MIPFILTER, GFX_TEXF_LINEAR);
    }
    device.SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
    device.SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
    const float a = 1000.0f / 999.0f;
    const float projection[16] = {3.2f, 0, 0, 0, 0, 3.2f, 0, 0, 0, 0, a, 1, 0, 0, -a, 0};
    device.SetTransform(GFX_TS_PROJECTION, projection);
    GfxLight light;
    light.type = GFX_LIGHT_DIRECTIONAL;
    light.direction = {0.3f, -0.5f, 1};
    light.diffuse = {0.6f, 0.6f, 0.6f, 1};
    light.range = 1000;
    device.SetLight(0, light);
    device.LightEnable(0, true);
    device.SetTexture(0, gl.MakeTexture(1, 1, {0xFF606060}));
    device.SetTexture(1, gl.MakeTexture(64, 64, Landscape(64)));

    // A 24 x 24 grid over (-1..1, -1..1) at depth 3; normals (x, y, -1.2) normalised.
    const int cells = 24;
    std::vector<LitVertex> vertices;
    std::vector<uint16_t> indices;
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            float x = -1 + 2.0f * float(i) / cells, y = 1 - 2.0f * float(j) / cells;
            float length = std::sqrt(x * x + y * y + 1.44f);
            vertices.push_back({x, y, 3, x / length, y / length, -1.2f / length, 0xFFFFFFFF, 0, 0});
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            uint16_t corner = uint16_t(j * (cells + 1) + i);
            uint16_t right = uint16_t(corner + 1), below = uint16_t(corner + cells + 1);
            indices.insert(indices.end(),
                           {corner, right, uint16_t(below + 1), corner, uint16_t(below + 1), below});
        }
    }
    device.Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(gl.Draw(vertices.data(), uint32_t(vertices.size()), sizeof(LitVertex), indices), GFX_OK);
    std::vector<uint8_t> image = gl.ReadAll();

    const std::string golden = std::string(QUILLIMET_GOLDEN_DIR) + "/sphere_map.png";
    const char* update = std::getenv("QUILLIMET_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(stbi_write_png(golden.c_str(), SIZE, SIZE, 4, image.data(), SIZE * 4));
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* expected = stbi_load(golden.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(expected, nullptr) << golden;
    ASSERT_EQ(width, SIZE);
    ASSERT_EQ(height, SIZE);
    // Within 4 per channel, but for a few pixels along edges (at most 0.5%).
    int off = 0;
    for (size_t i = 0; i < image.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            if (std::abs(int(image[i + c]) - int(expected[i + c])) > 4) {
                ++off;
                break;
            }
        }
    }
    stbi_image_free(expected);
    if (off > SIZE * SIZE / 200) {
        stbi_write_png("sphere_map.png", SIZE, SIZE, 4, image.data(), SIZE * 4);
        ADD_FAILURE() << off << " pixels off; the drawing is in sphere_map.png in the working folder";
    }
}
