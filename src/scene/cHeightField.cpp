// cHeightField: the mesh rows and columns read the map where the scroll puts them.
#include "scene/cHeightField.h"

#include <cmath>

#include "scene/QuadWriter.h"

namespace {

// Into 0 .. size - 1 by whole sizes (size > 0).
int WrapCell(int64_t v, int size) {
    // The remainder takes the sign of v: -1 with size 8 gives -1, which the added size turns into
    // 7.
    int64_t r = v % size;
    if (r < 0) {
        r += size;
    }
    return static_cast<int>(r);
}

// trunc() as an int, 0 for what an int cannot hold.
int64_t Trunc(float v) {
    // The range is tested before the cast, because converting a NaN or an oversized float to an
    // integer is undefined.
    return std::isfinite(v) && std::fabs(v) < 1e15f ? static_cast<int64_t>(v) : 0;
}

}  // namespace

void cHeightField::Build() {
    vertexFormat = 1;
    // Without a map there is nothing to wrap into.
    if (heights == nullptr || mapWidth <= 0 || mapHeight <= 0 || columns < 1 || rows < 1) {
        cModel::Build();
        return;
    }
    // Neighbouring cells share vertices: 3 rows by 3 columns need 9 vertices and 4 cells of 6
    // indices, 24.
    const bool wide = QuadWriter::PrepareStorage(*this, static_cast<int64_t>(columns) * rows,
                                                 6 * static_cast<int64_t>(rows - 1) * (columns - 1));
    float a = alpha * 255.0f;
    // A NaN alpha fails the first comparison and ends as 0.
    a = a > 0.0f ? (a < 255.0f ? a : 255.0f) : 0.0f;
    const uint32_t colour = static_cast<uint32_t>(a) << 24 | 0x00FFFFFFu;
    const int64_t tFirst = Trunc(-scrollY / cellSize);
    const int64_t tEnd = Trunc(static_cast<float>(rows) - scrollY / cellSize);
    const int64_t aFirst = Trunc(-scrollX / cellSize);
    const int64_t aEnd = Trunc(static_cast<float>(columns) - scrollX / cellSize);
    QuadWriter writer(vertexData, groups[0].indexData, wide);
    int i = 0;
    // t and c count map cells while i and j count mesh vertices; the limits on i and j keep the
    // writes inside the prepared storage.
    for (int64_t t = tFirst; t < tEnd && i < rows; ++t, ++i) {
        // Unscrolled, the mesh middle lies on the map middle: mapHeight 64 and rows 16 start at
        // map row 24. At t = -30 the sum is -6, which wraps to row 58.
        const int mapRow = WrapCell(mapHeight / 2 - rows / 2 + t, mapHeight);
        int j = 0;
        for (int64_t c = aFirst; c < aEnd && j < columns; ++c, ++j) {
            const int mapColumn = WrapCell(mapWidth / 2 - columns / 2 + c, mapWidth);
            const float h = heights[static_cast<size_t>(mapRow) * mapWidth + mapColumn];
            // The height is a fraction of the map's whole width and goes to negative z, which is
            // up: h = 0.1 with 64 columns of size 10 gives z = -64. The texture coordinates use
            // the unwrapped cell, so they run on evenly across the map's seam.
            writer.Vertex(j + i * columns, static_cast<float>(c - columns / 2) * cellSize,
                          static_cast<float>(t - rows / 2) * cellSize,
                          -h * cellSize * static_cast<float>(mapWidth), colour,
                          static_cast<float>(mapWidth / 2 + c - columns / 2) / static_cast<float>(mapWidth),
                          static_cast<float>(mapHeight / 2 + t - rows / 2) / static_cast<float>(mapHeight));
        }
    }
    for (int r = 0; r + 1 < rows; ++r) {
        for (int j = 0; j + 1 < columns; ++j) {
            const uint32_t va = static_cast<uint32_t>(j + r * columns);
            const uint32_t vb = va + static_cast<uint32_t>(columns);
            // Both triangles wind the same way and share the edge from vb to va + 1. With 3
            // columns the first cell gives 0, 3, 1 and 4, 1, 3.
            const uint32_t six[6] = {va, vb, va + 1, vb + 1, va + 1, vb};
            for (int q = 0; q < 6; ++q) {
                writer.Index((j + r * (columns - 1)) * 6 + q, six[q]);
            }
        }
    }
    cModel::Build();
}
