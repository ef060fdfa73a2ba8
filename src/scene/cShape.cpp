// cShape: the ear rule.
#include "scene/cShape.h"

#include "scene/EarRule.h"
#include "scene/QuadWriter.h"

cShape::cShape() : color(0xFFFFFFFFu) {
    vertexFormat = 0;
}

// Points skipped by the growth stay at the origin and are corners of the polygon like the others
// until they are set.
void cShape::SetPoint(int i, float x, float y, float z) {
    if (i < 0) {
        return;
    }
    while (points.GetCount() <= i) {
        points.Add(cVector());
    }
    points[i] = cVector(x, y, z);
}

void cShape::Build() {
    vertexFormat = 0;
    ReserveGroups(1);
    const int n = points.GetCount();
    // No triangle is possible, so both counts go to zero and the shape of an earlier Build does
    // not linger.
    if (n < 3) {
        SetUsedVertexCount(0, false);
        SetUsedIndexCount(0, 0, false);
        cModel::Build();
        return;
    }
    SetIndexFormat(QuadWriter::NeedsWideIndices(n) ? 1 : 0);
    SetUsedVertexCount(n, true);
    // Cutting one ear removes one corner, so n corners make n - 2 triangles: 5 points need 9
    // indices.
    SetUsedIndexCount(0, 3 * (n - 2), true);
    const bool wide = indexFormat == 1;
    for (int i = 0; i < n; ++i) {
        QuadWriter::WritePlainVertex(vertexData, i, points[i].x, points[i].y, 0.0f, color);
    }
    int written = 0;
    CutEars(
        n, work, [this](int i) { return points[i].x; }, [this](int i) { return points[i].y; },
        [&](int prev, int cur, int next) {
            // The corners are vertex numbers that match the points one to one; written runs on
            // across the calls, packing the triangles end to end.
            for (const int corner : {prev, cur, next}) {
                QuadWriter::WriteIndex(groups[0].indexData, wide, written++, static_cast<uint32_t>(corner));
            }
        });
    work.Free();
    cModel::Build();
}
