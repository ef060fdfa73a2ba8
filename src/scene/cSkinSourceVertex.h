// cSkinSourceVertex: an undeformed vertex of a skin with up to four bone influences; also the vertex
// record of the model cache (56 bytes, fixed-width fields).
#pragma once

#include <cstdint>

struct cSkinSourceVertex {
    static constexpr int INFLUENCES = 4;
    struct cInfluence {
        int32_t deformer;  // index into the skin's deformer list; -1 = empty slot
        float weight;
    };

    float position[3];
    float normal[3];
    cInfluence influences[INFLUENCES];
};

static_assert(sizeof(cSkinSourceVertex) == 56);
