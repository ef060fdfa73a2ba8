// BuiltInStates: the device states of the engine's 32 built-in materials, sent the way the renderer
// sends a material (colour bytes x 0.05, the diffuse source by the exact white, the ambient colour
// scaled by the material's ambient / 64, specular on when the material has a specular colour, the
// reflection stage of a wide screen on stage 1 with sphere-map coordinates). The target is a device
// or the fixed-function state: anything with SetRenderState, SetTextureStageState and SetMaterial.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/GfxTypes.h"

// Holds a table of material descriptions and turns one row of it into device state calls on
// whatever target the caller passes. ApplyDeviceDefaults goes first, once per target; ApplyBuiltIn
// then follows for each material and overwrites some of those defaults. The rows are filled by
// position, so the order of the fields is part of the table's format, and a row that stops early
// takes the defaults for the rest. Nothing is kept between calls except what the target itself
// remembers.
struct BuiltInMaterial {
    const char* name;
    bool lit = false;
    // Its alpha byte serves two uses: the weight of a BLENDFACTORALPHA reflection stage, and stage
    // 0's second alpha argument where alphaArg2 is TFACTOR. With 0xB0 the blend keeps 176/255,
    // about 69%, of stage 0's result and takes 31% from the reflection texture.
    uint32_t textureFactor = 0xFFFFFFFF;
    // The default diffuse is not the exact white, so such a material takes its diffuse from the
    // material colour and not from the vertices. An ambient channel of 0x40 leaves the renderer's
    // ambient unscaled, as 64 / 64 is 1.
    uint32_t diffuse = 0xFF808080, ambient = 0xFF404040, emissive = 0, specular = 0;
    float power = 100;
    uint32_t colorOp = plat::GFX_TOP_MODULATE;
    uint32_t alphaArg2 = plat::GFX_TA_TEXTURE;
    // Compared with GREATEREQUAL: 1 drops only pixels of alpha 0, while 0x40 drops those of alpha
    // 0 to 63.
    uint32_t alphaRef = 1;
    // Decides alone whether stage 1 is used: at 0 the two alpha fields below are ignored.
    uint32_t reflectionColorOp = 0;  // 0: no reflection stage
    uint32_t reflectionAlphaOp = 0;
    bool reflectionAlphaFromCurrent = true;  // alpha argument 1 CURRENT (else it stays DIFFUSE)
};

// Numbered 1 to 32 as the resource manager makes them; blending, z and culling are not listed.
inline const BuiltInMaterial BUILT_IN_MATERIALS[33] = {
    {"unused"},
    {"SYSTEM/default"},
    {"SYSTEM/blended"},
    {"SYSTEM/blendedgui"},
    {"SYSTEM/blendedguiwrap"},
    {"SYSTEM/a_blended"},
    {"SYSTEM/xblended"},
    {"SYSTEM/xblendedlighted", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF404040, 0, 0, 100, plat::GFX_TOP_MODULATE2X},
    {"SYSTEM/b_creek_01", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF404040, 0, 0, 100, plat::GFX_TOP_MODULATE2X},
    {"SYSTEM/yblended", false, 0xFFFFFFFF, 0xFF808080, 0xFF404040, 0, 0, 100, plat::GFX_TOP_MODULATE,
     plat::GFX_TA_TEXTURE, 0x40},
    {"SYSTEM/yblendednormal"},
    {"SYSTEM/zblended"},
    {"SYSTEM/yblendednotexture", true, 0x80FFFFFF, 0xFFFFFFFF, 0xFF101010, 0, 0, 100,
     plat::GFX_TOP_MODULATE4X, plat::GFX_TA_TFACTOR},
    {"SYSTEM/xadditive"},
    {"SYSTEM/zadditive"},
    {"SYSTEM/lighted", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF303030, 0, 0, 100, plat::GFX_TOP_MODULATE2X},
    {"SYSTEM/lightedwrap", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF303030, 0, 0, 100, plat::GFX_TOP_MODULATE2X},
    {"SYSTEM/a_conveyor_01", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF303030, 0, 0, 100, plat::GFX_TOP_MODULATE2X},
    {"SYSTEM/lightedbright", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF404040, 0, 0, 50, plat::GFX_TOP_MODULATE2X},
    {"SYSTEM/lightedbright_red", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF404040, 0xFF040100, 0, 50,
     plat::GFX_TOP_MODULATE2X},
    {"SYSTEM/blendedlighted", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF404040, 0, 0, 100, plat::GFX_TOP_MODULATE2X,
     plat::GFX_TA_TEXTURE, 0x40},
    {"SYSTEM/blendedlightedbright", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF202020, 0, 0, 50,
     plat::GFX_TOP_MODULATE4X, plat::GFX_TA_TEXTURE, 0x40},
    {"SYSTEM/a_metal_01", true, 0xB0FFFFFF, 0xFFFFFFFF, 0xFF404040, 0, 0, 100, plat::GFX_TOP_MODULATE,
     plat::GFX_TA_TEXTURE, 1, plat::GFX_TOP_ADD, plat::GFX_TOP_SELECTARG1},
    {"SYSTEM/a_metal_02", true, 0xB0FFFFFF, 0xFFFFFFFF, 0xFF404040, 0, 0xFF101010, 100,
     plat::GFX_TOP_MODULATE2X, plat::GFX_TA_TEXTURE, 1, plat::GFX_TOP_BLENDFACTORALPHA,
     plat::GFX_TOP_BLENDFACTORALPHA},
    {"SYSTEM/a_plastic_01", true, 0xD0FFFFFF, 0xFFFFFFFF, 0xFF404040, 0, 0, 100, plat::GFX_TOP_MODULATE2X,
     plat::GFX_TA_TEXTURE, 1, plat::GFX_TOP_BLENDFACTORALPHA, plat::GFX_TOP_BLENDFACTORALPHA},
    {"SYSTEM/a_metal_03", true, 0x80FFFFFF, 0xFFFFFFFF, 0xFF606060, 0, 0xFF202020, 50,
     plat::GFX_TOP_MODULATE2X, plat::GFX_TA_TEXTURE, 1, plat::GFX_TOP_MODULATE4X,
     plat::GFX_TOP_BLENDFACTORALPHA},
    {"SYSTEM/b_metal_03", true, 0x80FFFFFF, 0xFFFFFFFF, 0xFF606060, 0, 0xFF202020, 50,
     plat::GFX_TOP_MODULATE2X, plat::GFX_TA_TEXTURE, 1, plat::GFX_TOP_MODULATE4X, plat::GFX_TOP_SELECTARG1},
    {"SYSTEM/z_metal_03", true, 0x80FFFFFF, 0xFFFFFFFF, 0xFF606060, 0, 0xFF202020, 50,
     plat::GFX_TOP_MODULATE2X, plat::GFX_TA_TEXTURE, 1, plat::GFX_TOP_MODULATE4X, plat::GFX_TOP_SELECTARG1},
    {"SYSTEM/a_glass_01", true, 0x80FFFFFF, 0xFFFFFFFF, 0xFF404040, 0, 0xFF202020, 50,
     plat::GFX_TOP_MODULATE2X, plat::GFX_TA_TEXTURE, 1, plat::GFX_TOP_MODULATE2X,
     plat::GFX_TOP_BLENDFACTORALPHA},
    {"SYSTEM/a_glass_02", true, 0x80FFFFFF, 0xFFFFFFFF, 0xFF404040, 0, 0xFF202020, 50,
     plat::GFX_TOP_MODULATE2X, plat::GFX_TA_TEXTURE, 1, plat::GFX_TOP_MODULATE2X,
     plat::GFX_TOP_BLENDFACTORALPHA},
    {"SYSTEM/x_glass_01", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF404040, 0, 0xFF202020, 50,
     plat::GFX_TOP_MODULATE2X, plat::GFX_TA_TEXTURE, 1, plat::GFX_TOP_MODULATE2X, plat::GFX_TOP_MODULATE,
     false},
    {"SYSTEM/blendedlightedbright_red", true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF404040, 0xFF040100, 0, 50,
     plat::GFX_TOP_MODULATE2X, plat::GFX_TA_TEXTURE, 0x40},
    {"SYSTEM/blendedlightedambient", true, 0xFFFFFFFF, 0xFF020202, 0xFF909090, 0, 0, 100,
     plat::GFX_TOP_MODULATE2X, plat::GFX_TA_TEXTURE, 0x40},
};

// The states the renderer sets once when the device is made.
template <typename Target>
void ApplyDeviceDefaults(Target& target) {
    using namespace plat;
    // Call this before ApplyBuiltIn, not after it: it would put stage 1 back on plain coordinates
    // in place of the sphere map, and the diffuse source back on the material.
    target.SetTextureStageState(0, GFX_TSS_TEXCOORDINDEX, 0);
    target.SetTextureStageState(1, GFX_TSS_TEXCOORDINDEX, 0);
    target.SetRenderState(GFX_RS_FOGENABLE, 0);
    target.SetRenderState(GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR);
    // ApplyBuiltIn names COLOR1 as a material source, which takes effect in fixed-function
    // lighting only while vertex colours are enabled.
    target.SetRenderState(GFX_RS_COLORVERTEX, 1);
    // ApplyBuiltIn does not set this one again, so its specular colours rely on it staying at
    // MATERIAL.
    target.SetRenderState(GFX_RS_SPECULARMATERIALSOURCE, GFX_MCS_MATERIAL);
    target.SetRenderState(GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    target.SetRenderState(GFX_RS_LOCALVIEWER, 1);
}

// Unpacks 0xAARRGGBB into red, green, blue, alpha order. The results are not limited to 1: a byte
// of 0xFF gives 12.75, 0x10 gives 0.8 and 0x02 gives 0.1.
inline plat::GfxColorValue BuiltInColor(uint32_t argb) {
    auto channel = [argb](int shift) { return float((argb >> shift) & 0xFF) * 0.05f; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

// One built-in material's render states, colours and stages 0 to 2 (stage 2 disabled).
template <typename Target>
void ApplyBuiltIn(Target& target, int number, uint32_t rendererAmbient) {
    using namespace plat;
    // The number is not checked: it must lie in 0 to 32, and 0 picks the placeholder row with the
    // default values.
    const BuiltInMaterial& m = BUILT_IN_MATERIALS[number];
    target.SetRenderState(GFX_RS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
    target.SetRenderState(GFX_RS_ALPHAREF, m.alphaRef);
    target.SetRenderState(GFX_RS_ALPHATESTENABLE, 1);
    target.SetRenderState(GFX_RS_LIGHTING, m.lit ? 1 : 0);
    target.SetRenderState(GFX_RS_TEXTUREFACTOR, m.textureFactor);

    GfxMaterial material;
    material.diffuse = BuiltInColor(m.diffuse);
    material.specular = BuiltInColor(m.specular);
    material.emissive = BuiltInColor(m.emissive);
    material.power = m.power;
    // Tests the whole word, alpha included, so a specular of 0xFF000000 would still switch it on.
    target.SetRenderState(GFX_RS_SPECULARENABLE, m.specular != 0 ? 1 : 0);
    // The comparison includes alpha: a white with any other alpha counts as a material colour.
    target.SetRenderState(GFX_RS_DIFFUSEMATERIALSOURCE,
                          m.diffuse == 0xFFFFFFFF ? GFX_MCS_COLOR1 : GFX_MCS_MATERIAL);
    target.SetMaterial(material);
    // The material's own ambient reaches the target through the scaled GFX_RS_AMBIENT below, not
    // through the GfxMaterial, whose ambient is left unset here.
    target.SetRenderState(GFX_RS_AMBIENTMATERIALSOURCE, GFX_MCS_COLOR1);
    uint32_t ambient = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Multiplies before dividing, so the integer division loses less than one level. A
        // renderer byte of 0xFF with a material byte of 0x30 gives 255 x 48 / 64 = 191.
        uint32_t channel = ((rendererAmbient >> shift) & 0xFF) * ((m.ambient >> shift) & 0xFF) / 64;
        // Without the limit a large product would spill into the next channel: 0x80 with 0x90
        // gives 288, kept at 255.
        ambient |= std::min(channel, 255u) << shift;
    }
    target.SetRenderState(GFX_RS_AMBIENT, ambient);

    // Writes the same eight states on every call, so a stage keeps none of them from the material
    // applied before. The second colour argument is the texture for every stage.
    auto stage = [&](uint32_t s, uint32_t colorOp, uint32_t colorArg1, uint32_t alphaOp, uint32_t alphaArg1,
                     uint32_t alphaArg2, uint32_t texCoords) {
        target.SetTextureStageState(s, GFX_TSS_COLOROP, colorOp);
        target.SetTextureStageState(s, GFX_TSS_COLORARG1, colorArg1);
        target.SetTextureStageState(s, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
        target.SetTextureStageState(s, GFX_TSS_ALPHAOP, alphaOp);
        target.SetTextureStageState(s, GFX_TSS_ALPHAARG1, alphaArg1);
        target.SetTextureStageState(s, GFX_TSS_ALPHAARG2, alphaArg2);
        target.SetTextureStageState(s, GFX_TSS_TEXCOORDINDEX, texCoords);
        target.SetTextureStageState(s, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
    };
    // Stage 0 combines the lit or vertex colour with the texture; its alpha is the diffuse alpha
    // times alphaArg2.
    stage(0, m.colorOp, GFX_TA_DIFFUSE, GFX_TOP_MODULATE, GFX_TA_DIFFUSE, m.alphaArg2, 0);
    if (m.reflectionColorOp != 0) {
        // CURRENT is stage 0's result, so the reflection is combined on top of the textured
        // colour.
        stage(1, m.reflectionColorOp, GFX_TA_CURRENT, m.reflectionAlphaOp,
              m.reflectionAlphaFromCurrent ? GFX_TA_CURRENT : GFX_TA_DIFFUSE, GFX_TA_TEXTURE,
              GFX_TCI_SPHEREMAP);
    } else {
        // Must be disabled explicitly, or a reflection stage left by an earlier material would go
        // on being drawn.
        stage(1, GFX_TOP_DISABLE, GFX_TA_DIFFUSE, GFX_TOP_DISABLE, GFX_TA_DIFFUSE, GFX_TA_TEXTURE, 0);
    }
    stage(2, GFX_TOP_DISABLE, GFX_TA_DIFFUSE, GFX_TOP_DISABLE, GFX_TA_DIFFUSE, GFX_TA_TEXTURE, 0);
}
