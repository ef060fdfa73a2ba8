// cpSphere: the sphere shape of bees, pests, flowers, items and the mouse detectors. It tests itself
// against spheres and points and hands lines over to them.
#pragma once

#include "scene/cPhysicsEntity.h"

class cpSphere : public cPhysicsEntity {
public:
    cpSphere();

    void ComputeBoundingSphere() override { radius = sphereRadius; }
    void ComputeInertia() override;  // a solid sphere: 0.4 m r^2 on the diagonal
    cContact Collide(cPhysicsEntity* other, bool swapped) override;

    void SetRadius(float r) {
        sphereRadius = r;
        boundsDirty = true;
    }
    float GetRadius() const { return sphereRadius; }

private:
    float sphereRadius;
};
