// GlFixedFunction: the fixed-function stages of the GL device. It keeps their state, and before each
// draw binds the program of the current state key and uploads the uniforms that changed since that
// program last drew: matrices, the 8 lights in camera space, the material, the ambient colour, the
// texture factor, fog and the alpha reference. The GL context must be current.
#pragma once

#include <cstdint>

#include "platform/GlFixedFunctionState.h"
#include "platform/GlProgramCache.h"
#include "platform/GlStateKey.h"

namespace plat {

class GlFixedFunction {
public:
    GlFixedFunction() = default;

    GlFixedFunctionState& GetState() { return state; }
    const GlFixedFunctionState& GetState() const { return state; }
    const GlProgramCache& GetCache() const { return cache; }
    void ClearPrograms();  // deletes every program (the next draws build them again)

    // Binds the program for the current state and a target of the given size (which places the
    // half-pixel offset); false when no program could be built (the draw is then refused).
    bool Apply(uint32_t targetWidth, uint32_t targetHeight);
    // Another program was bound behind this class's back: the next Apply binds again.
    void ForgetBoundProgram() { bound = 0; }
    const GlStateKey& GetKey();  // the key of the current state

private:
    void UpdateDerived();
    void Upload(GlProgramCache::Program& program, uint32_t targetWidth, uint32_t targetHeight);

    GlFixedFunctionState state;
    GlProgramCache cache;

    uint32_t keyVersion = 0;  // the state's key version that key and program belong to
    GlStateKey key;
    GlProgramCache::Program* program = nullptr;
    uint32_t bound = 0;  // the GL program last bound here

    // Values computed from the state, with the versions they were computed from.
    uint32_t derivedTransforms = 0, derivedLights = 0;
    float worldView[16] = {};
    float normalMatrix[9] = {};
    float lightVector[GFX_MAX_LIGHTS * 3] = {};  // camera space: position, or -direction normalised
    float lightDiffuse[GFX_MAX_LIGHTS * 3] = {};
    float lightSpecular[GFX_MAX_LIGHTS * 3] = {};
    float lightAmbient[GFX_MAX_LIGHTS * 3] = {};
    float lightRangeAttenuation[GFX_MAX_LIGHTS * 4] = {};
};

}  // namespace plat
