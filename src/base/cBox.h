// cBox: an axis-aligned box given by its minimum and maximum corners, used for physics bounds.
#pragma once

#include "base/cVector.h"

class cBox {
public:
    float minX;
    float minY;
    float minZ;
    float maxX;
    float maxY;
    float maxZ;

    constexpr cBox() : minX(0.0f), minY(0.0f), minZ(0.0f), maxX(0.0f), maxY(0.0f), maxZ(0.0f) {}
    constexpr cBox(const cVector& min, const cVector& max)
        : minX(min.x), minY(min.y), minZ(min.z), maxX(max.x), maxY(max.y), maxZ(max.z) {}

    cVector GetMin() const { return cVector(minX, minY, minZ); }
    cVector GetMax() const { return cVector(maxX, maxY, maxZ); }
    float GetWidth() const { return maxX - minX; }
    float GetHeight() const { return maxY - minY; }
    float GetDepth() const { return maxZ - minZ; }

    // Strict comparisons: boxes that only touch are not disjoint.
    static bool IsDisjoint(const cBox& a, const cBox& b) {
        return a.minX > b.maxX || a.maxX < b.minX || a.minY > b.maxY || a.maxY < b.minY || a.minZ > b.maxZ ||
               a.maxZ < b.minZ;
    }
    static bool Intersects(const cBox& a, const cBox& b) { return !IsDisjoint(a, b); }
};

static_assert(sizeof(cBox) == 24);
