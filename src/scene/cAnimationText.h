// cAnimationText: the text animation reader (".oant"). Each key line sets one half of a key on the
// selected node's track: "*LOCALPOS frame x y z" the position, "*LOCALROT frame x y z" the rotation
// in degrees, at 15 frames a second, turned into the engine's axes as the model file is.
#pragma once

#include <cstdint>

class cAnimatedObject;

class cAnimationText {
public:
    static constexpr float FRAMES_PER_SECOND = 15.0f;

    // Puts the keys of the text held in data on track n of the modules it names in the object's
    // subtree (the object included). Returns whether any key went to a bone outside the object's
    // node list (the object itself), which the cache cannot hold. A negative n addresses no track.
    // complete, when given, tells whether every key line had its four values and the last line its
    // CR LF: a text cut short still loads as far as it goes, but it is no animation to convert.
    static bool Read(cAnimatedObject& object, int n, bool loop, const uint8_t* data, int size,
                     bool* complete = nullptr);
};
