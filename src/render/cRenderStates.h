// cRenderStates: the fifteen device states a material or a layer sets as one block, in the order the
// renderer compares them; the defaults are the renderer's.
#pragma once

#include <cstdint>

#include "platform/GfxTypes.h"

struct cRenderStates {
    int32_t lighting = 0;
    int32_t zEnable = 1;
    int32_t zWrite = 1;
    int32_t alphaBlend = 0;  // also the material pass: 0 opaque, 1 blended
    int32_t sourceBlend = plat::GFX_BLEND_SRCALPHA;
    int32_t destinationBlend = plat::GFX_BLEND_INVSRCALPHA;
    int32_t alphaFunction = plat::GFX_CMP_GREATEREQUAL;
    int32_t alphaReference = 1;
    int32_t alphaTest = 1;
    int32_t magFilter = plat::GFX_TEXF_LINEAR;  // samplers 0 and 1
    int32_t minFilter = plat::GFX_TEXF_LINEAR;
    int32_t mipFilter = plat::GFX_TEXF_LINEAR;
    int32_t textureFactor = int32_t(0xFFFFFFFFu);
    int32_t addressU = plat::GFX_TADDRESS_CLAMP;  // sampler 0
    int32_t addressV = plat::GFX_TADDRESS_CLAMP;
};
