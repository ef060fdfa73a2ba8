// cRectangle: four vertices of format 1 and the two triangles 0 1 2 and 3 2 1.
#include "render/cRectangle.h"

#include <cstring>

namespace {

// Builds the quad's geometry from the size and corner colours stored by the setters. Build writes
// straight into the storage inherited from cModel, growing a block only when it is too small, so
// repeated builds reuse it. A changed size or colour reaches the vertices only when Build runs
// again.
constexpr int VERTEX_FORMAT = 1;  // position, diffuse, one texture coordinate set
constexpr int VERTICES = 4;
constexpr int INDICES = 6;

struct cRectangleVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// Build copies these structs as raw bytes, so padding would shift every vertex after the first.
static_assert(sizeof(cRectangleVertex) == 24);

}  // namespace

cRectangle::cRectangle()
    : cornerColors{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, width(0.0f), height(0.0f) {}

void cRectangle::SetCornerColors(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                                 uint32_t bottomRight) {
    cornerColors[TOP_LEFT] = topLeft;
    cornerColors[TOP_RIGHT] = topRight;
    cornerColors[BOTTOM_LEFT] = bottomLeft;
    cornerColors[BOTTOM_RIGHT] = bottomRight;
}

void cRectangle::Build() {
    // The vertices are rewritten in place without GetVertexData, so the cached bounds have to be
    // dropped here.
    VerticesChanged();
    vertexFormat = VERTEX_FORMAT;
    ReserveGroups(1);
    // A flat quad draws nothing: the used sizes go to zero while the blocks stay for a later
    // build.
    if (width == 0.0f || height == 0.0f) {
        vertexBytesUsed = 0;
        groups[0].indexBytesUsed = 0;
        cModel::Build();
        return;
    }
    const int vertexBytes = VERTICES * static_cast<int>(sizeof(cRectangleVertex));
    if (vertexBytesCapacity < vertexBytes) {
        SetVertexCount(VERTICES);
    }
    // Capped at the capacity, so the copy below can't run past the block if it is still smaller
    // than the 96 bytes wanted.
    vertexBytesUsed = vertexBytes < vertexBytesCapacity ? vertexBytes : vertexBytesCapacity;
    if (groups[0].indexBytesCapacity < INDICES * GetIndexSize()) {
        SetIndexCount(0, INDICES);
    }
    const int indexBytes = INDICES * GetIndexSize();
    groups[0].indexBytesUsed =
        indexBytes < groups[0].indexBytesCapacity ? indexBytes : groups[0].indexBytesCapacity;

    const cRectangleVertex vertices[VERTICES] = {
        {0.0f, 0.0f, 0.0f, cornerColors[TOP_LEFT], 0.0f, 0.0f},
        {width, 0.0f, 0.0f, cornerColors[TOP_RIGHT], 1.0f, 0.0f},
        {0.0f, height, 0.0f, cornerColors[BOTTOM_LEFT], 0.0f, 1.0f},
        {width, height, 0.0f, cornerColors[BOTTOM_RIGHT], 1.0f, 1.0f},
    };
    std::memcpy(vertexData, vertices, static_cast<size_t>(vertexBytesUsed));
    // In the model's index size: 16-bit values in a 32-bit group would leave half of it unwritten.
    const uint16_t indices[INDICES] = {0, 1, 2, 3, 2, 1};
    const int count = groups[0].indexBytesUsed / GetIndexSize();
    for (int i = 0; i < count; ++i) {
        if (indexFormat == 1) {
            const uint32_t wide = indices[i];
            std::memcpy(groups[0].indexData + i * 4, &wide, sizeof(wide));
        } else {
            std::memcpy(groups[0].indexData + i * 2, &indices[i], sizeof(indices[i]));
        }
    }
    // Clears dirty, as the early return above does too.
    cModel::Build();
}
