// ceCamera: the camera entity.
#include "entities/ceCamera.h"

#include <cmath>

#include "base/MathUtil.h"
#include "platform/Clock.h"

// Moves an eye and a look-at point toward their targets and turns the result into the entity's
// local matrix. Timed moves slide the targets; in MODE_FOLLOW the position and lookAtPoint then
// ease after them, so a move is smoothed twice. Update steps the moves first, then eases, shakes
// and derives the angles, and writes local before cpPoint::Update runs. In other modes the angles
// stay as set, though timed moves still advance the targets.
ceCamera::ceCamera()
    : eyeTarget(0.0f, 0.0f, -25.0f), mode(MODE_FREE), followRate(1.0f), shakeAmplitude(0.0f), shakeRate(0.0f),
      shortestInterval(0.0f), longestInterval(0.0f), shakeCountdown(0.0f), eyeMoveDuration(0.0f),
      eyeMoveElapsed(0.0f), lookMoveDuration(0.0f), lookMoveElapsed(0.0f), random(plat::GetTickCount()) {
    type = TYPE;
    visible = false;
    collides = false;
    SetMass(1.0f);
}

cBody* ceCamera::Spawn(const cString& spawnName) {
    ceCamera* entity = NEW ceCamera();
    entity->SetName(spawnName);
    return entity;
}

// Starts from the current target, not from the camera's position, so a call during a move carries
// on from where the target has got to. A duration of 0 means no move, so 0 seconds leaves the
// target alone.
void ceCamera::MoveTo(const cVector& point, float seconds) {
    eyeMoveStart = eyeTarget;
    eyeMoveEnd = point;
    eyeMoveDuration = seconds;
    eyeMoveElapsed = 0.0f;
}

void ceCamera::MoveLookAtTo(const cVector& point, float seconds) {
    lookMoveStart = lookAtTarget;
    lookMoveEnd = point;
    lookMoveDuration = seconds;
    lookMoveElapsed = 0.0f;
}

// Jumps the targets only; in MODE_FOLLOW the camera itself still eases toward them.
void ceCamera::FinishMoves() {
    if (eyeMoveDuration != 0.0f) {
        eyeTarget = eyeMoveEnd;
        eyeMoveDuration = eyeMoveElapsed = 0.0f;
    }
    if (lookMoveDuration != 0.0f) {
        lookAtTarget = lookMoveEnd;
        lookMoveDuration = lookMoveElapsed = 0.0f;
    }
}

void ceCamera::Shake(float amplitude, float rate, float shortest, float longest) {
    shakeAmplitude = amplitude;
    shakeRate = rate;
    shortestInterval = shortest;
    longestInterval = longest;
    // Without this cap, a long wait drawn under earlier settings would delay the first shake of
    // the new ones.
    if (shakeCountdown > longest) {
        shakeCountdown = longest;
    }
    if (amplitude == 0.0f) {
        shakeGoal = cVector();
        shakeOffset = cVector();
    }
}

void ceCamera::SetEyeTarget(const cVector& point, bool immediate) {
    eyeTarget = point;
    if (immediate) {
        SetPosition(point);
    }
}

void ceCamera::SetLookAtTarget(const cVector& point, bool immediate) {
    lookAtTarget = point;
    if (immediate) {
        lookAtPoint = point;
    }
}

void ceCamera::SetOrientation() {
    // Rx(pi/2) x Ry(yaw) x Rx(pitch - pi/2), built from the right: each turn applies on the left.
    orientation.SetIdentity();
    orientation.RotateX(angles.x - HALF_PI);
    orientation.RotateY(angles.y);
    orientation.RotateX(HALF_PI);
}

namespace {

// One step of a timed move of a target: linear from start to end; ends exactly at the end.
void StepMove(cVector& target, const cVector& start, const cVector& end, float& duration, float& elapsed,
              float dt) {
    if (duration == 0.0f) {
        return;
    }
    elapsed += dt;
    if (elapsed >= duration) {
        target = end;
        duration = elapsed = 0.0f;
    } else {
        target = start + (end - start) * (elapsed / duration);
    }
}

}  // namespace

float ceCamera::Draw() {
    // Dividing by 2^32 maps the word to 0 up to 1.
    return static_cast<float>(random.Step() / 4294967296.0);
}

void ceCamera::Update(float dt, float modelDt) {
    SetOrientation();
    StepMove(eyeTarget, eyeMoveStart, eyeMoveEnd, eyeMoveDuration, eyeMoveElapsed, dt);
    StepMove(lookAtTarget, lookMoveStart, lookMoveEnd, lookMoveDuration, lookMoveElapsed, dt);
    if (mode == MODE_FOLLOW) {
        // Closes the share followRate * dt of the gap: at rate 1 and dt 0.02, 2 percent per step.
        lookAtPoint += (lookAtTarget - lookAtPoint) * (followRate * dt);
        SetVelocity(cVector());
        if (longestInterval > 0.0f) {
            shakeCountdown -= dt;
            if (shakeCountdown <= 0.0f) {
                // With intervals 0.5 and 1.5, a draw of 0.25 waits 0.75 seconds.
                shakeCountdown = shortestInterval + (longestInterval - shortestInterval) * Draw();
                shakeGoal.x = shakeAmplitude * (-1.0f + 2.0f * Draw());
                shakeGoal.y = shakeAmplitude * (-1.0f + 2.0f * Draw());
                shakeGoal.z = shakeAmplitude * (-1.0f + 2.0f * Draw());
            }
            shakeOffset += (shakeGoal - shakeOffset) * (shakeRate * dt);
        }
        SetPosition(position + (eyeTarget + shakeOffset - position) * (followRate * dt));
        cVector d = lookAtPoint - position;
        d.Normalize();
        // Pitch is measured from the +z axis: looking along +z gives 0, looking level gives pi/2.
        // Yaw is 0 toward +y.
        angles.x = std::atan2(std::sqrt(d.x * d.x + d.y * d.y), d.z);
        angles.y = std::atan2(-d.x, d.y);
        angles.z = 0.0f;
        // The matrix built at the top used the previous angles; without this rebuild the view
        // would lag one update.
        SetOrientation();
    }
    cMatrix m = orientation;
    m.SetTranslation(position);
    local = m;
    cpPoint::Update(dt, modelDt);
}
