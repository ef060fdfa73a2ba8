// bedgen: the flower bed's pictures, written below the Data folder given as the argument, each a
// 64 x 64 anti-aliased shape on a transparent ground:
//   Textures/Particles/bubble_01.otx        a thin white ring (the rings of an empty bed)
//   Textures/gui/main/drop_a_b.otx          a water drop's pale body and dark rim (the drop's back)
//   Textures/gui/main/drop_a_a.otx          the drop's blue water (cropped from the top as it empties)
//   Textures/gui/main/drop_a_c.otx          a red exclamation mark in the drop (the warning)
//   Textures/gui/main/drop_a_pipe.otx       a bee's striped body (a bee is on its way)
//   Textures/gui/main/compost_sp_a.otx      a brown heap (the plant asks for compost)
//   Textures/gui/gizmos/instant_01..08.otx  a five-pointed star in the species' tint (bonus spot)
// The sprites tint these with their colours, so the shapes are light and the hue is mild.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PictureWriter.h"

namespace {

constexpr int SIZE = 64;
constexpr int SAMPLES = 4;  // samples a pixel each way
constexpr float PI = 3.14159265f;

struct Colour {
    float r, g, b, a;  // 0 .. 1
};

// A shape: the colour at a point of the unit square (x right, y down, 0 .. 1), alpha 0 outside.
using Shape = std::function<Colour(float x, float y)>;

std::vector<uint8_t> Draw(const Shape& shape) {
    std::vector<uint8_t> texels(size_t(SIZE) * SIZE * 4);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const Colour c =
                        shape((x + (sx + 0.5f) / SAMPLES) / SIZE, (y + (sy + 0.5f) / SAMPLES) / SIZE);
                    sum[0] += c.r * c.a;
                    sum[1] += c.g * c.a;
                    sum[2] += c.b * c.a;
                    sum[3] += c.a;
                }
            }
            uint8_t* texel = texels.data() + (size_t(y) * SIZE + x) * 4;
            const float alpha = sum[3] / (SAMPLES * SAMPLES);
            for (int c = 0; c < 3; ++c) {
                const float value = sum[3] > 0 ? sum[c] / sum[3] : 1.0f;
                texel[2 - c] = uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
            }
            texel[3] = uint8_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
        }
    }
    return texels;
}

// Inside a drop: a circle below with a point above.
bool InDrop(float x, float y, float grow) {
    const float cx = 0.5f, cy = 0.62f, r = 0.28f + grow;
    const float dx = x - cx, dy = y - cy;
    if (dx * dx + dy * dy < r * r) {
        return true;
    }
    const float top = 0.08f - grow;  // the point
    if (y < top || y > cy) {
        return false;
    }
    const float half = r * (y - top) / (cy - top);
    return std::fabs(dx) < half * 0.95f;
}

Colour Clear() {
    return {1, 1, 1, 0};
}

Colour Ring(float x, float y) {
    const float d = std::hypot(x - 0.5f, y - 0.5f);
    return d > 0.40f && d < 0.47f ? Colour{1, 1, 1, 1} : Clear();
}

Colour DropBack(float x, float y) {
    if (!InDrop(x, y, 0.03f)) {
        return Clear();
    }
    return InDrop(x, y, 0.0f) ? Colour{0.85f, 0.92f, 1.0f, 0.55f} : Colour{0.10f, 0.20f, 0.45f, 1};
}

Colour DropFill(float x, float y) {
    if (!InDrop(x, y, -0.03f)) {
        return Clear();
    }
    const float shine = std::hypot(x - 0.40f, y - 0.55f) < 0.07f ? 0.4f : 0.0f;
    return {0.25f + shine, 0.55f + shine, 1.0f, 1};
}

Colour Warning(float x, float y) {
    const bool bar = std::fabs(x - 0.5f) < 0.06f && y > 0.32f && y < 0.66f;
    const bool dot = std::hypot(x - 0.5f, y - 0.76f) < 0.065f;
    return bar || dot ? Colour{1.0f, 0.15f, 0.1f, 1} : Clear();
}

Colour Pipe(float x, float y) {
    const float dx = (x - 0.5f) / 0.22f, dy = (y - 0.55f) / 0.32f;
    if (dx * dx + dy * dy < 1.0f) {
        const bool stripe = std::fmod(y * 10.0f, 2.0f) < 1.0f;
        return stripe ? Colour{0.15f, 0.12f, 0.05f, 1} : Colour{1.0f, 0.82f, 0.15f, 1};
    }
    const float wx = std::fabs(x - 0.5f) - 0.2f, wy = y - 0.3f;
    if ((wx / 0.18f) * (wx / 0.18f) + (wy / 0.12f) * (wy / 0.12f) < 1.0f) {
        return {0.9f, 0.95f, 1.0f, 0.8f};  // wings
    }
    return Clear();
}

Colour Compost(float x, float y) {
    const float dx = (x - 0.5f) / 0.42f, dy = (y - 0.85f) / 0.55f;
    if (y > 0.85f || dx * dx + dy * dy >= 1.0f) {
        return Clear();
    }
    const float grain = std::sin(x * 61.0f) * std::sin(y * 47.0f) * 0.12f;
    return {0.55f + grain, 0.36f + grain, 0.18f, 1};
}

Shape Star(Colour tint) {
    return [tint](float x, float y) {
        const float dx = x - 0.5f, dy = y - 0.52f;
        const float r = std::hypot(dx, dy);
        const float angle = std::atan2(dx, -dy);                                               // 0 at the top
        const float k = std::fabs(std::fmod(angle + 2 * PI, 2 * PI / 5) - PI / 5) / (PI / 5);  // 0 at a point
        const float edge = 0.22f + 0.24f * (1.0f - k);
        if (r >= edge + 0.02f) {
            return Clear();
        }
        return r < edge ? tint : Colour{0.2f, 0.15f, 0.05f, 1};
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bedgen DATA_FOLDER\n");
        return 2;
    }
    const std::string textures = std::string(argv[1]) + "/Textures/";
    struct Picture {
        std::string name;
        Shape shape;
    };
    std::vector<Picture> pictures = {
        {"Particles/bubble_01", Ring},  {"gui/main/drop_a_b", DropBack}, {"gui/main/drop_a_a", DropFill},
        {"gui/main/drop_a_c", Warning}, {"gui/main/drop_a_pipe", Pipe},  {"gui/main/compost_sp_a", Compost},
    };
    const Colour tints[8] = {{1.0f, 0.95f, 0.5f, 1}, {1.0f, 0.7f, 0.8f, 1},  {0.7f, 0.8f, 1.0f, 1},
                             {1.0f, 0.8f, 0.5f, 1},  {0.8f, 1.0f, 0.7f, 1},  {0.9f, 0.7f, 1.0f, 1},
                             {0.6f, 1.0f, 0.6f, 1},  {1.0f, 0.55f, 0.55f, 1}};
    for (int i = 0; i < 8; ++i) {
        pictures.push_back({"gui/gizmos/instant_0" + std::to_string(i + 1), Star(tints[i])});
    }
    for (const Picture& picture : pictures) {
        const std::string path = textures + picture.name + ".otx";
        if (!WriteOtx(path, SIZE, SIZE, SIZE, SIZE, Draw(picture.shape))) {
            std::fprintf(stderr, "bedgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
