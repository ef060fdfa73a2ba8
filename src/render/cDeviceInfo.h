// cDeviceInfo: what the renderer learnt of the device at start-up and what textures build on: the
// texture-format table, the largest texture size and the stage counts. gDevice is the device the
// screen created (null without one).
#pragma once

#include <cstdint>

#include "platform/GfxDevice.h"

struct cDeviceInfo {
    struct Format {
        plat::GfxFormat format;
        int32_t bytesPerTexel;
    };
    static constexpr int FORMAT_COUNT = 4;  // 0 none, 1 a8, 2 x8r8g8b8, 3 argb32

    Format formats[FORMAT_COUNT] = {{plat::GFX_FMT_UNKNOWN, 0},
                                    {plat::GFX_FMT_A8, 1},
                                    {plat::GFX_FMT_X8R8G8B8, 4},
                                    {plat::GFX_FMT_A8R8G8B8, 4}};
    int32_t maxTextureSize = 4096;  // texels; the smaller of the device's width and height limits
    int32_t simultaneousTextures = 8;
    int32_t blendStages = 8;
    bool sphereMap = true;
};

extern cDeviceInfo gDeviceInfo;
extern plat::GfxDevice* gDevice;
