// cRenderStates: the block of render and sampler states a layer or material asks for; the
// renderer sends only the values that differ from its current block.
#pragma once

#include <cstdint>

struct cRenderStates {
    int32_t lighting = 0;
    int32_t zEnable = 1;
    int32_t zWrite = 1;
    int32_t alphaBlend = 0;
    int32_t sourceBlend = 5;       // SRCALPHA
    int32_t destinationBlend = 6;  // INVSRCALPHA
    int32_t alphaFunction = 7;     // GREATEREQUAL
    int32_t alphaReference = 1;
    int32_t alphaTest = 1;
    int32_t magFilter = 2;  // LINEAR, samplers 0 and 1
    int32_t minFilter = 2;
    int32_t mipFilter = 2;
    int32_t textureFactor = int32_t(0xFFFFFFFF);
    int32_t addressU = 3;  // CLAMP, sampler 0
    int32_t addressV = 3;
};
