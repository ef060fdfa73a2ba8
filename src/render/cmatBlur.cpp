// The blur material: read-back of its render target, temporal blend, 1-2-1 blur, upload.
#include "render/cmatBlur.h"

#include <cstring>
#include <vector>

#include "base/cMemoryManager.h"
#include "platform/GfxTypes.h"
#include "render/cScreen.h"
#include "render/cTexture.h"

namespace {

constexpr int TEXEL_BYTES = 4;

// Thirty-two bytes at once (the compiler's vector types); the blend in 16-bit lanes, where the
// difference of two bytes fits, the 1-2-1 passes on the bytes themselves. A colour byte of 255
// stays 255 through the 1-2-1 passes, which keeps alpha there. The vectors stay inside the loops
// (never passed to or from a function).
constexpr size_t STEP = 32;
typedef uint8_t Bytes __attribute__((vector_size(STEP)));
typedef uint16_t Lanes __attribute__((vector_size(STEP * 2)));
typedef int16_t Signed __attribute__((vector_size(STEP * 2)));
constexpr Bytes ALPHA = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                         0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};  // B, G, R, A

// Vectors to and from memory; macros, so the wide types never cross a call.
#define LOAD(bytes)                                                                                          \
    ({                                                                                                       \
        Bytes word_;                                                                                         \
        std::memcpy(&word_, (bytes), sizeof(word_));                                                         \
        word_;                                                                                               \
    })
#define STORE(bytes, value)                                                                                  \
    do {                                                                                                     \
        const Bytes stored_ = (value);                                                                       \
        std::memcpy((bytes), &stored_, sizeof(stored_));                                                     \
    } while (false)

#define WIDE(bytes) __builtin_convertvector(LOAD(bytes), Lanes)
#define NARROW(lanes) __builtin_convertvector(lanes, Bytes)

// Whether no byte of two rows differs by more than one.
bool WithinALevel(const uint8_t* a, const uint8_t* b, size_t bytes) {
    if (std::memcmp(a, b, bytes) == 0) {
        return true;
    }
    uint8_t most = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const uint8_t difference = a[i] > b[i] ? uint8_t(a[i] - b[i]) : uint8_t(b[i] - a[i]);
        most = difference > most ? difference : most;
    }
    return most <= 1;
}

// The bytes times weight / 255, rounded to the nearest: (t + t / 256) / 256 with t = v x w + 128 is
// exact for bytes.
void Weigh(const uint8_t* from, uint8_t* to, size_t bytes, uint8_t weight) {
    size_t i = 0;
    for (; i + STEP <= bytes; i += STEP) {
        const Lanes t = WIDE(from + i) * uint16_t(weight) + uint16_t(128);
        STORE(to + i, NARROW((t + (t >> 8)) >> 8));
    }
    for (; i < bytes; ++i) {
        const unsigned t = unsigned(from[i]) * weight + 128u;
        to[i] = uint8_t((t + (t >> 8)) >> 8);
    }
}

// Whether every colour byte (blue, green, red; alpha left out) is zero.
bool Black(const uint8_t* texels, size_t bytes) {
    Bytes lit = {};
    size_t i = 0;
    for (; i + STEP <= bytes; i += STEP) {
        lit |= LOAD(texels + i) & ~ALPHA;
    }
    uint8_t any = 0;
    for (size_t b = 0; b < STEP; ++b) {
        any |= lit[b];
    }
    for (; i < bytes; ++i) {
        any |= (i & 3) == 3 ? uint8_t(0) : texels[i];
    }
    return any == 0;
}

}  // namespace

cmatBlur::cmatBlur() : width(0), height(0), history(nullptr), weighted(nullptr), weight(255), dark(false) {}

cmatBlur::~cmatBlur() {
    for (uint8_t** owned : {&history, &weighted}) {
        if (*owned) {
            MemFree(*owned);
            *owned = nullptr;
        }
    }
}

void cmatBlur::SetWeight(uint8_t value) {
    weight = value;
    cRenderStates& states = GetRenderStates();
    // Every alpha drawn is the weight's: a test has nothing to cut.
    states.alphaTest = 0;
    SetDark(dark);
}

void cmatBlur::SetDark(bool value) {
    dark = value;
    GetRenderStates().sourceBlend = dark           ? plat::GFX_BLEND_ZERO
                                    : weight < 255 ? plat::GFX_BLEND_ONE
                                                   : plat::GFX_BLEND_SRCALPHA;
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
    for (uint8_t** owned : {&history, &weighted}) {
        if (*owned) {
            MemFree(*owned);
            *owned = nullptr;
        }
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
    SetDark(false);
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
        const size_t rowBytes = size_t(width) * TEXEL_BYTES;
        const cTexture::cImage& in = input->Lock(true);
        const bool filtered = in.bits && in.width == width && in.height == height;
        if (filtered) {
            Filter(history, int(rowBytes), in.bits, in.pitch, history, width, height);
        }
        input->Unlock();
        const size_t bytes = rowBytes * size_t(height);
        const uint8_t* result = history;
        if (filtered && weight < 255) {
            if (!weighted) {
                weighted = static_cast<uint8_t*>(MEM_ALLOC(bytes));
            }
            Weigh(history, weighted, bytes, weight);
            result = weighted;
        }
        // The shown texture takes the result only when it moved by more than a level somewhere: the
        // blend's and the passes' roundings can keep a few texels of a picture at rest stepping by
        // one, and a glow that no longer changes keeps the frames that show it alike.
        const cTexture::cImage& shown = output->Lock(true);
        bool same = shown.bits && shown.width == width && shown.height == height;
        for (int y = 0; same && y < height; ++y) {
            same = WithinALevel(shown.bits + size_t(y) * size_t(shown.pitch), result + size_t(y) * rowBytes,
                                rowBytes);
        }
        output->Unlock();
        // A glow gone black is written, though within a level: it is then no longer drawn.
        const bool black = filtered && Black(result, bytes);
        if (filtered && (!same || (black && !dark))) {
            cTexture::cImage& out = output->Lock(false);
            if (out.bits && out.width == width && out.height == height) {
                for (int y = 0; y < height; ++y) {
                    std::memcpy(out.bits + size_t(y) * size_t(out.pitch), result + size_t(y) * rowBytes,
                                rowBytes);
                }
                SetDark(black);
            }
            output->Unlock();
        }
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

namespace {

// The mean of two byte vectors, floored, without widening. Two of them give the 1-2-1 filter:
// floor((floor((a + c) / 2) + b) / 2) is floor((a + 2b + c) / 4) for whole numbers.
#define HALF_SUM(a, b) (((a) & (b)) + (((a) ^ (b)) >> 1))

// One row blended and blurred across into `across`.
__attribute__((always_inline)) inline void BlendAcross(const uint8_t* in, const uint8_t* last, uint8_t* blend,
                                                       uint8_t* across, size_t rowBytes) {
    size_t i = 0;
    for (; i + STEP <= rowBytes; i += STEP) {
        // (31 x last + in) / 32, floored, is last + (in - last) / 32 floored: a signed shift.
        const Lanes before = WIDE(last + i);
        const Signed step = (Signed)(WIDE(in + i) - before) >> 5;
        STORE(blend + i, NARROW(before + (Lanes)step) | ALPHA);
    }
    for (; i < rowBytes; ++i) {
        blend[i] = (i & 3) == 3 ? uint8_t(255) : uint8_t((31u * last[i] + in[i]) / 32u);
    }
    // Across: the first and last column keep the blend.
    if (rowBytes < 3 * TEXEL_BYTES) {
        std::memcpy(across, blend, rowBytes);
        return;
    }
    const size_t end = rowBytes - TEXEL_BYTES;
    std::memcpy(across, blend, TEXEL_BYTES);
    std::memcpy(across + end, blend + end, TEXEL_BYTES);
    i = TEXEL_BYTES;
    for (;; i += STEP) {
        // The last step ends at the last column but one, overlapping the one before: the row's
        // width less its two edge columns is seldom a whole number of steps.
        if (i + STEP > end) {
            if (end < TEXEL_BYTES + STEP) {
                break;
            }
            i = end - STEP;
        }
        const Bytes sides = HALF_SUM(LOAD(blend + i - TEXEL_BYTES), LOAD(blend + i + TEXEL_BYTES));
        const Bytes here = LOAD(blend + i);
        STORE(across + i, HALF_SUM(sides, here));
        if (i + STEP == end) {
            i = end;
            break;
        }
    }
    for (; i < end; ++i) {
        across[i] = uint8_t((unsigned(blend[i - TEXEL_BYTES]) + 2u * blend[i] + blend[i + TEXEL_BYTES]) / 4u);
    }
}

// One row blurred down from the rows above and below it into the output and the history.
__attribute__((always_inline)) inline void Down(const uint8_t* above, const uint8_t* here,
                                                const uint8_t* below, uint8_t* out, uint8_t* history,
                                                size_t rowBytes) {
    size_t i = 0;
    for (; i + STEP <= rowBytes; i += STEP) {
        const Bytes sides = HALF_SUM(LOAD(above + i), LOAD(below + i));
        const Bytes middle = LOAD(here + i);
        const Bytes result = HALF_SUM(sides, middle);
        STORE(out + i, result);
        STORE(history + i, result);
    }
    for (; i < rowBytes; ++i) {
        out[i] = history[i] = uint8_t((unsigned(above[i]) + 2u * here[i] + below[i]) / 4u);
    }
}

// One pass down the rows: each row is blended and blurred across into a ring of three, and the row
// above it, now with both neighbours there, is blurred down (the first and last row keep their
// values). A history row is read (for its blend) before it is written (as the result).
__attribute__((always_inline)) inline void FilterRows(uint8_t* output, int outputPitch, const uint8_t* input,
                                                      int inputPitch, uint8_t* history, int width, int height,
                                                      uint8_t* scratch) {
    const size_t rowBytes = size_t(width) * TEXEL_BYTES;
    uint8_t* blend = scratch;
    uint8_t* ring[3] = {scratch + rowBytes, scratch + 2 * rowBytes, scratch + 3 * rowBytes};
    for (int y = 0; y <= height; ++y) {
        if (y < height) {
            BlendAcross(input + size_t(y) * size_t(inputPitch), history + size_t(y) * rowBytes, blend,
                        ring[y % 3], rowBytes);
        }
        if (y == 0) {
            continue;
        }
        const int row = y - 1;
        const bool border = row == 0 || row == height - 1;
        const uint8_t* here = ring[row % 3];
        Down(border ? here : ring[(row + 2) % 3], here, border ? here : ring[(row + 1) % 3],
             output + size_t(row) * size_t(outputPitch), history + size_t(row) * rowBytes, rowBytes);
    }
}

// The same for processors with AVX2, whose 32-byte registers hold sixteen 16-bit lanes at once.
__attribute__((target("avx2"))) void FilterRowsAvx2(uint8_t* output, int outputPitch, const uint8_t* input,
                                                    int inputPitch, uint8_t* history, int width, int height,
                                                    uint8_t* scratch) {
    FilterRows(output, outputPitch, input, inputPitch, history, width, height, scratch);
}

void FilterRowsPlain(uint8_t* output, int outputPitch, const uint8_t* input, int inputPitch, uint8_t* history,
                     int width, int height, uint8_t* scratch) {
    FilterRows(output, outputPitch, input, inputPitch, history, width, height, scratch);
}

}  // namespace

void cmatBlur::Filter(uint8_t* output, int outputPitch, const uint8_t* input, int inputPitch,
                      uint8_t* history, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    // Four rows of scratch: on the stack at the material's own size.
    uint8_t rows[4 * SIZE * TEXEL_BYTES];
    std::vector<uint8_t> wide;
    if (width > SIZE) {
        wide.resize(4 * size_t(width) * TEXEL_BYTES);
    }
    static const bool avx2 = __builtin_cpu_supports("avx2");
    (avx2 ? FilterRowsAvx2 : FilterRowsPlain)(output, outputPitch, input, inputPitch, history, width, height,
                                              width > SIZE ? wide.data() : rows);
}
