// cpPlane: the unbounded plane of the ground grid, facing the negated third axis of its world
// matrix through its world position. Not in the spatial hash; only lines hit it.
#pragma once

#include "scene/cPhysicsEntity.h"

class cpPlane : public cPhysicsEntity {
public:
    cpPlane();

    void ComputeBoundingSphere() override { radius = 0.0f; }
    void ComputeInertia() override { inertia.SetIdentity(); }
    cContact Collide(cPhysicsEntity* other, bool swapped) override;
};
