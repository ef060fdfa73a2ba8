// The blur material: read-back of its render target, temporal blend, 1-2-1 blur, upload.
#include "render/cmatBlur.h"

#include <cstring>

#include "base/cMemoryManager.h"
#include "platform/GfxTypes.h"
#include "render/cScreen.h"
#include "render/cTexture.h"

namespace {

constexpr int TEXEL_BYTES = 4;
constexpr int COLOR_BYTES = 3;  // blue, green, red; alpha is set, never blended

void ToHistory(const uint8_t* output, int outputPitch, uint8_t* history, int width, int height) {
    const size_t row = size_t(width) * TEXEL_BYTES;
    for (int y = 0; y < height; ++y) {
        std::memcpy(history + size_t(y) * row, output + size_t(y) * size_t(outputPitch), row);
    }
}

}  // namespace

cmatBlur::cmatBlur() : width(0), height(0), history(nullptr) {}

cmatBlur::~cmatBlur() {
    if (history) {
        MemFree(history);
        history = nullptr;
    }
}

void cmatBlur::CreateTextures() {
    if (GetLocalTextures().GetCount() > 0) {
        DestroyLocalTextures();
    }
    width = SIZE;
    height = SIZE;
    if (cTexture* rt = CreateLocalTexture("rt", cTexture::TYPE_RENDER_TARGET)) {
        rt->Prepare();
    }
    if (cTexture* input = CreateLocalTexture("input", cTexture::TYPE_SYSTEM_MEMORY)) {
        input->Prepare();
    }
    SetStageTexture(0, CreateLocalTexture("output", cTexture::TYPE_NORMAL));
    if (history) {
        MemFree(history);
    }
    const size_t bytes = size_t(width) * size_t(height) * TEXEL_BYTES;
    history = static_cast<uint8_t*>(MEM_ALLOC(bytes));
    std::memset(history, 0, bytes);
    cRenderStates& states = GetRenderStates();
    states.zEnable = 0;
    states.zWrite = 0;
    states.alphaBlend = 1;
    states.sourceBlend = plat::GFX_BLEND_SRCALPHA;
    states.destinationBlend = plat::GFX_BLEND_ONE;
    SetTwoSided(false);
}

bool cmatBlur::ReadBack(cTexture*& input, cTexture*& output) {
    input = FindLocalTexture("input");
    output = FindLocalTexture("output");
    cTexture* rt = FindLocalTexture("rt");
    if (!input || !output || !rt || !history) {
        return false;
    }
    plat::GfxSurface* source = rt->GetSurface();
    plat::GfxSurface* destination = input->GetSurface();
    if (source && destination && gDevice) {
        gDevice->GetRenderTargetData(source, destination);
    }
    if (source) {
        source->Release();
    }
    if (destination) {
        destination->Release();
    }
    return true;
}

void cmatBlur::Update(float dt) {
    cTexture* input = nullptr;
    cTexture* output = nullptr;
    if (GetLocalTextures().GetCount() > 0 && ReadBack(input, output)) {
        cTexture::cImage& out = output->Lock(false);
        const cTexture::cImage& in = input->Lock(true);
        if (out.bits && in.bits && out.width == width && in.width == width && out.height == height &&
            in.height == height) {
            Filter(out.bits, out.pitch, in.bits, in.pitch, history, width, height);
        }
        input->Unlock();
        output->Unlock();
    }
    cMaterial::Update(dt);
}

void cmatBlur::CopyRenderTarget(float dt) {
    cTexture* input = nullptr;
    cTexture* output = nullptr;
    if (GetLocalTextures().GetCount() > 0) {
        ReadBack(input, output);
    }
    cMaterial::Update(dt);
}

void cmatBlur::Filter(uint8_t* output, int outputPitch, const uint8_t* input, int inputPitch,
                      uint8_t* history, int width, int height) {
    const size_t historyPitch = size_t(width) * TEXEL_BYTES;
    // Temporal blend against the last result.
    for (int y = 0; y < height; ++y) {
        uint8_t* out = output + size_t(y) * size_t(outputPitch);
        const uint8_t* in = input + size_t(y) * size_t(inputPitch);
        const uint8_t* last = history + size_t(y) * historyPitch;
        for (int x = 0; x < width; ++x) {
            const int at = x * TEXEL_BYTES;
            for (int c = 0; c < COLOR_BYTES; ++c) {
                out[at + c] = uint8_t((31 * int(last[at + c]) + int(in[at + c])) / 32);
            }
            out[at + 3] = 255;
        }
    }
    // Across: the first and last column keep the blend.
    ToHistory(output, outputPitch, history, width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = output + size_t(y) * size_t(outputPitch);
        const uint8_t* last = history + size_t(y) * historyPitch;
        for (int x = 1; x < width - 1; ++x) {
            const int at = x * TEXEL_BYTES;
            for (int c = 0; c < COLOR_BYTES; ++c) {
                out[at + c] = uint8_t((int(last[at + c - TEXEL_BYTES]) + 2 * int(last[at + c]) +
                                       int(last[at + c + TEXEL_BYTES])) /
                                      4);
            }
        }
    }
    // Down: the first and last row keep their values.
    ToHistory(output, outputPitch, history, width, height);
    for (int y = 1; y < height - 1; ++y) {
        uint8_t* out = output + size_t(y) * size_t(outputPitch);
        const uint8_t* above = history + size_t(y - 1) * historyPitch;
        const uint8_t* here = history + size_t(y) * historyPitch;
        const uint8_t* below = history + size_t(y + 1) * historyPitch;
        for (int x = 0; x < width; ++x) {
            const int at = x * TEXEL_BYTES;
            for (int c = 0; c < COLOR_BYTES; ++c) {
                out[at + c] = uint8_t((int(above[at + c]) + 2 * int(here[at + c]) + int(below[at + c])) / 4);
            }
        }
    }
    ToHistory(output, outputPitch, history, width, height);
}
