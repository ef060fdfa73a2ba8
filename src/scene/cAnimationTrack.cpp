// cAnimationTrack: stepping the key index, advancing with the end rules, interpolation and key edits.
#include "scene/cAnimationTrack.h"

#include <cstring>

// Moves a playback time along a sorted key list and turns it into a pose. Advance and SetTime
// change the time, FindKey then steps the key index to the segment around it, and Interpolate
// reads that segment for the position, rotation and matrix getters. The index is searched from
// where it last stood, so a small time step costs little. GetMatrix caches its result behind
// matrixCurrent, which the code that changes the time, index or keys has to clear.
void cAnimationTrack::FindKey() {
    const int before = keyIndex;
    const int count = keys.GetCount();
    while (keyIndex + 1 < count && time > keys[keyIndex + 1].time) {
        ++keyIndex;
    }
    while (keyIndex > 0 && time < keys[keyIndex].time) {
        --keyIndex;
    }
    if (keyIndex != before) {
        matrixCurrent = false;
    }
}

void cAnimationTrack::SetTime(float t) {
    if (t == time) {
        return;
    }
    time = t;
    matrixCurrent = false;
    FindKey();
}

void cAnimationTrack::Play(float t) {
    reverse = false;
    playing = true;
    loopCount = 0;
    SetTime(t);
}

// Here t counts back from the end: with the last key at 2 and t = 0.5, playback starts at 1.5.
void cAnimationTrack::PlayBackward(float t) {
    reverse = true;
    playing = true;
    loopCount = 0;
    SetTime(LastTime() - t);
}

void cAnimationTrack::Advance(float dt) {
    if (!playing) {
        return;
    }
    matrixCurrent = false;
    const int count = keys.GetCount();
    if (reverse) {
        time -= speed * dt;
        FindKey();
        // A track without keys has no ends: only the time moves.
        if (count == 0 || keyIndex != 0 || !(time < keys[0].time)) {
            return;
        }
        ++loopCount;
        const float first = keys[0].time;
        if (loop && pingPong) {
            reverse = false;
            // Reflects the overshoot: with the first key at 0 and a time of -0.1, forward play
            // resumes at 0.1.
            SetTime(first - time);
        } else if (loop) {
            SetTime(LastTime() - (first - time));
        } else {
            // Ping-pong without loop ends here after one trip out and back; the direction is reset
            // to forward.
            if (pingPong) {
                reverse = false;
            }
            playing = false;
        }
        return;
    }
    time += speed * dt;
    FindKey();
    if (count == 0 || keyIndex != count - 1 || !(time > keys[count - 1].time)) {
        return;
    }
    ++loopCount;
    const float last = keys[count - 1].time;
    // Does not ask for loop, so the way back is played in either case. With the last key at 2, a
    // time of 2.1 becomes 1.9 here, or 0.1 in the loop branch below.
    if (pingPong) {
        reverse = true;
        SetTime(last - (time - last));
    } else if (loop) {
        SetTime(time - last);
    } else {
        // The time stays past the last key; Interpolate then holds that key's pose.
        playing = false;
    }
}

void cAnimationTrack::Interpolate(bool rotationHalf, float out[3]) const {
    const int count = keys.GetCount();
    if (count == 0) {
        return;
    }
    auto half = [rotationHalf](const cAnimationKey& key) {
        return rotationHalf ? key.rotation : key.position;
    };
    const cAnimationKey* single = nullptr;
    // Also covers a track with one key. Past the last key there is no keyIndex + 1 to read.
    if (keyIndex >= count - 1) {
        single = &keys[count - 1];
    } else if (keyIndex == 0 && time < keys[0].time) {
        single = &keys[0];
    }
    if (single) {
        for (int i = 0; i < 3; ++i) {
            out[i] = half(*single)[i];
        }
        return;
    }
    const cAnimationKey& a = keys[keyIndex];
    const cAnimationKey& b = keys[keyIndex + 1];
    // Key times are distinct (one key per time); times rescaled past the float range can still
    // meet, and then the earlier key holds.
    const float span = b.time - a.time;
    // FindKey steps on only when the time is greater than the next key's, so a time equal to it
    // can give f = 1, which is exactly that key's value.
    const float f = span > 0.0f ? (time - a.time) / span : 0.0f;
    for (int i = 0; i < 3; ++i) {
        out[i] = half(a)[i] * (1.0f - f) + half(b)[i] * f;
    }
}

cVector cAnimationTrack::GetPosition() {
    Interpolate(false, position);
    return cVector(position[0], position[1], position[2]);
}

cVector cAnimationTrack::GetRotation() {
    Interpolate(true, rotation);
    return cVector(rotation[0], rotation[1], rotation[2]);
}

const cMatrix& cAnimationTrack::GetMatrix() {
    if (matrixCurrent) {
        return matrix;
    }
    matrixCurrent = true;
    matrix.SetIdentity();
    const cVector r = GetRotation();
    matrix.SetRotationEuler(r.x, r.y, r.z);
    matrix.SetTranslation(GetPosition());
    return matrix;
}

int cAnimationTrack::KeyAt(float keyTime) {
    matrixCurrent = false;
    const int count = keys.GetCount();
    // Files give their keys in time order, both halves of a frame in turn: the last key, or a new one
    // after it, is found without a scan.
    if (count > 0 && keys[count - 1].time == keyTime) {
        return count - 1;
    }
    if (count > 0 && keys[count - 1].time < keyTime) {
        cAnimationKey key{};
        key.time = keyTime;
        return keys.Add(key);
    }
    int i = 0;
    while (i < count && keys[i].time < keyTime) {
        ++i;
    }
    if (i < count && keys[i].time == keyTime) {
        return i;
    }
    cAnimationKey key{};
    key.time = keyTime;
    keys.Insert(i, key);
    // The current key keeps pointing at the same key when the new one goes before it.
    if (i <= keyIndex && count > 0) {
        FindKey();
    }
    return i;
}

void cAnimationTrack::SetPositionKey(float keyTime, const cVector& value) {
    // KeyAt may grow the array, so the reference is taken after it returns. It also clears
    // matrixCurrent, and the rotation half of an existing key is kept.
    cAnimationKey& key = keys[KeyAt(keyTime)];
    key.position[0] = value.x;
    key.position[1] = value.y;
    key.position[2] = value.z;
}

void cAnimationTrack::SetRotationKey(float keyTime, const cVector& value) {
    cAnimationKey& key = keys[KeyAt(keyTime)];
    key.rotation[0] = value.x;
    key.rotation[1] = value.y;
    key.rotation[2] = value.z;
}

void cAnimationTrack::SetKeys(const cAnimationKey* source, int count) {
    matrixCurrent = false;
    keys.SetCount(count);
    if (count > 0) {
        std::memcpy(keys.GetData(), source, static_cast<size_t>(count) * sizeof(cAnimationKey));
    }
    // The old index could lie beyond a shorter new list, and FindKey reads keys[keyIndex];
    // starting from 0 avoids that.
    keyIndex = 0;
    FindKey();
}

// The divisor must be positive, or the keys lose their ascending order. The playback time is not
// rescaled, so the key index has to be found again: a key at 30 divided by 15 moves to 2.
void cAnimationTrack::RescaleKeys(float timeDivisor, float positionScale) {
    matrixCurrent = false;
    for (int i = 0; i < keys.GetCount(); ++i) {
        cAnimationKey& key = keys[i];
        key.time /= timeDivisor;
        for (float& p : key.position) {
            p *= positionScale;
        }
    }
    FindKey();
}
