// cTube: pairs of vertices round the axis, two triangles between neighbouring pairs.
#include "scene/cTube.h"

#include "base/cQuaternion.h"
#include "scene/QuadWriter.h"

// Sweeps a radius vector round the tube's axis and writes one vertex at each end for every step.
// The ends are left open, and fewer than one segment gives an empty mesh. One pair more than there
// are segments is written, so the seam has its own texture coordinates.
void cTube::Build() {
    vertexFormat = 4;
    const int s = segments < 1 ? 0 : segments;
    if (s == 0) {
        QuadWriter::PrepareStorage(*this, 0, 0);
        cModel::Build();
        return;
    }
    const bool wide =
        QuadWriter::PrepareStorage(*this, 2 * static_cast<int64_t>(s + 1), 6 * static_cast<int64_t>(s));
    // The z difference is dropped, which keeps the axis at right angles to the radius vector along
    // z; turning that vector then draws a full circle.
    cVector axis(start.x - end.x, start.y - end.y, 0.0f);
    axis.Normalize();
    for (int u = 0; u <= s; ++u) {
        const float theta = 6.28318548f / static_cast<float>(s) * static_cast<float>(u);
        const cVector r = cVector(0.0f, 0.0f, radius) * cQuaternion::FromAxisAngle(axis, theta).ToMatrix();
        cVector normal = r;
        normal.Normalize();
        const float n[3] = {normal.x, normal.y, normal.z};
        // Flipping runs u from 0 to -1 instead of 0 to 1, which mirrors the texture round the
        // tube.
        const float tu = (flipU ? -1.0f : 1.0f) * static_cast<float>(u) / static_cast<float>(s);
        const float a[3] = {start.x + r.x, start.y + r.y, start.z + r.z};
        const float b[3] = {end.x + r.x, end.y + r.y, end.z + r.z};
        QuadWriter::WriteLitVertex(vertexData, 2 * u, a, n, color, tu, 0.0f);
        QuadWriter::WriteLitVertex(vertexData, 2 * u + 1, b, n, color, tu, 1.0f);
    }
    uint8_t* indices = groups[0].indexData;
    for (int i = 0; i < s; ++i) {
        const uint32_t v = 2u * static_cast<uint32_t>(i);
        // Even numbers lie at the start and odd ones at the end, so segment 1 uses 2, 3, 4 and 3,
        // 5, 4.
        const uint32_t six[6] = {v, v + 1, v + 2, v + 1, v + 3, v + 2};
        for (int q = 0; q < 6; ++q) {
            QuadWriter::WriteIndex(indices, wide, 6 * i + q, six[q]);
        }
    }
    cModel::Build();
}
