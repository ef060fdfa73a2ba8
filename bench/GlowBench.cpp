// GlowBench: what the glow's full-screen additive rectangle adds to a frame on the GL backend, in the
// processor time of the whole process (the software rasteriser's threads included), at 1024 x 768.
// A frame stands in for a level: a depth-tested, mipmapped ground over the whole screen and two
// blended layers over it (some 2.4 million fragments), then the interface's depth clear and a row
// of HUD quads; the glow frame draws the glow's rectangle between the clear and the HUD as the game
// does: a 128 x 128 texture holding the glow already weighted, sampled linearly and clamped, added
// as it is onto the target (blend one, one; no depth, no alpha test). Argument 2 draws it as the
// game did before, its weight in the vertex alpha (blend by source alpha, one).
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <cstdlib>
#include <vector>

#include "RunTimes.h"
#include "platform/GfxAdapter.h"
#include "render/cRenderer.h"
#include "render/cScreen.h"

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

const float PROJECTION[16] = {2.0f / WIDTH, 0, 0, 0, 0, -2.0f / HEIGHT, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
const uint16_t QUAD[6] = {0, 1, 2, 3, 2, 1};

// A rectangle of the screen at depth z, its texture repeated `repeat` times across.
std::vector<Vertex> Rectangle(float x, float y, float w, float h, float z, uint32_t color, float repeat) {
    return {{x, y, z, color, 0, 0},
            {x + w, y, z, color, repeat, 0},
            {x, y + h, z, color, 0, repeat},
            {x + w, y + h, z, color, repeat, repeat}};
}

plat::GfxTexture* MakeTexture(uint32_t size, uint32_t usage, uint32_t seed) {
    plat::GfxTexture* texture = nullptr;
    if (gDevice->CreateTexture(size, size, 1, usage, plat::GFX_FMT_A8R8G8B8, plat::GFX_POOL_MANAGED,
                               &texture) != plat::GFX_OK) {
        return nullptr;
    }
    plat::GfxLockedRect locked;
    texture->LockRect(0, locked, nullptr, 0);
    for (uint32_t y = 0; y < size; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
        for (uint32_t x = 0; x < size; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | ((seed >> 8) & 0x3F3F3F) | ((x * 255 / size) << 8);
        }
    }
    texture->UnlockRect(0);
    return texture;
}

struct Scene {
    cRenderer* renderer = nullptr;
    plat::GfxTexture* ground = nullptr;
    plat::GfxTexture* glow = nullptr;

    bool Start() {
        renderer = NEW cRenderer();
        renderer->Init();
        if (!renderer->InitDevice(cString("GlowBench"), WIDTH, HEIGHT, true)) {
            return false;
        }
        ground = MakeTexture(256, plat::GFX_USAGE_AUTOGENMIPMAP, 7);
        glow = MakeTexture(128, 0, 11);
        return ground != nullptr && glow != nullptr;
    }
    ~Scene() {
        for (plat::GfxTexture* texture : {ground, glow}) {
            if (texture != nullptr) {
                texture->Release();
            }
        }
        delete renderer;
    }

    void Draw(const std::vector<Vertex>& vertices) {
        gDevice->DrawIndexedPrimitiveUP(plat::GFX_PT_TRIANGLELIST, 0, uint32_t(vertices.size()), 2, QUAD,
                                        plat::GFX_FMT_INDEX16, vertices.data(), sizeof(Vertex));
    }

    enum Glow { NONE = 0, ADDED = 1, BY_ALPHA = 2 };

    void Frame(int withGlow) {
        plat::GfxDevice* d = gDevice;
        d->Clear(plat::GFX_CLEAR_TARGET | plat::GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        d->SetTransform(plat::GFX_TS_PROJECTION, PROJECTION);
        d->SetFVF(plat::GFX_FVF_XYZ | plat::GFX_FVF_DIFFUSE | plat::GFX_FVF_TEX1);
        d->SetSamplerState(0, plat::GFX_SAMP_MIPFILTER, plat::GFX_TEXF_LINEAR);
        // The world: the ground, then two blended layers tested against it.
        d->SetRenderState(plat::GFX_RS_ZENABLE, 1);
        d->SetRenderState(plat::GFX_RS_ZWRITEENABLE, 1);
        d->SetRenderState(plat::GFX_RS_ALPHABLENDENABLE, 0);
        d->SetTexture(0, ground);
        Draw(Rectangle(0, 0, WIDTH, HEIGHT, 0.8f, 0xFFFFFFFF, 6.0f));
        d->SetRenderState(plat::GFX_RS_ZWRITEENABLE, 0);
        d->SetRenderState(plat::GFX_RS_ALPHABLENDENABLE, 1);
        d->SetRenderState(plat::GFX_RS_SRCBLEND, plat::GFX_BLEND_SRCALPHA);
        d->SetRenderState(plat::GFX_RS_DESTBLEND, plat::GFX_BLEND_INVSRCALPHA);
        Draw(Rectangle(0, 0, WIDTH, HEIGHT, 0.5f, 0x80FFFFFF, 3.0f));
        Draw(Rectangle(0, HEIGHT / 4.0f, WIDTH, HEIGHT * 0.75f, 0.4f, 0x80FFC0A0, 2.0f));
        // The interface: its depth cleared, the glow, the HUD.
        d->Clear(plat::GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
        if (withGlow != NONE) {
            d->SetRenderState(plat::GFX_RS_ZENABLE, 0);
            d->SetRenderState(plat::GFX_RS_SRCBLEND,
                              withGlow == ADDED ? plat::GFX_BLEND_ONE : plat::GFX_BLEND_SRCALPHA);
            d->SetRenderState(plat::GFX_RS_DESTBLEND, plat::GFX_BLEND_ONE);
            d->SetSamplerState(0, plat::GFX_SAMP_MAGFILTER, plat::GFX_TEXF_LINEAR);
            d->SetSamplerState(0, plat::GFX_SAMP_MINFILTER, plat::GFX_TEXF_LINEAR);
            d->SetSamplerState(0, plat::GFX_SAMP_ADDRESSU, plat::GFX_TADDRESS_CLAMP);
            d->SetSamplerState(0, plat::GFX_SAMP_ADDRESSV, plat::GFX_TADDRESS_CLAMP);
            d->SetTexture(0, glow);
            Draw(Rectangle(0, 0, WIDTH, HEIGHT, 0.0f, withGlow == ADDED ? 0xFFFFFFFF : 0xCFFFFFFF, 1.0f));
            d->SetRenderState(plat::GFX_RS_SRCBLEND, plat::GFX_BLEND_SRCALPHA);
            d->SetSamplerState(0, plat::GFX_SAMP_MAGFILTER, plat::GFX_TEXF_POINT);
            d->SetSamplerState(0, plat::GFX_SAMP_MINFILTER, plat::GFX_TEXF_POINT);
            d->SetSamplerState(0, plat::GFX_SAMP_ADDRESSU, plat::GFX_TADDRESS_WRAP);
            d->SetSamplerState(0, plat::GFX_SAMP_ADDRESSV, plat::GFX_TADDRESS_WRAP);
        }
        d->SetRenderState(plat::GFX_RS_ZENABLE, 1);
        d->SetRenderState(plat::GFX_RS_DESTBLEND, plat::GFX_BLEND_INVSRCALPHA);
        d->SetTexture(0, ground);
        for (int i = 0; i < 8; ++i) {
            Draw(Rectangle(40.0f + 120.0f * float(i), 20.0f, 100.0f, 60.0f, 0.0f, 0xE0FFFFFF, 1.0f));
        }
        d->SetTexture(0, nullptr);
        d->EndScene();
        d->Present();
        glFinish();
    }
};

void LevelFrame(benchmark::State& state) {
    const int withGlow = int(state.range(0));
    Scene scene;
    if (!scene.Start()) {
        state.SkipWithError("no device");
        return;
    }
    for (int i = 0; i < 3; ++i) {
        scene.Frame(withGlow);  // the programs compiled, the textures uploaded
    }
    for (auto _ : state) {
        scene.Frame(withGlow);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QUILLIMET_HEADLESS", "1", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    setenv("QUILLIMET_DESKTOP", "1920x1200", 0);
    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(args.size());
    benchmark::RegisterBenchmark("frame", LevelFrame)
        ->ArgName("glow")
        ->Arg(Scene::NONE)
        ->Arg(Scene::ADDED)
        ->Arg(Scene::BY_ALPHA)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::Initialize(&count, args.data());
    RunTimes reporter(RunTimes::CPU_TIME);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    if (reporter.Has("frame/glow:0") && reporter.Has("frame/glow:1")) {
        const double with = reporter.Seconds("frame/glow:1"), without = reporter.Seconds("frame/glow:0");
        const double share = with > 0 ? (with - without) / with : 0.0;
        std::printf("%-40s %.1f %%  (processor time; %.2f of %.2f ms)\n", "glow's pass / frame",
                    share * 100.0, (with - without) * 1e3, with * 1e3);
        if (reporter.Has("frame/glow:2")) {
            const double before = reporter.Seconds("frame/glow:2");
            std::printf("%-40s %.2f ms  (by source alpha, as before)\n", "glow's pass weighted by alpha",
                        (before - without) * 1e3);
        }
    }
    benchmark::Shutdown();
    return 0;
}
