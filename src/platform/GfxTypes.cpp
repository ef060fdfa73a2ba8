// GfxTypes: sizes derived from formats.
#include "platform/GfxTypes.h"

namespace plat {

// Derives texel and vertex sizes in bytes from format values, with 0 for formats that have none.
uint32_t GfxBytesPerTexel(GfxFormat format) {
    switch (format) {
        case GFX_FMT_A8R8G8B8:
        case GFX_FMT_X8R8G8B8:
            return 4;
        case GFX_FMT_A8:
            return 1;
        default:
            return 0;
    }
}

uint32_t GfxVertexStride(uint32_t fvf) {
    if ((fvf & GFX_FVF_XYZ) == 0) {
        return 0;
    }
    // Position is three 4-byte floats; with DIFFUSE and TEX1 the stride is 12 + 4 + 8 = 24.
    uint32_t stride = 12;
    if (fvf & GFX_FVF_NORMAL) {
        stride += 12;
    }
    if (fvf & GFX_FVF_DIFFUSE) {
        stride += 4;
    }
    if (fvf & GFX_FVF_SPECULAR) {
        stride += 4;
    }
    if (fvf & GFX_FVF_TEX1) {
        stride += 8;
    }
    return stride;
}

}  // namespace plat
