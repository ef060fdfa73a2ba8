// ceCamera: the eye of the world. In mode 4 it follows an eye goal and a look-at goal smoothly; in
// mode 0 it only applies its angles. The world turns its world matrix into the layer's view.
#pragma once

#include <cstdint>

#include "base/cRandom.h"
#include "base/cVector.h"
#include "scene/cpPoint.h"

class ceCamera : public cpPoint {
public:
    static constexpr const char* TYPE = "CAMERA";  // the module type
    enum Mode { MODE_FREE = 0, MODE_FOLLOW = 4 };

    ceCamera();

    void Update(float dt, float modelDt) override;
    cBody* Spawn(const cString& spawnName) override;

    void MoveTo(const cVector& point, float seconds);
    void MoveLookAtTo(const cVector& point, float seconds);
    void FinishMoves();
    void Shake(float amplitude, float rate, float shortest, float longest);
    void SetAnchor(const cVector& value) { angles = value; }
    const cVector& GetAngles() const { return angles; }
    void SetMode(int value) { mode = value; }
    int GetMode() const { return mode; }
    void SetEyeTarget(const cVector& point, bool immediate);
    void SetLookAtTarget(const cVector& point, bool immediate);
    const cVector& GetEyeTarget() const { return eyeTarget; }
    const cVector& GetLookAtTarget() const { return lookAtTarget; }
    const cVector& GetLookAtPoint() const { return lookAtPoint; }

    cVector eyeTarget;  // where the camera should be
    int32_t mode;       // 0 free (editing), 4 follow the goals (play)
    cVector angles;     // pitch, yaw, roll (always 0); radians
    cVector lookAtPoint;
    cVector lookAtTarget;
    float followRate;  // per second
    float shakeAmplitude;
    float shakeRate;         // per second
    float shortestInterval;  // seconds
    float longestInterval;   // seconds; 0 or less: no shake
    float shakeCountdown;    // seconds
    cVector shakeGoal;
    cVector shakeOffset;
    cVector eyeMoveStart, eyeMoveEnd;
    float eyeMoveDuration, eyeMoveElapsed;  // seconds; duration 0: none
    cVector lookMoveStart, lookMoveEnd;
    float lookMoveDuration, lookMoveElapsed;
    cRandom random;

private:
    void SetOrientation();  // the rotation of the local matrix from the angles
    float Draw();           // the random word stepped, over 2^32
    cMatrix orientation;
};
