// cMatrix3: a rotation of nine floats, row-major; the rows are the rotated X, Y and Z axes.
#pragma once

#include "base/cVector.h"

class cMatrix3 {
public:
    float m[9];  // row-major: row i is elements 3i to 3i + 2

    constexpr cMatrix3() : m{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}
    constexpr cMatrix3(const cVector& row0, const cVector& row1, const cVector& row2)
        : m{row0.x, row0.y, row0.z, row1.x, row1.y, row1.z, row2.x, row2.y, row2.z} {}

    cVector GetRow(int row) const { return cVector(m[row * 3], m[row * 3 + 1], m[row * 3 + 2]); }
};

static_assert(sizeof(cMatrix3) == 36);

inline cVector cVector::operator*(const cMatrix3& r) const {
    const double vx = x, vy = y, vz = z;
    return cVector(static_cast<float>(vx * r.m[0] + vy * r.m[3] + vz * r.m[6]),
                   static_cast<float>(vx * r.m[1] + vy * r.m[4] + vz * r.m[7]),
                   static_cast<float>(vx * r.m[2] + vy * r.m[5] + vz * r.m[8]));
}
