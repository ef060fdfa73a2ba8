// GlFixedFunctionState: the checked setters and the versions.
#include "platform/GlFixedFunctionState.h"

#include <cstring>

namespace plat {

namespace {

// Each setter checks its input first and returns before touching anything when it refuses. An
// accepted value is compared with the stored one, and only a difference writes it and raises a
// counter. Scalars go through Store, while matrices, the material and the lights are compared byte
// by byte. versions.key counts changes that call for different shader code, the other counters
// count changes of uniform values, and some light changes raise both. GlFixedFunction remembers
// the versions it last worked from, so a write that skips its counter would leave old values in
// use.
const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Fog distances and density arrive as raw bits in the uint32_t parameter: 0x3F800000 gives 1.0f. A
// cast would convert the number instead, and memcpy avoids the undefined behaviour of reading
// through a float pointer.
float FloatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Stores a value and raises the version when it changed.
template <typename T>
void Store(T& target, T value, uint32_t& version) {
    // T is deduced from both target and value, so their types must match exactly; that is why
    // callers pass value != 0 for bool fields. A float NaN never equals itself, so storing one
    // raises the version every time.
    if (!(target == value)) {
        target = value;
        ++version;
    }
}

// Flags must be exactly 0 or 1: a value of 2 is refused, not taken as true.
bool IsBool(uint32_t value) {
    return value <= 1;
}

// Serves colour and alpha operations alike. An operation added here is accepted by
// SetTextureStageState at once, so the shader generator must be able to reproduce it first.
bool IsUsedOp(uint32_t op) {
    switch (op) {
        case GFX_TOP_DISABLE:
        case GFX_TOP_SELECTARG1:
        case GFX_TOP_MODULATE:
        case GFX_TOP_MODULATE2X:
        case GFX_TOP_MODULATE4X:
        case GFX_TOP_ADD:
        case GFX_TOP_BLENDFACTORALPHA:
            return true;
    }
    return false;
}

// No modifier bits: the engine never complements or replicates an argument.
bool IsUsedArg(uint32_t arg) {
    return arg == GFX_TA_DIFFUSE || arg == GFX_TA_CURRENT || arg == GFX_TA_TEXTURE || arg == GFX_TA_TFACTOR;
}

}  // namespace

// Stage 0 starts by modulating the texture with the current colour and taking the texture's alpha;
// the other stages stay disabled. The three matrices have no initialiser in the class, so they
// must be filled before SetTransform compares against them. No counter is raised: they start at 1,
// while the versions GlFixedFunction remembers start at 0.
GlFixedFunctionState::GlFixedFunctionState() {
    stages[0].colorOp = GFX_TOP_MODULATE;
    stages[0].alphaOp = GFX_TOP_SELECTARG1;
    std::memcpy(world, IDENTITY, sizeof world);
    std::memcpy(view, IDENTITY, sizeof view);
    std::memcpy(projection, IDENTITY, sizeof projection);
}

// Has to list the same states as the cases of SetRenderState, including those that accept a single
// value and store nothing.
bool GlFixedFunctionState::Owns(GfxRenderState state) {
    switch (state) {
        case GFX_RS_LIGHTING:
        case GFX_RS_SPECULARENABLE:
        case GFX_RS_AMBIENT:
        case GFX_RS_DIFFUSEMATERIALSOURCE:
        case GFX_RS_AMBIENTMATERIALSOURCE:
        case GFX_RS_SPECULARMATERIALSOURCE:
        case GFX_RS_EMISSIVEMATERIALSOURCE:
        case GFX_RS_COLORVERTEX:
        case GFX_RS_LOCALVIEWER:
        case GFX_RS_NORMALIZENORMALS:
        case GFX_RS_FOGENABLE:
        case GFX_RS_FOGCOLOR:
        case GFX_RS_FOGTABLEMODE:
        case GFX_RS_FOGVERTEXMODE:
        case GFX_RS_FOGSTART:
        case GFX_RS_FOGEND:
        case GFX_RS_FOGDENSITY:
        case GFX_RS_TEXTUREFACTOR:
        case GFX_RS_ALPHATESTENABLE:
        case GFX_RS_ALPHAFUNC:
        case GFX_RS_ALPHAREF:
            return true;
        default:
            return false;
    }
}

// States that choose shader code raise versions.key, and those read as uniforms raise
// versions.constants. Putting a state in the wrong group would either keep an outdated program or
// rebuild the key for nothing.
GfxResult GlFixedFunctionState::SetRenderState(GfxRenderState state, uint32_t value) {
    switch (state) {
        case GFX_RS_LIGHTING:
            if (!IsBool(value)) {
                return GFX_ERR_INVALID_CALL;
            }
            Store(lighting, value != 0, versions.key);
            return GFX_OK;
        case GFX_RS_SPECULARENABLE:
            if (!IsBool(value)) {
                return GFX_ERR_INVALID_CALL;
            }
            Store(specularEnable, value != 0, versions.key);
            return GFX_OK;
        case GFX_RS_DIFFUSEMATERIALSOURCE:
        case GFX_RS_AMBIENTMATERIALSOURCE:
            if (value != GFX_MCS_MATERIAL && value != GFX_MCS_COLOR1) {
                return GFX_ERR_INVALID_CALL;
            }
            // Both branches are uint32_t fields, so the conditional yields the field itself and
            // Store writes into it, not into a copy.
            Store(state == GFX_RS_DIFFUSEMATERIALSOURCE ? diffuseSource : ambientSource, value, versions.key);
            return GFX_OK;
        // Specular and emissive always come from the material, vertex colours always feed the
        // sources, the highlight is always seen from the vertex, normals are never renormalised
        // and fog is never computed per vertex: the only values accepted are those.
        case GFX_RS_SPECULARMATERIALSOURCE:
        case GFX_RS_EMISSIVEMATERIALSOURCE:
            // Nothing is stored and no version moves, since the single accepted value is what is
            // already in effect.
            return value == GFX_MCS_MATERIAL ? GFX_OK : GFX_ERR_INVALID_CALL;
        case GFX_RS_COLORVERTEX:
        case GFX_RS_LOCALVIEWER:
            return value == 1 ? GFX_OK : GFX_ERR_INVALID_CALL;
        case GFX_RS_NORMALIZENORMALS:
            return value == 0 ? GFX_OK : GFX_ERR_INVALID_CALL;
        case GFX_RS_FOGVERTEXMODE:
            return value == GFX_FOG_NONE ? GFX_OK : GFX_ERR_INVALID_CALL;
        case GFX_RS_AMBIENT:
            Store(ambient, value, versions.constants);
            return GFX_OK;
        case GFX_RS_FOGENABLE:
            if (!IsBool(value)) {
                return GFX_ERR_INVALID_CALL;
            }
            Store(fogEnable, value != 0, versions.key);
            return GFX_OK;
        case GFX_RS_FOGTABLEMODE:
            if (value != GFX_FOG_NONE && value != GFX_FOG_LINEAR && value != GFX_FOG_EXP) {
                return GFX_ERR_INVALID_CALL;
            }
            Store(fogTableMode, value, versions.key);
            return GFX_OK;
        case GFX_RS_FOGCOLOR:
            Store(fogColor, value, versions.constants);
            return GFX_OK;
        case GFX_RS_FOGSTART:
            // The fog numbers are uniforms, so they can change on every draw without touching the
            // key; only the enable flag and the table mode do that.
            Store(fogStart, FloatFromBits(value), versions.constants);
            return GFX_OK;
        case GFX_RS_FOGEND:
            Store(fogEnd, FloatFromBits(value), versions.constants);
            return GFX_OK;
        case GFX_RS_FOGDENSITY:
            Store(fogDensity, FloatFromBits(value), versions.constants);
            return GFX_OK;
        case GFX_RS_TEXTUREFACTOR:
            Store(textureFactor, value, versions.constants);
            return GFX_OK;
        case GFX_RS_ALPHATESTENABLE:
            if (!IsBool(value)) {
                return GFX_ERR_INVALID_CALL;
            }
            Store(alphaTestEnable, value != 0, versions.key);
            return GFX_OK;
        case GFX_RS_ALPHAFUNC:
            // The range test relies on the comparison functions being numbered without gaps from
            // NEVER to ALWAYS.
            if (value < GFX_CMP_NEVER || value > GFX_CMP_ALWAYS) {
                return GFX_ERR_INVALID_CALL;
            }
            Store(alphaFunc, value, versions.key);
            return GFX_OK;
        case GFX_RS_ALPHAREF:
            // Refused, not cut to 8 bits: 256 leaves the old reference in place instead of
            // becoming 0.
            if (value > 255) {
                return GFX_ERR_INVALID_CALL;
            }
            Store(alphaRef, value, versions.constants);
            return GFX_OK;
        default:
            return GFX_ERR_INVALID_CALL;
    }
}

GfxResult GlFixedFunctionState::SetTextureStageState(uint32_t stageIndex, GfxStageState state,
                                                     uint32_t value) {
    // Must come before the reference below is taken, which would otherwise reach past the array.
    if (stageIndex >= GFX_MAX_STAGES) {
        return GFX_ERR_INVALID_CALL;
    }
    Stage& stage = stages[stageIndex];
    switch (state) {
        case GFX_TSS_COLOROP:
        case GFX_TSS_ALPHAOP:
            if (!IsUsedOp(value)) {
                return GFX_ERR_INVALID_CALL;
            }
            Store(state == GFX_TSS_COLOROP ? stage.colorOp : stage.alphaOp, value, versions.key);
            return GFX_OK;
        case GFX_TSS_COLORARG1:
        case GFX_TSS_COLORARG2:
        case GFX_TSS_ALPHAARG1:
        case GFX_TSS_ALPHAARG2: {
            if (!IsUsedArg(value)) {
                return GFX_ERR_INVALID_CALL;
            }
            // The case labels admit four states only, so the last branch can only be ALPHAARG2.
            uint32_t& arg = state == GFX_TSS_COLORARG1   ? stage.colorArg1
                            : state == GFX_TSS_COLORARG2 ? stage.colorArg2
                            : state == GFX_TSS_ALPHAARG1 ? stage.alphaArg1
                                                         : stage.alphaArg2;
            Store(arg, value, versions.key);
            return GFX_OK;
        }
        case GFX_TSS_TEXCOORDINDEX:
            // Vertices carry one set of coordinates: set 0, or coordinates made from the normal.
            if (value != GFX_TCI_PASSTHRU && value != GFX_TCI_SPHEREMAP &&
                value != GFX_TCI_CAMERASPACENORMAL) {
                return GFX_ERR_INVALID_CALL;
            }
            Store(stage.texCoordIndex, value, versions.key);
            return GFX_OK;
        case GFX_TSS_TEXTURETRANSFORMFLAGS:
            if (value != GFX_TTFF_DISABLE && value != GFX_TTFF_COUNT2) {
                return GFX_ERR_INVALID_CALL;
            }
            // The flag is part of the key, but the stage's matrix is not: SetTransform counts that
            // under textureMatrices.
            Store(stage.transformFlags, value, versions.key);
            return GFX_OK;
        default:
            return GFX_ERR_INVALID_CALL;
    }
}

GfxResult GlFixedFunctionState::SetTransform(GfxTransform transform, const float matrix[16]) {
    if (matrix == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    float* target = nullptr;
    uint32_t* version = &versions.transforms;
    if (transform == GFX_TS_WORLD) {
        target = world;
    } else if (transform == GFX_TS_VIEW) {
        target = view;
    } else if (transform == GFX_TS_PROJECTION) {
        target = projection;
    } else if (transform >= GFX_TS_TEXTURE0 && transform < GFX_TS_TEXTURE0 + GFX_MAX_STAGES) {
        // Texture transforms are numbered in stage order, so GFX_TS_TEXTURE0 + 1 selects
        // stages[1].matrix.
        target = stages[transform - GFX_TS_TEXTURE0].matrix;
        version = &versions.textureMatrices;
    } else {
        return GFX_ERR_INVALID_CALL;
    }
    // A comparison of bits, not of numbers: 0.0 and -0.0 count as different, which costs only one
    // more upload, and an identical NaN counts as unchanged.
    if (std::memcmp(target, matrix, 16 * sizeof(float)) != 0) {
        std::memcpy(target, matrix, 16 * sizeof(float));
        ++*version;
        if (target == view) {
            ++versions.lights;  // lights follow the view
        }
    }
    return GFX_OK;
}

GfxResult GlFixedFunctionState::SetMaterial(const GfxMaterial& value) {
    // Material values are uniforms, so the key stays as it is whatever they are.
    if (std::memcmp(&material, &value, sizeof material) != 0) {
        material = value;
        ++versions.material;
    }
    return GFX_OK;
}

GfxResult GlFixedFunctionState::SetLight(uint32_t index, const GfxLight& light) {
    // Spot lights are never made: point and directional lights only.
    if (index >= GFX_MAX_LIGHTS || (light.type != GFX_LIGHT_POINT && light.type != GFX_LIGHT_DIRECTIONAL)) {
        return GFX_ERR_INVALID_CALL;
    }
    if (std::memcmp(&lights[index], &light, sizeof light) != 0) {
        // The type of an enabled light is part of the key, so this must read the old type before
        // the assignment below replaces it. Turning a disabled light from point to directional
        // raises only versions.lights; LightEnable raises the key when that light is switched on.
        if (lights[index].type != light.type && lightEnabled[index]) {
            ++versions.key;
        }
        lights[index] = light;
        ++versions.lights;
    }
    return GFX_OK;
}

GfxResult GlFixedFunctionState::LightEnable(uint32_t index, bool enable) {
    if (index >= GFX_MAX_LIGHTS) {
        return GFX_ERR_INVALID_CALL;
    }
    // Enabling a light that is already enabled raises nothing, so the engine may repeat the call
    // freely.
    if (lightEnabled[index] != enable) {
        lightEnabled[index] = enable;
        ++versions.key;
        ++versions.lights;
    }
    return GFX_OK;
}

GfxResult GlFixedFunctionState::SetFVF(uint32_t value) {
    const uint32_t allowed = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
    // A position is required and any bit outside the mask is refused: XYZ with NORMAL and TEX1
    // passes, NORMAL alone does not. Zero is refused too, although fvf starts at 0.
    if ((value & GFX_FVF_XYZ) == 0 || (value & ~allowed) != 0) {
        return GFX_ERR_INVALID_CALL;
    }
    Store(fvf, value, versions.key);
    return GFX_OK;
}

void GlFixedFunctionState::SetStageTextured(uint32_t stage, bool textured) {
    // An index out of range is ignored without a report, as there is no result to return.
    if (stage < GFX_MAX_STAGES) {
        // Only the change between bound and unbound counts, so replacing one texture by another
        // leaves the key alone.
        Store(stageTextured[stage], textured, versions.key);
    }
}

}  // namespace plat
