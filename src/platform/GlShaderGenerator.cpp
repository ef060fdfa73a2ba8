// GlShaderGenerator: the code of one key, assembled from small pieces.
#include "platform/GlShaderGenerator.h"

namespace plat {

namespace {

// Uniforms every program may read; the program cache looks them up by these names.
const char* VERTEX_UNIFORMS = R"(uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uPixelOffset;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialAmbient;
uniform vec3 uMaterialSpecular;
uniform vec3 uMaterialEmissive;
uniform float uMaterialPower;
uniform vec3 uAmbient;
uniform vec3 uLightVector[8];
uniform vec3 uLightDiffuse[8];
uniform vec3 uLightSpecular[8];
uniform vec3 uLightAmbient[8];
uniform vec4 uLightRangeAttenuation[8];
uniform vec3 uTextureU[8];
uniform vec3 uTextureV[8];
)";

// Declared in full for every key. What a key's code does not read is no active uniform, and its
// lookup in the program cache gives -1. uAlphaRef is on the scale 0 to 255, since the alpha test
// scales the alpha before comparing.
const char* FRAGMENT_UNIFORMS = R"(uniform vec4 uTextureFactor;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform float uAlphaRef;
)";

std::string Index(int i) {
    return std::to_string(i);
}

// One light's contribution to the sums; L, d and att as the fixed-function lighting defines them.
std::string LightCode(const GlStateKey& key, int i) {
    // The block reads N and V and adds to diffuseSum, ambientSum and specularSum, so VertexShader
    // must have declared these before it. Its own braces let each light declare L, att and NdotL
    // again.
    std::string n = Index(i);
    std::string code = "    {\n";
    if (key.lights[i] == GlStateKey::LIGHT_DIRECTIONAL) {
        // Used as it stands, without normalising or negating: the uniform must hold a unit vector
        // towards the light, in the camera space of N. For a point light the same uniform holds a
        // position instead.
        code += "        vec3 L = uLightVector[" + n + "];\n";
        code += "        float att = 1.0;\n";
    } else {
        code += "        vec3 toLight = uLightVector[" + n + "] - V;\n";
        code += "        float d = length(toLight);\n";
        code += "        vec4 ra = uLightRangeAttenuation[" + n + "];\n";
        // A vertex exactly at the light has no direction. The zero vector avoids a division by
        // zero and makes NdotL 0, so only the light's ambient part remains.
        code += "        vec3 L = d > 0.0 ? toLight / d : vec3(0.0);\n";
        // ra holds the range and then the constant, linear and quadratic factors. With ra = (10,
        // 1, 0, 0.25) a vertex at d = 2 gets 1 / (1 + 0 + 1) = 0.5, and one at d = 11 gets 0.
        code += "        float att = d <= ra.x ? 1.0 / (ra.y + ra.z * d + ra.w * d * d) : 0.0;\n";
    }
    code += "        float NdotL = dot(N, L);\n";
    code += "        diffuseSum += att * max(NdotL, 0.0) * uLightDiffuse[" + n + "];\n";
    // Attenuated but independent of NdotL, so a light behind the surface still adds its ambient
    // colour.
    code += "        ambientSum += att * uLightAmbient[" + n + "];\n";
    if (key.specular) {
        code += "        if (NdotL > 0.0) {\n";
        // The eye is the origin of camera space, so -V points to it, and the sum with L is the
        // half vector. The test that follows keeps pow away from a base of zero or less, where
        // GLSL may leave its result undefined.
        code += "            float NdotH = dot(N, normalize(normalize(-V) + L));\n";
        code += "            if (NdotH > 0.0) {\n";
        code +=
            "                specularSum += att * pow(NdotH, uMaterialPower) * uLightSpecular[" + n + "];\n";
        code += "            }\n";
        code += "        }\n";
    }
    code += "    }\n";
    return code;
}

// Emits the coordinates of stage s from a name that VertexShader has already declared: sphere, N
// or vertexTexCoord. The varying written at the end exists only for stages that read a texture, so
// the caller must skip the others.
std::string CoordinatesCode(const GlStateKey::Stage& stage, int s) {
    std::string n = Index(s);
    std::string code = "    vec2 tc" + n + " = ";
    if (stage.texCoords == GlStateKey::COORDS_SPHEREMAP) {
        code += "sphere;\n";
    } else if (stage.texCoords == GlStateKey::COORDS_CAMERANORMAL) {
        code += "N.xy;\n";
    } else {
        code += "vertexTexCoord;\n";
    }
    if (stage.transformed) {
        // Two rows of a matrix applied to (u, v, 1), the third element being the translation:
        // uTextureU = (1, 0, 0.25) turns u = 0.5 into 0.75. Both products are taken from the old
        // value before the assignment replaces it.
        code += "    tc" + n + " = vec2(dot(uTextureU[" + n + "], vec3(tc" + n + ", 1.0)), dot(uTextureV[" +
                n + "], vec3(tc" + n + ", 1.0)));\n";
    }
    code += "    vTexCoord" + n + " = tc" + n + ";\n";
    return code;
}

// The value of an argument in the fragment shader, as a vec4 (its rgb or a is taken).
std::string ArgCode(uint8_t arg, int s) {
    switch (arg) {
        case GFX_TA_DIFFUSE:
            return "vDiffuse";
        case GFX_TA_CURRENT:
            return "current";
        case GFX_TA_TEXTURE:
            return "texel" + Index(s);
        case GFX_TA_TFACTOR:
            return "uTextureFactor";
    }
    return "vec4(0.0)";
}

// One operation on the components (".rgb" or ".a") of its arguments, saturated.
std::string OpCode(uint8_t op, uint8_t arg1, uint8_t arg2, int s, const char* part) {
    std::string a = ArgCode(arg1, s) + part;
    // Built for each operation, even where it is not used: for SELECTARG1 the key holds 0 as
    // second argument and this text is dropped.
    std::string b = ArgCode(arg2, s) + part;
    std::string value;
    switch (op) {
        case GFX_TOP_SELECTARG1:
            return a;  // already within [0, 1]
        case GFX_TOP_MODULATE:
            // Needs no clamp, as the product of two values within [0, 1] stays there. The doubled
            // one can leave it: 0.75 * 0.75 * 2 = 1.125, cut to 1.
            return a + " * " + b;
        case GFX_TOP_MODULATE2X:
            value = a + " * " + b + " * 2.0";
            break;
        case GFX_TOP_MODULATE4X:
            value = a + " * " + b + " * 4.0";
            break;
        case GFX_TOP_ADD:
            value = a + " + " + b;
            break;
        case GFX_TOP_BLENDFACTORALPHA:
            // mix gives its second value at a factor of 1, hence the swapped order: a factor alpha
            // of 1 selects the first argument, 0 the second.
            value = "mix(" + b + ", " + a + ", uTextureFactor.a)";
            break;
        default:
            // An operation without a case here passes its first argument through.
            return a;
    }
    return "clamp(" + value + ", 0.0, 1.0)";
}

// Gives the condition under which a pixel passes; FragmentShader negates it to discard. It refers
// to the local `alpha`, which must be declared before it.
const char* CompareCode(uint8_t func) {
    switch (func) {
        case GFX_CMP_NEVER:
            return "false";
        case GFX_CMP_LESS:
            return "alpha < uAlphaRef";
        case GFX_CMP_EQUAL:
            return "alpha == uAlphaRef";
        case GFX_CMP_LESSEQUAL:
            return "alpha <= uAlphaRef";
        case GFX_CMP_GREATER:
            return "alpha > uAlphaRef";
        case GFX_CMP_NOTEQUAL:
            return "alpha != uAlphaRef";
        case GFX_CMP_GREATEREQUAL:
            return "alpha >= uAlphaRef";
    }
    return "true";
}

// What the vertex shader hands the fragment shader, declared with "out" there and "in" here.
std::string Varyings(const GlStateKey& key, const char* qualifier) {
    std::string q = qualifier;
    std::string code = q + " vec4 vDiffuse;\n";
    // The conditions here must match those under which VertexShader writes and FragmentShader
    // reads each varying. Both call this with the same key, which keeps the two lists equal, as
    // linking requires.
    if (key.lighting && key.specular) {
        code += q + " vec3 vSpecular;\n";
    }
    if (key.fog != GlStateKey::FOG_OFF) {
        code += q + " float vDepth;\n";
    }
    for (int s = 0; s < key.stageCount; ++s) {
        if (GlStateKey::ReadsTexture(key.stages[s])) {
            code += q + " vec2 vTexCoord" + Index(s) + ";\n";
        }
    }
    return code;
}

// Tells whether the code will read V: lighting, the fog depth and the sphere map do. A new use of
// V in the generated code needs its condition added here, or the shader will not compile.
bool NeedsCameraPosition(const GlStateKey& key) {
    if (key.lighting || key.fog != GlStateKey::FOG_OFF) {
        return true;
    }
    for (int s = 0; s < key.stageCount; ++s) {
        if (GlStateKey::ReadsTexture(key.stages[s]) &&
            key.stages[s].texCoords == GlStateKey::COORDS_SPHEREMAP) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string GlShaderGenerator::VertexShader(const GlStateKey& key) {
    bool sphere = false;
    for (int s = 0; s < key.stageCount; ++s) {
        // The reflection is worked out once and shared by the stages that use it, so one such
        // stage is enough to ask for it.
        sphere = sphere || (GlStateKey::ReadsTexture(key.stages[s]) &&
                            key.stages[s].texCoords == GlStateKey::COORDS_SPHEREMAP);
    }
    // GLSL allows nothing but comments and white space before the version line, so it opens the
    // text.
    std::string code = "#version 330 core\n";
    code += "layout(location = " + std::to_string(ATTRIB_POSITION) + ") in vec3 aPosition;\n";
    if (key.hasNormal) {
        code += "layout(location = " + std::to_string(ATTRIB_NORMAL) + ") in vec3 aNormal;\n";
    }
    if (key.hasDiffuse) {
        code += "layout(location = " + std::to_string(ATTRIB_DIFFUSE) + ") in vec4 aDiffuse;\n";
    }
    if (key.hasTexCoords) {
        code += "layout(location = " + std::to_string(ATTRIB_TEXCOORD) + ") in vec2 aTexCoord;\n";
    }
    code += VERTEX_UNIFORMS;
    code += Varyings(key, "out");

    code += "void main() {\n";
    code += "    vec4 eye = uWorldView * vec4(aPosition, 1.0);\n";
    if (NeedsCameraPosition(key)) {
        code += "    vec3 V = eye.xyz;\n";
    }
    // The normal times the inverse transpose of world x view, not renormalised; none: zero.
    code += key.hasNormal ? "    vec3 N = uNormalMatrix * aNormal;\n" : "    vec3 N = vec3(0.0);\n";
    // Without a vertex colour the shader uses white, which leaves a stage that modulates by it
    // unchanged.
    code += key.hasDiffuse ? "    vec4 vertexColor = aDiffuse;\n" : "    vec4 vertexColor = vec4(1.0);\n";
    code += key.hasTexCoords ? "    vec2 vertexTexCoord = aTexCoord;\n"
                             : "    vec2 vertexTexCoord = vec2(0.0);\n";

    if (key.lighting) {
        code += "    vec3 diffuseSum = vec3(0.0);\n";
        code += "    vec3 ambientSum = vec3(0.0);\n";
        code += "    vec3 specularSum = vec3(0.0);\n";
        // The light uniforms are arrays of 8, so GFX_MAX_LIGHTS must not grow beyond that without
        // them.
        for (int i = 0; i < int(GFX_MAX_LIGHTS); ++i) {
            if (key.lights[i] != GlStateKey::LIGHT_OFF) {
                code += LightCode(key, i);
            }
        }
        code += key.diffuseFromVertex ? "    vec4 diffuseReflectance = vertexColor;\n"
                                      : "    vec4 diffuseReflectance = uMaterialDiffuse;\n";
        code += key.ambientFromVertex ? "    vec3 ambientReflectance = vertexColor.rgb;\n"
                                      : "    vec3 ambientReflectance = uMaterialAmbient.rgb;\n";
        // Lights scale the ambient and diffuse reflectances, emission is added as it is. With
        // emission 0.1, ambient 0.5 * (0.2 + 0) and diffuse 0.8 * 0.5 the sum is 0.6. Alpha comes
        // from the diffuse reflectance alone.
        code += "    vec3 color = uMaterialEmissive + ambientReflectance * (uAmbient + ambientSum) + "
                "diffuseReflectance.rgb * diffuseSum;\n";
        code += "    vDiffuse = clamp(vec4(color, diffuseReflectance.a), 0.0, 1.0);\n";
        if (key.specular) {
            // Kept apart from vDiffuse so that the texture stages do not modulate it; the fragment
            // shader adds it after them.
            code += "    vSpecular = clamp(uMaterialSpecular * specularSum, 0.0, 1.0);\n";
        }
    } else {
        code += "    vDiffuse = vertexColor;\n";
    }

    if (sphere) {
        // The eye vector reflected about N in left-handed camera space.
        code += "    vec3 R = reflect(normalize(V), N);\n";
        // A surface facing the eye has V = (0, 0, 1) and N = (0, 0, -1), hence R = (0, 0, -1), m =
        // 4 and the coordinates (0.5, 0.5), the centre of the map. This must precede the stage
        // loop, which reads `sphere`.
        code += "    float m = 2.0 * sqrt(R.x * R.x + R.y * R.y + (R.z - 1.0) * (R.z - 1.0));\n";
        code += "    vec2 sphere = vec2(R.x / m + 0.5, -R.y / m + 0.5);\n";
    }
    for (int s = 0; s < key.stageCount; ++s) {
        if (GlStateKey::ReadsTexture(key.stages[s])) {
            code += CoordinatesCode(key.stages[s], s);
        }
    }
    if (key.fog != GlStateKey::FOG_OFF) {
        // Fog goes by depth along the view axis, not by the distance to the eye.
        code += "    vDepth = V.z;\n";
    }
    code += "    vec4 clip = uProjection * eye;\n";
    // The offset is multiplied by clip.w so that the later division by w leaves the same shift at
    // each depth. For z, a clip depth of 0.5 at w = 1 becomes 0, the middle of GL's range.
    code += "    gl_Position = vec4(clip.x + uPixelOffset.x * clip.w, uPixelOffset.y * clip.w - clip.y, "
            "2.0 * clip.z - clip.w, clip.w);\n";
    code += "}\n";
    return code;
}

std::string GlShaderGenerator::FragmentShader(const GlStateKey& key) {
    std::string code = "#version 330 core\n";
    code += FRAGMENT_UNIFORMS;
    code += Varyings(key, "in");
    for (int s = 0; s < key.stageCount; ++s) {
        if (GlStateKey::ReadsTexture(key.stages[s])) {
            code += "uniform sampler2D uTexture" + Index(s) + ";\n";
        }
    }
    code += "out vec4 fragColor;\n";
    code += "void main() {\n";
    // A key without stages therefore shows the diffuse colour itself.
    code += "    vec4 current = vDiffuse;\n";
    for (int s = 0; s < key.stageCount; ++s) {
        const GlStateKey::Stage& stage = key.stages[s];
        std::string n = Index(s);
        code += "    {\n";
        if (GlStateKey::ReadsTexture(stage)) {
            code += "        vec4 texel" + n + " = texture(uTexture" + n + ", vTexCoord" + n + ");\n";
        }
        // rgb and a are both worked out before `current` is replaced, so the alpha operation still
        // sees the previous stage's result.
        code += "        vec3 rgb = " + OpCode(stage.colorOp, stage.colorArg1, stage.colorArg2, s, ".rgb") +
                ";\n";
        if (stage.alphaOp != GFX_TOP_DISABLE) {
            code += "        float a = " + OpCode(stage.alphaOp, stage.alphaArg1, stage.alphaArg2, s, ".a") +
                    ";\n";
        } else {
            code += "        float a = current.a;\n";
        }
        code += "        current = vec4(rgb, a);\n";
        code += "    }\n";
    }
    if (key.lighting && key.specular) {
        // The highlight is added after the last stage and before the fog, which therefore covers
        // it too; alpha stays as it is.
        code += "    current.rgb = clamp(current.rgb + vSpecular, 0.0, 1.0);\n";
    }
    if (key.fog == GlStateKey::FOG_LINEAR) {
        // uFog: end, 1 / (end - start), density.
        code += "    float f = clamp((uFog.x - vDepth) * uFog.y, 0.0, 1.0);\n";
        // f is the share of the pixel's own colour. With start 50 and end 100, uFog.y is 0.02 and
        // a depth of 75 gives f = 0.5; from 100 on only the fog colour is left.
        code += "    current.rgb = f * current.rgb + (1.0 - f) * uFogColor;\n";
    } else if (key.fog == GlStateKey::FOG_EXP) {
        code += "    float f = clamp(exp(-uFog.z * vDepth), 0.0, 1.0);\n";
        code += "    current.rgb = f * current.rgb + (1.0 - f) * uFogColor;\n";
    }
    if (key.alphaFunc != 0) {
        // The test compares the 8-bit alpha that the target would store with the reference.
        code += "    float alpha = floor(current.a * 255.0 + 0.5);\n";
        // An alpha of 0.5 becomes floor(128.0) = 128, so GREATEREQUAL with a reference of 128
        // keeps the pixel. The rounding to whole numbers also makes EQUAL and NOTEQUAL dependable.
        code += std::string("    if (!(") + CompareCode(key.alphaFunc) + ")) {\n";
        code += "        discard;\n";
        code += "    }\n";
    }
    code += "    fragColor = current;\n";
    code += "}\n";
    return code;
}

}  // namespace plat
