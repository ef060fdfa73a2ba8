// cGrid: four runs of vertices joined as line pairs.
#include "scene/cGrid.h"

#include "scene/QuadWriter.h"

// Builds a flat square grid of lines at z = 0, centred on the origin. Build lays out four vertex
// runs, the two ends of the lines along y and then of those along x, and the indices join the runs
// in pairs.
cGrid::cGrid() {
    drawAsLines = true;
    Build();
}

void cGrid::Build() {
    vertexFormat = 0;
    // Both come from the world scripts' properties.
    const int n = size < 0 ? 0 : (size > MAX_SIZE ? MAX_SIZE : size);
    // A 0 would make the remainder below divide by zero.
    const int every = highlightEvery < 1 ? 1 : highlightEvery;
    // Four runs of 2n + 1 vertices, each vertex indexed once: n = 25 gives 204 of both.
    const int64_t count = 8 * static_cast<int64_t>(n) + 4;
    const bool wide = QuadWriter::PrepareStorage(*this, count, count);
    const int run = 2 * n + 1;
    const float s = spacing;
    const float edge = static_cast<float>(n) * s;
    for (int k = 0; k < run; ++k) {
        const float c = static_cast<float>(k) * s - edge;
        // k - n is 0 on the centre line, so highlights fall alike on both sides.
        const uint32_t colour = (k - n) % every == 0 ? colorHighlight : color;
        QuadWriter::WritePlainVertex(vertexData, k, c, -edge, 0.0f, colour);
        QuadWriter::WritePlainVertex(vertexData, run + k, c, edge, 0.0f, colour);
        QuadWriter::WritePlainVertex(vertexData, 2 * run + k, -edge, c, 0.0f, colour);
        QuadWriter::WritePlainVertex(vertexData, 3 * run + k, edge, c, 0.0f, colour);
    }
    uint8_t* indices = groups[0].indexData;
    for (int k = 0; k < run; ++k) {
        QuadWriter::WriteIndex(indices, wide, 2 * k, static_cast<uint32_t>(k));
        QuadWriter::WriteIndex(indices, wide, 2 * k + 1, static_cast<uint32_t>(run + k));
        QuadWriter::WriteIndex(indices, wide, 2 * run + 2 * k, static_cast<uint32_t>(2 * run + k));
        QuadWriter::WriteIndex(indices, wide, 2 * run + 2 * k + 1, static_cast<uint32_t>(3 * run + k));
    }
    cModel::Build();
}
