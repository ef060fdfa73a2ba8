// Fuzz target: the picture loader on a stream over the bytes. A picture it accepts fits the largest
// texture size, and the texture holds it padded to at least 1024 x 1024.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/GfxAdapter.h"
#include "platform/RecordingAdapter.h"
#include "render/cDeviceInfo.h"
#include "render/cTexture.h"

namespace {

void SetUpDevice() {
    static bool ready = false;
    if (ready) {
        return;
    }
    ready = true;
    gDeviceInfo.maxTextureSize = 2048;
    plat::UseRecordingBackend(std::make_shared<plat::RecordingState>());
    plat::GfxAdapter* adapter = plat::CreateGfxAdapter();
    void* window = adapter->CreateWindow("fuzz", 0, 0, 16, 16, false);
    plat::GfxPresentParameters parameters;
    parameters.windowed = true;
    parameters.backBufferFormat = plat::GFX_FMT_X8R8G8B8;
    parameters.deviceWindow = window;
    adapter->CreateDevice(window, 0, parameters, &gDevice);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpDevice();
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
    if (texture.GetContentWidth() > gDeviceInfo.maxTextureSize || texture.GetContentHeight() > gDeviceInfo.maxTextureSize ||
        texture.GetWidth() < 1024 || texture.GetHeight() < 1024 || texture.GetWidth() < texture.GetContentWidth() ||
        texture.GetHeight() < texture.GetContentHeight() || !texture.GetD3DTexture()) {
        std::abort();
    }
    return 0;
}
