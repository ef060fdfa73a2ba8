// RenderBench: the engine's frame and draws on the GL backend against raw SDL2 + GL programs doing
// the same work, in the same run, at 800x600 on the same driver. Every iteration of every program
// ends with glFinish, so each measures whole frames.
//   empty frame: cRenderer::RenderFrame without layers (clear, present) against a program that clears
//                the window and swaps, and one that clears an offscreen framebuffer and blits it
//                flipped before the swap (what the engine's present does)
//   quads:       1,000 and 10,000 textured XYZ|DIFFUSE|TEX1 quads a frame, a draw each and all in
//                one draw, through the device against raw GL streaming the same bytes
#include <benchmark/benchmark.h>

// Must come before glcorearb.h, which otherwise declares only function pointer types and not the
// GL functions called directly below.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "RunTimes.h"
#include "platform/GfxAdapter.h"
#include "render/cRenderer.h"
#include "render/cScreen.h"

namespace {

// The window, the offscreen buffers, the projection and the placement of the quads all follow from
// this size.
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

// Position at byte 0, colour at 12, texture coordinates at 16, 24 bytes in all. The FVF code in
// EngineQuads and the attribute offsets in Raw::Start both rely on this layout.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// The quads of one frame: small, spread over the screen, each with its own colour.
struct Quads {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> local;  // 6 indices of one quad, 0..3
    // The indices have 16 bits, so one array can address at most 16,384 quads. 10,000 quads reach
    // index 39,999.
    std::vector<uint16_t> all;    // 6 per quad into the whole vertex array

    explicit Quads(int count) {
        local = {0, 1, 2, 0, 2, 3};
        // A fixed seed gives the engine and the raw program the same quads in every run.
        uint32_t seed = 12345;
        auto next = [&seed] {
            // The multiplication wraps at 32 bits, as intended. The low bits of such a generator
            // repeat quickly, so the shift drops them and leaves 24 bits.
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int q = 0; q < count; ++q) {
            // x is at most 783 and y at most 583, so a quad 16 pixels wide and high stays on the
            // screen.
            float x = float(next() % (WIDTH - 16)), y = float(next() % (HEIGHT - 16));
            // Full alpha keeps every quad clear of the alpha test in the raw fragment shader.
            uint32_t color = 0xFF000000u | (next() & 0xFFFFFF);
            vertices.push_back({x, y, 0.5f, color, 0, 0});
            vertices.push_back({x + 16, y, 0.5f, color, 1, 0});
            vertices.push_back({x + 16, y + 16, 0.5f, color, 1, 1});
            vertices.push_back({x, y + 16, 0.5f, color, 0, 1});
            for (uint16_t i : local) {
                // Moves the local indices to this quad's four vertices: quad 2 gets 8, 9, 10, 8,
                // 10, 11.
                all.push_back(uint16_t(q * 4 + i));
            }
        }
    }
};

// Pixel coordinates onto clip space, row-major.
const float PROJECTION[16] = {2.0f / WIDTH, 0, 0, 0, 0, -2.0f / HEIGHT, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};

// ---- The engine -------------------------------------------------------------------------------------

struct Engine {
    cRenderer* renderer = nullptr;
    plat::GfxTexture* texture = nullptr;

    // The texture is made through gDevice, so the device has to be initialised first. After a
    // failure the renderer stays set and the destructor deletes it.
    bool Start() {
        renderer = NEW cRenderer();
        renderer->Init();
        if (!renderer->InitDevice(cString("RenderBench"), WIDTH, HEIGHT, true)) {
            return false;
        }
        gDevice->CreateTexture(64, 64, 1, 0, plat::GFX_FMT_A8R8G8B8, plat::GFX_POOL_MANAGED, &texture);
        plat::GfxLockedRect locked;
        texture->LockRect(0, locked, nullptr, 0);
        // A checkerboard of 8x8 texel squares: i / 8 changes parity every 8 columns and i / 512
        // every 8 rows. Texel 8 gives 1 and is white; texel 520, in row 8 and column 8, gives 66
        // and is grey.
        for (int i = 0; i < 64 * 64; ++i) {
            static_cast<uint32_t*>(locked.bits)[i] = (i / 8 + i / 512) % 2 != 0 ? 0xFFFFFFFF : 0xFF808080;
        }
        texture->UnlockRect(0);
        return true;
    }
    // Releases the texture while the renderer still exists. After a failed Start the texture is
    // null and only the renderer goes.
    ~Engine() {
        if (texture != nullptr) {
            texture->Release();
        }
        delete renderer;
    }
};

void EngineEmptyFrame(benchmark::State& state) {
    Engine engine;
    if (!engine.Start()) {
        // An error is reported and the function returns before the loop, so no time is recorded
        // for this benchmark.
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        engine.renderer->RenderFrame(0.016f);
        glFinish();
    }
}

// The first argument is the number of quads, the second chooses between one draw for all and a
// draw for each. The device state is set once before the loop, so the timing covers clearing,
// drawing and presenting.
void EngineQuads(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool oneDraw = state.range(1) != 0;
    Engine engine;
    if (!engine.Start()) {
        state.SkipWithError("no device");
        return;
    }
    Quads quads(count);
    plat::GfxDevice* device = gDevice;
    device->SetTransform(plat::GFX_TS_PROJECTION, PROJECTION);
    // All quads lie at depth 0.5 and overlap, so without the depth test later ones simply cover
    // earlier ones. The raw program leaves the test off too, which is GL's default.
    device->SetRenderState(plat::GFX_RS_ZENABLE, 0);
    device->SetFVF(plat::GFX_FVF_XYZ | plat::GFX_FVF_DIFFUSE | plat::GFX_FVF_TEX1);
    device->SetTexture(0, engine.texture);
    for (auto _ : state) {
        device->Clear(plat::GFX_CLEAR_TARGET | plat::GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        if (oneDraw) {
            // Two triangles and four vertices per quad: 10,000 quads pass 40,000 vertices and
            // 20,000 triangles.
            device->DrawIndexedPrimitiveUP(plat::GFX_PT_TRIANGLELIST, 0, uint32_t(count * 4),
                                           uint32_t(count * 2), quads.all.data(), plat::GFX_FMT_INDEX16,
                                           quads.vertices.data(), sizeof(Vertex));
        } else {
            for (int q = 0; q < count; ++q) {
                // The vertex pointer moves on by four for each quad, so the same six local indices
                // serve all of them.
                device->DrawIndexedPrimitiveUP(plat::GFX_PT_TRIANGLELIST, 0, 4, 2, quads.local.data(),
                                               plat::GFX_FMT_INDEX16, &quads.vertices[size_t(q) * 4],
                                               sizeof(Vertex));
            }
        }
        device->EndScene();
        device->Present();
        glFinish();
    }
    // Unbinds the texture before the engine's destructor releases it.
    device->SetTexture(0, nullptr);
    state.SetItemsProcessed(state.iterations() * count);
}

// ---- Raw SDL2 + GL ----------------------------------------------------------------------------------

const char* RAW_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 texCoord;
uniform mat4 worldViewProjection;
out vec4 vertexColor;
out vec2 vertexTexCoord;
void main() {
    vec4 p = worldViewProjection * vec4(position, 1.0);
    gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w);
    vertexColor = color;
    vertexTexCoord = texCoord;
}
)";

const char* RAW_FRAGMENT = R"(#version 330 core
in vec4 vertexColor;
in vec2 vertexTexCoord;
uniform sampler2D texture0;
out vec4 fragmentColor;
void main() {
    vec4 c = vertexColor * texture(texture0, vertexTexCoord);
    if (int(floor(c.a * 255.0 + 0.5)) < 1) {
        discard;
    }
    fragmentColor = c;
}
)";

// Owns the window, the context and every GL object. Names start at 0, which the GL delete calls
// ignore, so the destructor works whichever parts Start has made.
struct Raw {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0, color = 0, depth = 0, program = 0, vao = 0, vbo = 0, ibo = 0, texture = 0;

    // With offscreen, a framebuffer is made and left bound; with drawing, so are the program,
    // buffers and texture that RawQuads uses without binding them again. Returns false if there is
    // no window or context, and the destructor clears up what exists.
    bool Start(bool offscreen, bool drawing) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        // Context attributes only affect windows and contexts created after them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("raw", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        if (context == nullptr) {
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        // No waiting for the display's refresh, which would otherwise set a floor under every
        // frame time.
        SDL_GL_SetSwapInterval(0);
        if (offscreen) {
            glGenTextures(1, &color);
            glBindTexture(GL_TEXTURE_2D, color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, WIDTH, HEIGHT, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            // A combined depth and stencil format, as the GL_DEPTH_STENCIL_ATTACHMENT point below
            // requires.
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, WIDTH, HEIGHT);
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        if (drawing) {
            auto compile = [](GLenum type, const char* source) {
                GLuint shader = glCreateShader(type);
                glShaderSource(shader, 1, &source, nullptr);
                glCompileShader(shader);
                return shader;
            };
            program = glCreateProgram();
            GLuint vs = compile(GL_VERTEX_SHADER, RAW_VERTEX), fs = compile(GL_FRAGMENT_SHADER, RAW_FRAGMENT);
            glAttachShader(program, vs);
            glAttachShader(program, fs);
            glLinkProgram(program);
            // The shaders are still attached, so GL only marks them and frees them with the
            // program.
            glDeleteShader(vs);
            glDeleteShader(fs);
            glUseProgram(program);
            // Uniform calls act on the program in use, hence glUseProgram first. The matrix is
            // row-major for row vectors, which has the same memory order as GL's column-major for
            // column vectors, so it is not transposed. Pixel (0, 0) maps to (-1, 1); the shader
            // then negates y, and Blit turns the picture upright again.
            glUniformMatrix4fv(glGetUniformLocation(program, "worldViewProjection"), 1, GL_FALSE, PROJECTION);
            glUniform1i(glGetUniformLocation(program, "texture0"), 0);
            glGenVertexArrays(1, &vao);
            // The vertex array records the index buffer binding and the attribute setup, so it
            // must be bound before both.
            glBindVertexArray(vao);
            glGenBuffers(1, &vbo);
            glGenBuffers(1, &ibo);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            glEnableVertexAttribArray(2);
            // Each attribute remembers the buffer bound now. Later glBufferData calls replace that
            // buffer's storage under the same name, so the setup stays valid.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
            // A 0xAARRGGBB colour lies in little-endian memory as blue, green, red, alpha. GL_BGRA
            // puts the channels in order, and normalising maps 0..255 onto 0..1, which GL demands
            // for this format.
            glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(12));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(16));
            std::vector<uint32_t> texels(64 * 64);
            for (int i = 0; i < 64 * 64; ++i) {
                // The same checkerboard as the engine's texture, so both sides sample equal
                // texels.
                texels[size_t(i)] = (i / 8 + i / 512) % 2 != 0 ? 0xFFFFFFFF : 0xFF808080;
            }
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
            // Only level 0 has data. GL's default minifying filter expects mipmaps, and without
            // these settings the texture would be incomplete and not sample properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        return true;
    }
    // Copies the offscreen colours to the window at equal size, with the destination's y range
    // reversed to flip the picture. The offscreen framebuffer is bound for drawing again
    // afterwards. Must run before the swap, or the window would show no new frame.
    void Blit() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, WIDTH, HEIGHT, 0, HEIGHT, WIDTH, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    }
    // The GL objects go while their context is still current, then the context, then the window it
    // draws to. Quitting the video subsystem balances the SDL_InitSubSystem call in Start.
    ~Raw() {
        if (context != nullptr) {
            glDeleteTextures(1, &texture);
            glDeleteBuffers(1, &vbo);
            glDeleteBuffers(1, &ibo);
            glDeleteVertexArrays(1, &vao);
            glDeleteProgram(program);
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteRenderbuffers(1, &depth);
            glDeleteTextures(1, &color);
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// The cheapest complete frame: it clears the window's own framebuffer, with no copy in between.
void RawClearSwap(benchmark::State& state) {
    Raw raw;
    if (!raw.Start(false, false)) {
        state.SkipWithError("no context");
        return;
    }
    glClearColor(0, 0, 0, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(raw.window);
        glFinish();
    }
}

// Adds the offscreen target and the flipped copy to the plain clear and swap, so the difference
// between the two is the cost of that detour.
void RawOffscreenBlitSwap(benchmark::State& state) {
    Raw raw;
    if (!raw.Start(true, false)) {
        state.SkipWithError("no context");
        return;
    }
    glClearColor(0, 0, 0, 1);
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, raw.framebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        raw.Blit();
        SDL_GL_SwapWindow(raw.window);
        glFinish();
    }
}

// The counterpart of EngineQuads with the same arguments, quads, texture and offscreen target.
// Start leaves all drawing state bound, so the loop only uploads and draws.
void RawQuads(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool oneDraw = state.range(1) != 0;
    Raw raw;
    if (!raw.Start(true, true)) {
        state.SkipWithError("no context");
        return;
    }
    Quads quads(count);
    glClearColor(0, 0, 0, 1);
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, raw.framebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (oneDraw) {
            // Fresh storage on each upload lets the driver leave the old contents to draws still
            // pending instead of waiting for them.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.vertices.size() * sizeof(Vertex)),
                         quads.vertices.data(), GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads.all.size() * 2), quads.all.data(),
                         GL_STREAM_DRAW);
            // With an index buffer bound, the last argument is a byte offset into it, so null
            // means its start.
            glDrawElements(GL_TRIANGLES, GLsizei(quads.all.size()), GL_UNSIGNED_SHORT, nullptr);
        } else {
            for (int q = 0; q < count; ++q) {
                // Each quad uploads 96 bytes of vertices and 12 of indices before its own draw, so
                // this path measures the overhead per draw.
                glBufferData(GL_ARRAY_BUFFER, 4 * sizeof(Vertex), &quads.vertices[size_t(q) * 4],
                             GL_STREAM_DRAW);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, 12, quads.local.data(), GL_STREAM_DRAW);
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
            }
        }
        raw.Blit();
        SDL_GL_SwapWindow(raw.window);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

int main(int argc, char** argv) {
    // Headless unless a display is there; a desktop on which an 800x600 window fits as asked.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        // The final 0 keeps a value already present in the environment, so a caller can override
        // these settings. They are set before any benchmark starts a device or SDL.
        setenv("QUILLIMET_HEADLESS", "1", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    setenv("QUILLIMET_DESKTOP", "1280x800", 0);
    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 3);
    // Initialize takes out the flags it knows and lowers the count; the vector must stay alive
    // because it holds the argument pointers.
    int count = static_cast<int>(args.size());
    // Real time is used because drivers and the graphics processor work outside this thread, where
    // its processor time would miss them.
    benchmark::RegisterBenchmark("frame/engine", EngineEmptyFrame)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("frame/raw_clear_swap", RawClearSwap)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("frame/raw_offscreen_blit_swap", RawOffscreenBlitSwap)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    using Body = void (*)(benchmark::State&);
    const std::pair<const char*, Body> quadBenchmarks[] = {{"quads/engine", EngineQuads},
                                                           {"quads/raw", RawQuads}};
    for (auto [name, function] : quadBenchmarks) {
        // The product of the two lists gives four runs for each program: 1,000 and 10,000 quads,
        // each with separate draws and with one draw.
        benchmark::RegisterBenchmark(name, function)
            ->ArgsProduct({{1000, 10000}, {0, 1}})
            ->ArgNames({"quads", "one_draw"})
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&count, args.data());
    RunTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("empty frame: engine / clear+swap", "frame/engine", "frame/raw_clear_swap", 0);
    reporter.PrintRatio("empty frame: engine / offscreen+blit", "frame/engine",
                        "frame/raw_offscreen_blit_swap", 1.2);
    reporter.PrintRatio("offscreen+blit / clear+swap", "frame/raw_offscreen_blit_swap",
                        "frame/raw_clear_swap", 0);
    for (const char* quads : {"1000", "10000"}) {
        for (const char* one : {"0", "1"}) {
            // Rebuilds the argument part of a benchmark's name, such as /quads:1000/one_draw:0. It
            // has to follow the names and order given to ArgNames above, or the lookup finds no
            // time.
            std::string args = std::string("/quads:") + quads + "/one_draw:" + one;
            reporter.PrintRatio(std::string(quads) + " quads, " +
                                    (one[0] == '1' ? "one draw" : "a draw each") + ": engine / raw",
                                "quads/engine" + args, "quads/raw" + args, 1.5);
        }
    }
    benchmark::Shutdown();
    return 0;
}
