// cSortable: the ordering key every named object carries. An int key and a float key, with a flag
// choosing which one the array sorts compare; layers and widgets draw in ascending key order, the
// key order of the sorted lists is descending.
#pragma once

#include "base/cTracked.h"

class cSortable : public cTracked {
public:
    cSortable() = default;
    explicit cSortable(int value) : key(value) {}

    int GetKey() const { return key; }
    float GetFloatKey() const { return floatKey; }
    bool ComparesFloat() const { return compareFloat; }

    void SetKey(int value) { key = value; }
    // Stores the float key and makes the sorts compare it.
    void SetFloatKey(float value) {
        floatKey = value;
        compareFloat = true;
    }

protected:
    int key = 0;
    float floatKey = 0.0f;
    bool compareFloat = false;  // true: sorts compare floatKey instead of key
};
