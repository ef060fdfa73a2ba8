// ContentGenerator: writes the generated content of the build folder given as the one argument:
//   Data/Textures/glass_reflection_01.otx, glass_reflection_02.otx  environment maps for the shiny
//       materials' sphere-mapped reflection stage: smooth sky-to-ground gradients with a soft light
//   Data/Textures/gui/main/arrow.otx  the hint arrow: a white arrow pointing up, with soft edges
//   branding/splash1.jpg .. splash3.jpg  the brand pictures the intro shows
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PictureWriter.h"

namespace {

struct Color {
    float r, g, b;
};

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

uint8_t Byte(float value) {
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

struct Environment {
    Color sky, horizon, ground;
    float lightX, lightY;  // the soft light's place on the map, -1 .. 1
    float lightStrength;
};

// A sphere map: each texel is the colour seen in the direction whose reflection lands there. The
// up component of that direction picks sky, horizon or ground; outside the disc the rim repeats.
std::vector<uint8_t> SphereMap(int size, const Environment& environment) {
    std::vector<uint8_t> texels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size * 2.0f - 1.0f;
            float v = 1.0f - (y + 0.5f) / size * 2.0f;
            const float r = std::sqrt(u * u + v * v);
            if (r > 1.0f) {
                u /= r;
                v /= r;
            }
            const float z = std::sqrt(std::max(0.0f, 1.0f - u * u - v * v));
            // Reflected direction of the view ray on the normal (u, v, z).
            const float up = 2.0f * z * v;
            Color color = up >= 0.0f ? Mix(environment.horizon, environment.sky, Smooth(0.0f, 0.8f, up))
                                     : Mix(environment.horizon, environment.ground, Smooth(0.0f, 0.5f, -up));
            const float dx = u - environment.lightX;
            const float dy = v - environment.lightY;
            const float light = environment.lightStrength * std::exp(-(dx * dx + dy * dy) * 6.0f);
            color = {color.r + light, color.g + light, color.b + light};
            uint8_t* texel = texels.data() + (size_t(y) * size + x) * 4;
            texel[0] = Byte(color.b);
            texel[1] = Byte(color.g);
            texel[2] = Byte(color.r);
            texel[3] = 255;
        }
    }
    return texels;
}

// A brand picture: a diagonal gradient with a ringed emblem in the middle.
std::vector<uint8_t> Splash(int width, int height, const Color& from, const Color& to, const Color& emblem,
                            int rings) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    const float cx = width * 0.5f;
    const float cy = height * 0.5f;
    const float radius = height * 0.3f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float t = (float(x) / width + float(y) / height) * 0.5f;
            Color color = Mix(from, to, t);
            const float d = std::hypot(x - cx, y - cy) / radius;
            if (d < 1.0f) {
                const float band = 0.5f + 0.5f * std::cos(d * float(rings) * 6.2831853f);
                const float edge = Smooth(1.0f, 0.95f, d);
                color = Mix(color, emblem, edge * (0.35f + 0.65f * band));
            }
            uint8_t* pixel = rgba.data() + (size_t(y) * width + x) * 4;
            pixel[0] = Byte(color.r);
            pixel[1] = Byte(color.g);
            pixel[2] = Byte(color.b);
            pixel[3] = 255;
        }
    }
    return rgba;
}

// The hint arrow, B, G, R, A: white, its coverage in alpha; a shaft over a head in the bottom half,
// pointing down (the hint's sprite turns its corners half a turn, which a world sprite, whose y
// grows up, undoes: it points down at its object).
std::vector<uint8_t> Arrow(int size) {
    std::vector<uint8_t> texels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size - 0.5f;  // -0.5 .. 0.5 across
            const float v = 1.0f - (y + 0.5f) / size;  // 0 at the bottom
            float inside = 0.0f;
            if (v < 0.5f) {
                inside = v * 0.9f - std::fabs(u);  // the head widens downwards
            } else {
                inside = 0.15f - std::fabs(u);  // the shaft
                inside = std::min(inside, 0.97f - v);
            }
            const float coverage = std::clamp(inside * size * 0.5f + 0.5f, 0.0f, 1.0f);
            uint8_t* texel = texels.data() + (size_t(y) * size + x) * 4;
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = Byte(coverage);
        }
    }
    return texels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ContentGenerator BUILD_FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    constexpr int REFLECTION_SIZE = 128;
    const Environment clear{
        {0.55f, 0.70f, 0.95f}, {0.95f, 0.95f, 0.92f}, {0.30f, 0.26f, 0.22f}, -0.35f, 0.45f, 0.6f};
    const Environment dusk{
        {0.30f, 0.35f, 0.55f}, {0.85f, 0.75f, 0.70f}, {0.12f, 0.12f, 0.14f}, 0.30f, 0.30f, 0.4f};
    // The folders exist once the Data folder is assembled; the pictures' writer makes its own.
    std::error_code ignored;
    std::filesystem::create_directories(root + "/Data/Textures", ignored);
    bool ok = WriteOtx(root + "/Data/Textures/glass_reflection_01.otx", REFLECTION_SIZE, REFLECTION_SIZE,
                       REFLECTION_SIZE, REFLECTION_SIZE, SphereMap(REFLECTION_SIZE, clear)) &&
              WriteOtx(root + "/Data/Textures/glass_reflection_02.otx", REFLECTION_SIZE, REFLECTION_SIZE,
                       REFLECTION_SIZE, REFLECTION_SIZE, SphereMap(REFLECTION_SIZE, dusk));
    constexpr int ARROW_SIZE = 64;
    std::filesystem::create_directories(root + "/Data/Textures/gui/main", ignored);
    ok = ok && WriteOtx(root + "/Data/Textures/gui/main/arrow.otx", ARROW_SIZE, ARROW_SIZE, ARROW_SIZE,
                        ARROW_SIZE, Arrow(ARROW_SIZE));
    const struct {
        Color from, to, emblem;
        int rings;
    } splashes[] = {
        {{0.05f, 0.08f, 0.20f}, {0.10f, 0.35f, 0.55f}, {0.95f, 0.80f, 0.30f}, 3},
        {{0.20f, 0.05f, 0.08f}, {0.60f, 0.25f, 0.10f}, {0.90f, 0.95f, 1.00f}, 4},
        {{0.04f, 0.15f, 0.06f}, {0.35f, 0.55f, 0.20f}, {1.00f, 1.00f, 0.85f}, 2},
    };
    for (int n = 0; n < 3 && ok; ++n) {
        const auto& s = splashes[n];
        ok = WriteJpg(root + "/branding/splash" + std::to_string(n + 1) + ".jpg", 640, 480,
                      Splash(640, 480, s.from, s.to, s.emblem, s.rings), 90);
    }
    if (!ok) {
        std::fprintf(stderr, "ContentGenerator: cannot write below %s\n", root.c_str());
        return 1;
    }
    return 0;
}
