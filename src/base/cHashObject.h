// cHashObject: a named object filed in a cHashTable, carrying the hash of its name.
#pragma once

#include <cstdint>

#include "base/cSearchable.h"
#include "base/cString.h"

class cHashObject : public cSearchable {
public:
    cHashObject() = default;

    // While stale is set (it always is: nothing clears it) the hash is computed from the current
    // name on every call, so a renamed object never answers with an old hash.
    uint32_t GetHash();
    // A copy of the name. Note that it hides the sortable int key of the same name.
    cString GetKey() const { return name; }

private:
    uint32_t hash = 0;  // hash of the name as last computed
    bool stale = true;  // the hash must be computed again before use
};
