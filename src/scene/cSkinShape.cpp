// cSkinShape: the polygon's vertices and its triangles by the ear rule.
#include "scene/cSkinShape.h"

#include "scene/EarRule.h"
#include "scene/QuadWriter.h"

// Turns the source outline into a flat, white, unlit mesh at z 0, using x and y alone and leaving
// bones and weights out of it. The counts are set first because they provide the storage that the
// vertex loop and the ear cutter then write into. An outline of n points always reserves n - 2
// triangles, so five points take nine indices.
void cSkinShape::Build() {
    vertexFormat = 0;
    indexFormat = 0;
    dirty = false;
    const int n = sourceVertices.GetCount();
    // The 16-bit indices reach 65,535 vertices at most.
    if (n < 3 || n > QuadWriter::MAX_NARROW_VERTICES) {
        SetUsedVertexCount(0, false);
        SetUsedIndexCount(0, 0, false);
        return;
    }
    SetUsedVertexCount(n, true);
    SetUsedIndexCount(0, 3 * (n - 2), true);
    uint8_t* vertices = GetVertexData();
    uint16_t* indices = reinterpret_cast<uint16_t*>(GetIndexData(0));
    // Without both buffers nothing is written, and the counts set above stay as they are.
    if (!vertices || !indices) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        QuadWriter::WritePlainVertex(vertices, i, sourceVertices[i].position[0],
                                     sourceVertices[i].position[1], 0.0f, 0xFFFFFFFFu);
    }
    int emitted = 0;
    CutEars(
        n, work, [this](int i) { return sourceVertices[i].position[0]; },
        [this](int i) { return sourceVertices[i].position[1]; },
        [&](int prev, int cur, int next) {
            indices[emitted++] = static_cast<uint16_t>(prev);
            indices[emitted++] = static_cast<uint16_t>(cur);
            indices[emitted++] = static_cast<uint16_t>(next);
        });
    // The scratch list is needed only during the cut, so its memory is given back after each
    // build.
    work.SetCount(0);
    work.Free();
}
