// The camera on its own: its look angles, timed moves, following, sway and orientation.
#include <gtest/gtest.h>

#include <cmath>

#include "base/MathUtil.h"
#include "engine/InterpreterFixture.h"
#include "entities/ceCamera.h"
#include "platform/Clock.h"

namespace {

// Moves a lone camera in small fixed steps and compares its angles, matrix, targets and sway with
// values worked out by hand. Targets may jump at once or move over time, and follow mode then
// draws the camera toward them, while mode 0 holds its place. The sway takes its random seed from
// the clock tick, so the clock is set to 5000 by hand before a camera exists. Run passes the same
// dt as both time arguments of Update.
class ceCameraTest : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        plat::SetManualClock(5000);
    }
    // The manual clock is global, so it is given back here; otherwise a later test would still
    // read 5000.
    void TearDown() override {
        plat::ResetClock();
        InterpreterFixture::TearDown();
    }
    static void Run(ceCamera& camera, float dt, int steps) {
        for (int i = 0; i < steps; ++i) {
            camera.Update(dt, dt);
        }
    }
};

TEST_F(ceCameraTest, TheLookAnglesPointAtTheLookAtPoint) {
    struct Row {
        cVector lookAt;
        float pitch, yaw;
    };
    // Pitch is measured from the +z axis and yaw around it from +y: a point along +y needs a
    // quarter turn of pitch and no yaw, and one along +x needs a yaw of -PI / 2 as well.
    const Row rows[] = {
        {cVector(0, 0, 10), 0.0f, 0.0f},
        {cVector(0, 10, 0), PI / 2.0f, 0.0f},
        {cVector(10, 0, 0), PI / 2.0f, -PI / 2.0f},
    };
    for (const Row& row : rows) {
        // Gives 0, 20 and 10 for the three rows, so a failure names its row.
        SCOPED_TRACE(row.lookAt.x + 2 * row.lookAt.y);
        ceCamera camera;
        camera.SetMode(ceCamera::MODE_FOLLOW);
        // With true the eye and the look-at point are placed at once, so an update of zero length
        // is enough to get the final angles.
        camera.SetEyeTarget(cVector(), true);
        camera.SetLookAtTarget(row.lookAt, true);
        camera.Update(0.0f, 0.0f);
        EXPECT_NEAR(camera.GetAngles().x, row.pitch, 1e-5f);
        EXPECT_NEAR(camera.GetAngles().y, row.yaw, 1e-5f);
        EXPECT_EQ(camera.GetAngles().z, 0.0f);
        // The view takes (point - position) x orientation, so its third column is the forward axis.
        const cMatrix& m = camera.GetLocalMatrix();
        const cVector forward(m.m[2], m.m[6], m.m[10]);
        cVector want = row.lookAt;
        want.Normalize();
        EXPECT_NEAR(forward.x, want.x, 1e-5f);
        EXPECT_NEAR(forward.y, want.y, 1e-5f);
        EXPECT_NEAR(forward.z, want.z, 1e-5f);
    }
}

TEST_F(ceCameraTest, TheOrientationIsBuiltFromTheAnglesInModeZero) {
    ceCamera camera;
    // In mode 0 the anchor supplies the angles: x is the pitch and y the yaw.
    camera.SetAnchor(cVector(0.7f, -0.4f, 0.0f));
    camera.SetPosition(1.0f, 2.0f, -3.0f);
    camera.Update(0.01f, 0.01f);
    cMatrix rx1, ry, rx2, a, want;
    // The order of the products matters, since rotations do not commute. The quarter turn comes
    // first, then the yaw, then the pitch less that quarter turn, here 0.7 - 1.5708 = -0.8708.
    rx1.RotateX(PI / 2.0f);
    ry.RotateY(-0.4f);
    rx2.RotateX(0.7f - PI / 2.0f);
    a.Multiply(rx1, ry);
    want.Multiply(a, rx2);
    // The first twelve elements hold the rotation; the position sits in 12 to 14 and is checked
    // apart.
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(camera.GetLocalMatrix().m[i], want.m[i], 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(camera.GetLocalMatrix().m[12], 1.0f);
    EXPECT_FLOAT_EQ(camera.GetLocalMatrix().m[14], -3.0f);
    EXPECT_FLOAT_EQ(camera.GetAngles().x, 0.7f) << "mode 0 keeps the angles it was given";
}

TEST_F(ceCameraTest, TimedMovesAreLinearAndEndExactly) {
    ceCamera camera;
    camera.SetEyeTarget(cVector(0, 0, -10), false);
    camera.MoveTo(cVector(8, 0, -10), 2.0f);
    camera.MoveLookAtTo(cVector(0, 4, 0), 1.0f);
    // Two steps make 1 s: half of the 2 s eye move, so 8 * 0.5 = 4, and the whole of the look-at
    // move.
    Run(camera, 0.5f, 2);
    EXPECT_FLOAT_EQ(camera.GetEyeTarget().x, 4.0f) << "half way at 1 s";
    EXPECT_FLOAT_EQ(camera.GetLookAtTarget().y, 4.0f) << "the look-at move ends at its 1 s";
    // A duration of 0 marks that no move is running.
    EXPECT_EQ(camera.lookMoveDuration, 0.0f);
    Run(camera, 0.5f, 1);
    EXPECT_FLOAT_EQ(camera.GetEyeTarget().x, 6.0f);
    Run(camera, 0.5f, 1);
    EXPECT_EQ(camera.GetEyeTarget().x, 8.0f) << "exactly the end at 2 s";
    EXPECT_EQ(camera.eyeMoveDuration, 0.0f);
    EXPECT_EQ(camera.eyeMoveElapsed, 0.0f);

    camera.MoveTo(cVector(-2, 0, 0), 10.0f);
    camera.MoveLookAtTo(cVector(0, 0, 9), 10.0f);
    Run(camera, 0.5f, 1);
    // Only 0.5 s of 10 s have passed, so the targets must jump to their ends and the timers be
    // cleared, or the next step would pull them back.
    camera.FinishMoves();
    EXPECT_EQ(camera.GetEyeTarget().x, -2.0f);
    EXPECT_EQ(camera.GetLookAtTarget().z, 9.0f);
    EXPECT_EQ(camera.eyeMoveDuration, 0.0f);
    EXPECT_EQ(camera.lookMoveElapsed, 0.0f);
    Run(camera, 0.5f, 1);
    EXPECT_EQ(camera.GetEyeTarget().x, -2.0f) << "a finished move no longer runs";
}

TEST_F(ceCameraTest, ModeZeroHoldsItsPlaceAndModeFourFollowsFromThere) {
    ceCamera camera;
    camera.SetPosition(5.0f, 0.0f, -20.0f);
    camera.SetEyeTarget(cVector(100, 0, -20), false);
    camera.MoveTo(cVector(200, 0, -20), 1.0f);
    // Two seconds outlast the move of 1 s, so the target has surely reached its end.
    Run(camera, 0.1f, 20);
    EXPECT_FLOAT_EQ(camera.GetPosition().x, 5.0f);
    EXPECT_EQ(camera.GetEyeTarget().x, 200.0f) << "the move still runs on the target";

    camera.SetMode(ceCamera::MODE_FOLLOW);
    camera.Update(0.1f, 0.1f);
    // One step covers dt of the remaining way: 200 - 5 = 195, a tenth of it is 19.5, which puts
    // the camera at 24.5.
    EXPECT_NEAR(camera.GetPosition().x, 5.0f + 195.0f * 0.1f, 1e-3f);
    EXPECT_EQ(camera.GetVelocity().x, 0.0f) << "placed, not pushed";
}

TEST_F(ceCameraTest, FollowingLeavesTheRemainingDistanceTimesOneMinusDtPerStep) {
    ceCamera camera;
    camera.SetMode(ceCamera::MODE_FOLLOW);
    camera.SetEyeTarget(cVector(0, 0, -50), true);
    camera.SetLookAtTarget(cVector(0, 0, 0), true);
    camera.SetEyeTarget(cVector(100, 0, -50), false);
    camera.SetLookAtTarget(cVector(0, 100, 0), false);
    Run(camera, 0.01f, 500);
    // About 0.00657, so 0.657 of the 100 units remain. The smooth form exp(-5) would leave 0.674,
    // which the tolerance of 0.01 tells apart from the product of steps.
    const float left = std::pow(0.99f, 500.0f);
    EXPECT_NEAR(100.0f - camera.GetPosition().x, 100.0f * left, 0.01f);
    EXPECT_NEAR(100.0f - camera.GetLookAtPoint().y, 100.0f * left, 0.01f);
}

TEST_F(ceCameraTest, TheSwayDrawsGoalsShakeZeroStopsItAndRepeatsWithTheTick) {
    ceCamera a;
    ceCamera b;  // the same tick: the same seed
    for (ceCamera* c : {&a, &b}) {
        c->SetMode(ceCamera::MODE_FOLLOW);
        c->Shake(15.0f, 0.075f, 5.0f, 10.0f);
    }
    EXPECT_EQ(a.shakeCountdown, 0.0f);
    // Read before the first frame, because that frame draws from the generator and changes the
    // seed.
    const uint32_t seed = a.random.GetSeed();
    Run(a, 0.1f, 30);
    Run(b, 0.1f, 30);
    EXPECT_EQ(a.GetPosition().x, b.GetPosition().x);
    EXPECT_EQ(a.shakeOffset.z, b.shakeOffset.z);

    // The first frame drew countdown, x, y, z in that order.
    cRandom r(seed);
    // Dividing by 2 to the power 32 turns a draw into a fraction of 1, so the countdown lies
    // between 5 and 10.
    const float countdown = 5.0f + 5.0f * static_cast<float>(r.Step() / 4294967296.0);
    const float gx = 15.0f * (-1.0f + 2.0f * static_cast<float>(r.Step() / 4294967296.0));
    // The y goal is not checked, but its draw must be used up or the next one would not be z.
    r.Step();
    const float gz = 15.0f * (-1.0f + 2.0f * static_cast<float>(r.Step() / 4294967296.0));
    EXPECT_EQ(a.shakeGoal.x, gx);
    EXPECT_EQ(a.shakeGoal.z, gz);
    // The first of the 30 frames draws the countdown and the other 29 take off 2.9 s. As it starts
    // at 5 or more, no second goal is drawn in that time.
    EXPECT_NEAR(a.shakeCountdown, countdown - 2.9f, 1e-4f);
    EXPECT_GT(std::fabs(a.shakeOffset.x), 0.0f);

    // At least 5 - 2.9 = 2.1 s are still to wait here, more than the new longest interval of 1, so
    // the wait is cut to 1.
    a.Shake(15.0f, 0.075f, 0.5f, 1.0f);
    EXPECT_EQ(a.shakeCountdown, 1.0f) << "a shorter longest interval shortens the wait";
    a.Shake(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(a.shakeOffset.x, 0.0f);
    EXPECT_EQ(a.shakeGoal.z, 0.0f);
    EXPECT_EQ(a.shakeCountdown, 0.0f);
    Run(a, 0.1f, 5);
    EXPECT_EQ(a.shakeOffset.x, 0.0f) << "no sway once stopped";
}

}  // namespace
