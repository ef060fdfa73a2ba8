// Fuzz target: the picture loader on a stream over the bytes. A picture it accepts fits the largest
// texture size, and the texture holds it padded to at least 1024 x 1024.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzDevice.h"
#include "render/cTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpFuzzDevice(2048);
    if (size == 0) {
        return 0;  // fmemopen refuses an empty buffer
    }
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!stream) {
        return 0;
    }
    cTexture texture;
    const bool loaded = texture.LoadImageStream(stream, "picture");
    std::fclose(stream);
    if (!loaded) {
        return 0;
    }
    if (texture.GetContentWidth() > gDeviceInfo.maxTextureSize ||
        texture.GetContentHeight() > gDeviceInfo.maxTextureSize || texture.GetWidth() < 1024 ||
        texture.GetHeight() < 1024 || texture.GetWidth() < texture.GetContentWidth() ||
        texture.GetHeight() < texture.GetContentHeight() || !texture.GetD3DTexture()) {
        std::abort();
    }
    return 0;
}
