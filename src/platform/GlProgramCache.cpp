// GlProgramCache: compiling, linking and looking up the generated programs.
#include "platform/GlProgramCache.h"

// Has to stand before the include: glcorearb.h declares the functions themselves only when this is
// defined, and the direct gl calls below need those declarations.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <vector>

#include "platform/GlShaderGenerator.h"

namespace plat {

namespace {

// Build stores the location of entry u in locations[u], so the order here must follow the Uniform
// enum. A uniform added there needs its name at the same place here; one left out at the end would
// leave a null name.
const char* UNIFORM_NAMES[GlProgramCache::U_COUNT] = {
    "uWorldView",
    "uProjection",
    "uNormalMatrix",
    "uPixelOffset",
    "uMaterialDiffuse",
    "uMaterialAmbient",
    "uMaterialSpecular",
    "uMaterialEmissive",
    "uMaterialPower",
    "uAmbient",
    "uTextureFactor",
    "uFogColor",
    "uFog",
    "uAlphaRef",
    "uLightVector[0]",
    "uLightDiffuse[0]",
    "uLightSpecular[0]",
    "uLightAmbient[0]",
    "uLightRangeAttenuation[0]",
    "uTextureU[0]",
    "uTextureV[0]",
};

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The extra byte keeps the text terminated even when the driver reports a length of 0, which
    // then gives an empty string.
    std::vector<char> text(size_t(length) + 1, '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return text.data();
}

// Returns a shader that the caller must delete, or 0 with `error` filled and nothing left to
// delete.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The source goes along with the log because it is generated text: the log's positions
        // refer to it and no file holds it.
        error = InfoLog(shader, false) + "\n" + source;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgramCache::~GlProgramCache() {
    Clear();
}

void GlProgramCache::Clear() {
    for (auto& entry : programs) {
        // A key whose build failed has a null entry and no GL program to delete.
        if (entry.second != nullptr) {
            glDeleteProgram(entry.second->id);
        }
    }
    programs.clear();
}

GlProgramCache::Program* GlProgramCache::Get(const GlStateKey& key) {
    auto found = programs.find(key);
    if (found != programs.end()) {
        // May be null: a key that failed before is found here and so is not built again.
        return found->second.get();
    }
    return Build(key);
}

GlProgramCache::Program* GlProgramCache::Build(const GlStateKey& key) {
    ++compileCount;
    // The entry is made, still null, before anything can fail. Each early return below leaves it
    // so, which is what marks the key as failed for Get.
    std::unique_ptr<Program>& slot = programs[key];
    std::string error;
    GLuint vertex = Compile(GL_VERTEX_SHADER, GlShaderGenerator::VertexShader(key), error);
    GLuint fragment =
        vertex != 0 ? Compile(GL_FRAGMENT_SHADER, GlShaderGenerator::FragmentShader(key), error) : 0;
    if (fragment == 0) {
        // `vertex` is 0 when it was the vertex shader that failed; GL ignores the deletion of 0.
        glDeleteShader(vertex);
        lastError = key.Describe() + ": " + error;
        std::fprintf(stderr, "GL program: %s\n", lastError.c_str());
        return nullptr;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    // An attached shader is only marked for deletion here; it goes away together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        lastError = key.Describe() + ": " + InfoLog(id, true);
        std::fprintf(stderr, "GL program: %s\n", lastError.c_str());
        glDeleteProgram(id);
        return nullptr;
    }
    auto program = std::make_unique<Program>();
    program->id = id;
    for (int u = 0; u < U_COUNT; ++u) {
        program->locations[u] = glGetUniformLocation(id, UNIFORM_NAMES[u]);
    }
    // Stage s samples unit s, fixed for the program's life.
    GLint previous = 0;
    // glUniform1i writes to the program in use, so the new one is bound for the loop and the
    // caller's is put back afterwards.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(id);
    for (int s = 0; s < key.stageCount; ++s) {
        GLint sampler = glGetUniformLocation(id, ("uTexture" + std::to_string(s)).c_str());
        if (sampler >= 0) {
            glUniform1i(sampler, s);
        }
    }
    glUseProgram(GLuint(previous));
    slot = std::move(program);
    return slot.get();
}

}  // namespace plat
