// cEntityHandle: a reference to a world entity that its holder does not own. A slot of the world's
// handle table plus the slot's spawn count: once the entity is deleted the handle reads null, and it
// never reads an entity made later in the same slot.
#pragma once

#include <cstdint>

struct cEntityHandle {
    uint32_t slot = 0;
    uint32_t count = 0;  // 0: the null handle

    bool IsNull() const { return count == 0; }
    bool operator==(const cEntityHandle& other) const { return slot == other.slot && count == other.count; }
    bool operator!=(const cEntityHandle& other) const { return !(*this == other); }
};
