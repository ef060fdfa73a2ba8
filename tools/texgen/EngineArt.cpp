// Engine art: the pointer's pictures, the shiny materials' reflection maps and the brand pictures.
//   gui/gizmos/cursor_v1_a, cursor_v1_b  an anti-aliased arrow pointing up and to the left with a dark
//       edge, a 32 x 48 picture in a 32 x 64 texture (b while a mouse button is held). The pointer
//       widget shows the picture 1.3 times as large from (-16, -26) around the hot spot, so the
//       arrow's tip sits in picture pixel (12, 20): 12 x 1.3 - 16 and 20 x 1.3 - 26 are within a pixel
//       of 0.
//   glass_reflection_01, _02  sphere maps: smooth sky-to-ground gradients with a soft light
//   branding/splash1.jpg .. splash3.jpg  the brand pictures the intro shows (beside Data)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "Recipe.h"

namespace {

constexpr int TEXTURE_WIDTH = 32;
constexpr int TEXTURE_HEIGHT = 64;
constexpr int PICTURE_WIDTH = 32;
constexpr int PICTURE_HEIGHT = 48;
constexpr float TIP_X = 12.5f;  // the centre of pixel (12, 20)
constexpr float TIP_Y = 20.5f;
constexpr float OUTSIDE = 1.2f;  // the edge reaches this far outside the outline ...
constexpr float INSIDE = 0.6f;   // ... and this far inside it
constexpr int SAMPLES = 8;       // samples a pixel each way

struct Point {
    float x, y;
};

// The arrow's outline around the tip, in picture pixels, clockwise on screen.
const Point ARROW[] = {{0.0f, 0.0f},  {13.5f, 14.0f}, {7.5f, 14.0f}, {11.0f, 21.5f},
                       {8.0f, 23.0f}, {4.5f, 15.5f},  {0.0f, 20.0f}};
constexpr int CORNERS = int(sizeof(ARROW) / sizeof(ARROW[0]));

float SegmentDistance(Point p, Point a, Point b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Distance to the arrow's outline, negative inside.
float SignedDistance(Point p) {
    float distance = 1e9f;
    bool inside = false;
    for (int i = 0, j = CORNERS - 1; i < CORNERS; j = i++) {
        const Point a{ARROW[j].x + TIP_X, ARROW[j].y + TIP_Y};
        const Point b{ARROW[i].x + TIP_X, ARROW[i].y + TIP_Y};
        distance = std::min(distance, SegmentDistance(p, a, b));
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return inside ? -distance : distance;
}

struct Look {
    float top[3], bottom[3];  // fill colour at the tip and at the tail, 0 .. 1
    float edge[3];
};

// The texture's texels, B, G, R, A. Transparent texels take the edge colour so that filtering at
// the rim does not lighten it.
std::vector<uint8_t> Arrow(const Look& look) {
    std::vector<uint8_t> texels(size_t(TEXTURE_WIDTH) * TEXTURE_HEIGHT * 4);
    for (int y = 0; y < TEXTURE_HEIGHT; ++y) {
        for (int x = 0; x < TEXTURE_WIDTH; ++x) {
            float sum[3] = {0, 0, 0};  // colour times coverage
            float coverage = 0;
            for (int sy = 0; sy < SAMPLES && y < PICTURE_HEIGHT && x < PICTURE_WIDTH; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const Point p{x + (sx + 0.5f) / SAMPLES, y + (sy + 0.5f) / SAMPLES};
                    const float d = SignedDistance(p);
                    if (d >= OUTSIDE) {
                        continue;
                    }
                    const float t = std::clamp((p.y - TIP_Y) / 23.0f, 0.0f, 1.0f);
                    for (int c = 0; c < 3; ++c) {
                        const float fill = look.top[c] + (look.bottom[c] - look.top[c]) * t;
                        sum[c] += d < -INSIDE ? fill : look.edge[c];
                    }
                    coverage += 1;
                }
            }
            uint8_t* texel = texels.data() + (size_t(y) * TEXTURE_WIDTH + x) * 4;
            for (int c = 0; c < 3; ++c) {
                const float value = coverage > 0 ? sum[c] / coverage : look.edge[c];
                texel[2 - c] = uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
            }
            texel[3] = uint8_t(std::lround(coverage / (SAMPLES * SAMPLES) * 255));
        }
    }
    return texels;
}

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

}  // namespace

void AddEngineArt(RecipeBook& book) {
    const Look idle{{1.0f, 1.0f, 1.0f}, {0.82f, 0.85f, 0.90f}, {0.06f, 0.06f, 0.09f}};
    const Look pressed{{1.0f, 0.92f, 0.55f}, {0.95f, 0.68f, 0.20f}, {0.06f, 0.06f, 0.09f}};
    book.push_back({"gui/gizmos/cursor_v1_a", TEXTURE_WIDTH, TEXTURE_HEIGHT, PICTURE_WIDTH, PICTURE_HEIGHT,
                    nullptr, [idle] { return Arrow(idle); }});
    book.push_back({"gui/gizmos/cursor_v1_b", TEXTURE_WIDTH, TEXTURE_HEIGHT, PICTURE_WIDTH, PICTURE_HEIGHT,
                    nullptr, [pressed] { return Arrow(pressed); }});
    constexpr int REFLECTION_SIZE = 128;
    const Environment clear{
        {0.55f, 0.70f, 0.95f}, {0.95f, 0.95f, 0.92f}, {0.30f, 0.26f, 0.22f}, -0.35f, 0.45f, 0.6f};
    const Environment dusk{
        {0.30f, 0.35f, 0.55f}, {0.85f, 0.75f, 0.70f}, {0.12f, 0.12f, 0.14f}, 0.30f, 0.30f, 0.4f};
    book.push_back({"glass_reflection_01", REFLECTION_SIZE, REFLECTION_SIZE, REFLECTION_SIZE, REFLECTION_SIZE,
                    nullptr, [clear] { return SphereMap(REFLECTION_SIZE, clear); }});
    book.push_back({"glass_reflection_02", REFLECTION_SIZE, REFLECTION_SIZE, REFLECTION_SIZE, REFLECTION_SIZE,
                    nullptr, [dusk] { return SphereMap(REFLECTION_SIZE, dusk); }});
}

bool WriteBrandPictures(const std::string& buildFolder) {
    const struct {
        Color from, to, emblem;
        int rings;
    } splashes[] = {
        {{0.05f, 0.08f, 0.20f}, {0.10f, 0.35f, 0.55f}, {0.95f, 0.80f, 0.30f}, 3},
        {{0.20f, 0.05f, 0.08f}, {0.60f, 0.25f, 0.10f}, {0.90f, 0.95f, 1.00f}, 4},
        {{0.04f, 0.15f, 0.06f}, {0.35f, 0.55f, 0.20f}, {1.00f, 1.00f, 0.85f}, 2},
    };
    for (int n = 0; n < 3; ++n) {
        const auto& s = splashes[n];
        if (!WriteJpg(buildFolder + "/branding/splash" + std::to_string(n + 1) + ".jpg", 640, 480,
                      Splash(640, 480, s.from, s.to, s.emblem, s.rings), 90)) {
            return false;
        }
    }
    return true;
}
