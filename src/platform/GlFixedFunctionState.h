// GlFixedFunctionState: the fixed-function state of the GL device, as the engine sets it: lighting,
// material, lights, fog, the texture factor, the alpha test, the texture stages, the transforms and
// the vertex format. The setters refuse (INVALID_CALL, nothing changed) every value the engine never
// sends, so that the shader generator only meets the states it reproduces. Each group of values
// that shaders read as uniforms carries a version, raised when a value really changes, so that a
// program uploads only what changed since it last drew.
#pragma once

#include <cstdint>

#include "platform/GfxTypes.h"

namespace plat {

class GlFixedFunctionState {
public:
    struct Stage {
        uint32_t colorOp = GFX_TOP_DISABLE;
        uint32_t colorArg1 = GFX_TA_TEXTURE;
        uint32_t colorArg2 = GFX_TA_CURRENT;
        uint32_t alphaOp = GFX_TOP_DISABLE;
        uint32_t alphaArg1 = GFX_TA_TEXTURE;
        uint32_t alphaArg2 = GFX_TA_CURRENT;
        uint32_t texCoordIndex = GFX_TCI_PASSTHRU;
        uint32_t transformFlags = GFX_TTFF_DISABLE;
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row-major
    };

    // What changed since a program last drew: one counter per uniform group.
    struct Versions {
        uint32_t transforms = 1;  // world, view, projection
        uint32_t lights = 1;      // the 8 lights and their enable flags
        uint32_t material = 1;
        uint32_t constants = 1;  // ambient, texture factor, fog values, alpha reference
        uint32_t textureMatrices = 1;
        uint32_t key = 1;  // any state that changes the generated code
    };

    GlFixedFunctionState();

    // True for the render states this class keeps; the device keeps the others.
    static bool Owns(GfxRenderState state);
    GfxResult SetRenderState(GfxRenderState state, uint32_t value);
    GfxResult SetTextureStageState(uint32_t stage, GfxStageState state, uint32_t value);
    GfxResult SetTransform(GfxTransform transform, const float matrix[16]);
    GfxResult SetMaterial(const GfxMaterial& material);
    GfxResult SetLight(uint32_t index, const GfxLight& light);
    GfxResult LightEnable(uint32_t index, bool enable);
    // Position with any of normal, diffuse colour and one set of texture coordinates.
    GfxResult SetFVF(uint32_t fvf);
    // Whether a texture is bound on a stage: a stage that reads a texture it does not have ends
    // the cascade, as a disabled one does.
    void SetStageTextured(uint32_t stage, bool textured);

    const Versions& GetVersions() const { return versions; }

    // Render states (initial values of the fixed-function device).
    bool lighting = true;
    bool specularEnable = false;
    uint32_t diffuseSource = GFX_MCS_COLOR1;
    uint32_t ambientSource = GFX_MCS_MATERIAL;
    uint32_t ambient = 0;  // ARGB
    bool fogEnable = false;
    uint32_t fogTableMode = GFX_FOG_NONE;
    uint32_t fogColor = 0;  // ARGB; alpha unused
    float fogStart = 0, fogEnd = 1, fogDensity = 1;
    uint32_t textureFactor = 0xFFFFFFFF;  // ARGB
    bool alphaTestEnable = false;
    uint32_t alphaFunc = GFX_CMP_ALWAYS;
    uint32_t alphaRef = 0;  // 0 to 255

    Stage stages[GFX_MAX_STAGES];
    float world[16], view[16], projection[16];  // row-major, row vectors
    GfxMaterial material;
    GfxLight lights[GFX_MAX_LIGHTS];
    bool lightEnabled[GFX_MAX_LIGHTS] = {};
    uint32_t fvf = 0;
    bool stageTextured[GFX_MAX_STAGES] = {};

private:
    Versions versions;
};

}  // namespace plat
