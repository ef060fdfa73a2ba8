// cSlotCollection: indices offset into the slot, vertices copied and placed by the slot model.
#include "scene/cSlotCollection.h"

#include <cstring>

#include "scene/QuadWriter.h"

namespace {

// Packs separate models into one mesh by giving slot a its own fixed stretch of the vertex and
// index buffers. Build refills the slots in turn, and UpdateSlot can refill one alone because no
// stretch overlaps another. Indices are read in the model's own width and written in the
// collection's, but vertices are copied raw, so a slot's model must share the collection's vertex
// layout.
uint32_t ReadIndex(cModel& model, int i) {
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

}  // namespace

void cSlotCollection::Build() {
    for (int i = 0; i < slots.GetCount(); ++i) {
        UpdateSlot(i);
    }
    cModel::Build();
}

void cSlotCollection::UpdateSlot(int a) {
    if (a < 0 || a >= slots.GetCount()) {
        return;
    }
    ReserveGroups(1);
    const int ips = indicesPerSlot;
    const int vps = verticesPerSlot;
    const bool wide = indexFormat == 1;
    // Only what the owner's storage holds is written.
    const int indexRoom = groups[0].indexBytesCapacity / GetIndexSize();
    const int stride = GetStride();
    const int vertexRoom = stride > 0 ? vertexBytesCapacity / stride : 0;
    uint8_t* indices = groups[0].indexData;
    cModel* m = slots[a];
    int n = 0;
    if (m != nullptr) {
        n = m->GetIndexCount(0) < ips ? m->GetIndexCount(0) : ips;
    }
    for (int i = 0; i < ips; ++i) {
        const int at = a * ips + i;
        if (at >= indexRoom) {
            break;
        }
        // Slot 2 with 24 vertices per slot turns index 5 into 53. Positions past the model's own
        // indices get 0, so triangles left from a larger model collapse and draw nothing.
        const uint32_t value = i < n ? ReadIndex(*m, i) + static_cast<uint32_t>(a * vps) : 0u;
        QuadWriter::WriteIndex(indices, wide, at, value);
    }
    if (m == nullptr || stride <= 0) {
        return;
    }
    int count = m->GetVertexBytesUsed() / stride;
    if (count > vps) {
        count = vps;
    }
    // The copy is cut to the room left in the buffer; a slot starting beyond it gets a negative
    // count and stops below.
    if (a * vps + count > vertexRoom) {
        count = vertexRoom - a * vps;
    }
    if (count <= 0) {
        return;
    }
    VerticesChanged();
    uint8_t* target = vertexData + static_cast<size_t>(a) * vps * stride;
    std::memcpy(target, m->ReadVertexData(), static_cast<size_t>(count) * stride);
    const cMatrix& place = m->GetLocalMatrix();
    for (int v = 0; v < count; ++v) {
        uint8_t* at = target + static_cast<size_t>(v) * stride;
        // Only the position at the front of each vertex is transformed; the other bytes stay as
        // copied.
        cVector p;
        std::memcpy(&p, at, sizeof(p));
        p = p * place;
        std::memcpy(at, &p, sizeof(p));
    }
}
