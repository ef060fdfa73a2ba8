// The blur material: read-back of its render target, temporal blend, 1-2-1 blur, upload.
#include "render/cmatBlur.h"

#include <cstring>

#include "base/cMemoryManager.h"
#include "platform/GfxTypes.h"
#include "render/cScreen.h"
#include "render/cTexture.h"

namespace {

constexpr int TEXEL_BYTES = 4;

// Sixteen bytes at once in 16-bit lanes (the compiler's vector types): no lane overflows, since
// 31 x 255 + 255 and 4 x 255 fit. A colour byte of 255 stays 255 through the 1-2-1 passes, which
// keeps alpha there. The wide lanes stay inside the loops (never passed to or from a function).
constexpr size_t STEP = 16;
typedef uint8_t Bytes __attribute__((vector_size(STEP)));
typedef uint16_t Lanes __attribute__((vector_size(STEP * 2)));
constexpr Bytes ALPHA = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};  // B, G, R, A

inline Bytes Load(const uint8_t* bytes) {
    Bytes word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

inline void Store(uint8_t* bytes, Bytes word) {
    std::memcpy(bytes, &word, sizeof(word));
}

#define WIDE(bytes) __builtin_convertvector(Load(bytes), Lanes)
#define NARROW(lanes) __builtin_convertvector(lanes, Bytes)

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
    const size_t rowBytes = size_t(width) * TEXEL_BYTES;
    // Temporal blend against the last result, straight into the history.
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = input + size_t(y) * size_t(inputPitch);
        uint8_t* last = history + size_t(y) * rowBytes;
        size_t i = 0;
        for (; i + STEP <= rowBytes; i += STEP) {
            Store(last + i, NARROW((WIDE(last + i) * 31 + WIDE(in + i)) >> 5) | ALPHA);
        }
        for (; i < rowBytes; ++i) {
            last[i] = (i & 3) == 3 ? uint8_t(255) : uint8_t((31u * last[i] + in[i]) / 32u);
        }
    }
    // Across: the first and last column keep the blend.
    for (int y = 0; y < height; ++y) {
        uint8_t* out = output + size_t(y) * size_t(outputPitch);
        const uint8_t* last = history + size_t(y) * rowBytes;
        std::memcpy(out, last, rowBytes);
        if (width < 3) {
            continue;
        }
        const size_t end = rowBytes - TEXEL_BYTES;
        size_t i = TEXEL_BYTES;
        for (; i + STEP <= end; i += STEP) {
            const Lanes here = WIDE(last + i);
            Store(out + i,
                  NARROW((WIDE(last + i - TEXEL_BYTES) + here + here + WIDE(last + i + TEXEL_BYTES)) >> 2));
        }
        for (; i < end; ++i) {
            out[i] = uint8_t((unsigned(last[i - TEXEL_BYTES]) + 2u * last[i] + last[i + TEXEL_BYTES]) / 4u);
        }
    }
    // Down: the first and last row keep their values.
    ToHistory(output, outputPitch, history, width, height);
    for (int y = 1; y < height - 1; ++y) {
        uint8_t* out = output + size_t(y) * size_t(outputPitch);
        const uint8_t* above = history + size_t(y - 1) * rowBytes;
        const uint8_t* here = history + size_t(y) * rowBytes;
        const uint8_t* below = history + size_t(y + 1) * rowBytes;
        size_t i = 0;
        for (; i + STEP <= rowBytes; i += STEP) {
            const Lanes middle = WIDE(here + i);
            Store(out + i, NARROW((WIDE(above + i) + middle + middle + WIDE(below + i)) >> 2));
        }
        for (; i < rowBytes; ++i) {
            out[i] = uint8_t((unsigned(above[i]) + 2u * here[i] + below[i]) / 4u);
        }
    }
    ToHistory(output, outputPitch, history, width, height);
}
