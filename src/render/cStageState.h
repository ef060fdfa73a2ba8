// cStageState: one texture stage's operation, arguments, coordinate set and texture matrix.
#pragma once

#include <cstdint>

struct cStageState {
    int32_t colorOp = 4;    // MODULATE
    int32_t colorArg1 = 0;  // DIFFUSE
    int32_t colorArg2 = 2;  // TEXTURE
    int32_t alphaOp = 4;
    int32_t alphaArg1 = 0;
    int32_t alphaArg2 = 2;
    int32_t texCoordIndex = 0;
    int32_t transformFlags = 0;                                           // disabled
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row-major, identity
};
