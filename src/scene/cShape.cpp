// cShape: the ear rule.
#include "scene/cShape.h"

#include "scene/QuadWriter.h"

cShape::cShape() : color(0xFFFFFFFFu) {
    vertexFormat = 0;
}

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
    if (n < 3) {
        SetUsedVertexCount(0, false);
        SetUsedIndexCount(0, 0, false);
        cModel::Build();
        return;
    }
    SetIndexFormat(QuadWriter::NeedsWideIndices(n) ? 1 : 0);
    SetUsedVertexCount(n, true);
    SetUsedIndexCount(0, 3 * (n - 2), true);
    const bool wide = indexFormat == 1;
    for (int i = 0; i < n; ++i) {
        QuadWriter::WritePlainVertex(vertexData, i, points[i].x, points[i].y, 0.0f, color);
    }
    work.SetCount(0);
    for (int i = 0; i < n; ++i) {
        work.Add(i);
    }
    int written = 0;
    while (work.GetCount() >= 3) {
        const int m = work.GetCount();
        for (int k = 0; k < m; ++k) {
            const int prev = work[k == 0 ? m - 1 : k - 1];
            const int cur = work[k];
            const int next = work[k == m - 1 ? 0 : k + 1];
            const cVector& p = points[prev];
            const cVector& c = points[cur];
            const cVector& q = points[next];
            const float turn = (q.y - c.y) * (p.x - c.x) - (p.y - c.y) * (q.x - c.x);
            if (turn <= 0.0f || k == m - 1) {
                QuadWriter::WriteIndex(groups[0].indexData, wide, written++, static_cast<uint32_t>(prev));
                QuadWriter::WriteIndex(groups[0].indexData, wide, written++, static_cast<uint32_t>(cur));
                QuadWriter::WriteIndex(groups[0].indexData, wide, written++, static_cast<uint32_t>(next));
                work.Remove(k);
                break;
            }
        }
    }
    work.Free();
    cModel::Build();
}
