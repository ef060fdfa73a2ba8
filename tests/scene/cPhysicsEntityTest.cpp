// Tests of physics entities: integration step by step, mass and inertia (also singular), collision
// filters, killing, the group membership and the base's log lines.
#include "scene/cPhysicsEntity.h"

#include <gtest/gtest.h>

#include "engine/cGroup.h"
#include "engine/cProperty.h"
#include "scene/PhysicsFixture.h"

namespace {

using cPhysicsEntityTest = PhysicsFixture;

// A step moves the position by the velocity held before it, here 1 * 0.5 = 0.5, and only then
// takes in forces. Momentum is mass times velocity, so setting velocity 1 on mass 2 gives 2.
TEST_F(cPhysicsEntityTest, IntegrationMovesByThePreviousVelocity) {
    cpSphere* s = Sphere(cVector(), 1.0f, 2.0f);
    s->SetVelocity(cVector(1, 0, 0));
    EXPECT_VEC_NEAR(s->GetLinearMomentum(), 2.0f, 0.0f, 0.0f, 0.0f);
    s->Update(0.5f, 0.5f);
    EXPECT_VEC_NEAR(s->GetPhysicsPosition(), 0.5f, 0.0f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(s->GetPosition(), 0.5f, 0.0f, 0.0f, 1e-6f);  // the body follows
    EXPECT_VEC_NEAR(s->GetVelocity(), 1.0f, 0.0f, 0.0f, 1e-6f);

    // A force shows in the velocity at the end of the step and in the position one step later.
    cpSphere* pushed = Sphere(cVector(), 1.0f, 1.0f);
    pushed->Accelerate(cVector(2, 0, 0));
    // Velocity gains 2 * 0.5 / 1 = 1, while the position still uses the old velocity 0 and must
    // stay exactly at 0.
    pushed->Update(0.5f, 0.5f);
    EXPECT_VEC_NEAR(pushed->GetVelocity(), 1.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(pushed->GetPhysicsPosition(), 0.0f, 0.0f, 0.0f, 0.0f);
    pushed->Update(0.5f, 0.5f);
    EXPECT_VEC_NEAR(pushed->GetPhysicsPosition(), 0.5f, 0.0f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(pushed->GetVelocity(), 1.0f, 0.0f, 0.0f, 1e-6f);  // the force was used up

    // Damping scales the momentum by 1 - 0.5 * 0.1 = 0.95, so 4 becomes 3.8. An exponential decay
    // would give about 3.805 and miss the tolerance.
    cpSphere* damped = Sphere(cVector(), 1.0f, 1.0f);
    damped->SetVelocity(cVector(0, 4, 0));
    damped->SetLinearDamping(0.5f);
    damped->Update(0.1f, 0.1f);
    EXPECT_VEC_NEAR(damped->GetLinearMomentum(), 0.0f, 3.8f, 0.0f, 1e-6f);
}

// With mass 0 neither the mass nor the inertia can be inverted, so impulses must leave both
// velocities at exactly 0.
TEST_F(cPhysicsEntityTest, MassZeroStaysPutWithoutNaN) {
    cpSphere* s = Sphere(cVector(), 1.0f, 0.0f);
    s->ApplyImpulse(cVector(1, 1, 0), cVector(0, 0, 1));
    s->Update(0.01f, 0.01f);
    // Position lags velocity by a step, so a bad velocity from the first update would reach the
    // position only in this one.
    s->Update(0.01f, 0.01f);
    EXPECT_VEC_NEAR(s->GetVelocity(), 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_VEC_NEAR(s->GetPhysicsPosition(), 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_VEC_NEAR(s->GetAngularVelocity(), 0.0f, 0.0f, 0.0f, 0.0f);
    // A velocity set by hand gives no momentum, and the next step sets it back to 0.
    s->SetVelocity(cVector(3, 0, 0));
    EXPECT_VEC_NEAR(s->GetLinearMomentum(), 0.0f, 0.0f, 0.0f, 0.0f);
    s->Update(0.01f, 0.01f);
    EXPECT_VEC_NEAR(s->GetVelocity(), 0.0f, 0.0f, 0.0f, 0.0f);
    for (float e : s->GetInverseInertia().m) {
        EXPECT_TRUE(std::isfinite(e));
    }
    // A radius of 0 with a mass is singular too.
    cpSphere* dot = Sphere(cVector(), 0.0f, 5.0f);
    // The moment 0.4 * 5 * 0 is 0 despite the mass. A step uses up the angular momentum, so each
    // of the two updates gets its own impulse.
    dot->ApplyImpulse(cVector(1, 0, 0), cVector(0, 1, 0));
    dot->Update(0.01f, 0.01f);
    dot->ApplyImpulse(cVector(1, 0, 0), cVector(0, 1, 0));
    dot->Update(0.01f, 0.01f);
    EXPECT_TRUE(Finite(dot->GetAngularVelocity()));
    EXPECT_VEC_NEAR(dot->GetAngularVelocity(), 0.0f, 0.0f, 0.0f, 0.0f);
}

// A solid sphere's moment is 0.4 * mass * radius squared: 1.6 for mass 1 and radius 2, then 8 for
// mass 5. Angular momentum 8 must therefore turn it at 1; the old inverse would give 5.
TEST_F(cPhysicsEntityTest, WritingMassRecomputesTheInertiaFirst) {
    cpSphere* s = Sphere(cVector(), 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(s->GetInertia().m[0], 0.4f * 1.0f * 4.0f);
    s->SetProperty("Mass", 0, 5.0f);
    EXPECT_FLOAT_EQ(s->GetMass(), 5.0f);
    EXPECT_FLOAT_EQ(s->GetProperty("Mass"), 5.0f);
    // The angular velocity of the same step already uses the new inverse.
    s->SetProperty("AngularMomentum", 0, 8.0f);
    s->Update(0.01f, 0.01f);
    const float moment = 0.4f * 5.0f * 4.0f;
    EXPECT_FLOAT_EQ(s->GetInertia().m[0], moment);
    EXPECT_FLOAT_EQ(s->GetInertia().m[5], moment);
    EXPECT_FLOAT_EQ(s->GetInertia().m[10], moment);
    // The inertia is kept in a 4x4 matrix. The moments fill the first three diagonal places, and
    // the 1 in the last corner keeps the whole matrix invertible.
    EXPECT_FLOAT_EQ(s->GetInertia().m[15], 1.0f);
    EXPECT_FLOAT_EQ(s->GetInverseInertia().m[0], 1.0f / moment);
    EXPECT_FLOAT_EQ(s->GetAngularVelocity().x, 8.0f / moment);
    EXPECT_FLOAT_EQ(s->GetProperty("AngularMomentum"), 0.0f);  // spent by the step
    s->Execute("sp LinearMomentum 1 2 3");
    EXPECT_VEC_NEAR(s->GetLinearMomentum(), 1.0f, 2.0f, 3.0f, 0.0f);
}

// The tester must collide, the other must be hittable, and a tester with a collision group accepts
// only members of it. Without a group it accepts everyone; the last case shows that a matching
// group does not override a cleared collides flag.
TEST_F(cPhysicsEntityTest, CanCollideWithFollowsTheFlagsAndGroups) {
    struct Case {
        bool collides, canBeHit;
        const char* group;       // the tester's collision group, or null
        const char* otherJoins;  // a group the other joins, or null
        bool expected;
    };
    const Case cases[] = {
        {true, true, nullptr, nullptr, true},   {false, true, nullptr, nullptr, false},
        {true, false, nullptr, nullptr, false}, {true, true, "Bugs", nullptr, false},
        {true, true, "Bugs", "Bugs", true},     {true, true, "Bugs", "Flowers", false},
        {false, true, "Bugs", "Bugs", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        // Fresh spheres for each case keep groups and flags from carrying over to the next.
        cpSphere* tester = Sphere(cVector());
        cpSphere* other = Sphere(cVector());
        tester->SetCollides(c.collides);
        other->SetCanBeHit(c.canBeHit);
        if (c.group) {
            tester->AddCollisionGroup(c.group);
            tester->AddCollisionGroup(c.group);  // listed once
        }
        if (c.otherJoins) {
            // Joining makes the other a member, whereas AddCollisionGroup only names whom the
            // tester may hit.
            other->JoinGroup(c.otherJoins);
        }
        EXPECT_EQ(tester->CanCollideWith(other), c.expected);
        // One willing side is enough for CanInteract, so it can be true where the tester alone
        // would refuse.
        EXPECT_EQ(tester->CanInteract(other), c.expected || other->CanCollideWith(tester));
    }
}

TEST_F(cPhysicsEntityTest, KillStopsCollidingAndHides) {
    cpSphere* s = Sphere(cVector());
    s->Kill();
    EXPECT_FALSE(s->Collides());
    EXPECT_TRUE(s->IsDead());
    EXPECT_FALSE(s->IsVisible());
    // Kill takes effect on the flags at once; removability is checked only after the next update.
    s->Update(0.01f, 0.01f);
    EXPECT_TRUE(s->IsRemovable());
}

TEST_F(cPhysicsEntityTest, InitJoinsTheGroupAndTheDestructorLeavesIt) {
    // Created without the fixture's owner, because the test itself must delete it to see the
    // destructor run.
    cpSphere* s = NEW cpSphere();
    s->Init();
    cGroup* group = interpreter->FindGroupByName("PhysicsEntities");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetMembers().GetCount(), 1);
    delete s;
    // The group has to outlive its last member, since this pointer is read after the delete.
    EXPECT_EQ(group->GetMembers().GetCount(), 0);
}

// The base class stands in for a missing shape with warnings instead of failing, so one update
// logs exactly two lines, inertia before bounds.
TEST_F(cPhysicsEntityTest, AShapelessEntityLogsAndGoesOnWithoutBounds) {
    cPhysicsEntity* plain = Own(NEW cPhysicsEntity(), "Plain");
    EXPECT_STREQ(plain->GetShapeName().GetText(), "None");
    plain->Update(0.01f, 0.01f);
    // This copy is taken before the collision calls below, so the count covers the update alone.
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "PhysicsEntity: Warning: ComputeInertia function is not implemented.");
    EXPECT_EQ(lines[1], "BoundedObject: Warning: ComputeBoundingSphere function is not implemented.");
    EXPECT_EQ(plain->GetRadius(), 0.0f);
    // No shape known: no contact, whichever side tests.
    cpSphere* s = Sphere(cVector());
    EXPECT_FALSE(plain->Collide(s, true).hit);
    EXPECT_FALSE(s->Collide(plain, true).hit);
}

// Moment 0.4 * 2.5 * 1 = 1 makes angular velocity equal angular momentum in number. The point lies
// r = (0, 1, 0) from the centre, so J = (0, 0, 1) gives J x r = (-1, 0, 0).
TEST_F(cPhysicsEntityTest, ImpulsesAtPointsTurnTheEntityForOneStep) {
    cpSphere* s = Sphere(cVector(1, 0, 0), 1.0f, 2.5f);  // moment 1
    s->ApplyImpulseAtPoint(cVector(1, 1, 0), cVector(0, 0, 1));
    EXPECT_VEC_NEAR(s->GetLinearMomentum(), 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_VEC_NEAR(s->GetAngularMomentum(), -1.0f, 0.0f, 0.0f, 1e-6f);  // J x r
    s->Update(0.01f, 0.01f);
    EXPECT_VEC_NEAR(s->GetAngularVelocity(), -1.0f, 0.0f, 0.0f, 1e-6f);
    // Linear velocity is 1 / 2.5 = 0.4 along z and r x w adds 1. Both products are in the reverse
    // of the usual order, so their signs agree and the point moves the way it was pushed; changing
    // only one would flip it.
    const cVector v = s->GetVelocityAtPoint(s->GetPhysicsPosition() + cVector(0, 1, 0));
    EXPECT_VEC_NEAR(v, 0.0f, 0.0f, 1.4f, 1e-6f);  // velocity + r x w
    // The first step spent the angular momentum, so without a new impulse the turning stops here.
    s->Update(0.01f, 0.01f);
    EXPECT_VEC_NEAR(s->GetAngularVelocity(), 0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace
