// Rig: the generated text of the test model and its animation, CR LF line ends.
#include "Rig.h"

#include "AppendFormat.h"

#include <cmath>
#include <cstdio>

namespace {

// The ring count and step fix the box's height at 6 * 0.5 = 3. The joints at y 1 and 2 are plain
// numbers in Weights and in both texts, so a change of height here does not move them.
constexpr int RINGS = 7;  // y = 0, 0.5, .. 3
constexpr float RING_STEP = 0.5f;
constexpr int SIDES = 4;
// Each face has its own two vertices per ring, because neighbouring faces need different normals
// at the shared edge: 4 * 7 * 2 = 56, and four more for each cap make 64.
constexpr int SIDE_VERTICES = SIDES * RINGS * 2;
constexpr int VERTICES = SIDE_VERTICES + 8;
// Two triangles fill each gap between rings, 4 * 6 * 2 = 48, and two more for each cap make 52.
constexpr int SIDE_TRIANGLES = SIDES * (RINGS - 1) * 2;
constexpr int TRIANGLES = SIDE_TRIANGLES + 4;
constexpr int ANIMATION_FRAMES = 30;  // 2 s at 15 frames a second
// Must divide ANIMATION_FRAMES, or the key loop stops short of the last frame and the closing pose
// is lost.
constexpr int KEY_STEP = 5;

struct Vertex {
    float p[3];
    float n[3];
    int colour[4];  // r, g, b, a
    float uv[2];
    float w[3];  // Root, BoneA, BoneB
};

float Clamp01(float x) {
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

// Root alone up to 0.5, the root and BoneA half and half at the first joint (y 1), BoneA alone at
// 1.5, half and half with BoneB at the second joint (y 2), BoneB alone from 2.5.
void Weights(float y, float w[3]) {
    // Both ramps are one unit long and t2 starts a unit later, so t1 is never below t2: no weight
    // is negative and the three add up to 1. At y 1, t1 = 0.5 and t2 = 0 give 0.5, 0.5, 0; at y 2,
    // t1 = 1 and t2 = 0.5 give 0, 0.5, 0.5.
    const float t1 = Clamp01(y - 0.5f);
    const float t2 = Clamp01(y - 1.5f);
    w[0] = 1.0f - t1;
    w[1] = t1 - t2;
    w[2] = t2;
}

// Side vertex k of ring r on face f lands at index f * 14 + r * 2 + k, with the caps after all
// sides. Triangles computes its indices from this order without seeing the list, so the two must
// change together.
std::vector<Vertex> Vertices() {
    // Side faces +x, +z, -x, -z: outward normal and the direction along the face.
    const float normals[SIDES][3] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    // In each row the direction along the face crossed with up (+y) gives the outward normal,
    // which lets Triangles use one winding for all four faces.
    const float along[SIDES][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    std::vector<Vertex> vertices;
    for (int f = 0; f < SIDES; ++f) {
        for (int r = 0; r < RINGS; ++r) {
            const float y = float(r) * RING_STEP;
            for (int k = 0; k < 2; ++k) {
                const float s = k == 0 ? -0.5f : 0.5f;
                Vertex v{};
                v.p[0] = normals[f][0] * 0.5f + along[f][0] * s;
                v.p[1] = y;
                v.p[2] = normals[f][2] * 0.5f + along[f][2] * s;
                for (int i = 0; i < 3; ++i) {
                    v.n[i] = normals[f][i];
                }
                v.colour[0] = v.colour[1] = v.colour[2] = v.colour[3] = 255;
                v.uv[0] = float(k);
                v.uv[1] = y / (float(RINGS - 1) * RING_STEP);
                Weights(y, v.w);
                vertices.push_back(v);
            }
        }
    }
    // Caps: bottom then top, warm yellow.
    const float top = float(RINGS - 1) * RING_STEP;
    for (int c = 0; c < 2; ++c) {
        const float y = c == 0 ? 0.0f : top;
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (const auto& corner : corners) {
            // Zeroed first, so the cap normal needs only its y set.
            Vertex v{};
            v.p[0] = corner[0];
            v.p[1] = y;
            v.p[2] = corner[1];
            v.n[1] = c == 0 ? -1.0f : 1.0f;
            v.colour[0] = 255;
            v.colour[1] = 210;
            v.colour[2] = 90;
            v.colour[3] = 255;
            v.uv[0] = corner[0] + 0.5f;
            v.uv[1] = corner[1] + 0.5f;
            Weights(y, v.w);
            vertices.push_back(v);
        }
    }
    return vertices;
}

// Triangles wound counter-clockwise seen from outside, in the file's axes.
std::vector<int> Triangles() {
    std::vector<int> t;
    for (int f = 0; f < SIDES; ++f) {
        for (int r = 0; r + 1 < RINGS; ++r) {
            // The quad between rings r and r + 1: a and b below, c and d above. Face 1, ring 2
            // gives a = 14 + 4 = 18, hence triangles 18 19 20 and 19 21 20.
            const int a = f * RINGS * 2 + r * 2;
            const int b = a + 1;
            const int c = a + 2;
            const int d = a + 3;
            t.insert(t.end(), {a, b, c, b, d, c});
        }
    }
    const int bottom = SIDE_VERTICES;
    const int top = SIDE_VERTICES + 4;
    // Both caps list their corners in the same x, z order, so the top one swaps the last two
    // indices of each triangle to face up instead of down.
    t.insert(t.end(), {bottom, bottom + 1, bottom + 2, bottom, bottom + 2, bottom + 3});
    t.insert(t.end(), {top, top + 2, top + 1, top, top + 3, top + 2});
    return t;
}

}  // namespace

std::string RigModelText() {
    std::string out;
    AppendFormat(out, "*ROOT Root\r\n");
    AppendFormat(out, "*NEUTRALPOS 0 0 0\r\n");
    AppendFormat(out, "*NEUTRALROT 0 0 0\r\n");
    AppendFormat(out, "*PARENT Scene_Root\r\n");
    AppendFormat(out, "*BONE BoneA\r\n");
    AppendFormat(out, "*NEUTRALPOS 0 1 0\r\n");
    AppendFormat(out, "*NEUTRALROT 0 0 0\r\n");
    AppendFormat(out, "*PARENT Root\r\n");
    AppendFormat(out, "*BONE BoneB\r\n");
    AppendFormat(out, "*NEUTRALPOS 0 1 0\r\n");
    AppendFormat(out, "*NEUTRALROT 0 0 0\r\n");
    AppendFormat(out, "*PARENT BoneA\r\n");
    AppendFormat(out, "*MESH Box\r\n");
    AppendFormat(out, "*PARENT Scene_Root\r\n");
    // One list feeds every per-vertex section, so row n of positions, normals, colours, uvs and
    // weights describes the same vertex.
    const std::vector<Vertex> vertices = Vertices();
    AppendFormat(out, "*VERTICES %d\r\n", VERTICES);
    for (const Vertex& v : vertices) {
        AppendFormat(out, "%g %g %g\r\n", v.p[0], v.p[1], v.p[2]);
    }
    AppendFormat(out, "*NORMALS\r\n");
    for (const Vertex& v : vertices) {
        AppendFormat(out, "%g %g %g\r\n", v.n[0], v.n[1], v.n[2]);
    }
    AppendFormat(out, "*VERTEXCOLORS\r\n");
    for (const Vertex& v : vertices) {
        AppendFormat(out, "%d %d %d %d\r\n", v.colour[0], v.colour[1], v.colour[2], v.colour[3]);
    }
    AppendFormat(out, "*UVS\r\n");
    for (const Vertex& v : vertices) {
        AppendFormat(out, "%g %g\r\n", v.uv[0], v.uv[1]);
    }
    const std::vector<int> t = Triangles();
    // The count is of triangles, 52, not of the 156 single indices.
    AppendFormat(out, "*INDICES %d\r\n", TRIANGLES);
    for (size_t i = 0; i < t.size(); i += 3) {
        AppendFormat(out, "%d %d %d\r\n", t[i], t[i + 1], t[i + 2]);
    }
    AppendFormat(out, "*CLUSTER Sides\r\n");
    AppendFormat(out, "*TEXTURE C:\\art\\rig\\%s.tga\r\n", RIG_TEXTURE);
    // Clusters name triangles by their place in the index rows: 0 to 47 are the sides, 48 to 51
    // the caps. This holds only while Triangles emits the sides first.
    for (int i = 0; i < SIDE_TRIANGLES; ++i) {
        AppendFormat(out, "%d\r\n", i);
    }
    AppendFormat(out, "*CLUSTER Caps\r\n");
    for (int i = SIDE_TRIANGLES; i < TRIANGLES; ++i) {
        AppendFormat(out, "%d\r\n", i);
    }
    AppendFormat(out, "*DEFORMERS\r\n");
    // The same order as the columns of w, so each weight row lines up with these names.
    AppendFormat(out, "Root\r\n");
    AppendFormat(out, "BoneA\r\n");
    AppendFormat(out, "BoneB\r\n");
    AppendFormat(out, "*WEIGHTS\r\n");
    for (const Vertex& v : vertices) {
        AppendFormat(out, "%g %g %g\r\n", v.w[0], v.w[1], v.w[2]);
    }
    return out;
}

std::string RigAnimationText() {
    // Node, neutral position, and how far it bends about z (degrees) at the swing's peak.
    const struct {
        const char* keyword;
        const char* name;
        float y;
        float bend;
    } nodes[] = {{"*ROOT", "Root", 0.0f, 0.0f},
                 {"*BONE", "BoneA", 1.0f, 30.0f},
                 {"*BONE", "BoneB", 1.0f, 30.0f},
                 {"*MESH", "Box", 0.0f, 0.0f}};
    std::string out;
    for (const auto& node : nodes) {
        AppendFormat(out, "%s %s\r\n", node.keyword, node.name);
        // The end frame is included, giving seven keys, 0 to 30.
        for (int frame = 0; frame <= ANIMATION_FRAMES; frame += KEY_STEP) {
            // One full swing per loop; the last key repeats the first.
            const float angle = node.bend * std::sin(float(frame) / float(ANIMATION_FRAMES) * 6.28318531f);
            // The position is keyed at the node's neutral height, the same as in the model text,
            // so only the rotation moves.
            AppendFormat(out, "*LOCALPOS %d 0 %g 0\r\n", frame, node.y);
            // With a bend of 30, frame 5 gives 30 * sin(60 degrees) = 25.9808. Four decimals also
            // round away the tiny remainder of the float sine at frames 15 and 30.
            AppendFormat(out, "*LOCALROT %d 0 0 %.4f\r\n", frame, angle);
        }
    }
    return out;
}

std::vector<uint8_t> RigTexture() {
    // Bands across v: cream and leaf green, four of each.
    std::vector<uint8_t> bgra;
    for (int y = 0; y < RIG_TEXTURE_SIZE; ++y) {
        // Bands are 32 / 8 = 4 rows high: rows 0 to 3 are cream, 4 to 7 green. A size below 8
        // would divide by zero here.
        const bool light = (y / (RIG_TEXTURE_SIZE / 8)) % 2 == 0;
        for (int x = 0; x < RIG_TEXTURE_SIZE; ++x) {
            // Blue comes first: cream is red F8, green F0, blue C8.
            const uint8_t texel[4] = {light ? uint8_t(0xC8) : uint8_t(0x30),
                                      light ? uint8_t(0xF0) : uint8_t(0xA0),
                                      light ? uint8_t(0xF8) : uint8_t(0x40), 0xFF};
            bgra.insert(bgra.end(), texel, texel + 4);
        }
    }
    return bgra;
}
