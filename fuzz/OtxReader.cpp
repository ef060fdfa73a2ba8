// Fuzz target: the texture file reader, through the loader into a device texture and into the
// planes of a temporary texture. Whatever the bytes, the texture is either empty or exactly the
// header's size with its content inside it.
#include <cstdint>
#include <cstdlib>

#include "platform/GfxAdapter.h"
#include "platform/RecordingAdapter.h"
#include "render/cDeviceInfo.h"
#include "render/cTexture.h"

namespace {

// One recording device for the whole run; sizes kept small so each input is quick.
void SetUpDevice() {
    static bool ready = false;
    if (ready) {
        return;
    }
    ready = true;
    gDeviceInfo.maxTextureSize = 256;
    plat::UseRecordingBackend(std::make_shared<plat::RecordingState>());
    plat::GfxAdapter* adapter = plat::CreateGfxAdapter();
    void* window = adapter->CreateWindow("fuzz", 0, 0, 16, 16, false);
    plat::GfxPresentParameters parameters;
    parameters.windowed = true;
    parameters.backBufferFormat = plat::GFX_FMT_X8R8G8B8;
    parameters.deviceWindow = window;
    adapter->CreateDevice(window, 0, parameters, &gDevice);
}

void Check(const cTexture& texture, bool loaded) {
    const int width = texture.GetWidth();
    const int height = texture.GetHeight();
    if (!loaded) {
        if (width != 0 || height != 0) {
            std::abort();
        }
        return;
    }
    if (width <= 0 || height <= 0 || width > gDeviceInfo.maxTextureSize || height > gDeviceInfo.maxTextureSize ||
        texture.GetContentWidth() < 1 || texture.GetContentWidth() > width || texture.GetContentHeight() < 1 ||
        texture.GetContentHeight() > height) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpDevice();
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
