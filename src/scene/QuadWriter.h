// QuadWriter: writes 24-byte vertices (position, colour, one texture coordinate pair) and the six
// indices of quads into a model's storage, in 16-bit or 32-bit indices.
#pragma once

#include <cstdint>
#include <cstring>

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

    QuadWriter(uint8_t* vertexData, uint8_t* indexData, bool wide)
        : vertices(vertexData), indices(indexData), wideIndices(wide) {}

    void Vertex(int i, float x, float y, float z, uint32_t colour, float u, float v) {
        const cVertex vertex{x, y, z, colour, u, v};
        std::memcpy(vertices + static_cast<size_t>(i) * sizeof(cVertex), &vertex, sizeof(vertex));
    }
    void Index(int i, uint32_t value) { WriteIndex(indices, wideIndices, i, value); }
    static void WriteIndex(uint8_t* indices, bool wide, int i, uint32_t value) {
        if (wide) {
            std::memcpy(indices + static_cast<size_t>(i) * 4, &value, 4);
        } else {
            const uint16_t narrow = static_cast<uint16_t>(value);
            std::memcpy(indices + static_cast<size_t>(i) * 2, &narrow, 2);
        }
    }
    // A vertex of format 0: position and colour, 16 bytes.
    static void WritePlainVertex(uint8_t* vertices, int i, float x, float y, float z, uint32_t colour) {
        const float xyz[3] = {x, y, z};
        uint8_t* at = vertices + static_cast<size_t>(i) * 16;
        std::memcpy(at, xyz, sizeof(xyz));
        std::memcpy(at + 12, &colour, 4);
    }
    // Quad k: indices 6k .. 6k + 5 = b, b + 1, b + 2, b + 3, b + 2, b + 1.
    void Quad(int k, uint32_t base) {
        const int i = 6 * k;
        Index(i, base);
        Index(i + 1, base + 1);
        Index(i + 2, base + 2);
        Index(i + 3, base + 3);
        Index(i + 4, base + 2);
        Index(i + 5, base + 1);
    }

private:
    uint8_t* vertices;
    uint8_t* indices;
    bool wideIndices;
};
