// ModelChecks: what every loaded model must hold whatever its file said, for the model fuzz
// targets: each group index below its mesh's vertex count. A broken promise aborts.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "scene/cAnimatedObject.h"
#include "scene/cSkin.h"

inline void CheckGroupIndices(cSkin& skin) {
    for (int g = 0; g < skin.GetGroupCount(); ++g) {
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(skin.GetIndexData(g));
        for (int k = 0; k < skin.GetIndexCount(g); ++k) {
            if (indices[k] >= skin.GetVertexCount()) {
                std::abort();
            }
        }
    }
}
