// cDeviceInfo: what the renderer learnt of the device: the texture formats by index and the limits.
#pragma once

#include <cstdint>

#include "platform/GfxTypes.h"

struct cDeviceInfo {
    static constexpr int FORMAT_COUNT = 4;  // 0 none, 1 a8, 2 x8r8g8b8, 3 argb32

    struct Format {
        plat::GfxFormat format;
        int32_t bytesPerTexel;
    };

    Format formats[FORMAT_COUNT] = {};
    int32_t maxTextureSize = 0;  // texels, the smaller of width and height
    int32_t maxSimultaneousTextures = 0;
    int32_t maxTextureBlendStages = 0;
    bool sphereMap = false;  // sphere-map texture coordinates can be generated
};

extern cDeviceInfo gDeviceInfo;
