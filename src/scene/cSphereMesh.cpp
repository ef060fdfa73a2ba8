// cSphereMesh: (rings + 1) x (segments + 1) vertices, two triangles per cell.
#include "scene/cSphereMesh.h"

#include <cmath>

#include "scene/QuadWriter.h"

// Builds a lit sphere as a grid of latitude rings, from the pole at +z down to the one at -z.
// Storage is prepared first, since it fixes the index width that the later writes must use.
// Vertices go in ring by ring, and the index loop relies on that order to find a cell's corners.
// Fewer than one ring or segment gives an empty mesh.
void cSphereMesh::Build() {
    vertexFormat = 4;
    const int s = segments < 1 ? 0 : segments;
    const int r = rings < 1 ? 0 : rings;
    if (s == 0 || r == 0) {
        QuadWriter::PrepareStorage(*this, 0, 0);
        cModel::Build();
        return;
    }
    // Four rings of eight segments take 5 x 9 = 45 vertices and 6 x 4 x 8 = 192 indices.
    const bool wide = QuadWriter::PrepareStorage(*this, static_cast<int64_t>(r + 1) * (s + 1),
                                                 6 * static_cast<int64_t>(r) * s);
    for (int i = 0; i <= r; ++i) {
        const float theta = static_cast<float>(i) * 3.14159274f / static_cast<float>(r);
        // The last column lies where the first does but carries u = 1 instead of 0, so the texture
        // does not run backwards across the seam.
        for (int j = 0; j <= s; ++j) {
            const float phi = static_cast<float>(j) * 6.28318548f / static_cast<float>(s);
            const double st = std::sin(static_cast<double>(theta));
            cVector p(static_cast<float>(radius * st * std::sin(static_cast<double>(phi))),
                      static_cast<float>(-radius * st * std::cos(static_cast<double>(phi))),
                      static_cast<float>(radius * std::cos(static_cast<double>(theta))));
            // The sphere is centred on the origin, so a position's direction is also its normal.
            cVector normal = p;
            normal.Normalize();
            const float position[3] = {p.x, p.y, p.z};
            const float n[3] = {normal.x, normal.y, normal.z};
            QuadWriter::WriteLitVertex(vertexData, j + i * (s + 1), position, n, color,
                                       static_cast<float>(j) / static_cast<float>(s),
                                       static_cast<float>(i) / static_cast<float>(r));
        }
    }
    uint8_t* indices = groups[0].indexData;
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < s; ++j) {
            const uint32_t a = static_cast<uint32_t>(i * (s + 1) + j);
            const uint32_t b = static_cast<uint32_t>((i + 1) * (s + 1) + j);
            // With eight segments, ring 1 and column 2 give a = 11 and b = 20, hence the triangles
            // 11, 20, 12 and 21, 12, 20.
            const uint32_t six[6] = {a, b, a + 1, b + 1, a + 1, b};
            for (int q = 0; q < 6; ++q) {
                QuadWriter::WriteIndex(indices, wide, (j + i * s) * 6 + q, six[q]);
            }
        }
    }
    cModel::Build();
}
