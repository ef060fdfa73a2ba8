// GlStateKey: the part of the fixed-function state that changes the generated shader code. Values
// that cannot change what is drawn are left at zero (lighting inputs when lighting is off, stages
// after the first disabled one, arguments an operation does not read, coordinates of a stage that
// reads no texture), so that equal drawings share one program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/GlFixedFunctionState.h"

namespace plat {

struct GlStateKey {
    enum LightKind : uint8_t { LIGHT_OFF = 0, LIGHT_POINT = 1, LIGHT_DIRECTIONAL = 2 };
    enum Fog : uint8_t { FOG_OFF = 0, FOG_LINEAR = 1, FOG_EXP = 2 };
    enum TexCoords : uint8_t { COORDS_VERTEX = 0, COORDS_SPHEREMAP = 1, COORDS_CAMERANORMAL = 2 };

    struct Stage {
        uint8_t colorOp = 0;  // GfxTextureOp; 0 past the last active stage
        uint8_t colorArg1 = 0, colorArg2 = 0;
        uint8_t alphaOp = 0;  // GfxTextureOp; DISABLE keeps the current alpha
        uint8_t alphaArg1 = 0, alphaArg2 = 0;
        uint8_t texCoords = COORDS_VERTEX;
        uint8_t transformed = 0;  // 1: (u, v, 1, 0) times the stage matrix
        bool operator==(const Stage&) const = default;
    };

    uint8_t hasNormal = 0, hasDiffuse = 0, hasTexCoords = 0;  // the vertex format
    uint8_t lighting = 0;
    uint8_t specular = 0;
    uint8_t diffuseFromVertex = 0, ambientFromVertex = 0;
    uint8_t lights[GFX_MAX_LIGHTS] = {};  // LightKind per slot
    uint8_t fog = FOG_OFF;
    uint8_t alphaFunc = 0;  // GfxCmpFunc, 0 without the alpha test
    uint8_t stageCount = 0;
    Stage stages[GFX_MAX_STAGES];

    static GlStateKey FromState(const GlFixedFunctionState& state);

    bool operator==(const GlStateKey&) const = default;
    size_t Hash() const;
    // A short readable form for logs and test failures, e.g. "fvf=NDT lit spec L=P--- s0=MODULATE2X(...)".
    std::string Describe() const;

    // True when a stage reads its texture in colour or alpha.
    static bool ReadsTexture(const Stage& stage);
};

struct GlStateKeyHash {
    size_t operator()(const GlStateKey& key) const { return key.Hash(); }
};

}  // namespace plat
