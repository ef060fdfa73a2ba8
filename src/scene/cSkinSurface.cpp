// cSkin: what a loaded mesh's surface tells the renderer: which index groups close a surface wound
// outward, and whether every vertex colour is opaque.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "render/cTexture.h"
#include "scene/cSkin.h"

namespace {

// Works out, from a mesh's vertices and indices, facts that later drawing decisions can rest on.
// ExamineSurface reads the vertex alphas, numbers the corners by place, then tests each group's
// triangles for closure, and has NoteSamplePoints record the texture points of each group along
// the way. SamplesOpaque only reads those records and asks the texture about them. The results are
// a snapshot, so they hold only as long as the vertices and indices they were taken from.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits == 0x80000000u ? 0u : bits;  // -0 is the same corner as +0
}

}  // namespace

void cSkin::ExamineSurface() {
    const int count = GetVertexCount();
    const int stride = GetStride();
    const int indexSize = GetIndexSize();
    // The undeformed positions are preferred, so the answer does not depend on the current pose.
    // They are indexed by drawn vertex number, which is valid only when both counts agree.
    const bool bySource = skinned && GetSourceVertexCount() == count;
    // Starting from count > 0 keeps an empty mesh from passing as opaque.
    opaqueVertices = count > 0;
    nearlyOpaqueVertices = count > 0;
    for (int v = 0; v < count; ++v) {
        const uint8_t alpha = vertexData[v * stride + COLOUR_OFFSET + 3];
        opaqueVertices = opaqueVertices && alpha == 0xFF;
        // Alpha 254 still passes here, while a single vertex at 253 clears both flags for the
        // whole mesh.
        nearlyOpaqueVertices = nearlyOpaqueVertices && alpha >= 0xFE;
    }
    // Corners at one place are one corner: places a 65536th of the mesh's size apart or less are
    // one (a lathed ring ends where it starts, within the rounding of its sine). A skinned mesh's
    // corners must also follow the same bones, or a pose would pull them apart.
    std::vector<std::array<float, 3>> positions(size_t(count > 0 ? count : 0));
    float low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {0.0f, 0.0f, 0.0f};
    for (int v = 0; v < count; ++v) {
        float* p = positions[size_t(v)].data();
        std::memcpy(p,
                    bySource ? sourceVertices[v].position
                             : reinterpret_cast<const float*>(vertexData + v * stride),
                    3 * sizeof(float));
        // Vertex 0 seeds both bounds, so the zeros they start with never widen the box of a mesh
        // lying away from the origin.
        for (int i = 0; i < 3; ++i) {
            low[i] = v == 0 || p[i] < low[i] ? p[i] : low[i];
            high[i] = v == 0 || p[i] > high[i] ? p[i] : high[i];
        }
    }
    const float size = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    // A size that is not finite gives no usable grid step, so every group is marked as not closed.
    if (!std::isfinite(size)) {
        for (int g = 0; g < groups.GetCount(); ++g) {
            groups[g].closed = false;
        }
        return;
    }
    // The welding grid scales with the mesh: a size of 2 gives a step of 1/32768, and offsets of 0
    // and 0.00001 both round to cell 0. A mesh whose corners all share one place has size 0 and
    // takes step 1 to avoid dividing by zero.
    const double step = size > 0.0f ? double(size) / 65536.0 : 1.0;
    using Key = std::array<int64_t, 3 + 2 * cSkinSourceVertex::INFLUENCES>;
    // Corners at one place (welded, or exactly: the twins of a doubled sheet cover each other's
    // pixels at exactly the same depth) and, skinned, with the same bones are one.
    std::map<Key, int> corners, places;
    std::vector<int> corner(positions.size()), place(positions.size());
    for (int v = 0; v < count; ++v) {
        // Influence entries stay zero for a mesh that is not keyed by its source vertices, so
        // there the place alone decides.
        Key welded{}, exact{};
        for (int i = 0; i < 3; ++i) {
            welded[size_t(i)] = std::llround(double(positions[size_t(v)][size_t(i)] - low[i]) / step);
            exact[size_t(i)] = int64_t(Bits(positions[size_t(v)][size_t(i)]));
        }
        if (bySource) {
            const cSkinSourceVertex& source = sourceVertices[v];
            for (int i = 0; i < cSkinSourceVertex::INFLUENCES; ++i) {
                welded[size_t(3 + 2 * i)] = exact[size_t(3 + 2 * i)] = source.influences[i].deformer;
                welded[size_t(4 + 2 * i)] = exact[size_t(4 + 2 * i)] = Bits(source.influences[i].weight);
            }
        }
        // A key seen before returns its first number and a new one takes the next, so keys A, B, A
        // become 0, 1, 0.
        corner[size_t(v)] = corners.emplace(welded, int(corners.size())).first->second;
        place[size_t(v)] = places.emplace(exact, int(places.size())).first->second;
    }
    std::vector<std::array<int, 3>> sheet;
    std::vector<uint64_t> edges;
    samplePoints.SetCount(0);
    sampleRanges.SetCount(0);
    for (int g = 0; g < groups.GetCount(); ++g) {
        cIndexGroup& group = groups[g];
        group.closed = false;
        const int indices = group.indexBytesUsed / indexSize;
        // This runs before any group can be skipped, because sampleRanges must gain exactly one
        // pair per group for the lookup by group number to work.
        NoteSamplePoints(group, indices);
        if (group.indexData == nullptr || indices < 3 || drawAsLines) {
            continue;
        }
        edges.clear();
        sheet.clear();
        double volume = 0.0;  // six times the enclosed volume; positive when wound outward
        bool valid = true;
        for (int t = 0; t + 2 < indices && valid; t += 3) {
            int v[3];
            for (int k = 0; k < 3; ++k) {
                // The index starts at zero because a narrow index fills only its first two bytes,
                // which are the low ones in little-endian order.
                uint32_t index = 0;
                std::memcpy(&index, group.indexData + (t + k) * indexSize, size_t(indexSize));
                valid = valid && int(index) < count;
                // After an index out of range, 0 stands in so that the lookups below stay within
                // the arrays; the triangle is then dropped and the loop ends.
                v[k] = valid ? int(index) : 0;
            }
            const int a = corner[size_t(v[0])], b = corner[size_t(v[1])], c = corner[size_t(v[2])];
            if (!valid || a == b || b == c || a == c) {
                continue;  // draws nothing
            }
            // The triangle by its exact places, turned to start at the least.
            std::array<int, 3> exact = {place[size_t(v[0])], place[size_t(v[1])], place[size_t(v[2])]};
            // Rotation keeps the winding: 7, 3, 5 becomes 3, 5, 7, while the opposite face 7, 5, 3
            // becomes 3, 7, 5. Equal faces therefore compare equal whichever corner they began
            // with.
            std::rotate(exact.begin(), std::min_element(exact.begin(), exact.end()), exact.end());
            sheet.push_back(exact);
            // A directed edge is packed with its start in the high half and its end in the low
            // half, so 2 to 5 and 5 to 2 are different values.
            edges.push_back(uint64_t(a) << 32 | uint32_t(b));
            edges.push_back(uint64_t(b) << 32 | uint32_t(c));
            edges.push_back(uint64_t(c) << 32 | uint32_t(a));
            const std::array<float, 3>& p = positions[size_t(v[0])];
            const std::array<float, 3>& q = positions[size_t(v[1])];
            const std::array<float, 3>& r = positions[size_t(v[2])];
            // Each triangle adds the signed volume of the tetrahedron it forms with the origin.
            // Over a closed surface the parts outside cancel, so the origin may lie anywhere.
            volume += double(p[0]) * (double(q[1]) * r[2] - double(q[2]) * r[1]) +
                      double(p[1]) * (double(q[2]) * r[0] - double(q[0]) * r[2]) +
                      double(p[2]) * (double(q[0]) * r[1] - double(q[1]) * r[0]);
        }
        if (!valid || edges.empty()) {
            continue;
        }
        bool closed = volume > 0.0;
        if (closed) {
            std::sort(edges.begin(), edges.end());
            // Two equal directed edges mean that two triangles run the same way along one edge,
            // which a consistently wound closed surface does not have.
            closed = std::adjacent_find(edges.begin(), edges.end()) == edges.end();
            for (size_t i = 0; i < edges.size() && closed; ++i) {
                // Swapping the halves gives the edge in the other direction. Each edge must find
                // its reverse, or the surface has a border there.
                const uint64_t reverse = edges[i] << 32 | edges[i] >> 32;
                closed = std::binary_search(edges.begin(), edges.end(), reverse);
            }
        }
        // A flat doubled sheet encloses no volume and so fails the test above, which is why this
        // second test also follows a volume of zero or less.
        if (!closed) {
            // A doubled sheet: as many triangles wound one way as the other at each three places.
            std::sort(sheet.begin(), sheet.end());
            auto copies = [&sheet](const std::array<int, 3>& t) {
                const auto range = std::equal_range(sheet.begin(), sheet.end(), t);
                return range.second - range.first;
            };
            closed = true;
            for (size_t i = 0; i < sheet.size() && closed; ++i) {
                const std::array<int, 3>& t = sheet[i];
                // Swapping the last two places reverses the winding and leaves the least place in
                // front, so the reversed triangle is already in the sorted list's form.
                closed = copies(t) == copies({t[0], t[2], t[1]});
            }
        }
        group.closed = closed;
    }
}

// Appends the group's distinct points behind those of earlier groups and records where they start
// and how many there are. One triangle spanning several points, an index out of range or too many
// points makes the group unknown: its pairs are cut off again and -1 is recorded. Index data
// without a whole triangle counts as known with no points.
void cSkin::NoteSamplePoints(const cIndexGroup& group, int indices) {
    const int first = samplePoints.GetCount() / 2;
    const int count = GetVertexCount();
    const int stride = GetStride();
    const int indexSize = GetIndexSize();
    bool known = group.indexData != nullptr;
    for (int t = 0; t + 2 < indices && known; t += 3) {
        // Both coordinates are held as one 64-bit pattern, so points are compared bit for bit,
        // without any tolerance.
        uint64_t uv[3];
        for (int k = 0; k < 3 && known; ++k) {
            uint32_t index = 0;
            std::memcpy(&index, group.indexData + (t + k) * indexSize, size_t(indexSize));
            known = int(index) < count;
            if (known) {
                std::memcpy(&uv[k], vertexData + int(index) * stride + UV_OFFSET, sizeof(uv[k]));
            }
        }
        known = known && uv[0] == uv[1] && uv[1] == uv[2];  // one point: sampled at it alone
        bool kept = false;
        // The search begins at this group's first pair, so a point already kept by another group
        // is stored again and each range stays contiguous.
        for (int p = first; known && p < samplePoints.GetCount() / 2 && !kept; ++p) {
            uint64_t point;
            std::memcpy(&point, &samplePoints[2 * p], sizeof(point));
            kept = point == uv[0];
        }
        if (known && !kept) {
            // The limit is tested before adding: with 64 points kept, another distinct one clears
            // known, and the pair added below is removed after the loop.
            known = samplePoints.GetCount() / 2 - first < SAMPLE_POINTS;
            float pair[2];
            std::memcpy(pair, &uv[0], sizeof(pair));
            samplePoints.Add(pair[0]);
            samplePoints.Add(pair[1]);
        }
    }
    if (!known) {
        samplePoints.SetCount(2 * first);
    }
    sampleRanges.Add(first);
    sampleRanges.Add(known ? samplePoints.GetCount() / 2 - first : -1);
}

bool cSkin::SamplesOpaque(int group, const cTexture& texture) const {
    if (texture.IsOpaque()) {
        return true;
    }
    // Each group owns two entries, so group 3 reads its start at 6 and its count at 7. A group
    // that was not examined or is unknown cannot be vouched for by points.
    if (group < 0 || 2 * group + 1 >= sampleRanges.GetCount() || sampleRanges[2 * group + 1] < 0) {
        return false;
    }
    const int first = sampleRanges[2 * group];
    for (int p = first; p < first + sampleRanges[2 * group + 1]; ++p) {
        if (!texture.IsOpaqueAt(samplePoints[2 * p], samplePoints[2 * p + 1])) {
            return false;
        }
    }
    return true;
}
