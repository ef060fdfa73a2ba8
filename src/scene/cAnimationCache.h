// cAnimationCache: the binary animation cache (".oan"). Little-endian: the node count (int32), then
// per node of the object's node list its key count (int32) and that many 28-byte keys (seven
// floats: time, rotation x, y, z, position x, y, z), times before the speed division and positions
// before scaling. The loop flag, the speed and the animation number come from the call.
#pragma once

#include <cstdint>

#include "base/cArray.h"

class cAnimatedObject;

class cAnimationCache {
public:
    static constexpr int KEY_BYTES = 28;

    // Appends the cache of track n of every node in the node list (tracks created when missing).
    static void Write(cAnimatedObject& object, int n, cArray<uint8_t>& bytes);
    // Fills track n of the first nodes of the node list from the cache held in data and gives each
    // the loop flag. A cache whose counts do not fit its bytes, or whose key times are not finite
    // and strictly ascending, is refused whole: false, and no track is touched.
    static bool Read(cAnimatedObject& object, int n, bool loop, const uint8_t* data, int size);
};
