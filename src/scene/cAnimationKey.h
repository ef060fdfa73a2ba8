// cAnimationKey: one keyframe of a bone's track, stored as seven 32-bit floats in the animation cache.
#pragma once

struct cAnimationKey {
    float time;         // seconds from the start of the animation
    float rotation[3];  // Euler angles x, y, z in radians
    float position[3];  // translation
};

static_assert(sizeof(cAnimationKey) == 28);
