// cMatrix: a 4 x 4 float matrix for row vectors, row-major. Rows 0 to 2 are the local X, Y and Z axes,
// row 3 (elements 12 to 14) the translation; affine matrices have elements 3, 7, 11 = 0 and 15 = 1.
// The setters that take matrices write this one and may be given this matrix as an argument.
#pragma once

#include "base/cMatrix3.h"
#include "base/cVector.h"

class cMatrix {
public:
    float m[16];  // row-major: row i is elements 4i to 4i + 3

    constexpr cMatrix()
        : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}

    void SetIdentity() { *this = cMatrix(); }

    cVector GetRow(int row) const { return cVector(m[row * 4], m[row * 4 + 1], m[row * 4 + 2]); }
    cVector GetTranslation() const { return cVector(m[12], m[13], m[14]); }
    void SetTranslation(const cVector& p) {
        m[12] = p.x;
        m[13] = p.y;
        m[14] = p.z;
    }

    // this = a x b, the full 4 x 4 product.
    void Multiply(const cMatrix& a, const cMatrix& b);
    // this = a x b for affine matrices: only the upper 3 x 4 parts are combined (a's translation is
    // transformed by b as a point) and the last column becomes 0, 0, 0, 1.
    void MultiplyAffine(const cMatrix& a, const cMatrix& b);
    // Rows 0 to 2 = r, row 3 = p, element 15 = 1, the rest 0.
    void Compose(const cMatrix3& r, const cVector& p);

    // this = R x this: turns about the matrix's own axis and keeps the translation.
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    // this = this x Rz: turns about the parent's Z axis, translation included.
    void RotateZGlobal(float angle);
    // Writes only the 3 x 3 part: Rx (x) x Ry (y) x Rz (z).
    void SetRotationEuler(float x, float y, float z);
    // An orientation whose Y axis points along direction, with no translation, then rolled about Z.
    void SetLookAt(const cVector& direction, const cVector& up, float roll);
    // Left-handed perspective projection with depth 0..1. Returns false and leaves the matrix as it is
    // when the depth range or the field of view is too small.
    bool SetPerspective(float fovY, float aspect, float zNear, float zFar);
    // Orthographic projection mapping z1 to depth 1 and z2 to depth 0.
    void SetOrtho(float left, float right, float bottom, float top, float z1, float z2);

    // Inverse of a rotation plus translation (the 3 x 3 part must be orthonormal).
    void InvertRigid(const cMatrix& a);
    // General inverse by Gauss-Jordan elimination. There is no singularity check: a singular matrix
    // gives non-finite values.
    void Invert(const cMatrix& a);
};

static_assert(sizeof(cMatrix) == 64);

inline cVector cVector::operator*(const cMatrix& t) const {
    const double vx = x, vy = y, vz = z;
    const float* m = t.m;
    return cVector(static_cast<float>(vx * m[0] + vy * m[4] + vz * m[8] + m[12]),
                   static_cast<float>(vx * m[1] + vy * m[5] + vz * m[9] + m[13]),
                   static_cast<float>(vx * m[2] + vy * m[6] + vz * m[10] + m[14]));
}

inline void cVector::Transform(const cMatrix& t) {
    *this = *this * t;
}
