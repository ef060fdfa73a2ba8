// Geometry: the small vector and rotation types of the model generator. Authoring axes: x right,
// y forward (where a model faces), z up; the writers turn them into the file axes.
#pragma once

#include <cmath>

constexpr float PI_F = 3.14159265f;

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 Mul(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}

// A rotation as three rows; a point turns as p.x * row0 + p.y * row1 + p.z * row2.
struct Turn {
    Vec3 r0{1, 0, 0};
    Vec3 r1{0, 1, 0};
    Vec3 r2{0, 0, 1};

    Vec3 Apply(Vec3 p) const { return r0 * p.x + r1 * p.y + r2 * p.z; }
    // This turn followed by another.
    Turn Then(const Turn& next) const { return {next.Apply(r0), next.Apply(r1), next.Apply(r2)}; }
};

// Right-handed turns about the authoring axes, angles in degrees.
inline Turn AboutX(float degrees) {
    const float a = degrees * PI_F / 180.0f;
    return {{1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}};
}
inline Turn AboutY(float degrees) {
    const float a = degrees * PI_F / 180.0f;
    return {{std::cos(a), 0, -std::sin(a)}, {0, 1, 0}, {std::sin(a), 0, std::cos(a)}};
}
inline Turn AboutZ(float degrees) {
    const float a = degrees * PI_F / 180.0f;
    return {{std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}};
}

// Where a primitive goes: scaled, then turned, then moved.
struct Place {
    Vec3 at;
    Vec3 size{1, 1, 1};
    Turn turn;

    Vec3 Apply(Vec3 p) const { return turn.Apply(Mul(p, size)) + at; }
};

inline Place At(Vec3 at, Vec3 size = {1, 1, 1}) {
    return {at, size, Turn()};
}
inline Place At(Vec3 at, Vec3 size, const Turn& turn) {
    return {at, size, turn};
}
