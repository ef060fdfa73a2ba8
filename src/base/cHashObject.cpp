// cHashObject: the name hash, computed on demand.
#include "base/cHashObject.h"

#include "base/cHashTable.h"

uint32_t cHashObject::GetHash() {
    if (stale) {
        hash = cHashTable::Hash(name);
    }
    return hash;
}
