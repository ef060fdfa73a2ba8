// cRadialPoly: rings of vertices and the two triangles between neighbours of adjacent rings.
#include "scene/cRadialPoly.h"

#include <cmath>

#include "scene/QuadWriter.h"

// Starts as a triangle fan with no rings, so this Build yields three centre vertices and no
// triangles. The color set here goes to the centre vertices only; each ring carries its own.
cRadialPoly::cRadialPoly() : sides(3), useSideOffsets(false), color(0x80000000u) {
    vertexFormat = 0;
    Build();
}

// Stores the number without rebuilding. With side offsets on, their list must match the new count,
// so every offset set before is lost: set the sides first, then the offsets.
void cRadialPoly::SetSides(int n) {
    sides = n;
    if (useSideOffsets) {
        ResetSideOffsets();
    }
}

// The steps are relative to the ring before, as Build adds them up: radius steps of 10 and 5 put
// the rings at 10 and 15. A zero ring left by the growth falls on the ring inside it.
void cRadialPoly::SetRing(int i, float radiusStep, float angleStep, uint32_t ringColor) {
    if (i < 0) {
        return;
    }
    while (rings.GetCount() <= i) {
        rings.Add(cRing{0.0f, 0.0f, 0u});
    }
    rings[i] = cRing{radiusStep, angleStep, ringColor};
}

void cRadialPoly::ResetSideOffsets() {
    sideOffsets.SetCount(0);
    for (int i = 0; i < sides; ++i) {
        sideOffsets.Add(cVector());
    }
}

// The first call switches the mode even when i is then refused. From there on, a side without an
// offset of its own sits at the centre.
void cRadialPoly::SetSideOffset(int i, float x, float y, float z) {
    if (!useSideOffsets) {
        useSideOffsets = true;
        ResetSideOffsets();
    }
    if (i < 0 || i >= sides || i >= sideOffsets.GetCount()) {
        return;
    }
    sideOffsets[i] = cVector(x, y, z);
}

void cRadialPoly::Build() {
    vertexFormat = 0;
    ReserveGroups(1);
    const int s = sides > 0 ? sides : 0;
    const int r = rings.GetCount();
    // One block of s vertices for the centre, then one per ring: 3 sides and 2 rings give 9
    // vertices and 36 indices. The centre is repeated per side so that the innermost ring can use
    // the same index pattern as the others. The product is 64 bits wide for the index width check.
    const int64_t vertices = static_cast<int64_t>(s) * (r + 1);
    SetIndexFormat(QuadWriter::NeedsWideIndices(vertices) ? 1 : 0);
    SetUsedVertexCount(static_cast<int>(vertices), true);
    SetUsedIndexCount(0, r * s * 6, true);
    const bool wide = indexFormat == 1;
    for (int n = 0; n < s; ++n) {
        QuadWriter::WritePlainVertex(vertexData, n, 0.0f, 0.0f, 0.0f, color);
    }
    const bool offsets = useSideOffsets && sideOffsets.GetCount() >= s;
    float radius = 0.0f;
    // Half a turn to begin with: a point at (0, radius) turns to (0, -radius), and the sign change
    // on writing puts side 0 at +radius, or at -radius in screen space.
    float angle = 3.14159274f;
    for (int ring = 0; ring < r; ++ring) {
        radius += rings[ring].radiusStep;
        angle += rings[ring].angleStep;
        for (int n = 0; n < s; ++n) {
            cVector point;
            float t = angle;
            if (offsets) {
                // An offset is a position for radius 1, turned by the ring's angle with no angle
                // per side. With no angle steps, (1, 2) at radius 10 is written at about (-10,
                // 20), or (-10, -20) in screen space.
                point = sideOffsets[n] * radius;
            } else {
                point = cVector(0.0f, radius, 0.0f);
                t = angle + static_cast<float>(n) * 6.28318548f / static_cast<float>(s);
            }
            const double c = std::cos(static_cast<double>(t));
            const double sn = std::sin(static_cast<double>(t));
            const float x = static_cast<float>(point.x * c - point.y * sn);
            const float y = static_cast<float>(point.x * sn + point.y * c);
            QuadWriter::WritePlainVertex(vertexData, s * (ring + 1) + n, x, screenSpace ? y : -y, point.z,
                                         rings[ring].color);
            // The modulo joins the last side to the first. For 3 sides, ring 0 and n = 2, the
            // corners are 5, 3, 2 and 0, giving triangles 5 3 2 and 3 0 2 at indices 12 to 17.
            const uint32_t a = static_cast<uint32_t>(s * (ring + 1) + n);
            const uint32_t b = static_cast<uint32_t>(s * (ring + 1) + (n + 1) % s);
            const uint32_t cc = static_cast<uint32_t>(s * ring + n);
            const uint32_t d = static_cast<uint32_t>(s * ring + (n + 1) % s);
            const uint32_t six[6] = {a, b, cc, b, d, cc};
            for (int k = 0; k < 6; ++k) {
                QuadWriter::WriteIndex(groups[0].indexData, wide, (s * ring + n) * 6 + k, six[k]);
            }
        }
    }
    cModel::Build();
}
