// GlDrawPlan: the range of alpha the stages make of their sources, and the states that range makes
// needless (the pictures themselves are checked in tests/gl).
#include <gtest/gtest.h>

#include "platform/GlDrawPlan.h"

using namespace plat;

namespace {

// Checks how a range of alpha is worked out and what it lets a draw leave out. OneStage builds a
// key whose colour is texture times diffuse throughout, so only the alpha operation, its arguments
// and the lighting flag vary. The first test turns such keys and source ranges into a range with
// FragmentAlpha. The second hands ranges to DecideDraw, which answers whether to draw at all and
// rewrites the states it is given. The third sweeps the states for which ReadsAlpha is false and
// expects one decision whatever the alpha.
GlStateKey OneStage(uint8_t op, uint8_t arg1, uint8_t arg2, bool lit = false) {
    GlStateKey key;
    key.hasDiffuse = 1;
    key.lighting = lit;
    // Once lit, the diffuse alpha then comes from the material; the unlit cases still take it from
    // the vertices.
    key.diffuseFromVertex = 0;
    key.stageCount = 1;
    key.stages[0].colorOp = GFX_TOP_MODULATE;
    key.stages[0].colorArg1 = GFX_TA_TEXTURE;
    key.stages[0].colorArg2 = GFX_TA_DIFFUSE;
    key.stages[0].alphaOp = op;
    key.stages[0].alphaArg1 = arg1;
    key.stages[0].alphaArg2 = arg2;
    return key;
}

TEST(GlDrawPlanTest, TheStagesAlphaIsWorkedOutAsARange) {
    const GlAlphaRange one = GlAlphaRange::Exactly(1.0f), zero = GlAlphaRange::Exactly(0.0f);
    const GlAlphaRange some = GlAlphaRange::OfBytes(80, 255);
    struct Case {
        const char* what;
        GlStateKey key;
        // A source the case should not read is mostly given a range that would spoil the result:
        // the texture alone has vertex and material at 0, so reading either would pull the range
        // down.
        GlAlphaRange vertex, material, texture;
        float lo, hi;
    };
    // Results are clamped to 1: doubling 128/255 by 255/255 gives 256/255, and adding 80/255 to 1
    // gives 335/255, so both ends become 1. The material's 12.75 likewise counts as 1.
    const Case cases[] = {
        {"opaque texture times opaque vertices", OneStage(GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE),
         one, zero, one, 1.0f, 1.0f},
        {"a palette's clear cells", OneStage(GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE), one, zero,
         some, 80.0f / 255, 1.0f},
        {"clear vertices clear any texture", OneStage(GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE), zero,
         one, some, 0.0f, 0.0f},
        {"the texture alone", OneStage(GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, 0), zero, zero, some, 80.0f / 255,
         1.0f},
        {"added to an opaque colour", OneStage(GFX_TOP_ADD, GFX_TA_TEXTURE, GFX_TA_DIFFUSE), one, zero, some,
         1.0f, 1.0f},
        {"doubled half alphas", OneStage(GFX_TOP_MODULATE2X, GFX_TA_TEXTURE, GFX_TA_DIFFUSE),
         GlAlphaRange::OfBytes(128, 255), zero, GlAlphaRange::OfBytes(255, 255), 1.0f, 1.0f},
        {"lit: the material's alpha, clamped",
         OneStage(GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, true), zero,
         GlAlphaRange::Exactly(12.75f), one, 1.0f, 1.0f},
        {"the alpha stage off keeps the diffuse", OneStage(GFX_TOP_DISABLE, 0, 0),
         GlAlphaRange::OfBytes(0xCF, 0xCF), zero, zero, 0xCF / 255.0f, 0xCF / 255.0f},
    };
    for (const Case& c : cases) {
        GlAlphaSources sources;
        sources.vertex = c.vertex;
        sources.material = c.material;
        sources.factor = one;
        sources.textures[0] = c.texture;
        const GlAlphaRange alpha = FragmentAlpha(c.key, sources);
        EXPECT_FLOAT_EQ(alpha.lo, c.lo) << c.what;
        EXPECT_FLOAT_EQ(alpha.hi, c.hi) << c.what;
    }
}

TEST(GlDrawPlanTest, StatesThatChangeNothingAreLeftOut) {
    const GlAlphaRange one = GlAlphaRange::Exactly(1.0f), zero = GlAlphaRange::Exactly(0.0f);
    GlDrawStates blended;  // the engine's blended materials: source alpha over, alpha at least 1
    blended.blend = true;
    blended.sourceBlend = GFX_BLEND_SRCALPHA;
    blended.destinationBlend = GFX_BLEND_INVSRCALPHA;
    blended.alphaTest = true;
    blended.alphaFunc = GFX_CMP_GREATEREQUAL;
    // The reference is in byte steps, so this test rejects alpha 0 alone.
    blended.alphaRef = 1;
    blended.depthTest = true;
    blended.depthWrite = true;
    struct Case {
        const char* what;
        GlAlphaRange alpha;
        GlDrawStates states;
        // The last three are what DecideDraw should leave switched on; they are compared only when
        // drawn is true.
        bool drawn, blend, alphaTest, depthTest;
    };
    // Each variant copies an earlier one and changes a field or two, so an edit here also reaches
    // those copied from it.
    GlDrawStates noWrite = blended;
    noWrite.depthWrite = false;
    GlDrawStates clean = noWrite;
    clean.depthClean = true;
    GlDrawStates additive = clean;
    additive.destinationBlend = GFX_BLEND_ONE;
    additive.alphaTest = false;
    GlDrawStates plusOne = additive;
    // With a source factor of one, a clear fragment still adds its colour, so the draw stays; the
    // additive variant scales by alpha and is dropped at 0.
    plusOne.sourceBlend = GFX_BLEND_ONE;
    GlDrawStates nothing = additive;  // a black glow: none of the source
    nothing.sourceBlend = GFX_BLEND_ZERO;
    GlDrawStates nothingWithDepth = nothing;
    // The colour is left as it was but the depth is not, so the draw has to stay.
    nothingWithDepth.depthWrite = true;
    GlDrawStates strict = noWrite;
    // Alphas 0x30 to 0x3F would show if blended, so this test cannot go; with a reference of 1 and
    // no depth written, the rejected fragments would have changed nothing anyway.
    strict.alphaRef = 0x40;
    GlDrawStates below = noWrite;
    below.alphaFunc = GFX_CMP_LESS;
    below.alphaRef = 10;
    GlDrawStates stencil = clean;
    // Without the stencil, alpha 0 would fail the test and the draw would be dropped; with it the
    // draw and its states all stay.
    stencil.stencil = true;
    const Case cases[] = {
        {"opaque: no blend, no test", one, blended, true, false, false, true},
        {"some clear texels, depth written: all kept", GlAlphaRange::OfBytes(0, 255), blended, true, true,
         true, true},
        {"a constant glow passes the test", GlAlphaRange::OfBytes(0xCF, 0xCF), additive, true, true, false,
         false},
        {"a range at the reference keeps the test", GlAlphaRange::OfBytes(0x30, 0xFF), strict, true, true,
         true, true},
        {"clear fragments all fail the test", zero, blended, false, true, true, true},
        {"clear and writing no depth", zero,
         [&] {
             GlDrawStates s = noWrite;
             s.alphaTest = false;
             return s;
         }(),
         false, true, false, true},
        {"clear but writing depth", zero,
         [&] {
             // Differs from the case before only in writing depth, which even a wholly clear
             // fragment does once no alpha test rejects it.
             GlDrawStates s = blended;
             s.alphaTest = false;
             return s;
         }(),
         true, true, false, true},
        {"clear added by source alpha", zero, additive, false, true, false, false},
        {"clear added as it is", zero, plusOne, true, true, false, false},
        {"none of the source", one, nothing, false, true, false, false},
        {"none of the source but depth written", one, nothingWithDepth, true, true, false, true},
        {"opaque fails a test for low alphas", one, below, false, true, true, true},
        {"depth against the far plane only, a test of no use", GlAlphaRange::OfBytes(0, 255), clean, true,
         true, false, false},
        {"depth written before", GlAlphaRange::OfBytes(0, 255), noWrite, true, true, false, true},
        {"a stencil keeps everything", zero, stencil, true, true, true, true},
    };
    for (const Case& c : cases) {
        // DecideDraw changes its argument, so it works on a copy of the case's states.
        GlDrawStates states = c.states;
        EXPECT_EQ(DecideDraw(c.alpha, states), c.drawn) << c.what;
        if (c.drawn) {
            EXPECT_EQ(states.blend, c.blend) << c.what;
            EXPECT_EQ(states.alphaTest, c.alphaTest) << c.what;
            EXPECT_EQ(states.depthTest, c.depthTest) << c.what;
        }
    }
}

// States for which the alpha is said not to matter are decided alike for clear, opaque and mixed
// fragments: every blend, test, depth and stencil combination.
TEST(GlDrawPlanTest, StatesThatDoNotReadTheAlphaAreDecidedAlikeForAnyAlpha) {
    const GlAlphaRange alphas[] = {GlAlphaRange::Exactly(0.0f), GlAlphaRange::Exactly(1.0f),
                                   GlAlphaRange::OfBytes(0, 255), GlAlphaRange::OfBytes(0x30, 0x30)};
    int skipped = 0;
    // Each bit is one flag: 9, for instance, is blending with depth writes and the other four off.
    for (uint32_t bits = 0; bits < 64; ++bits) {
        for (uint32_t source = GFX_BLEND_ZERO; source <= GFX_BLEND_SRCALPHASAT; ++source) {
            for (uint32_t destination : {GFX_BLEND_ZERO, GFX_BLEND_ONE, GFX_BLEND_INVSRCALPHA}) {
                GlDrawStates states;
                states.blend = (bits & 1) != 0;
                states.alphaTest = (bits & 2) != 0;
                states.depthTest = (bits & 4) != 0;
                states.depthWrite = (bits & 8) != 0;
                states.depthClean = (bits & 16) != 0;
                states.stencil = (bits & 32) != 0;
                states.sourceBlend = source;
                states.destinationBlend = destination;
                states.alphaFunc = GFX_CMP_GREATEREQUAL;
                states.alphaRef = 0x40;
                // Where the alpha matters the decisions may differ, so those states are passed
                // over.
                if (ReadsAlpha(states)) {
                    continue;
                }
                ++skipped;
                GlDrawStates first = states;
                const bool drawn = DecideDraw(alphas[0], first);
                // Includes the first range again, which shows that repeating a decision gives the
                // same result. Unlike the test above, the states are compared even when nothing is
                // drawn.
                for (const GlAlphaRange& alpha : alphas) {
                    GlDrawStates other = states;
                    ASSERT_EQ(DecideDraw(alpha, other), drawn) << bits << " " << source << " " << destination;
                    EXPECT_EQ(other.blend, first.blend);
                    EXPECT_EQ(other.alphaTest, first.alphaTest);
                    EXPECT_EQ(other.depthTest, first.depthTest);
                }
            }
        }
    }
    // Without this the test would pass having compared nothing, were ReadsAlpha true for every
    // combination.
    EXPECT_GT(skipped, 0);
}

}  // namespace
