// cSkinShape: the polygon's vertices and its triangles by the ear rule.
#include "scene/cSkinShape.h"

#include <cstring>

namespace {

struct cFlatVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(cFlatVertex) == 16);

}  // namespace

void cSkinShape::Build() {
    vertexFormat = 0;
    indexFormat = 0;
    dirty = false;
    const int n = sourceVertices.GetCount();
    // The 16-bit indices reach 65,535 vertices at most.
    if (n < 3 || n > 65536) {
        SetUsedVertexCount(0, false);
        SetUsedIndexCount(0, 0, false);
        return;
    }
    SetUsedVertexCount(n, true);
    SetUsedIndexCount(0, 3 * (n - 2), true);
    uint8_t* vertices = GetVertexData();
    uint16_t* indices = reinterpret_cast<uint16_t*>(GetIndexData(0));
    if (!vertices || !indices) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        const cFlatVertex v{sourceVertices[i].position[0], sourceVertices[i].position[1], 0.0f, 0xFFFFFFFFu};
        std::memcpy(vertices + i * sizeof(cFlatVertex), &v, sizeof(v));
    }
    work.SetCount(0);
    for (int i = 0; i < n; ++i) {
        work.Add(i);
    }
    int emitted = 0;
    while (work.GetCount() >= 3) {
        const int m = work.GetCount();
        for (int k = 0; k < m; ++k) {
            const int prev = work[k == 0 ? m - 1 : k - 1];
            const int cur = work[k];
            const int next = work[k == m - 1 ? 0 : k + 1];
            const float* p = sourceVertices[prev].position;
            const float* c = sourceVertices[cur].position;
            const float* nx = sourceVertices[next].position;
            const float turn = (nx[1] - c[1]) * (p[0] - c[0]) - (p[1] - c[1]) * (nx[0] - c[0]);
            if (turn <= 0.0f || k == m - 1) {
                indices[emitted++] = static_cast<uint16_t>(prev);
                indices[emitted++] = static_cast<uint16_t>(cur);
                indices[emitted++] = static_cast<uint16_t>(next);
                work.Remove(k);
                break;
            }
        }
    }
    work.SetCount(0);
    work.Free();
}
