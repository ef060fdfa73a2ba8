// cPhysicsEntity: a bounded body with a point mass. It moves under its momentum, takes impulses from
// contacts, keeps its own contact records when asked and decides with whom it may collide. Shapes
// derive from it and test themselves against each other in Collide.
#pragma once

#include "base/cArray.h"
#include "base/cMatrix.h"
#include "base/cSearchableArray.h"
#include "base/cString.h"
#include "base/cVector.h"
#include "scene/cBoundedObject.h"
#include "scene/cContact.h"

class cPhysicsEntity : public cBoundedObject {
public:
    enum PropertyId { PROP_MASS = 23, PROP_LINEAR_MOMENTUM = 24, PROP_ANGULAR_MOMENTUM = 25 };

    cPhysicsEntity();
    ~cPhysicsEntity() override;

    virtual void ComputeInertia();  // the base has none: inertia unchanged
    // The contact of this entity with other. The base knows no shape: with swapped set it lets the
    // other entity test the pair with the roles exchanged, otherwise there is no contact.
    virtual cContact Collide(cPhysicsEntity* other, bool swapped);

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // joins "PhysicsEntities"
    // The physics position and the body's translation together.
    void SetPosition(const cVector& p) override;
    void SetPosition(float x, float y, float z) override;
    // One physics step: inertia and bounds when dirty, integration, then the body's update.
    void Update(float dt, float modelDt) override;
    void Kill() override;  // stops colliding at once

    const cVector& GetPhysicsPosition() const { return position; }
    const cVector& GetVelocity() const { return velocity; }
    const cVector& GetAngularVelocity() const { return angularVelocity; }
    const cVector& GetLinearMomentum() const { return linearMomentum; }
    const cVector& GetAngularMomentum() const { return angularMomentum; }
    const cMatrix& GetInertia() const { return inertia; }
    const cMatrix& GetInverseInertia() const { return inverseInertia; }
    const cString& GetShapeName() const { return shapeName; }
    float GetMass() const { return mass; }
    float GetFriction() const { return friction; }
    float GetRestitution() const { return restitution; }
    bool IsDynamic() const { return dynamic; }
    bool Collides() const { return collides; }
    bool KeepsOwnContacts() const { return ownContacts; }
    bool CanBeHit() const { return canBeHit; }
    cArray<cContact>& GetContacts() { return contacts; }

    void SetMass(float m);
    void SetVelocity(const cVector& v);
    void SetAngularVelocity(const cVector& w);
    void SetLinearDamping(float d) { linearDamping = d; }
    void SetCollides(bool value) { collides = value; }
    void SetDynamic(bool value) { dynamic = value; }
    void SetFriction(float value) { friction = value; }
    void SetRestitution(float value) { restitution = value; }
    void SetOwnContacts(bool value) { ownContacts = value; }
    void SetCanBeHit(bool value) { canBeHit = value; }
    void AddForce(const cVector& f) { force += f; }
    void Accelerate(const cVector& a) { force += a * mass; }
    void ApplyImpulse(const cVector& impulse, const cVector& arm);
    void ApplyImpulseAtPoint(const cVector& point, const cVector& impulse);
    cVector GetPointVelocity(const cVector& arm) const;
    cVector GetVelocityAtPoint(const cVector& point) const;

    bool CanCollideWith(const cPhysicsEntity* other) const;
    bool CanInteract(const cPhysicsEntity* other) const {
        return CanCollideWith(other) || other->CanCollideWith(this);
    }
    // From then on the entity only collides with members of its listed groups.
    void AddCollisionGroup(const cString& name);
    // cBox::IsDisjoint's test, with every comparison made: the detection runs it on thousands of
    // pairs per step, and the short-circuit branches would be mispredicted half the time.
    static bool BoxesOverlap(const cBox& x, const cBox& y) {
        const bool disjoint = (x.minX > y.maxX) | (x.maxX < y.minX) | (x.minY > y.maxY) | (x.maxY < y.minY) |
                              (x.minZ > y.maxZ) | (x.maxZ < y.minZ);
        return !disjoint;
    }
    static bool BoxesOverlap(const cPhysicsEntity* a, const cPhysicsEntity* b) {
        return BoxesOverlap(a->worldBox, b->worldBox);
    }

protected:
    // inverseInertia = the inverse of inertia; zero in its 3 x 3 part when inertia is singular.
    void InvertInertia();

    bool inertiaDirty;
    bool boundsDirty;
    bool dynamic;  // mass and velocity enter the contact solver
    float friction;
    float restitution;
    bool collides;              // tests itself against others
    bool ownContacts;           // its contacts go to its own list instead of the world's
    bool canBeHit;              // others may collide with it
    cArray<cContact> contacts;  // found this step
    float linearDamping;
    cVector position;  // physics position
    cVector linearMomentum;
    cVector angularMomentum;
    cVector velocity;
    cVector angularVelocity;
    float mass;
    cMatrix inertia;  // body-space tensor in the upper 3 x 3, element 15 = 1
    cVector force;    // accumulated for the next step
    cMatrix inverseInertia;
    cSearchableArray collisionGroups;  // cGroup*; owned by the interpreter
    cString shapeName;
};
