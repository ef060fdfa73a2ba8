// cpPoint: the point shape of the camera. It knows no test of its own: spheres test it.
#pragma once

#include "scene/cPhysicsEntity.h"

class cpPoint : public cPhysicsEntity {
public:
    cpPoint() { shapeName = "Point"; }

    void ComputeBoundingSphere() override { radius = 0.0f; }
    void ComputeInertia() override { inertia.SetIdentity(); }
};
