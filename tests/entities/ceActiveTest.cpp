// The steering sphere: its turn toward the wanted direction, its push, its speed cap and its
// properties.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/InterpreterFixture.h"
#include "entities/ceActive.h"

namespace {

// Reads the damping the steering sets.
class cSteered : public ceActive {
public:
    cSteered() { SetMass(1.0f); }
    float Damping() const { return linearDamping; }
    bool BoundsWaiting() const { return boundsDirty; }  // cleared by the physics step
};

class ceActiveTest : public InterpreterFixture {
protected:
    static void ExpectUnit(const cVector& actual, cVector want) {
        want.Normalize();
        EXPECT_NEAR(actual.x, want.x, 1e-5f);
        EXPECT_NEAR(actual.y, want.y, 1e-5f);
        EXPECT_NEAR(actual.z, want.z, 1e-5f);
    }
    void Line(cModule* module, const char* line) {
        gInterpreter->SetCurrentModule(module);
        gInterpreter->ExecuteLine(line);
        gInterpreter->SetCurrentModule(nullptr);
    }
};

TEST_F(ceActiveTest, TheHeadingTurnsTowardTheClampedTarget) {
    struct Row {
        cVector target;
        float dt;
        cVector stored;   // the target after the clamp
        cVector heading;  // the forward axis after one step
    };
    const float n = 1.0f / std::sqrt(1.0f + 0.0625f);
    const Row rows[] = {
        {cVector(0, 0, 1), 0.05f, cVector(0, 0, 1), cVector(0, 0, 1)},
        {cVector(1, 0, 1), 0.05f, cVector(n, 0, 0.25f * n), cVector(1, 0, 0.25f)},
        {cVector(1, 0, 0), 0.1f, cVector(1, 0, 0), cVector(1, 0, 0)},
        {cVector(0, 0, 0), 0.05f, cVector(0, 0, 0), cVector(0, 1, 0)},
        // w = 0.01 x 20 = 0.2: a fifth of the way from (0, 1, 0).
        {cVector(1, 0, 0), 0.01f, cVector(1, 0, 0), cVector(0.2f, 0.8f, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.target.x << " " << row.target.z << " dt " << row.dt);
        cSteered sphere;
        sphere.targetDirection = row.target;
        sphere.Update(row.dt, row.dt);
        EXPECT_NEAR(sphere.targetDirection.x, row.stored.x, 1e-6f);
        EXPECT_NEAR(sphere.targetDirection.z, row.stored.z, 1e-6f);
        ExpectUnit(sphere.GetLocalMatrix().GetRow(1), row.heading);
        EXPECT_EQ(sphere.Damping(), 1.0f);
        EXPECT_EQ(sphere.GetAngularVelocity().x, 0.0f);
    }
}

TEST_F(ceActiveTest, ThePushAndTheCap) {
    cSteered sphere;
    sphere.targetSpeed = 100.0f;
    sphere.Update(0.01f, 0.01f);
    EXPECT_NEAR(sphere.GetVelocity().y, 5.0f, 1e-3f) << "500 per second squared along the heading";

    cSteered moving;
    moving.acceleration = 0.0f;
    moving.SetVelocity(cVector(30, 40, 0));
    moving.targetSpeed = 10.0f;
    moving.Update(0.01f, 0.01f);
    EXPECT_NEAR(moving.GetVelocity().Length(), 10.0f * 0.99f, 1e-3f) << "capped, then damped by the step";
    EXPECT_NEAR(moving.GetVelocity().x / moving.GetVelocity().y, 0.75f, 1e-4f);
    moving.targetSpeed = 0.0f;
    moving.Update(0.01f, 0.01f);
    EXPECT_EQ(moving.GetVelocity().Length(), 0.0f) << "speed 0 stops it";
    moving.Update(0.01f, 0.01f);
    EXPECT_EQ(moving.GetVelocity().Length(), 0.0f) << "and leaves it at rest";

    cSteered negative;
    negative.acceleration = 0.0f;
    negative.targetSpeed = -5.0f;
    for (int i = 0; i < 3; ++i) {
        negative.Update(0.01f, 0.01f);
    }
    EXPECT_TRUE(std::isfinite(negative.GetVelocity().x));
    EXPECT_TRUE(std::isfinite(negative.GetPhysicsPosition().y));
    EXPECT_EQ(negative.GetVelocity().Length(), 0.0f) << "a negative speed counts as 0";
}

TEST_F(ceActiveTest, NoTimeOrAnActiveModeSkipTheSteering) {
    cSteered paused;
    paused.targetDirection = cVector(1, 0, 1);
    paused.SetVelocity(cVector(0, 50, 0));
    paused.SetRadius(2.0f);
    paused.Update(0.0f, 0.0f);
    EXPECT_FALSE(paused.BoundsWaiting()) << "the physics step still runs";
    EXPECT_EQ(paused.targetDirection.z, 1.0f) << "no clamp";
    ExpectUnit(paused.GetLocalMatrix().GetRow(1), cVector(0, 1, 0));
    EXPECT_EQ(paused.GetVelocity().y, 50.0f) << "no push, no cap";
    EXPECT_EQ(paused.Damping(), 0.0f);

    cSteered plain;
    Line(&plain, "sp ActiveMode 2.7");
    EXPECT_EQ(plain.activeMode, 2);
    plain.SetVelocity(cVector(0, 50, 0));
    plain.Update(0.1f, 0.1f);
    EXPECT_EQ(plain.Damping(), 0.0f);
    EXPECT_NEAR(plain.GetPhysicsPosition().y, 5.0f, 1e-4f) << "the physics step still moves it";
    EXPECT_EQ(plain.GetVelocity().y, 50.0f);
}

TEST_F(ceActiveTest, ThePropertiesInTheirOrder) {
    cSteered sphere;
    EXPECT_EQ(sphere.GetProperty("TargetDirection", 0), 0.0f);
    EXPECT_EQ(sphere.GetProperty("TargetDirection", 1), 1.0f) << "read after construction: (0, 1, 0)";
    EXPECT_EQ(sphere.GetProperty("Acceleration"), 500.0f);
    EXPECT_EQ(sphere.GetProperty("DirectionFactor"), 20.0f);
    Line(&sphere, "sp TargetDirection 3 4");
    EXPECT_EQ(sphere.targetDirection.x, 3.0f);
    EXPECT_EQ(sphere.targetDirection.y, 4.0f);
    EXPECT_EQ(sphere.targetDirection.z, 0.0f) << "a missing component reads 0";
    Line(&sphere, "sp TargetSpeed 12.5");
    EXPECT_EQ(sphere.targetSpeed, 12.5f);
    const char* order[] = {"Acceleration", "DirectionFactor", "ActiveMode", "TargetDirection", "TargetSpeed"};
    const int ids[] = {26, 27, 28, 30, 29};
    for (int i = 0; i < 5; ++i) {
        cProperty* p = sphere.FindProperty(order[i]);
        ASSERT_NE(p, nullptr) << order[i];
        EXPECT_EQ(p->GetId(), ids[i]);
    }
}

}  // namespace
