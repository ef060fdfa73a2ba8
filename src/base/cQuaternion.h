// cQuaternion: a rotation as w, x, y, z (w first), turned into a rotation matrix where it is used.
#pragma once

#include "base/cMatrix3.h"
#include "base/cVector.h"

class cQuaternion {
public:
    float w;
    float x;
    float y;
    float z;

    constexpr cQuaternion() : w(1.0f), x(0.0f), y(0.0f), z(0.0f) {}
    constexpr cQuaternion(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}

    // w = cos (angle / 2), (x, y, z) = sin (angle / 2) x axis; the axis is taken as given.
    static cQuaternion FromAxisAngle(const cVector& axis, float angle) {
        const float s = Sin(angle * 0.5f);
        return cQuaternion(Cos(angle * 0.5f), s * axis.x, s * axis.y, s * axis.z);
    }

    // The rotation matrix; the quaternion need not be of unit length (it is scaled by 2 / |q|^2).
    cMatrix3 ToMatrix() const {
        const double qw = w, qx = x, qy = y, qz = z;
        const double s = 2.0 / (qw * qw + qx * qx + qy * qy + qz * qz);
        cMatrix3 r;
        r.m[0] = static_cast<float>(1.0 - s * (qy * qy + qz * qz));
        r.m[1] = static_cast<float>(s * (qx * qy + qw * qz));
        r.m[2] = static_cast<float>(s * (qx * qz - qw * qy));
        r.m[3] = static_cast<float>(s * (qx * qy - qw * qz));
        r.m[4] = static_cast<float>(1.0 - s * (qx * qx + qz * qz));
        r.m[5] = static_cast<float>(s * (qy * qz + qw * qx));
        r.m[6] = static_cast<float>(s * (qx * qz + qw * qy));
        r.m[7] = static_cast<float>(s * (qy * qz - qw * qx));
        r.m[8] = static_cast<float>(1.0 - s * (qx * qx + qy * qy));
        return r;
    }
};

static_assert(sizeof(cQuaternion) == 16);
