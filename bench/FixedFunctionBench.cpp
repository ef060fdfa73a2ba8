// The fixed-function stages on GL against raw GL, in the same run, 800 x 600 under the offscreen
// driver on llvmpipe: a frame of 2,000 lit, textured quads (position, normal, colour, coordinates;
// 4 point lights), drawn through the device while every draw alternates between the states of
// "SYSTEM/a_metal_02" (two stages, specular, sphere map) and "SYSTEM/lighted" (so the program and
// its uniforms change every draw), against the same draws with two hand-written programs of the
// same lighting and the same uniforms per draw. Each frame ends with glFinish. Also the cost of a
// program-cache miss (generate, compile, link) and of a hit.
#include <SDL2/SDL.h>
// Has to stand before the GL header, which declares callable functions only when this is defined
// and otherwise just constants and pointer types.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <benchmark/benchmark.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "RunTimes.h"
#include "gl/BuiltInStates.h"
#include "gl/GlTestDevice.h"
#include "platform/GlProgramCache.h"
#include "platform/GlStateKey.h"

using namespace plat;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
constexpr int COLUMNS = 50, ROWS = 40;  // 2,000 quads
// Indices into BUILT_IN_MATERIALS. The peer reads its uniforms from these entries and the device
// applies the same ones, so both sides draw the same materials.
constexpr int METAL = 23, LIGHTED = 15;
constexpr uint32_t AMBIENT = 0x20202020;

// 36 bytes without padding: position at 0, normal at 12, colour at 24, coordinates at 28. The
// peer's attribute pointers spell out these offsets and the device's vertex format names the same
// fields, so a change here must be made in both.
struct Vertex {
    float x, y, z, nx, ny, nz;
    uint32_t color;
    float u, v;
};

// Two triangles that share the diagonal from corner 0 to corner 2. Both run clockwise as the
// camera sees them, with x to the right and y up.
const uint16_t QUAD[6] = {0, 1, 2, 0, 2, 3};
// far / (far - near) for a near plane at 1 and a far plane at 1000. Depth before the division is A
// * z - A: 0 at z = 1, and 1000 at z = 1000, where dividing by w = z gives 1.
const float A = 1000.0f / 999.0f;
// Laid out for row vectors, with w taken from z. At depth 30 the view reaches 30 / 1.2 = 25 to
// each side and 30 / 1.6 = 18.75 up and down, which the 50 x 40 grid of quads just fills.
const float PROJECTION[16] = {1.2f, 0, 0, 0, 0, 1.6f, 0, 0, 0, 0, A, 1, 0, 0, -A, 0};

// One quad of 1 x 1 at the origin, bent normals so that the sphere map varies across it.
const Vertex QUAD_VERTICES[4] = {{-0.5f, 0.5f, 0, -0.3f, 0.3f, -0.9f, 0xFFFFFFFF, 0, 0},
                                 {0.5f, 0.5f, 0, 0.3f, 0.3f, -0.9f, 0xFFE0E0E0, 1, 0},
                                 {0.5f, -0.5f, 0, 0.3f, -0.3f, -0.9f, 0xFFC0C0C0, 1, 1},
                                 {-0.5f, -0.5f, 0, -0.3f, -0.3f, -0.9f, 0xFFE0E0E0, 0, 1}};

// The world matrix of quad i: a grid filling the view at depth 30.
void World(int i, float out[16]) {
    // Centres the grid on the axis: column 0 lands at -24.5 and column 49 at 24.5. Rows are 0.94
    // apart, the same as the height scale in the matrix, so neighbouring quads touch.
    float x = (float(i % COLUMNS) + 0.5f - COLUMNS / 2.0f) * 1.0f;
    float y = (float(i / COLUMNS) + 0.5f - ROWS / 2.0f) * 0.94f;
    // The translation sits in the last four floats. Row vectors stored by rows and GL's column
    // vectors stored by columns give the same 16 floats, so the device and the peer can take this
    // array unchanged.
    const float m[16] = {1.0f, 0, 0, 0, 0, 0.94f, 0, 0, 0, 0, 1, 0, x, y, 30, 1};
    for (int k = 0; k < 16; ++k) {
        out[k] = m[k];
    }
}

// Four lights in a 2 x 2 pattern, 6 in front of the quads: light 0 at (-15, -11, 24), light 3 at
// (15, 11, 24). The farthest quad corner is about 50 away, well inside the range of 300, so the
// range test cuts nothing off.
GfxLight PointLight(int i) {
    GfxLight light;
    light.type = GFX_LIGHT_POINT;
    light.position = {float(i % 2) * 30 - 15, float(i / 2) * 22 - 11, 24};
    light.diffuse = light.specular = {0.35f, 0.3f, 0.25f, 1};
    light.range = 300;
    light.attenuation0 = 1;
    // 0.0025 per squared unit: at distance 20 this term adds 1 to the divisor of the attenuation.
    light.attenuation2 = 0.1f / 40;
    return light;
}

std::vector<uint32_t> Checker(int size, uint32_t a, uint32_t b) {
    std::vector<uint32_t> texels(size_t(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Squares of 8 texels. Texel (0, 0) gets b and texel (8, 0) gets a; at size 64 this
            // makes 8 x 8 squares.
            texels[size_t(y) * size + x] = ((x / 8 + y / 8) % 2) != 0 ? a : b;
        }
    }
    return texels;
}

// ---- The raw GL peer: two hand-written programs ----

const char* PEER_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec2 aTexCoord;
layout(location = 3) in vec3 aNormal;
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uPixelOffset;
uniform vec3 uAmbient;
uniform vec3 uEmissive;
uniform vec3 uSpecular;
uniform float uPower;
uniform vec3 uLightPosition[4];
uniform vec3 uLightDiffuse[4];
uniform vec3 uLightSpecular[4];
uniform vec4 uLightRangeAttenuation[4];
out vec4 vDiffuse;
out vec3 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
void main() {
    vec4 eye = uWorldView * vec4(aPosition, 1.0);
    vec3 V = eye.xyz;
    vec3 N = uNormalMatrix * aNormal;
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        vec3 toLight = uLightPosition[i] - V;
        float d = length(toLight);
        vec4 ra = uLightRangeAttenuation[i];
        if (d <= ra.x) {
            vec3 L = toLight / d;
            float att = 1.0 / (ra.y + ra.z * d + ra.w * d * d);
            float NdotL = dot(N, L);
            diffuse += att * max(NdotL, 0.0) * uLightDiffuse[i];
#ifdef SPECULAR
            if (NdotL > 0.0) {
                float NdotH = dot(N, normalize(normalize(-V) + L));
                if (NdotH > 0.0) {
                    specular += att * pow(NdotH, uPower) * uLightSpecular[i];
                }
            }
#endif
        }
    }
    vDiffuse = clamp(vec4(uEmissive + aDiffuse.rgb * uAmbient + aDiffuse.rgb * diffuse, aDiffuse.a), 0.0, 1.0);
    vSpecular = clamp(uSpecular * specular, 0.0, 1.0);
    vTex0 = aTexCoord;
#ifdef SPHERE
    vec3 R = reflect(normalize(V), N);
    float m = 2.0 * sqrt(R.x * R.x + R.y * R.y + (R.z - 1.0) * (R.z - 1.0));
    vTex1 = vec2(R.x / m + 0.5, -R.y / m + 0.5);
#else
    vTex1 = vec2(0.0);
#endif
    vec4 clip = uProjection * eye;
    gl_Position = vec4(clip.x + uPixelOffset.x * clip.w, uPixelOffset.y * clip.w - clip.y,
                       2.0 * clip.z - clip.w, clip.w);
}
)";

// The first texture is multiplied with the vertex colour and doubled; SPHERE then blends in the
// second, where a textureFactor alpha of 1 keeps the first result alone. The specular part is
// added after the textures, so they do not tint it. The alpha test compares whole steps of 255:
// alpha 0.5 rounds to 128 and passes a reference of 128. Neither shader text has a #version line,
// because CompilePeer puts one in front.
const char* PEER_FRAGMENT = R"(
in vec4 vDiffuse;
in vec3 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform vec4 uTextureFactor;
uniform float uAlphaRef;
out vec4 fragColor;
void main() {
    vec4 t0 = texture(uTexture0, vTex0);
    vec4 current = vec4(clamp(vDiffuse.rgb * t0.rgb * 2.0, 0.0, 1.0), vDiffuse.a * t0.a);
#ifdef SPHERE
    vec4 t1 = texture(uTexture1, vTex1);
    current = clamp(mix(t1, current, uTextureFactor.a), 0.0, 1.0);
#endif
#ifdef SPECULAR
    current.rgb = clamp(current.rgb + vSpecular, 0.0, 1.0);
#endif
    if (!(floor(current.a * 255.0 + 0.5) >= uAlphaRef)) {
        discard;
    }
    fragColor = current;
}
)";

struct PeerProgram {
    GLuint id = 0;
    // -1 is the location GL gives for a uniform the linked program does not use, and glUniform
    // calls with it are ignored. Frame relies on this: it sends power and textureFactor to the
    // lighted program too, which reads neither.
    GLint worldView = -1, normalMatrix = -1, ambient = -1, emissive = -1, specular = -1, power = -1,
          textureFactor = -1, alphaRef = -1;
};

// Builds one variant of the two shader texts and returns 0 when it does not link. The compile
// results need no check of their own, since a shader that failed to compile makes the link fail.
GLuint CompilePeer(const std::string& defines) {
    auto compile = [&](GLenum type, const char* body) {
        // #version must come before everything but blanks and comments, so the defines go between
        // it and the body.
        std::string source = "#version 330 core\n" + defines + body;
        const char* text = source.c_str();
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    GLuint vertex = compile(GL_VERTEX_SHADER, PEER_VERTEX);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, PEER_FRAGMENT);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok ? program : 0;
}

// The raw GL side: its own window and context, framebuffer, buffers and textures.
class Peer {
public:
    // Leaves the peer's context current with its framebuffer, vertex array and buffers bound;
    // Frame and Read count on those bindings and do not repeat them. Returns false without a
    // context or when a program does not link.
    bool Create() {
        // The attributes apply to windows and contexts made later, so they have to be set before
        // both calls below.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("peer", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        if (context == nullptr) {
            return false;
        }
        // Drawing goes to a framebuffer of fixed formats and not to the hidden window, so size and
        // colour depth do not depend on what the window system grants.
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(2, renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, WIDTH, HEIGHT);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, WIDTH, HEIGHT);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers[1]);
        glViewport(0, 0, WIDTH, HEIGHT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // GL takes counter-clockwise triangles as front faces by default. The quads are clockwise,
        // but the vertex shader negates y, which turns them round, so they survive the culling.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glGenVertexArrays(1, &vertexArray);
        // A core context draws only with a vertex array bound, and the array records the index
        // buffer binding, so it must be bound before the buffers below.
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        // The vertex format and the textures never change: set once (the lighted program does not
        // read unit 1).
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(1);
        // Colours are 0xAARRGGBB numbers, which lie in memory as blue, green, red, alpha on a
        // little-endian machine. GL_BGRA puts them back in order, and it requires normalised
        // bytes.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(24));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(28));
        // Coordinates on the first texture are clamped, as SetUpDevice asks of sampler 0; the
        // second one repeats.
        textures[0] = Texture(Checker(64, 0xFF8080FF, 0xFFFFFFFF), true);
        textures[1] = Texture(Checker(64, 0xFFFFC040, 0xFF4060A0), false);
        // Unit 1 is filled first so that unit 0 is the active one afterwards.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, textures[1]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        for (int p = 0; p < 2; ++p) {
            PeerProgram& program = programs[p];
            // Program 0 is the metal variant and program 1 the lighted one; Frame picks them by
            // these indices.
            program.id = CompilePeer(p == 0 ? "#define SPECULAR\n#define SPHERE\n" : "");
            if (program.id == 0) {
                return false;
            }
            GLuint id = program.id;
            // glUniform calls act on the program in use, so it has to be selected before the
            // values below are sent.
            glUseProgram(id);
            program.worldView = glGetUniformLocation(id, "uWorldView");
            program.normalMatrix = glGetUniformLocation(id, "uNormalMatrix");
            program.ambient = glGetUniformLocation(id, "uAmbient");
            program.emissive = glGetUniformLocation(id, "uEmissive");
            program.specular = glGetUniformLocation(id, "uSpecular");
            program.power = glGetUniformLocation(id, "uPower");
            program.textureFactor = glGetUniformLocation(id, "uTextureFactor");
            program.alphaRef = glGetUniformLocation(id, "uAlphaRef");
            glUniform1i(glGetUniformLocation(id, "uTexture0"), 0);
            glUniform1i(glGetUniformLocation(id, "uTexture1"), 1);
            glUniformMatrix4fv(glGetUniformLocation(id, "uProjection"), 1, GL_FALSE, PROJECTION);
            // Half a pixel: clip space is 2 wide over 800 pixels, so one pixel is 2 / 800 and half
            // of it 1 / 800. The shader multiplies by w to cancel the later division.
            glUniform2f(glGetUniformLocation(id, "uPixelOffset"), 1.0f / WIDTH, 1.0f / HEIGHT);
            // The lights never change: sent once, in camera space (the view is the identity).
            float position[12], diffuse[12], specular[12], rangeAttenuation[16];
            for (int i = 0; i < 4; ++i) {
                GfxLight light = PointLight(i);
                position[i * 3] = light.position.x, position[i * 3 + 1] = light.position.y;
                position[i * 3 + 2] = light.position.z;
                // One value serves both arrays, because PointLight gives diffuse and specular the
                // same colour.
                diffuse[i * 3] = specular[i * 3] = light.diffuse.r;
                diffuse[i * 3 + 1] = specular[i * 3 + 1] = light.diffuse.g;
                diffuse[i * 3 + 2] = specular[i * 3 + 2] = light.diffuse.b;
                // Packed in the order the shader unpacks: range in x, then the constant, linear
                // and quadratic factors in y, z and w.
                rangeAttenuation[i * 4] = light.range, rangeAttenuation[i * 4 + 1] = light.attenuation0;
                rangeAttenuation[i * 4 + 2] = light.attenuation1,
                                         rangeAttenuation[i * 4 + 3] = light.attenuation2;
            }
            glUniform3fv(glGetUniformLocation(id, "uLightPosition"), 4, position);
            glUniform3fv(glGetUniformLocation(id, "uLightDiffuse"), 4, diffuse);
            glUniform3fv(glGetUniformLocation(id, "uLightSpecular"), 4, specular);
            glUniform4fv(glGetUniformLocation(id, "uLightRangeAttenuation"), 4, rangeAttenuation);
        }
        return true;
    }

    void MakeCurrent() { SDL_GL_MakeCurrent(window, context); }
    // Reads the bound framebuffer, so the peer's context must be current. GL delivers the bottom
    // row first, but the shader has flipped y, so the first row is the top of the picture, as the
    // PNG writer expects.
    std::vector<uint8_t> Read() {
        std::vector<uint8_t> rgba(size_t(WIDTH) * HEIGHT * 4);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // One frame: the same draws, the program and the material's uniforms changing every draw.
    void Frame() {
        // Needs the peer's context current. Black and depth 1 are the values the device side
        // clears to as well.
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < COLUMNS * ROWS; ++i) {
            const bool metal = (i % 2) == 0;
            const BuiltInMaterial& m = BUILT_IN_MATERIALS[metal ? METAL : LIGHTED];
            const PeerProgram& program = programs[metal ? 0 : 1];
            glUseProgram(program.id);
            float world[16];
            World(i, world);  // the view is the identity: world x view = world
            glUniformMatrix4fv(program.worldView, 1, GL_FALSE, world);
            // The inverse of the upper 3 x 3 (a diagonal scale here), as the device computes it.
            const float inverse[9] = {1 / world[0], 0, 0, 0, 1 / world[5], 0, 0, 0, 1 / world[10]};
            glUniformMatrix3fv(program.normalMatrix, 1, GL_TRUE, inverse);
            GfxColorValue emissive = BuiltInColor(m.emissive), specular = BuiltInColor(m.specular);
            glUniform3f(program.emissive, emissive.r, emissive.g, emissive.b);
            glUniform3f(program.specular, specular.r, specular.g, specular.b);
            glUniform1f(program.power, m.power);
            // Integer arithmetic on the lowest byte of both colours, cut off before the step to
            // 0..1: a material byte of 64 gives 32 * 64 / 64 = 32, so 0.125. The largest result is
            // 32 * 255 / 64 = 127, so it stays below 1.
            float ambient = float(((AMBIENT & 0xFF) * (m.ambient & 0xFF)) / 64) / 255.0f;
            glUniform3f(program.ambient, ambient, ambient, ambient);
            // Only the alpha, the top byte, matters to the shader; the three ones are never read.
            glUniform4f(program.textureFactor, 1, 1, 1, float(m.textureFactor >> 24) / 255.0f);
            glUniform1f(program.alphaRef, float(m.alphaRef));
            // The data is the same for each draw but is sent again, because the device call it is
            // measured against is also handed its vertices and indices every time.
            glBufferData(GL_ARRAY_BUFFER, sizeof QUAD_VERTICES, QUAD_VERTICES, GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof QUAD, QUAD, GL_STREAM_DRAW);
            glDrawRangeElements(GL_TRIANGLES, 0, 3, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        // Waits until the drawing is done; without it the time would cover little more than
        // queuing the commands.
        glFinish();
    }

private:
    // Expects 64 x 64 texels and leaves the new texture bound on the active unit.
    GLuint Texture(const std::vector<uint32_t>& texels, bool clamp) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        // Only level 0 is supplied. GL's default minifying filter wants mipmaps, and without these
        // settings the texture would count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLint address = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, address);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, address);
        return texture;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0, renderbuffers[2] = {}, vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    GLuint textures[2] = {};
    PeerProgram programs[2];
};

// ---- The device side ----

struct Bench {
    GlTestDevice* device = nullptr;
    // Kept because SDL has one current context per thread and the benchmarks switch between two:
    // GL calls go to whichever was made current last.
    SDL_Window* deviceWindow = nullptr;
    SDL_GLContext deviceContext = nullptr;
    GfxTexture* textures[2] = {};
    Peer peer;
    bool ready = false;
};
Bench* gBench = nullptr;

// SkipWithError only marks the benchmark as failed, so callers must return when this gives false.
bool Ready(benchmark::State& state) {
    if (!gBench->ready) {
        state.SkipWithError("no OpenGL 3.3 core context");
    }
    return gBench->ready;
}

void MakeDeviceCurrent() {
    SDL_GL_MakeCurrent(gBench->deviceWindow, gBench->deviceContext);
}

void SetUpDevice() {
    GfxDevice& device = gBench->device->Get();
    // The defaults are applied before the lights and sampler states, so that they cannot overwrite
    // them.
    device.SetFVF(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    ApplyDeviceDefaults(device);
    device.SetTransform(GFX_TS_PROJECTION, PROJECTION);
    for (uint32_t i = 0; i < 4; ++i) {
        device.SetLight(i, PointLight(int(i)));
        device.LightEnable(i, true);
    }
    for (uint32_t sampler = 0; sampler < 2; ++sampler) {
        device.SetSamplerState(sampler, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);
        device.SetSamplerState(sampler, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR);
    }
    device.SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
    device.SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
    gBench->textures[0] = gBench->device->MakeTexture(64, 64, Checker(64, 0xFF8080FF, 0xFFFFFFFF));
    gBench->textures[1] = gBench->device->MakeTexture(64, 64, Checker(64, 0xFFFFC040, 0xFF4060A0));
}

// Needs the device's context current, for the closing glFinish as much as for the draws.
void DrawDeviceFrame() {
    GfxDevice& device = gBench->device->Get();
    device.Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    for (int i = 0; i < COLUMNS * ROWS; ++i) {
        const bool metal = (i % 2) == 0;
        // The states as the renderer sends a material; the device keeps what did not change.
        ApplyBuiltIn(device, metal ? METAL : LIGHTED, AMBIENT);
        device.SetTexture(0, gBench->textures[0]);
        // The lighted material uses no second texture, so this binding also changes with every
        // draw.
        device.SetTexture(1, metal ? gBench->textures[1] : nullptr);
        float world[16];
        World(i, world);
        device.SetTransform(GFX_TS_WORLD, world);
        device.DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 0, 4, 2, QUAD, GFX_FMT_INDEX16, QUAD_VERTICES,
                                      sizeof(Vertex));
    }
    glFinish();
}

// Both sides must draw the same picture for the times to compare: one frame of each, the pixels
// that differ by more than 2 in a channel counted (when any do, both pictures are written to the
// working folder).
void CompareFrames() {
    // Each side is drawn and read back while its own context is current. The device's context is
    // current again at the end.
    MakeDeviceCurrent();
    DrawDeviceFrame();
    std::vector<uint8_t> device = gBench->device->ReadAll();
    gBench->peer.MakeCurrent();
    gBench->peer.Frame();
    std::vector<uint8_t> raw = gBench->peer.Read();
    MakeDeviceCurrent();
    int differing = 0, lit = 0;
    for (size_t i = 0; i < device.size(); i += 4) {
        bool differs = false;
        for (int c = 0; c < 3; ++c) {
            // Alpha is left out. Values of 100 and 102 still count as equal, 100 and 103 do not.
            differs = differs || std::abs(int(device[i + c]) - int(raw[i + c])) > 2;
        }
        differing += differs ? 1 : 0;
        // Counts the pixels of the device's picture that are not black: two empty frames would
        // also agree, and this number shows it.
        lit += (device[i] | device[i + 1] | device[i + 2]) != 0 ? 1 : 0;
    }
    if (differing > 0) {
        stbi_write_png("fixed_function_device.png", WIDTH, HEIGHT, 4, device.data(), WIDTH * 4);
        stbi_write_png("fixed_function_raw.png", WIDTH, HEIGHT, 4, raw.data(), WIDTH * 4);
    }
    std::printf("frames: %d of %d pixels drawn, %d differ between device and raw GL\n", lit, WIDTH * HEIGHT,
                differing);
}

void DeviceFrame(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    MakeDeviceCurrent();
    for (auto _ : state) {
        DrawDeviceFrame();
    }
    // Counts quads, so the report also gives quads per second.
    state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
}

void RawFrame(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    gBench->peer.MakeCurrent();
    for (auto _ : state) {
        gBench->peer.Frame();
    }
    state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
    // Hands the device's context back, since a benchmark that runs later may use it.
    MakeDeviceCurrent();
}

// The metal material's states on the lit format with the four lights.
void MetalStates(GlFixedFunctionState& fixed) {
    fixed.SetFVF(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    ApplyDeviceDefaults(fixed);
    ApplyBuiltIn(fixed, METAL, AMBIENT);
    // No texture is bound to this bare state object, so the flags tell it that both stages have
    // one.
    fixed.SetStageTextured(0, true);
    fixed.SetStageTextured(1, true);
    for (uint32_t i = 0; i < 4; ++i) {
        fixed.SetLight(i, PointLight(int(i)));
        fixed.LightEnable(i, true);
    }
}

void CacheMiss(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    MakeDeviceCurrent();
    GlProgramCache cache;
    GlFixedFunctionState fixed;
    MetalStates(fixed);
    // Made once, outside the loop, so that only the cache's work is timed.
    const GlStateKey key = GlStateKey::FromState(fixed);
    for (auto _ : state) {
        // Emptying the cache is needed before each lookup, or only the first would miss, but its
        // cost is kept out of the time.
        state.PauseTiming();
        cache.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(cache.Get(key));  // generate, compile, link
    }
}

void CacheHit(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    MakeDeviceCurrent();
    GlProgramCache cache;
    GlFixedFunctionState fixed;
    MetalStates(fixed);
    // Fills the cache beforehand, so that the lookups in the loop find the program.
    cache.Get(GlStateKey::FromState(fixed));
    for (auto _ : state) {
        // The key made from the state and looked up: what a draw after a state change pays.
        benchmark::DoNotOptimize(cache.Get(GlStateKey::FromState(fixed)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a value the caller has already set. These must come before the
    // test device, as SDL and the GL driver read them when they start.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("QUILLIMET_HEADLESS", "1", 0);
    gBench = new Bench();
    gBench->device = new GlTestDevice(WIDTH, HEIGHT);
    if (gBench->device->IsReady()) {
        // Taken now because the peer's Create makes its own context current and the device's could
        // no longer be asked for.
        gBench->deviceWindow = SDL_GL_GetCurrentWindow();
        gBench->deviceContext = SDL_GL_GetCurrentContext();
        SetUpDevice();
        gBench->ready = gBench->peer.Create();
        MakeDeviceCurrent();
        if (gBench->ready) {
            CompareFrames();
        }
    }
    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(args.size());
    // Wall time is measured because llvmpipe rasterises on threads of its own, whose work the main
    // thread's CPU time would miss.
    benchmark::RegisterBenchmark("frame/device", DeviceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("frame/raw", RawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("cache/miss", CacheMiss)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("cache/hit", CacheHit)->Unit(benchmark::kNanosecond)->UseRealTime();
    benchmark::Initialize(&count, args.data());
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    std::printf("\n");
    times.PrintRatio("frame: device / raw GL", "frame/device", "frame/raw", 1.5);
    benchmark::Shutdown();
    // The device's GL objects have to be deleted in the context that owns them.
    MakeDeviceCurrent();
    delete gBench->device;  // the peer's window and context go with the process
    delete gBench;
    return 0;
}
