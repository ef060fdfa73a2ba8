// cPhysicsEntity: integration of the point mass, impulses, collision filters and the base of the
// shape tests.
#include "scene/cPhysicsEntity.h"

#include <cmath>

#include "engine/cConsole.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"

namespace {

// Integrates a point mass from its momentum and decides which entities may collide. Impulses and
// forces change only momentum or the force sum; Update turns them into velocities, moves the body
// and then clears the force and the angular momentum. Mass changes mark the inertia dirty, and the
// next Update recomputes it together with its inverse. Shapes supply ComputeInertia and Collide,
// while the collision groups filter the pairs by membership.
const cString PHYSICS_GROUP("PhysicsEntities");

bool IsFinite(const cMatrix& m) {
    for (float e : m.m) {
        if (!std::isfinite(e)) {
            return false;
        }
    }
    return true;
}

// Determinant of the upper 3 x 3 part, worked in double because products of three small floats can
// vanish: a diagonal of 1e-16 gives 1e-48, which a float would round to 0 and so look singular.
double Determinant3(const cMatrix& a) {
    const float* m = a.m;
    return static_cast<double>(m[0]) *
               (static_cast<double>(m[5]) * m[10] - static_cast<double>(m[6]) * m[9]) -
           static_cast<double>(m[1]) *
               (static_cast<double>(m[4]) * m[10] - static_cast<double>(m[6]) * m[8]) +
           static_cast<double>(m[2]) * (static_cast<double>(m[4]) * m[9] - static_cast<double>(m[5]) * m[8]);
}

}  // namespace

// Both dirty flags start set, so the first Update computes inertia and bounds. With the initial
// mass of 0 that Update also leaves the velocity at zero.
cPhysicsEntity::cPhysicsEntity()
    : inertiaDirty(true), boundsDirty(true), dynamic(true), friction(0.0f), restitution(0.1f), collides(true),
      ownContacts(false), canBeHit(true), linearDamping(0.0f), mass(0.0f), shapeName("None") {
    RegisterProperty("Mass", PROP_MASS, 0.0f, 0);
    RegisterProperty("LinearMomentum", PROP_LINEAR_MOMENTUM, 0.0f, 0);
    RegisterProperty("AngularMomentum", PROP_ANGULAR_MOMENTUM, 0.0f, 0);
}

cPhysicsEntity::~cPhysicsEntity() {
    // Membership is tested first, since Init may never have run and it is Init that joins the
    // group.
    if (FindGroup(PHYSICS_GROUP)) {
        LeaveGroup(PHYSICS_GROUP);
    }
    shapeName = cString();
    collisionGroups.Clear();
    contacts.Free();
}

// ---------------------------------------------------------------------------------------------------
// Script side

void cPhysicsEntity::ExecuteCommand(cCommand* command) {
    cBody::ExecuteCommand(command);
}

void cPhysicsEntity::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_MASS:
            property->SetValue(0, mass);
            return;
        case PROP_LINEAR_MOMENTUM:
            property->SetVector(linearMomentum);
            return;
        case PROP_ANGULAR_MOMENTUM:
            property->SetVector(angularMomentum);
            return;
        default:
            cBody::UpdateProperty(property);
    }
}

void cPhysicsEntity::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_MASS:
            // A property without components counts as mass 0. The velocity follows at the next
            // Update, which divides the momentum by the new mass.
            mass = property->GetComponentCount() > 0 ? property->GetValue(0) : 0.0f;
            inertiaDirty = true;
            return;
        case PROP_LINEAR_MOMENTUM:
            linearMomentum = property->GetVector();
            return;
        case PROP_ANGULAR_MOMENTUM:
            angularMomentum = property->GetVector();
            return;
        default:
            cBody::CommitProperty(property);
    }
}

void cPhysicsEntity::Init() {
    JoinGroup(PHYSICS_GROUP);
}

// ---------------------------------------------------------------------------------------------------
// Motion

void cPhysicsEntity::SetPosition(const cVector& p) {
    // Both copies must change together: Update integrates position and writes it over the
    // translation of local, so a move made in local alone would be lost.
    position = p;
    local.SetTranslation(p);
}

void cPhysicsEntity::SetPosition(float x, float y, float z) {
    SetPosition(cVector(x, y, z));
}

void cPhysicsEntity::SetMass(float m) {
    mass = m;
    inertiaDirty = true;
}

void cPhysicsEntity::SetVelocity(const cVector& v) {
    velocity = v;
    // Momentum is set too, because Update derives velocity from it and would otherwise discard v.
    linearMomentum = v * mass;
}

void cPhysicsEntity::SetAngularVelocity(const cVector& w) {
    angularVelocity = w;
    angularMomentum = w * inertia;
}

void cPhysicsEntity::ApplyImpulse(const cVector& impulse, const cVector& arm) {
    linearMomentum += impulse;
    // The product is impulse x arm, the reverse of the usual torque, and GetPointVelocity reverses
    // its product as well, so the two signs cancel. With unit inertia, arm (1, 0, 0) and impulse
    // (0, 1, 0) give a spin of (0, 0, -1) and a point velocity along (0, 1, 0). Change both or
    // neither.
    angularMomentum += impulse.Cross(arm);
}

void cPhysicsEntity::ApplyImpulseAtPoint(const cVector& point, const cVector& impulse) {
    ApplyImpulse(impulse, point - position);
}

cVector cPhysicsEntity::GetPointVelocity(const cVector& arm) const {
    return velocity + arm.Cross(angularVelocity);
}

cVector cPhysicsEntity::GetVelocityAtPoint(const cVector& point) const {
    return GetPointVelocity(point - position);
}

void cPhysicsEntity::InvertInertia() {
    const double determinant = Determinant3(inertia);
    if (IsFinite(inertia) && determinant != 0.0 && std::isfinite(determinant)) {
        inverseInertia.Invert(inertia);
        // Checked again after inverting, since a tiny but valid inertia can overflow: the inverse
        // of 1e-39 does not fit a float.
        if (IsFinite(inverseInertia)) {
            return;
        }
    }
    // No finite inverse (a mass or radius of 0): no turning at all rather than a NaN that a contact
    // would carry into the partner's momentum.
    inverseInertia.SetIdentity();
    // Clears just the 3 x 3 part, four elements per row, and keeps the identity's element 15 at 1.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            inverseInertia.m[r * 4 + c] = 0.0f;
        }
    }
}

void cPhysicsEntity::Update(float dt, float modelDt) {
    if (boundsDirty || inertiaDirty) {
        ComputeInertia();
        InvertInertia();
        inertiaDirty = false;
    }
    if (boundsDirty) {
        ComputeBoundingSphere();
        ComputeBoundingBox();
        boundsDirty = false;
    }
    // Taken before angularMomentum is cleared below, so each angular impulse shapes the angular
    // velocity of a single step.
    angularVelocity = angularMomentum * inverseInertia;
    // Moves with the velocity left by the previous step; forces and impulses applied since then
    // reach the position one Update later.
    position += velocity * dt;
    local.SetTranslation(position);
    UpdateBoundingBox();
    if (linearDamping != 0.0f) {
        // Clamped at 0 so strong damping stops the body instead of reversing it: dt 0.5 with
        // damping 3 would give -0.5. With damping 0.5, three quarters of the momentum stays.
        const float keep = 1.0f - dt * linearDamping;
        linearMomentum *= keep > 0.0f ? keep : 0.0f;
    }
    linearMomentum += force * dt;
    // A force acts for one step only, so a lasting one must be added again before every Update.
    force = cVector();
    angularMomentum = cVector();
    velocity = mass != 0.0f ? linearMomentum / mass : cVector();
    cBody::Update(dt, modelDt);
}

void cPhysicsEntity::Kill() {
    collides = false;
    cBody::Kill();
}

// ---------------------------------------------------------------------------------------------------
// Collision

void cPhysicsEntity::ComputeInertia() {
    LogMessage("ComputeInertia function is not implemented.", LOG_REFUSED, "PhysicsEntity", cString());
}

cContact cPhysicsEntity::Collide(cPhysicsEntity* other, bool swapped) {
    if (swapped) {
        // Passing false ends the exchange: if the other entity has no test either, it returns an
        // empty contact rather than calling back.
        return other->Collide(this, false);
    }
    return cContact();
}

// Tests one direction only; CanInteract asks both ways. An empty group list admits every entity
// that can be hit, otherwise sharing one listed group is enough.
bool cPhysicsEntity::CanCollideWith(const cPhysicsEntity* other) const {
    if (!collides || !other->canBeHit) {
        return false;
    }
    if (collisionGroups.GetCount() == 0) {
        return true;
    }
    for (int i = 0; i < collisionGroups.GetCount(); ++i) {
        if (other->FindGroup(collisionGroups[i]->GetName())) {
            return true;
        }
    }
    return false;
}

void cPhysicsEntity::AddCollisionGroup(const cString& name) {
    // A repeated name is ignored. Without an interpreter nothing is added, so a still empty list
    // goes on admitting everyone.
    if (collisionGroups.Find(name) || !gInterpreter) {
        return;
    }
    collisionGroups.Add(gInterpreter->GetGroup(name));
}
