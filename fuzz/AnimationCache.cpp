// Fuzz target: the animation cache reader. Whatever the bytes, a cache it accepts holds finite,
// strictly ascending key times, writes back to a cache that reads to the same keys, and plays; a
// refused one leaves every track untouched.
#include <cstdint>
#include <cstdlib>

#include "FuzzModel.h"
#include "scene/cAnimationCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    cAnimatedObject object;
    BuildFuzzModel(object);
    if (!cAnimationCache::Read(object, 0, true, data, static_cast<int>(size))) {
        for (int i = 0; i < object.GetNodeCount(); ++i) {
            if (object.GetNode(i)->HasTrack(0)) {
                std::abort();
            }
        }
        return 0;
    }
    RequireSoundTrack(object, 0);
    return 0;
}
