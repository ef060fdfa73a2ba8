// cStageState: one texture stage's settings: the colour and alpha operations with their arguments,
// the coordinate index, the transform flags and the texture matrix. The default is MODULATE of
// DIFFUSE and TEXTURE for colour and alpha with an identity matrix.
#pragma once

#include <cstdint>

#include "platform/GfxTypes.h"

struct cStageState {
    int32_t colorOp = plat::GFX_TOP_MODULATE;
    int32_t colorArg1 = plat::GFX_TA_DIFFUSE;
    int32_t colorArg2 = plat::GFX_TA_TEXTURE;
    int32_t alphaOp = plat::GFX_TOP_MODULATE;
    int32_t alphaArg1 = plat::GFX_TA_DIFFUSE;
    int32_t alphaArg2 = plat::GFX_TA_TEXTURE;
    int32_t texCoordIndex = 0;
    int32_t textureTransformFlags = 0;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row-major
};
