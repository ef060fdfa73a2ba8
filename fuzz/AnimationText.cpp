// Fuzz target: the text animation reader. Whatever the bytes, the keys it sets are finite in time
// and strictly ascending, and the cache written from them reads back to the same keys, so a
// converted text never turns into a cache that is refused.
#include <cstdint>
#include <cstdlib>

#include "FuzzModel.h"
#include "scene/cAnimationText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    cAnimatedObject object;
    BuildFuzzModel(object);
    cAnimationText::Read(object, 1, true, data, static_cast<int>(size));
    RequireSoundTrack(object, 1);
    return 0;
}
