// cpSphere: inertia and the sphere-sphere and sphere-point tests.
#include "scene/cpSphere.h"

namespace {

const cString SPHERE("Sphere");
const cString POINT("Point");

// Fills the contact of a sphere at a.position of radius ra with a shape whose surface lies rb
// beyond its centre (0 for a point).
void SphereContact(cContact& c, const cVector& centreA, float ra, const cVector& centreB, float rb) {
    c.normal = centreB - centreA;
    c.depth = ra + rb - c.normal.Length();
    if (c.depth >= 0.0f) {
        c.normal.Normalize();
        c.hit = true;
        c.point = centreA + c.normal * (ra - c.depth * 0.5f);
    }
}

}  // namespace

cpSphere::cpSphere() : sphereRadius(1.0f) {
    shapeName = SPHERE;
    boundsDirty = true;
}

void cpSphere::ComputeInertia() {
    const float moment = 0.4f * mass * sphereRadius * sphereRadius;
    for (float& e : inertia.m) {
        e = 0.0f;
    }
    inertia.m[0] = moment;
    inertia.m[5] = moment;
    inertia.m[10] = moment;
    inertia.m[15] = 1.0f;
}

cContact cpSphere::Collide(cPhysicsEntity* other, bool swapped) {
    const cString& otherShape = other->GetShapeName();
    const bool sphere = otherShape == SPHERE;
    if (!sphere && !(otherShape == POINT)) {
        return cPhysicsEntity::Collide(other, swapped);
    }
    cContact c;
    c.a = this;
    c.b = other;
    const float otherRadius = sphere ? static_cast<cpSphere*>(other)->sphereRadius : 0.0f;
    SphereContact(c, position, sphereRadius, other->GetPhysicsPosition(), otherRadius);
    return c;
}
