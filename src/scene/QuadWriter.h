// QuadWriter: writes 24-byte vertices (position, colour, one texture coordinate pair) and the six
// indices of quads into a model's storage, in 16-bit or 32-bit indices.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/cModel.h"

class QuadWriter {
public:
    static constexpr int64_t MAX_NARROW_VERTICES = 65536;  // 16-bit indices reach vertex 65,535

    struct cVertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    static_assert(sizeof(cVertex) == 24);

    static bool NeedsWideIndices(int64_t vertices) { return vertices > MAX_NARROW_VERTICES; }
    // Chooses the index size for the vertex count (32-bit past what 16 bits reach), grows the
    // storage when it is short and sets the used sizes; returns whether indices are 32-bit.
    static bool PrepareStorage(cModel& model, int64_t vertices, int64_t indices) {
        model.ReserveGroups(1);
        model.SetIndexFormat(NeedsWideIndices(vertices) ? 1 : 0);
        model.SetUsedVertexCount(static_cast<int>(vertices), true);
        model.SetUsedIndexCount(0, static_cast<int>(indices), true);
        return model.GetIndexFormat() == 1;
    }

    QuadWriter(uint8_t* vertexData, uint8_t* indexData, bool wide)
        : vertices(vertexData), indices(indexData), wideIndices(wide) {}

    void Vertex(int i, float x, float y, float z, uint32_t colour, float u, float v) {
        const cVertex vertex{x, y, z, colour, u, v};
        std::memcpy(vertices + static_cast<size_t>(i) * sizeof(cVertex), &vertex, sizeof(vertex));
    }
    // The four vertices of quad k, to be written in place: field by field straight into the storage
    // (a quad built on the stack and copied over costs a stalled load per vertex).
    cVertex* QuadVertices(int k) { return reinterpret_cast<cVertex*>(vertices) + static_cast<size_t>(k) * 4; }
    void Index(int i, uint32_t value) { WriteIndex(indices, wideIndices, i, value); }
    static void WriteIndex(uint8_t* indices, bool wide, int i, uint32_t value) {
        if (wide) {
            std::memcpy(indices + static_cast<size_t>(i) * 4, &value, 4);
        } else {
            const uint16_t narrow = static_cast<uint16_t>(value);
            std::memcpy(indices + static_cast<size_t>(i) * 2, &narrow, 2);
        }
    }
    // A vertex of format 4: position, normal, colour and one texture coordinate pair, 36 bytes.
    static void WriteLitVertex(uint8_t* vertices, int i, const float position[3], const float normal[3],
                               uint32_t colour, float u, float v) {
        uint8_t* at = vertices + static_cast<size_t>(i) * 36;
        std::memcpy(at, position, 12);
        std::memcpy(at + 12, normal, 12);
        std::memcpy(at + 24, &colour, 4);
        std::memcpy(at + 28, &u, 4);
        std::memcpy(at + 32, &v, 4);
    }
    // A vertex of format 0: position and colour, 16 bytes.
    static void WritePlainVertex(uint8_t* vertices, int i, float x, float y, float z, uint32_t colour) {
        const float xyz[3] = {x, y, z};
        uint8_t* at = vertices + static_cast<size_t>(i) * 16;
        std::memcpy(at, xyz, sizeof(xyz));
        std::memcpy(at + 12, &colour, 4);
    }
    // Quads [first, end), each quad k reading its own four vertices from 4k: one pass with the index
    // size chosen once.
    static void WriteQuadIndices(uint8_t* indices, bool wide, int first, int end) {
        if (wide) {
            QuadIndices(reinterpret_cast<uint32_t*>(indices), first, end);
        } else {
            QuadIndices(reinterpret_cast<uint16_t*>(indices), first, end);
        }
    }
    // Quad k: indices 6k .. 6k + 5 = b, b + 1, b + 2, b + 3, b + 2, b + 1.
    void Quad(int k, uint32_t base) {
        const int i = 6 * k;
        if (!wideIndices) {
            const uint16_t b = static_cast<uint16_t>(base);
            const uint16_t six[6] = {b,
                                     static_cast<uint16_t>(b + 1),
                                     static_cast<uint16_t>(b + 2),
                                     static_cast<uint16_t>(b + 3),
                                     static_cast<uint16_t>(b + 2),
                                     static_cast<uint16_t>(b + 1)};
            std::memcpy(indices + static_cast<size_t>(i) * 2, six, sizeof(six));
            return;
        }
        Index(i, base);
        Index(i + 1, base + 1);
        Index(i + 2, base + 2);
        Index(i + 3, base + 3);
        Index(i + 4, base + 2);
        Index(i + 5, base + 1);
    }

private:
    template <typename Index>
    static void QuadIndices(Index* out, int first, int end) {
        for (int k = first; k < end; ++k) {
            const Index b = static_cast<Index>(4 * k);
            Index* six = out + static_cast<size_t>(k) * 6;
            six[0] = b;
            six[1] = static_cast<Index>(b + 1);
            six[2] = static_cast<Index>(b + 2);
            six[3] = static_cast<Index>(b + 3);
            six[4] = static_cast<Index>(b + 2);
            six[5] = static_cast<Index>(b + 1);
        }
    }

    uint8_t* vertices;
    uint8_t* indices;
    bool wideIndices;
};
