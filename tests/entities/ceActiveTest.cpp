// The steering sphere: turn, push, speed cap and damping per step, and what stops them.
#include <gtest/gtest.h>

#include "engine/InterpreterFixture.h"
#include "entities/ceActive.h"

namespace {

// Steps single spheres through Update with a chosen wanted direction, speed and mode, then reads
// back heading and velocity. A step first limits and turns toward targetDirection, then pushes and
// caps the speed, and the physics damping comes last. Without time or in mode 1 the steering part
// is skipped.
class ceActiveTest : public InterpreterFixture {};

TEST_F(ceActiveTest, TheVerticalPartOfTheWantedDirectionStaysWithinAQuarter) {
    // A vertical part above a quarter of the horizontal one is cut and the result normalized: (1,
    // 0, 1) becomes (1, 0, 0.25) over its length 1.0308. A direction straight up, or one within
    // the limit, is stored as given, even when its length is not 1.
    const struct {
        cVector wanted;
        cVector stored;
    } rows[] = {
        {cVector(0.0f, 0.0f, 1.0f), cVector(0.0f, 0.0f, 1.0f)},
        {cVector(1.0f, 0.0f, 1.0f), cVector(0.970142f, 0.0f, 0.242536f)},
        {cVector(1.0f, 0.0f, -1.0f), cVector(0.970142f, 0.0f, -0.242536f)},
        {cVector(0.0f, 1.0f, 0.1f), cVector(0.0f, 1.0f, 0.1f)},
    };
    for (const auto& row : rows) {
        ceActive sphere;
        sphere.SetMass(1.0f);
        sphere.targetDirection = row.wanted;
        sphere.Update(0.01f, 0.01f);
        EXPECT_NEAR(sphere.targetDirection.x, row.stored.x, 1e-5f);
        EXPECT_NEAR(sphere.targetDirection.y, row.stored.y, 1e-5f);
        EXPECT_NEAR(sphere.targetDirection.z, row.stored.z, 1e-5f);
    }
}

TEST_F(ceActiveTest, AStepTurnsTowardTheTargetAndCapsTheSpeed) {
    ceActive sphere;
    sphere.SetMass(1.0f);
    sphere.targetDirection = cVector(1.0f, 0.0f, 0.0f);
    sphere.targetSpeed = 2.0f;
    sphere.acceleration = 0.0f;  // the cap alone, before the physics step's damping
    sphere.SetVelocity(cVector(0.0f, 10.0f, 0.0f));
    sphere.Update(0.05f, 0.05f);  // a turn weight of 1: the heading snaps
    EXPECT_NEAR(sphere.GetDirection().x, 1.0f, 1e-5f);
    EXPECT_LE(sphere.GetVelocity().Length(), 2.0f + 1e-4f);
    // The lower bound leaves room for the damping that follows the cap at 2.
    EXPECT_GE(sphere.GetVelocity().Length(), 1.8f);

    ceActive pushed;
    pushed.SetMass(1.0f);
    pushed.targetSpeed = 100.0f;
    pushed.Update(0.01f, 0.01f);
    EXPECT_GT(pushed.GetVelocity().y, 0.0f) << "pushed along its heading";

    ceActive resting;
    resting.SetMass(1.0f);
    resting.acceleration = 0.0f;
    resting.Update(0.01f, 0.01f);
    // Exact equality also fails on NaN, which scaling a velocity of length 0 could give.
    EXPECT_EQ(resting.GetVelocity().Length(), 0.0f) << "0 is not above a speed of 0";
}

TEST_F(ceActiveTest, NoTimeOrAFreeModeLeavesTheSphereToThePhysics) {
    for (const bool free : {false, true}) {
        ceActive sphere;
        sphere.SetMass(1.0f);
        // One run has no time in mode 0, the other has time in mode 1, so either condition is
        // tested alone.
        sphere.activeMode = free ? 1 : 0;
        sphere.targetDirection = cVector(1.0f, 0.0f, 0.0f);
        sphere.SetVelocity(cVector(0.0f, 10.0f, 0.0f));
        sphere.Update(free ? 0.01f : 0.0f, 0.0f);
        EXPECT_NEAR(sphere.GetDirection().y, 1.0f, 1e-6f) << free;
        EXPECT_NEAR(sphere.GetVelocity().Length(), 10.0f, 1e-4f) << free;
    }
}

}  // namespace
