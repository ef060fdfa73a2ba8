// Helpers of the particle tests: reading back built vertices and indices.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/cModel.h"
#include "scene/QuadWriter.h"

// The bytes are copied out, so the vertex buffer need not be aligned for cVertex. Nothing checks
// i, which must name a built vertex.
inline QuadWriter::cVertex BuiltVertex(cModel& model, int i) {
    QuadWriter::cVertex v;
    std::memcpy(&v, model.GetVertexData() + static_cast<size_t>(i) * sizeof(v), sizeof(v));
    return v;
}

// Index format 1 holds 4-byte indices; otherwise they are 2 bytes wide and widened here.
inline uint32_t BuiltIndex(cModel& model, int i) {
    const uint8_t* data = model.GetIndexData(0);
    if (model.GetIndexFormat() == 1) {
        uint32_t value;
        std::memcpy(&value, data + static_cast<size_t>(i) * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, data + static_cast<size_t>(i) * 2, 2);
    return value;
}
