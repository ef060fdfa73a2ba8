// cpLine: the segment of the mouse ray from the entity's position to its end. It tests spheres as a
// segment and hands planes, which test it as an unbounded line, over to them.
#pragma once

#include "scene/cPhysicsEntity.h"

class cpLine : public cPhysicsEntity {
public:
    cpLine();

    void UpdateBoundingBox() override {}  // the box spans position and end, set by ComputeBoundingBox
    void ComputeBoundingSphere() override { radius = (end - position).Length(); }
    void ComputeBoundingBox() override;
    void ComputeInertia() override { inertia.SetIdentity(); }
    cContact Collide(cPhysicsEntity* other, bool swapped) override;

    void SetEnd(const cVector& v) {
        end = v;
        boundsDirty = true;
    }
    const cVector& GetEnd() const { return end; }

private:
    cVector end;  // world space; the start is the entity's position
};
