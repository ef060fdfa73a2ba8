// Tests of keyframe tracks: advancing past the ends under loop, ping-pong and reverse, interpolation
// around the keys, key edits and tracks without keys.
#include "scene/cAnimationTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Keys at 0 and 1 s: position x goes 0 -> 10, rotation z 0 -> 1.
void TwoKeys(cAnimationTrack& track) {
    // Position and rotation share a key when their times are equal, so these four calls leave two
    // keys, not four. The last key at 1 s is the end that the loop, ping-pong and backward rules
    // measure from.
    track.SetPositionKey(0.0f, cVector(0, 0, 0));
    track.SetPositionKey(1.0f, cVector(10, 0, 0));
    track.SetRotationKey(0.0f, cVector(0, 0, 0));
    track.SetRotationKey(1.0f, cVector(0, 0, 1));
}

TEST(cAnimationTrackTest, AdvanceFollowsTheEndRules) {
    struct Case {
        const char* name;
        bool loop, pingPong, backward;
        // The first advance starts at 0 s for a forward row and at 1 s for a backward one, as the
        // keys of TwoKeys span exactly that range.
        float first, second;  // two advances; second 0 means one only
        float time;
        bool playing, reverse;
        int loopCount;
    };
    // Without a wrap or bounce the time is left where it ran to, not clamped to the key: 0 + 1.5
    // stops at 1.5. Ping-pong reflects about the end: 1.5 is 0.5 past 1, so the time becomes 0.5
    // and runs backward. A further 1.0 gives -0.5; without loop the track stops there, with loop
    // it reflects to 0.5 and runs forward. Each end passed adds one to the loop count, also when
    // the track stops, and each ping-pong end turns the direction, even the one that stops it.
    const Case cases[] = {
        {"stops past the end", false, false, false, 1.5f, 0, 1.5f, false, false, 1},
        {"inside the keys", false, false, false, 0.5f, 0, 0.5f, true, false, 0},
        {"wraps with loop", true, false, false, 1.5f, 0, 0.5f, true, false, 1},
        {"bounces with ping-pong", false, true, false, 1.5f, 0, 0.5f, true, true, 1},
        {"ping-pong then stops at the start", false, true, false, 1.5f, 1.0f, -0.5f, false, false, 2},
        {"ping-pong with loop bounces again", true, true, false, 1.5f, 1.0f, 0.5f, true, false, 2},
        {"backward wraps with loop", true, false, true, 1.25f, 0, 0.75f, true, true, 1},
        {"backward stops without loop", false, false, true, 1.25f, 0, -0.25f, false, true, 1},
        {"backward ping-pong stops forward", false, true, true, 1.25f, 0, -0.25f, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cAnimationTrack track;
        TwoKeys(track);
        track.SetLoop(c.loop);
        track.SetPingPong(c.pingPong);
        if (c.backward) {
            // The argument is an offset counted back from the last key, so 0 starts at 1 s.
            // Advancing by 1.25 then gives -0.25, which loop wraps to 0.75.
            track.PlayBackward(0.0f);
            EXPECT_FLOAT_EQ(track.GetTime(), 1.0f);
        } else {
            track.Play(0.0f);
        }
        track.Advance(c.first);
        // Zero marks a row with a single advance, so the state checked below is the one right
        // after the first end was met.
        if (c.second != 0.0f) {
            track.Advance(c.second);
        }
        EXPECT_FLOAT_EQ(track.GetTime(), c.time);
        EXPECT_EQ(track.IsPlaying(), c.playing);
        EXPECT_EQ(track.IsReverse(), c.reverse);
        EXPECT_EQ(track.GetLoopCount(), c.loopCount);
    }
}

TEST(cAnimationTrackTest, StoppedTrackAndSpeed) {
    cAnimationTrack track;
    TwoKeys(track);
    track.Advance(0.5f);  // not playing
    EXPECT_EQ(track.GetTime(), 0.0f);
    track.Play(0.0f);
    // Speed scales the step and not the stored time: a step of 1.0 at speed 0.5 moves the track by
    // 0.5 s.
    track.SetSpeed(0.5f);
    track.Advance(1.0f);
    EXPECT_FLOAT_EQ(track.GetTime(), 0.5f);
    // Stopping keeps the time reached, and the next advance must leave it there instead of
    // resetting it.
    track.Stop();
    track.Advance(1.0f);
    EXPECT_FLOAT_EQ(track.GetTime(), 0.5f);
}

TEST(cAnimationTrackTest, InterpolatesAroundTheKeysUnclamped) {
    struct Case {
        // The keyIndex column names the key that starts the segment in use. A time equal to an
        // inner key belongs to the segment ending there, so 2.0 s gives index 0 with x 20. Past
        // the last key the index is that of the last key. The last row steps back from 5.0 to 2.5
        // s, so the lookup must also work when time runs backward: a quarter of the way from 20 to
        // 0 is 15.
        float time;
        float x;
        int keyIndex;
    };
    // Keys at 1, 2 and 4 s with x = 10, 20, 0.
    const Case cases[] = {{0.0f, 10.0f, 0}, {1.0f, 10.0f, 0}, {1.5f, 15.0f, 0}, {2.0f, 20.0f, 0},
                          {3.0f, 10.0f, 1}, {4.0f, 0.0f, 1},  {5.0f, 0.0f, 2},  {2.5f, 15.0f, 1}};
    cAnimationTrack track;
    // The keys go in out of order (2, 1, 4 s), so the order checked below has to come from the
    // insertion itself.
    track.SetPositionKey(2.0f, cVector(20, 0, 0));
    track.SetPositionKey(1.0f, cVector(10, 0, 0));
    track.SetPositionKey(4.0f, cVector(0, 0, 0));
    ASSERT_EQ(track.GetKeyCount(), 3);
    EXPECT_EQ(track.GetKey(0).time, 1.0f);
    EXPECT_EQ(track.GetKey(2).time, 4.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // One track serves all rows, so a key index left over from the row before would show up as
        // a wrong result here.
        track.SetTime(c.time);
        EXPECT_EQ(track.GetKeyIndex(), c.keyIndex);
        EXPECT_NEAR(track.GetPosition().x, c.x, 1e-5f);
    }
}

TEST(cAnimationTrackTest, KeyEditsReplaceOneHalfAtAnEqualTime) {
    cAnimationTrack track;
    track.SetPositionKey(1.0f, cVector(1, 2, 3));
    track.SetRotationKey(1.0f, cVector(0.1f, 0.2f, 0.3f));
    // The time matches the existing key, so only its position half is overwritten; the rotation
    // set just before must survive, which the check of 0.2 proves.
    track.SetPositionKey(1.0f, cVector(4, 5, 6));
    ASSERT_EQ(track.GetKeyCount(), 1);
    // This refers to a key inside the track, so it is read only before the next call that inserts
    // a key and may move the others.
    const cAnimationKey& key = track.GetKey(0);
    EXPECT_EQ(key.position[0], 4.0f);
    EXPECT_EQ(key.position[2], 6.0f);
    EXPECT_EQ(key.rotation[1], 0.2f);
    // A new key carries only the half it was given.
    track.SetRotationKey(0.5f, cVector(1, 1, 1));
    ASSERT_EQ(track.GetKeyCount(), 2);
    EXPECT_EQ(track.GetKey(0).time, 0.5f);
    // The new key at 0.5 s was given a rotation only, and its position half reads as zero rather
    // than as a copy of the neighbour's.
    EXPECT_EQ(track.GetKey(0).position[0], 0.0f);
    EXPECT_EQ(track.GetKey(1).time, 1.0f);
    track.ClearKeys();
    EXPECT_EQ(track.GetKeyCount(), 0);
}

TEST(cAnimationTrackTest, KeysInTimeOrderAndOutOfItSortAlike) {
    // Both halves of each frame in time order, as files give them, then a frame inside and one
    // again at the last time.
    cAnimationTrack track;
    // Each pass makes one key: the position call appends it and the rotation call finds it again
    // at the equal time. That leaves 1000 keys, with frame n at index n.
    for (int frame = 0; frame < 1000; ++frame) {
        const float t = frame / 15.0f;
        track.SetPositionKey(t, cVector(float(frame), 0, 0));
        track.SetRotationKey(t, cVector(0, float(frame), 0));
    }
    // Half a frame lies between frames 0 and 1, so this key takes index 1 and pushes frame 1 to
    // index 2 and frame 999 to index 1000.
    track.SetPositionKey(0.5f / 15.0f, cVector(-1, 0, 0));
    // The quotient is computed just as in the loop, so the float is equal and the last key is
    // edited instead of a new one added. Hence 1001 keys and not 1002, with position 999 kept
    // beside the new rotation.
    track.SetRotationKey(999 / 15.0f, cVector(0, -2, 0));
    ASSERT_EQ(track.GetKeyCount(), 1001);
    for (int i = 1; i < track.GetKeyCount(); ++i) {
        // The strict comparison rules out two keys at one time as well as a wrong order.
        ASSERT_LT(track.GetKey(i - 1).time, track.GetKey(i).time) << i;
    }
    EXPECT_EQ(track.GetKey(1).position[0], -1.0f);
    EXPECT_EQ(track.GetKey(2).position[0], 1.0f);
    EXPECT_EQ(track.GetKey(2).rotation[1], 1.0f);
    EXPECT_EQ(track.GetKey(1000).position[0], 999.0f);
    EXPECT_EQ(track.GetKey(1000).rotation[1], -2.0f);
}

TEST(cAnimationTrackTest, MatrixFromRotationAndPosition) {
    cAnimationTrack track;
    track.SetPositionKey(0.0f, cVector(1, 2, 3));
    track.SetRotationKey(0.0f, cVector(0, 0, static_cast<float>(M_PI / 2)));
    const cMatrix& m = track.GetMatrix();
    cMatrix expected;
    expected.SetRotationEuler(0, 0, static_cast<float>(M_PI / 2));
    // Only the first twelve elements are compared, because the expected matrix has no translation;
    // that is checked through GetTranslation below.
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(m.m[i], expected.m[i], 1e-6f) << i;
    }
    EXPECT_EQ(m.GetTranslation().x, 1.0f);
    EXPECT_EQ(m.GetTranslation().z, 3.0f);
}

TEST(cAnimationTrackTest, TrackWithoutKeysOnlyMovesTheTime) {
    cAnimationTrack track;
    track.SetLoop(true);
    track.SetPingPong(true);
    track.Play(0.0f);
    // With no keys there is no end to wrap or bounce at, so loop and ping-pong have no effect and
    // the time simply grows.
    track.Advance(2.0f);
    EXPECT_EQ(track.GetTime(), 2.0f);
    EXPECT_TRUE(track.IsPlaying());
    EXPECT_EQ(track.GetLoopCount(), 0);
    track.PlayBackward(0.5f);  // the last key's time counts as 0
    EXPECT_EQ(track.GetTime(), -0.5f);
    // Still running backward: -0.5 - 1.0 = -1.5, with no start to stop at.
    track.Advance(1.0f);
    EXPECT_EQ(track.GetTime(), -1.5f);
    EXPECT_TRUE(track.GetPosition().IsZero());
    const cMatrix& m = track.GetMatrix();
    const cMatrix identity;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.m[i], identity.m[i]) << i;
    }
}

// The matrix kept between calls must be the one a track with the same keys at the same time builds
// afresh, after every change; changes that leave the pose alone leave the matrix alone.
TEST(cAnimationTrackTest, KeptMatrixFollowsEveryChangeOfThePose) {
    struct Case {
        const char* name;
        std::function<void(cAnimationTrack&)> change;
        // Some changes move the time and still come back to the same pose, so this is about the
        // matrix and not about whether anything was called.
        bool moves;  // the pose differs from the one before the change
    };
    const cAnimationKey more[3] = {
        {0.0f, {1, 0, 0}, {0, 0, 0}}, {0.5f, {0, 3, 0}, {0, 0.5f, 0}}, {2.0f, {0, 0, 9}, {1, 0, 0}}};
    const std::vector<Case> cases = {
        {"advance while playing", [](cAnimationTrack& t) { t.Advance(0.1f); }, true},
        {"advance while stopped",
         [](cAnimationTrack& t) {
             t.Stop();
             t.Advance(0.1f);
         },
         false},
        {"advance by nothing", [](cAnimationTrack& t) { t.Advance(0.0f); }, false},
        {"speed, loop, ping-pong",
         [](cAnimationTrack& t) {
             t.SetSpeed(3.0f);
             t.SetLoop(true);
             t.SetPingPong(true);
         },
         false},
        {"the same time again", [](cAnimationTrack& t) { t.SetTime(0.25f); }, false},
        {"position and rotation read",
         [](cAnimationTrack& t) {
             t.GetPosition();
             t.GetRotation();
         },
         false},
        {"another time", [](cAnimationTrack& t) { t.SetTime(0.75f); }, true},
        {"play from the start", [](cAnimationTrack& t) { t.Play(0.0f); }, true},
        {"play backward", [](cAnimationTrack& t) { t.PlayBackward(0.1f); }, true},
        {"restart", [](cAnimationTrack& t) { t.Restart(); }, true},
        {"past the end, looping",
         [](cAnimationTrack& t) {
             t.SetLoop(true);
             // From 0.25 s this reaches 1.25 and wraps to 0.25, values a float holds exactly, so
             // the matrix must match to the last bit.
             t.Advance(1.0f);
         },
         false},
        {"past the end, stopping", [](cAnimationTrack& t) { t.Advance(5.0f); }, true},
        {"reverse past the start",
         [](cAnimationTrack& t) {
             // Starts at 1 - 0.9 = 0.1 s; the advance then runs to -0.4, before the first key,
             // where the pose of that key holds.
             t.PlayBackward(0.9f);
             t.Advance(0.5f);
         },
         true},
        {"position key edited", [](cAnimationTrack& t) { t.SetPositionKey(1.0f, cVector(20, 0, 0)); }, true},
        {"rotation key edited", [](cAnimationTrack& t) { t.SetRotationKey(0.0f, cVector(0, 0, -1)); }, true},
        {"key inserted before the current one",
         [](cAnimationTrack& t) { t.SetPositionKey(-0.5f, cVector(0, 4, 0)); }, false},
        {"keys replaced", [&more](cAnimationTrack& t) { t.SetKeys(more, 3); }, true},
        {"keys rescaled", [](cAnimationTrack& t) { t.RescaleKeys(2.0f, 3.0f); }, true},
    };
    for (const Case& c : cases) {
        cAnimationTrack track;
        TwoKeys(track);
        track.Play(0.25f);
        // Taken by value, so a later rebuild inside the track cannot alter it. The call also makes
        // the track build its matrix before the change; without it there would be no outdated
        // matrix for the change to leave behind.
        const cMatrix before = track.GetMatrix();
        c.change(track);
        const cMatrix& kept = track.GetMatrix();
        // The same keys at the same time, built afresh.
        std::vector<cAnimationKey> keys;
        for (int i = 0; i < track.GetKeyCount(); ++i) {
            keys.push_back(track.GetKey(i));
        }
        cAnimationTrack fresh;
        // This track has not built a matrix yet, so its result comes from the keys and the time
        // alone.
        fresh.SetKeys(keys.data(), static_cast<int>(keys.size()));
        fresh.SetTime(track.GetTime());
        // Comparing bytes allows no rounding difference and even tells 0 from -0, so both tracks
        // must reach the pose by the same arithmetic.
        EXPECT_EQ(std::memcmp(kept.m, fresh.GetMatrix().m, sizeof kept.m), 0) << c.name;
        EXPECT_EQ(std::memcmp(kept.m, before.m, sizeof kept.m) != 0, c.moves) << c.name;
    }
}

}  // namespace
