// cursorgen: the interface's pointer pictures, written below the Data folder given as the argument:
//   Textures/gui/gizmos/cursor_v1_a.otx  the arrow
//   Textures/gui/gizmos/cursor_v1_b.otx  the arrow while a mouse button is held
// Each is an anti-aliased arrow pointing up and to the left with a dark edge, a 32 x 48 picture in a
// 32 x 64 texture. The pointer widget shows the picture 1.3 times as large from (-16, -26) around the
// hot spot, so the arrow's tip sits in picture pixel (12, 20): 12 x 1.3 - 16 and 20 x 1.3 - 26 are
// within a pixel of 0.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PictureWriter.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cursorgen DATA_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/Textures/gui/gizmos/";
    const Look idle{{1.0f, 1.0f, 1.0f}, {0.82f, 0.85f, 0.90f}, {0.06f, 0.06f, 0.09f}};
    const Look pressed{{1.0f, 0.92f, 0.55f}, {0.95f, 0.68f, 0.20f}, {0.06f, 0.06f, 0.09f}};
    const struct {
        const char* name;
        const Look& look;
    } cursors[] = {{"cursor_v1_a", idle}, {"cursor_v1_b", pressed}};
    for (const auto& cursor : cursors) {
        const std::string path = folder + cursor.name + ".otx";
        std::string why;
        if (!WriteOtx(path, TEXTURE_WIDTH, TEXTURE_HEIGHT, PICTURE_WIDTH, PICTURE_HEIGHT, Arrow(cursor.look),
                      &why)) {
            std::fprintf(stderr, "cursorgen: cannot write %s: %s\n", path.c_str(), why.c_str());
            return 1;
        }
    }
    return 0;
}
