// GlStateKey: reduction of the fixed-function state to what changes the code.
#include "platform/GlStateKey.h"

#include <cstring>

namespace plat {

namespace {

// FromState clears a second argument this denies, and Describe leaves it out.
bool UsesSecondArg(uint8_t op) {
    return op != GFX_TOP_SELECTARG1 && op != GFX_TOP_DISABLE;
}

// CURRENT on the first stage is the diffuse colour.
uint8_t Arg(uint32_t arg, int stage) {
    // Folding the two spellings into one gives equal keys, and so one program, to states that draw
    // alike.
    return uint8_t(stage == 0 && arg == GFX_TA_CURRENT ? GFX_TA_DIFFUSE : arg);
}

const char* OpName(uint8_t op) {
    switch (op) {
        case GFX_TOP_DISABLE:
            return "DISABLE";
        case GFX_TOP_SELECTARG1:
            return "SELECTARG1";
        case GFX_TOP_MODULATE:
            return "MODULATE";
        case GFX_TOP_MODULATE2X:
            return "MODULATE2X";
        case GFX_TOP_MODULATE4X:
            return "MODULATE4X";
        case GFX_TOP_ADD:
            return "ADD";
        case GFX_TOP_BLENDFACTORALPHA:
            return "BLENDFACTORALPHA";
    }
    return "?";
}

const char* ArgName(uint8_t arg) {
    switch (arg) {
        case GFX_TA_DIFFUSE:
            return "D";
        case GFX_TA_CURRENT:
            return "C";
        case GFX_TA_TEXTURE:
            return "T";
        case GFX_TA_TFACTOR:
            return "F";
    }
    return "?";
}

}  // namespace

// The key and both generated shaders rely on this one answer to agree on samplers, varyings and
// coordinates. A texture read by the alpha operation alone counts as well. Operation 0 is that of
// a stage never filled in.
bool GlStateKey::ReadsTexture(const Stage& stage) {
    auto reads = [](uint8_t op, uint8_t arg1, uint8_t arg2) {
        return op != 0 && op != GFX_TOP_DISABLE &&
               (arg1 == GFX_TA_TEXTURE || (UsesSecondArg(op) && arg2 == GFX_TA_TEXTURE));
    };
    return reads(stage.colorOp, stage.colorArg1, stage.colorArg2) ||
           reads(stage.alphaOp, stage.alphaArg1, stage.alphaArg2);
}

// Writes only what the generated code depends on and leaves the rest at its defaults, so that
// states differing in ignored settings share a program. A setting that comes to affect the code
// must be recorded here, or two different states would get the same shaders.
GlStateKey GlStateKey::FromState(const GlFixedFunctionState& state) {
    GlStateKey key;
    bool vertexNormal = (state.fvf & GFX_FVF_NORMAL) != 0;
    bool vertexDiffuse = (state.fvf & GFX_FVF_DIFFUSE) != 0;
    bool vertexTexCoords = (state.fvf & GFX_FVF_TEX1) != 0;

    key.lighting = state.lighting;
    if (state.lighting) {
        // Recorded for lit states only: without lighting these settings change nothing and would
        // only multiply the keys.
        key.specular = state.specularEnable;
        // A source the vertex does not have falls back to the material.
        key.diffuseFromVertex = vertexDiffuse && state.diffuseSource == GFX_MCS_COLOR1;
        key.ambientFromVertex = vertexDiffuse && state.ambientSource == GFX_MCS_COLOR1;
        for (uint32_t i = 0; i < GFX_MAX_LIGHTS; ++i) {
            if (state.lightEnabled[i]) {
                // The slot is kept, as the shader indexes its uniforms by it: the same light in
                // slot 1 instead of 0 makes another key. A type other than directional is treated
                // as a point light.
                key.lights[i] =
                    state.lights[i].type == GFX_LIGHT_DIRECTIONAL ? LIGHT_DIRECTIONAL : LIGHT_POINT;
            }
        }
    }
    if (state.fogEnable) {
        // A table mode that is neither linear nor exponential draws without fog.
        key.fog = state.fogTableMode == GFX_FOG_LINEAR ? FOG_LINEAR
                  : state.fogTableMode == GFX_FOG_EXP  ? FOG_EXP
                                                       : FOG_OFF;
    }
    // ALWAYS passes each pixel, so it shares the 0 that stands for no test.
    if (state.alphaTestEnable && state.alphaFunc != GFX_CMP_ALWAYS) {
        key.alphaFunc = uint8_t(state.alphaFunc);
    }

    bool needsNormal = state.lighting;
    bool needsTexCoords = false;
    for (uint32_t s = 0; s < GFX_MAX_STAGES; ++s) {
        const GlFixedFunctionState::Stage& from = state.stages[s];
        // The first disabled colour operation ends the cascade, whatever the later stages hold.
        if (from.colorOp == GFX_TOP_DISABLE) {
            break;
        }
        Stage& to = key.stages[s];
        to.colorOp = uint8_t(from.colorOp);
        to.colorArg1 = Arg(from.colorArg1, int(s));
        // Cleared when unused: SELECTARG1 gives the same key whatever was left in its second
        // argument.
        to.colorArg2 = UsesSecondArg(to.colorOp) ? Arg(from.colorArg2, int(s)) : 0;
        to.alphaOp = uint8_t(from.alphaOp);
        if (to.alphaOp != GFX_TOP_DISABLE) {
            to.alphaArg1 = Arg(from.alphaArg1, int(s));
            to.alphaArg2 = UsesSecondArg(to.alphaOp) ? Arg(from.alphaArg2, int(s)) : 0;
        }
        if (ReadsTexture(to) && !state.stageTextured[s]) {
            // The fields written above must be cleared again, because Hash covers the stages
            // beyond stageCount too.
            to = Stage();  // no texture to read: the cascade ends here
            break;
        }
        if (ReadsTexture(to)) {
            to.texCoords = from.texCoordIndex == GFX_TCI_SPHEREMAP           ? COORDS_SPHEREMAP
                           : from.texCoordIndex == GFX_TCI_CAMERASPACENORMAL ? COORDS_CAMERANORMAL
                                                                             : COORDS_VERTEX;
            to.transformed = from.transformFlags == GFX_TTFF_COUNT2;
            // Both generated kinds of coordinates are computed from the normal, so an unlit state
            // may need it as well.
            needsNormal = needsNormal || to.texCoords != COORDS_VERTEX;
            needsTexCoords = needsTexCoords || to.texCoords == COORDS_VERTEX;
        }
        // Reached only by a stage that is kept: with stages 0 and 1 in use and stage 2 disabled
        // the count ends at 2.
        key.stageCount = uint8_t(s + 1);
    }

    // An input is declared only if the vertex has it and the code reads it, so a vertex format
    // with an unused normal shares the program of one without.
    key.hasNormal = vertexNormal && needsNormal;
    // Unlit, the vertex colour is the diffuse colour itself; lit, it matters only as a source of a
    // reflectance.
    key.hasDiffuse = vertexDiffuse && (!state.lighting || key.diffuseFromVertex || key.ambientFromVertex);
    key.hasTexCoords = vertexTexCoords && needsTexCoords;
    return key;
}

size_t GlStateKey::Hash() const {
    // FNV-1a over the bytes: every member is a byte, so there is no padding to read.
    static_assert(sizeof(GlStateKey) == 7 + GFX_MAX_LIGHTS + 3 + GFX_MAX_STAGES * sizeof(Stage));
    // A new member must be a byte too and be counted in the assertion above.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(this);
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < sizeof(GlStateKey); ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return size_t(hash);
}

// Names a key in the cache's error messages. An unlit textured key may read "fvf=DT
// s0=MODULATE(T,D)/SELECTARG1(T)": the inputs, then for each stage the colour operation, a slash
// and the alpha operation.
std::string GlStateKey::Describe() const {
    std::string text = "fvf=";
    text += hasNormal ? "N" : "";
    text += hasDiffuse ? "D" : "";
    text += hasTexCoords ? "T" : "";
    if (lighting) {
        text += " lit";
        text += specular ? " spec" : "";
        text += diffuseFromVertex ? " diffuse=vertex" : " diffuse=material";
        text += ambientFromVertex ? " ambient=vertex" : " ambient=material";
        text += " L=";
        for (uint8_t light : lights) {
            // One letter per slot, so the position tells which light it is: a point light in slot
            // 0 and a directional one in slot 2 start "P-D".
            text += light == LIGHT_POINT ? 'P' : light == LIGHT_DIRECTIONAL ? 'D' : '-';
        }
    }
    text += fog == FOG_LINEAR ? " fog=linear" : fog == FOG_EXP ? " fog=exp" : "";
    if (alphaFunc != 0) {
        text += " alpha=" + std::to_string(alphaFunc);
    }
    for (int s = 0; s < stageCount; ++s) {
        const Stage& stage = stages[s];
        text += " s" + std::to_string(s) + "=" + OpName(stage.colorOp) + "(" + ArgName(stage.colorArg1);
        if (UsesSecondArg(stage.colorOp)) {
            text += std::string(",") + ArgName(stage.colorArg2);
        }
        text += ")/" + std::string(OpName(stage.alphaOp)) + "(";
        // A disabled alpha operation has no recorded arguments and shows as "DISABLE()".
        if (stage.alphaOp != GFX_TOP_DISABLE) {
            text += ArgName(stage.alphaArg1);
            if (UsesSecondArg(stage.alphaOp)) {
                text += std::string(",") + ArgName(stage.alphaArg2);
            }
        }
        text += ")";
        text += stage.texCoords == COORDS_SPHEREMAP      ? " sphere"
                : stage.texCoords == COORDS_CAMERANORMAL ? " normal"
                                                         : "";
        text += stage.transformed ? " count2" : "";
    }
    return text;
}

}  // namespace plat
