// cAnimationTrack: one animation of one bone. Keys sorted by time, a playback position that advances
// with loop, ping-pong and reverse, and the pose interpolated linearly between the two keys around it.
#pragma once

#include "base/cArray.h"
#include "base/cMatrix.h"
#include "base/cTracked.h"
#include "base/cVector.h"
#include "scene/cAnimationKey.h"

class cAnimationTrack : public cTracked {
public:
    cAnimationTrack() = default;
    cAnimationTrack(const cAnimationTrack&) = delete;
    cAnimationTrack& operator=(const cAnimationTrack&) = delete;

    // Moves keyIndex one step at a time towards the key at or before the time.
    void FindKey();
    void SetTime(float t);
    void Play(float t);
    void PlayBackward(float t);  // starts at the last key's time minus t
    void Advance(float dt);

    // Interpolated at the current time; stored in the track and returned. Not clamped to the keys.
    cVector GetPosition();
    cVector GetRotation();
    // Rebuilt only when the time, the key index or the keys changed since the last call: a stopped
    // track's bone asks for the same matrix every frame.
    const cMatrix& GetMatrix();

    void SetPositionKey(float keyTime, const cVector& value);
    void SetRotationKey(float keyTime, const cVector& value);
    void ClearKeys() {
        keys.SetCount(0);
        keys.Free();
        keyIndex = 0;
        matrixCurrent = false;
    }

    // Replaces every key by a copy of count keys (sorted by time, one key per time).
    void SetKeys(const cAnimationKey* source, int count);
    // Divides every key time by timeDivisor and multiplies every key position by positionScale.
    void RescaleKeys(float timeDivisor, float positionScale);

    void SetLoop(bool value) { loop = value; }
    void SetPingPong(bool value) { pingPong = value; }
    void SetSpeed(float value) { speed = value; }
    void Stop() { playing = false; }
    bool IsPlaying() const { return playing; }
    bool IsReverse() const { return reverse; }
    bool IsLoop() const { return loop; }
    bool IsPingPong() const { return pingPong; }
    float GetTime() const { return time; }
    float GetSpeed() const { return speed; }
    int GetLoopCount() const { return loopCount; }
    int GetKeyIndex() const { return keyIndex; }
    int GetKeyCount() const { return keys.GetCount(); }
    const cAnimationKey& GetKey(int i) const { return keys[i]; }
    // Setting the reverse flag directly serves the cross-fade, which starts a track forward at 0.
    void Restart() {
        reverse = false;
        playing = true;
        loopCount = 0;
        SetTime(0.0f);
    }

private:
    // The last key's time; 0 for a track without keys.
    float LastTime() const { return keys.GetCount() > 0 ? keys[keys.GetCount() - 1].time : 0.0f; }
    // Interpolates the rotation or the position half of the keys into out; no keys leave out alone.
    void Interpolate(bool rotationHalf, float out[3]) const;
    // The index of the key at keyTime, inserting one there when none is; the new key's other half is 0.
    int KeyAt(float keyTime);

    cArray<cAnimationKey> keys;
    float time = 0.0f;
    float speed = 1.0f;
    bool loop = false;
    bool pingPong = false;
    bool reverse = false;
    bool playing = false;
    int loopCount = 0;
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    cMatrix matrix;
    int keyIndex = 0;
    bool matrixCurrent = false;  // matrix holds the pose of the present time, key index and keys
};
