// cContact: one contact found by a shape test: who tested whom, where, along which normal and how
// deep the shapes overlap.
#pragma once

#include "base/cVector.h"

class cPhysicsEntity;

struct cContact {
    bool hit = false;             // the shapes touch
    cPhysicsEntity* a = nullptr;  // made the test
    cPhysicsEntity* b = nullptr;  // the other entity
    cVector point;                // world space
    cVector normal;               // unit, from a towards b
    float depth = 0.0f;           // penetration; stored also without a hit

    cPhysicsEntity* GetOther(const cPhysicsEntity* entity) const { return entity == a ? b : a; }
};
