// GlDrawPlan: the states a draw really needs. What the fixed-function stages make of a draw's alpha
// is worked out from what is known before drawing (the vertices' alpha, the material's, the texture
// factor's and each texture's range of alpha) as a range of values; a blend, an alpha test or a
// depth test that cannot change the outcome for any value in it is left out, and a draw that can
// change nothing is not drawn at all. The picture stays exactly what the full states would give
// (within the rounding of one 8-bit level), while the driver draws without reading the target back,
// discards nothing and rejects hidden fragments before it shades them.
#pragma once

#include <cstdint>

#include "platform/GfxTypes.h"
#include "platform/GlStateKey.h"

namespace plat {

// A range of alpha values in [0, 1]; an end of exactly 0 or 1 is exact, any other is approximate.
struct GlAlphaRange {
    float lo = 0.0f;
    float hi = 1.0f;

    static GlAlphaRange Exactly(float value) { return {value, value}; }
    // Of 8-bit values from lowest to highest.
    static GlAlphaRange OfBytes(uint32_t lowest, uint32_t highest) {
        return {float(lowest) / 255.0f, float(highest) / 255.0f};
    }
    bool IsOne() const { return lo >= 1.0f; }
    bool IsZero() const { return hi <= 0.0f; }
};

// What the alpha of a draw's fragments is made from.
struct GlAlphaSources {
    GlAlphaRange vertex;    // the vertices' diffuse alpha (1 without vertex colours)
    GlAlphaRange material;  // the material's diffuse alpha, as the device has it (may exceed 1)
    GlAlphaRange factor;    // the texture factor's alpha
    GlAlphaRange textures[GFX_MAX_STAGES];  // each stage's texture as sampled (1 for the white stand-in)
};

// The range of the alpha that the program of `key` writes for every fragment.
GlAlphaRange FragmentAlpha(const GlStateKey& key, const GlAlphaSources& sources);

// The states of a draw that its alpha or the target's depth can make needless, in the device's
// numbering; DecideDraw turns off those that change nothing.
struct GlDrawStates {
    bool blend = false;
    uint32_t sourceBlend = GFX_BLEND_ONE, destinationBlend = GFX_BLEND_ZERO;
    bool alphaTest = false;  // the test with alphaFunc against alphaRef (0 to 255)
    uint32_t alphaFunc = GFX_CMP_ALWAYS, alphaRef = 0;
    bool depthTest = false;
    uint32_t depthFunc = GFX_CMP_LESSEQUAL;
    bool depthWrite = false;  // only with the test on: a draw without the test writes no depth
    bool depthClean = false;  // the target's depth holds only the far plane (cleared to 1, not written)
    bool stencil = false;     // a stencil test or write: the draw is left as it is
};

// Turns off what changes nothing for fragments of that alpha; false when the draw changes nothing
// at all (every fragment fails the alpha test, or adds nothing and writes no depth). A test that
// drops only fragments of alpha 0 from a blend by source alpha that writes no depth is needless
// too: such fragments would add less than half an 8-bit level.
bool DecideDraw(const GlAlphaRange& alpha, GlDrawStates& states);
// Whether DecideDraw's choice for these states depends on the fragments' alpha at all: when not,
// the draw's alpha need not be worked out (its vertices need not be read for it).
bool ReadsAlpha(const GlDrawStates& states);

}  // namespace plat
