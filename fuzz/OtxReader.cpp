// Fuzz target: the texture file reader, through the loader into a device texture and into the
// planes of a temporary texture. Whatever the bytes, the texture is either empty or exactly the
// header's size with its content inside it, and a loaded texture's texels were all in the file.
#include <cstdint>
#include <cstdlib>

#include "FuzzDevice.h"
#include "render/cTexture.h"

namespace {

size_t gSize = 0;  // of the input

void Check(const cTexture& texture, bool loaded) {
    const int width = texture.GetWidth();
    const int height = texture.GetHeight();
    if (!loaded) {
        if (width != 0 || height != 0) {
            std::abort();
        }
        return;
    }
    if (width <= 0 || height <= 0 || width > gDeviceInfo.maxTextureSize ||
        height > gDeviceInfo.maxTextureSize || texture.GetContentWidth() < 1 ||
        texture.GetContentWidth() > width || texture.GetContentHeight() < 1 ||
        texture.GetContentHeight() > height || size_t(width) * size_t(height) * 4 + 16 > gSize) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpFuzzDevice(256);
    gSize = size;
    {
        cTexture texture;
        Check(texture, texture.LoadOtxBytes(data, size, "fuzz", cTexture::TYPE_NORMAL, true));
        if (texture.GetWidth() > 0 && !texture.GetD3DTexture()) {
            std::abort();
        }
    }
    {
        cTexture texture;
        Check(texture, texture.LoadOtxBytes(data, size, "fuzz", cTexture::TYPE_TEMPORARY, true));
    }
    return 0;
}
