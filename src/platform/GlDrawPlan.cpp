// GlDrawPlan: the alpha of the stages as a range, and the states it makes needless.
#include "platform/GlDrawPlan.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

float Clamp01(float value) {
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

GlAlphaRange Clamped(GlAlphaRange range) {
    return {Clamp01(range.lo), Clamp01(range.hi)};
}

// The value of an argument as the generated shader reads it (an unknown argument reads 0).
GlAlphaRange Argument(uint8_t arg, int stage, const GlAlphaRange& diffuse, const GlAlphaRange& current,
                      const GlAlphaSources& sources) {
    switch (arg) {
        case GFX_TA_DIFFUSE:
            return diffuse;
        case GFX_TA_CURRENT:
            return current;
        case GFX_TA_TEXTURE:
            return sources.textures[stage];
        case GFX_TA_TFACTOR:
            return sources.factor;
    }
    return GlAlphaRange::Exactly(0.0f);
}

// One alpha operation of the generated shader on ranges of non-negative values.
GlAlphaRange Operation(uint8_t op, const GlAlphaRange& a, const GlAlphaRange& b, const GlAlphaRange& factor) {
    switch (op) {
        case GFX_TOP_SELECTARG1:
            return a;
        case GFX_TOP_MODULATE:
            return {a.lo * b.lo, a.hi * b.hi};
        case GFX_TOP_MODULATE2X:
            return Clamped({a.lo * b.lo * 2.0f, a.hi * b.hi * 2.0f});
        case GFX_TOP_MODULATE4X:
            return Clamped({a.lo * b.lo * 4.0f, a.hi * b.hi * 4.0f});
        case GFX_TOP_ADD:
            return Clamped({a.lo + b.lo, a.hi + b.hi});
        case GFX_TOP_BLENDFACTORALPHA:
            // mix(b, a, f) lies between the two; with both at one end it is that end.
            (void)factor;
            return Clamped({std::min(a.lo, b.lo), std::max(a.hi, b.hi)});
    }
    return a;
}

// The 8-bit alpha the test compares, from lowest to highest; an end that is not exactly 0 or 1
// is given one level each way for the rounding of the arithmetic.
void TestedBytes(const GlAlphaRange& alpha, int& lowest, int& highest) {
    lowest = int(std::floor(alpha.lo * 255.0f + 0.5f));
    highest = int(std::floor(alpha.hi * 255.0f + 0.5f));
    if (alpha.lo > 0.0f && alpha.lo < 1.0f) {
        --lowest;
    }
    if (alpha.hi > 0.0f && alpha.hi < 1.0f) {
        ++highest;
    }
}

enum class Outcome { ALL_PASS, ALL_FAIL, MIXED };

Outcome AlphaTest(const GlAlphaRange& alpha, uint32_t func, uint32_t ref) {
    int lo = 0, hi = 0;
    TestedBytes(alpha, lo, hi);
    const int r = int(ref);
    auto outcome = [](bool allPass, bool allFail) {
        return allPass ? Outcome::ALL_PASS : allFail ? Outcome::ALL_FAIL : Outcome::MIXED;
    };
    switch (func) {
        case GFX_CMP_NEVER:
            return Outcome::ALL_FAIL;
        case GFX_CMP_LESS:
            return outcome(hi < r, lo >= r);
        case GFX_CMP_EQUAL:
            return outcome(lo == r && hi == r, r < lo || r > hi);
        case GFX_CMP_LESSEQUAL:
            return outcome(hi <= r, lo > r);
        case GFX_CMP_GREATER:
            return outcome(lo > r, hi <= r);
        case GFX_CMP_NOTEQUAL:
            return outcome(r < lo || r > hi, lo == r && hi == r);
        case GFX_CMP_GREATEREQUAL:
            return outcome(lo >= r, hi < r);
    }
    return Outcome::ALL_PASS;
}

}  // namespace

GlAlphaRange FragmentAlpha(const GlStateKey& key, const GlAlphaSources& sources) {
    const GlAlphaRange vertex = key.hasDiffuse ? sources.vertex : GlAlphaRange::Exactly(1.0f);
    GlAlphaRange diffuse = vertex;
    if (key.lighting) {
        diffuse = Clamped(key.diffuseFromVertex ? vertex : sources.material);
    }
    GlAlphaRange current = diffuse;
    for (int s = 0; s < key.stageCount; ++s) {
        const GlStateKey::Stage& stage = key.stages[s];
        if (stage.alphaOp == GFX_TOP_DISABLE) {
            continue;
        }
        const GlAlphaRange a = Argument(stage.alphaArg1, s, diffuse, current, sources);
        const GlAlphaRange b = Argument(stage.alphaArg2, s, diffuse, current, sources);
        current = Operation(stage.alphaOp, a, b, sources.factor);
    }
    return current;
}

bool DecideDraw(const GlAlphaRange& alpha, GlDrawStates& states) {
    if (states.stencil) {
        return true;
    }
    if (states.alphaTest) {
        const Outcome outcome = AlphaTest(alpha, states.alphaFunc, states.alphaRef);
        if (outcome == Outcome::ALL_FAIL) {
            return false;
        }
        states.alphaTest = outcome == Outcome::MIXED;
    }
    const bool writesDepth = states.depthTest && states.depthWrite;
    const bool byAlpha =
        states.blend && states.sourceBlend == GFX_BLEND_SRCALPHA &&
        (states.destinationBlend == GFX_BLEND_INVSRCALPHA || states.destinationBlend == GFX_BLEND_ONE);
    // A test that only drops fragments of alpha 0 where those add nothing and write no depth.
    if (states.alphaTest && byAlpha && !writesDepth &&
        ((states.alphaFunc == GFX_CMP_GREATEREQUAL && states.alphaRef <= 1) ||
         (states.alphaFunc == GFX_CMP_GREATER && states.alphaRef == 0))) {
        states.alphaTest = false;
    }
    if (states.blend) {
        const uint32_t source = states.sourceBlend, destination = states.destinationBlend;
        if (source == GFX_BLEND_ONE && destination == GFX_BLEND_ZERO) {
            states.blend = false;  // the source as it is
        } else if (source == GFX_BLEND_SRCALPHA && destination == GFX_BLEND_INVSRCALPHA && alpha.IsOne()) {
            states.blend = false;  // all source, nothing of the target
        } else if (((byAlpha && alpha.IsZero()) ||
                    (source == GFX_BLEND_ZERO && destination == GFX_BLEND_ONE)) &&
                   !writesDepth) {
            return false;  // nothing of the source, the target as it was
        }
    }
    // A test that every fragment passes: against nothing but the far plane, or always.
    if (states.depthTest && !states.depthWrite &&
        (states.depthFunc == GFX_CMP_ALWAYS ||
         (states.depthClean && states.depthFunc == GFX_CMP_LESSEQUAL))) {
        states.depthTest = false;
    }
    return true;
}

bool ReadsAlpha(const GlDrawStates& states) {
    return !states.stencil &&
           (states.alphaTest || (states.blend && states.sourceBlend == GFX_BLEND_SRCALPHA));
}

}  // namespace plat
