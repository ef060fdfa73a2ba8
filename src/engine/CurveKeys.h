// CurveKeys: the key list shared by the keyed curves (colour gradient, characteristic): keys at
// ascending x, no two at the same x, found by halving.
#pragma once

#include "base/cArray.h"

// Index of the key at exactly x, else where x would be inserted; -1 without keys.
template <typename Key>
int FindCurveKey(const cArray<Key>& keys, float x) {
    const int count = keys.GetCount();
    if (count == 0) {
        return -1;
    }
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (keys[middle].x == x) {
            return middle;
        }
        if (keys[middle].x < x) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// Replaces the key at exactly key.x, or inserts the key in its place.
template <typename Key>
void SetCurveKey(cArray<Key>& keys, const Key& key) {
    const int i = FindCurveKey(keys, key.x);
    if (i >= 0 && i < keys.GetCount() && keys[i].x == key.x) {
        keys[i] = key;
        return;
    }
    keys.Insert(i < 0 ? 0 : i, key);
}

// The stretch of the curve that x falls in: the keys either side and h, x's place between them
// (0 at from, 1 at to). Before the first key or past the last, both are that end key and h is 0.
// False without keys.
template <typename Key>
bool FindCurveSegment(const cArray<Key>& keys, float x, const Key*& from, const Key*& to, float& h) {
    const int count = keys.GetCount();
    if (count == 0) {
        return false;
    }
    const int i = FindCurveKey(keys, x);
    if (i >= count || i <= 0) {
        from = to = &keys[i >= count ? count - 1 : 0];
        h = 0.0f;
        return true;
    }
    from = &keys[i - 1];
    to = &keys[i];
    h = (x - from->x) / (to->x - from->x);
    return true;
}
