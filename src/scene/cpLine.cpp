// cpLine: its box and the segment-sphere test.
#include "scene/cpLine.h"

#include "scene/cpSphere.h"

namespace {

// Bounds a segment with an axis-aligned box and tests it against spheres through the point of the
// segment nearest the sphere's centre. The two helpers order the ends on each axis, since the
// segment may run in any direction. A partner that does not call itself "Sphere" goes to the base
// class's Collide, with swapped passed on.
float Smaller(float a, float b) {
    return a < b ? a : b;
}
float Larger(float a, float b) {
    return a < b ? b : a;
}

}  // namespace

cpLine::cpLine() {
    shapeName = "Line";
    dynamic = false;
    queried = true;  // reaches far into the field: filed, its box would span hundreds of cells
}

void cpLine::ComputeBoundingBox() {
    localBox =
        cBox(cVector(Smaller(position.x, end.x), Smaller(position.y, end.y), Smaller(position.z, end.z)),
             cVector(Larger(position.x, end.x), Larger(position.y, end.y), Larger(position.z, end.z)));
    worldBox = localBox;
}

cContact cpLine::Collide(cPhysicsEntity* other, bool swapped) {
    if (!(other->GetShapeName() == "Sphere")) {
        return cPhysicsEntity::Collide(other, swapped);
    }
    cContact c;
    c.a = this;
    c.b = other;
    const cVector segment = end - position;
    const float length = segment.Length();
    cVector d = segment;
    d.Normalize();
    const cVector centre = other->GetPhysicsPosition();
    const float t = d.Dot(centre - position);
    // As d has unit length, t is a distance along the segment and compares directly with length.
    // On a segment from x = 0 to 10, a centre at x = 13 gives t = 13, so q is the end.
    const cVector q = t < 0.0f ? position : (t > length ? end : position + d * t);
    const float r = static_cast<cpSphere*>(other)->GetRadius();
    c.normal = centre - q;
    c.depth = r - c.normal.Length();
    if (c.depth >= 0.0f) {
        c.normal.Normalize();
        c.hit = true;
        c.point = q + c.normal * (r - c.depth * 0.5f);
    }
    return c;
}
