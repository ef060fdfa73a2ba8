// GlFixedFunction: program choice and uniform upload before a draw.
#include "platform/GlFixedFunction.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cmath>

namespace plat {

namespace {

// Row-major products for row vectors: a then b.
void Multiply(const float a[16], const float b[16], float out[16]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r * 4 + c] = a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] +
                             a[r * 4 + 3] * b[12 + c];
        }
    }
}

// The inverse of the upper 3x3 of a row-major 4x4 matrix, row-major; zero when it is singular.
void InverseUpper3x3(const float m[16], float out[9]) {
    double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    double A = e * i - f * h, B = f * g - d * i, C = d * h - e * g;
    double det = a * A + b * B + c * C;
    if (det == 0 || !std::isfinite(det)) {
        for (int k = 0; k < 9; ++k) {
            out[k] = 0;
        }
        return;
    }
    double inv = 1.0 / det;
    out[0] = float(A * inv);
    out[1] = float((c * h - b * i) * inv);
    out[2] = float((b * f - c * e) * inv);
    out[3] = float(B * inv);
    out[4] = float((a * i - c * g) * inv);
    out[5] = float((c * d - a * f) * inv);
    out[6] = float(C * inv);
    out[7] = float((b * g - a * h) * inv);
    out[8] = float((a * e - b * d) * inv);
}

// A row vector (x, y, z, w) times a row-major matrix, the first three components.
void Transform(const GfxVector3& v, float w, const float m[16], float out[3]) {
    for (int c = 0; c < 3; ++c) {
        out[c] = v.x * m[c] + v.y * m[4 + c] + v.z * m[8 + c] + w * m[12 + c];
    }
}

void Rgb(const GfxColorValue& color, float out[3]) {
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
}

void Argb(uint32_t argb, float out[4]) {
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

}  // namespace

const GlStateKey& GlFixedFunction::GetKey() {
    if (keyVersion != state.GetVersions().key) {
        key = GlStateKey::FromState(state);
        program = nullptr;
        keyVersion = state.GetVersions().key;
    }
    return key;
}

void GlFixedFunction::UpdateDerived() {
    const GlFixedFunctionState::Versions& versions = state.GetVersions();
    if (derivedTransforms != versions.transforms) {
        Multiply(state.world, state.view, worldView);
        InverseUpper3x3(worldView, normalMatrix);
        derivedTransforms = versions.transforms;
    }
    if (derivedLights != versions.lights) {
        for (uint32_t i = 0; i < GFX_MAX_LIGHTS; ++i) {
            const GfxLight& light = state.lights[i];
            float* vector = lightVector + i * 3;
            if (light.type == GFX_LIGHT_DIRECTIONAL) {
                // L = -direction, in camera space and of unit length.
                Transform(light.direction, 0, state.view, vector);
                float length =
                    std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]);
                float scale = length > 0 ? -1.0f / length : 0.0f;
                for (int c = 0; c < 3; ++c) {
                    vector[c] *= scale;
                }
            } else {
                Transform(light.position, 1, state.view, vector);
            }
            Rgb(light.diffuse, lightDiffuse + i * 3);
            Rgb(light.specular, lightSpecular + i * 3);
            Rgb(light.ambient, lightAmbient + i * 3);
            float* rangeAttenuation = lightRangeAttenuation + i * 4;
            rangeAttenuation[0] = light.range;
            rangeAttenuation[1] = light.attenuation0;
            rangeAttenuation[2] = light.attenuation1;
            rangeAttenuation[3] = light.attenuation2;
        }
        derivedLights = versions.lights;
    }
}

void GlFixedFunction::Upload(GlProgramCache::Program& target, uint32_t width, uint32_t height) {
    const GlFixedFunctionState::Versions& versions = state.GetVersions();
    GlFixedFunctionState::Versions& seen = target.seen;
    const int32_t* at = target.locations;
    if (seen.transforms != versions.transforms) {
        glUniformMatrix4fv(at[GlProgramCache::U_WORLDVIEW], 1, GL_FALSE, worldView);
        glUniformMatrix4fv(at[GlProgramCache::U_PROJECTION], 1, GL_FALSE, state.projection);
        // The shader's mat3 is the inverse itself: N = inverse x n as a column is n x its
        // transpose as a row.
        glUniformMatrix3fv(at[GlProgramCache::U_NORMALMATRIX], 1, GL_TRUE, normalMatrix);
        seen.transforms = versions.transforms;
    }
    if (target.seenWidth != width || target.seenHeight != height) {
        glUniform2f(at[GlProgramCache::U_PIXELOFFSET], width > 0 ? 1.0f / float(width) : 0.0f,
                    height > 0 ? 1.0f / float(height) : 0.0f);
        target.seenWidth = width;
        target.seenHeight = height;
    }
    if (seen.lights != versions.lights) {
        glUniform3fv(at[GlProgramCache::U_LIGHTVECTOR], GFX_MAX_LIGHTS, lightVector);
        glUniform3fv(at[GlProgramCache::U_LIGHTDIFFUSE], GFX_MAX_LIGHTS, lightDiffuse);
        glUniform3fv(at[GlProgramCache::U_LIGHTSPECULAR], GFX_MAX_LIGHTS, lightSpecular);
        glUniform3fv(at[GlProgramCache::U_LIGHTAMBIENT], GFX_MAX_LIGHTS, lightAmbient);
        glUniform4fv(at[GlProgramCache::U_LIGHTRANGEATTENUATION], GFX_MAX_LIGHTS, lightRangeAttenuation);
        seen.lights = versions.lights;
    }
    if (seen.material != versions.material) {
        const GfxMaterial& m = state.material;
        glUniform4f(at[GlProgramCache::U_MATERIALDIFFUSE], m.diffuse.r, m.diffuse.g, m.diffuse.b,
                    m.diffuse.a);
        glUniform4f(at[GlProgramCache::U_MATERIALAMBIENT], m.ambient.r, m.ambient.g, m.ambient.b,
                    m.ambient.a);
        glUniform3f(at[GlProgramCache::U_MATERIALSPECULAR], m.specular.r, m.specular.g, m.specular.b);
        glUniform3f(at[GlProgramCache::U_MATERIALEMISSIVE], m.emissive.r, m.emissive.g, m.emissive.b);
        glUniform1f(at[GlProgramCache::U_MATERIALPOWER], m.power);
        seen.material = versions.material;
    }
    if (seen.constants != versions.constants) {
        float color[4];
        Argb(state.ambient, color);
        glUniform3fv(at[GlProgramCache::U_AMBIENT], 1, color);
        Argb(state.textureFactor, color);
        glUniform4fv(at[GlProgramCache::U_TEXTUREFACTOR], 1, color);
        Argb(state.fogColor, color);
        glUniform3fv(at[GlProgramCache::U_FOGCOLOR], 1, color);
        // A fog that starts where it ends is a step at the end.
        float span = state.fogEnd - state.fogStart;
        glUniform3f(at[GlProgramCache::U_FOG], state.fogEnd, span != 0 ? 1.0f / span : 1e30f,
                    state.fogDensity);
        glUniform1f(at[GlProgramCache::U_ALPHAREF], float(state.alphaRef));
        seen.constants = versions.constants;
    }
    if (seen.textureMatrices != versions.textureMatrices) {
        // (u, v, 1, 0) x the matrix, two components kept: rows 0, 1 and 2 of columns 0 and 1.
        float u[GFX_MAX_STAGES * 3], v[GFX_MAX_STAGES * 3];
        for (uint32_t s = 0; s < GFX_MAX_STAGES; ++s) {
            const float* m = state.stages[s].matrix;
            u[s * 3] = m[0], u[s * 3 + 1] = m[4], u[s * 3 + 2] = m[8];
            v[s * 3] = m[1], v[s * 3 + 1] = m[5], v[s * 3 + 2] = m[9];
        }
        glUniform3fv(at[GlProgramCache::U_TEXTUREU], GFX_MAX_STAGES, u);
        glUniform3fv(at[GlProgramCache::U_TEXTUREV], GFX_MAX_STAGES, v);
        seen.textureMatrices = versions.textureMatrices;
    }
}

void GlFixedFunction::ClearPrograms() {
    cache.Clear();
    program = nullptr;
    bound = 0;
    glUseProgram(0);
}

bool GlFixedFunction::Apply(uint32_t targetWidth, uint32_t targetHeight) {
    GetKey();
    if (program == nullptr) {
        program = cache.Get(key);
        if (program == nullptr) {
            return false;
        }
    }
    if (bound != program->id) {
        glUseProgram(program->id);
        bound = program->id;
    }
    UpdateDerived();
    Upload(*program, targetWidth, targetHeight);
    return true;
}

}  // namespace plat
