// cVector: a point, direction or momentum of three floats. Vectors are rows multiplied on the left of
// a matrix (world = local x parent). Sums of products are formed in double and stored as float.
#pragma once

#include "base/MathUtil.h"

class cMatrix;
class cMatrix3;

class cVector {
public:
    float x;
    float y;
    float z;

    constexpr cVector() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr cVector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    cVector operator+(const cVector& o) const { return cVector(x + o.x, y + o.y, z + o.z); }
    cVector operator-(const cVector& o) const { return cVector(x - o.x, y - o.y, z - o.z); }
    cVector operator-() const { return cVector(-x, -y, -z); }
    cVector operator*(float s) const { return cVector(x * s, y * s, z * s); }
    cVector operator/(float s) const {
        const double d = s;
        return cVector(static_cast<float>(x / d), static_cast<float>(y / d), static_cast<float>(z / d));
    }
    cVector& operator+=(const cVector& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    cVector& operator-=(const cVector& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    cVector& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    float Dot(const cVector& o) const {
        return static_cast<float>(static_cast<double>(x) * o.x + static_cast<double>(y) * o.y +
                                  static_cast<double>(z) * o.z);
    }
    // this x o, right-handed component rule.
    cVector Cross(const cVector& o) const {
        return cVector(static_cast<float>(static_cast<double>(y) * o.z - static_cast<double>(z) * o.y),
                       static_cast<float>(static_cast<double>(z) * o.x - static_cast<double>(x) * o.z),
                       static_cast<float>(static_cast<double>(x) * o.y - static_cast<double>(y) * o.x));
    }

    float LengthSquared() const { return static_cast<float>(SumOfSquares()); }
    float Length() const { return static_cast<float>(std::sqrt(SumOfSquares())); }
    float DistanceSquared(const cVector& o) const {
        const double dx = static_cast<double>(x) - o.x;
        const double dy = static_cast<double>(y) - o.y;
        const double dz = static_cast<double>(z) - o.z;
        return static_cast<float>(dx * dx + dy * dy + dz * dz);
    }
    // True for +0 and -0 alike.
    bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

    // Scales to length 1; a vector of length 0 stays as it is.
    void Normalize() {
        const float length = Length();
        if (length == 0.0f) {
            return;
        }
        Scale(1.0 / length);
    }
    // Scales to the given length. The vector must not be zero (the result is then not finite).
    void SetLength(float length) { Scale(static_cast<double>(length) / Length()); }

    // The point transformed by m, translation row included. Defined in cMatrix.h.
    cVector operator*(const cMatrix& m) const;
    void Transform(const cMatrix& m);
    // The vector turned by a rotation. Defined in cMatrix3.h.
    cVector operator*(const cMatrix3& r) const;

private:
    double SumOfSquares() const {
        return static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
    }
    void Scale(double s) {
        x = static_cast<float>(x * s);
        y = static_cast<float>(y * s);
        z = static_cast<float>(z * s);
    }
};

inline cVector operator*(float s, const cVector& v) {
    return v * s;
}

static_assert(sizeof(cVector) == 12);
