// cSlotCollection: draws many small models as one batch, each copied into a fixed-size slot of
// vertices and indices. The owner chooses the vertex and index format and sizes the storage for
// slot count x verticesPerSlot vertices and slot count x indicesPerSlot indices.
#pragma once

#include "base/cArray.h"
#include "render/cModel.h"

class cSlotCollection : public cModel {
public:
    cSlotCollection() = default;

    void Build() override;
    // Refills slot i from its model; an empty slot's indices become 0.
    void UpdateSlot(int i);

    cArray<cModel*> slots;  // not owned; null = empty slot
    int verticesPerSlot = 0;
    int indicesPerSlot = 0;
};
