// cpPlane: the ray-plane test.
#include "scene/cpPlane.h"

#include "scene/cpLine.h"

cpPlane::cpPlane() {
    shapeName = "Plane";
    dynamic = false;
    global = true;
}

cContact cpPlane::Collide(cPhysicsEntity* other, bool swapped) {
    if (!(other->GetShapeName() == "Line")) {
        return cPhysicsEntity::Collide(other, swapped);
    }
    cContact c;
    c.a = this;
    c.b = other;
    const cVector n(-world.m[8], -world.m[9], -world.m[10]);
    const cVector p0 = world.GetTranslation();
    const cVector s = other->GetPhysicsPosition();
    cVector d = static_cast<cpLine*>(other)->GetEnd() - s;
    d.Normalize();
    const float along = d.Dot(n);
    if (along == 0.0f) {
        return c;
    }
    // An unbounded line: t may lie before the start or beyond the end.
    const float t = n.Dot(p0 - s) / along;
    c.hit = true;
    c.point = s + d * t;
    c.depth = 0.0f;
    c.normal = n;
    return c;
}
