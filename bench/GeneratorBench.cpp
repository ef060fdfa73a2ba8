// GeneratorBench: the blur material and the terrain generator against peers, in the same run:
//   blur/update       cmatBlur::Update on the GL device under the offscreen driver: the read-back of
//                     "rt", the blend, both blur passes and the upload of "output"
//   blur/floor        the same frame's read-back of "rt" and upload of "output" alone; goal:
//                     blur/update at most 2 x this
//   blur/filter       the blend and the blur alone, on plain buffers (where blur/update's time goes)
//   blur/update/moving, blur/floor/moving
//                     the same two while the picture in "rt" changes every frame (cleared to another
//                     colour before each, outside the timing), so that the glow never settles and
//                     every update uploads; goal: the first at most 2 x the second
//   terrain/generate  GenerateHeightMap at 256 with its normalisation (exponent 2)
//   peer/fbm          stb_perlin's fractal noise (6 octaves) filling a 256 x 256 float plane; goal:
//                     terrain/generate at most 1 x this
// Without arguments each benchmark runs five times, interleaved, and the medians of their processor
// times are compared.
#include <benchmark/benchmark.h>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "RunTimes.h"
#include "engine/cInterpreter.h"
#include "platform/GfxAdapter.h"
#include "platform/GlAdapter.h"
#include "render/cDeviceInfo.h"
#include "render/cFractalTerrain.h"
#include "render/cResourceManager.h"
#include "render/cScreen.h"
#include "render/cTexture.h"
#include "render/cmatBlur.h"

namespace {

constexpr int TERRAIN_SIZE = 256;
constexpr int OCTAVES = 6;

cmatBlur* gBlur = nullptr;
cFractalTerrain* gTerrain = nullptr;

// One frame of the material's work; the upload happens where the device binds the texture.
void BlurUpdate(benchmark::State& state) {
    cTexture* output = gBlur->GetStageTexture(0);
    for (auto _ : state) {
        gDevice->BeginScene();
        gBlur->Update(0.016f);
        gDevice->SetTexture(0, output->GetD3DTexture());
        gDevice->EndScene();
    }
}

// "rt" cleared to the next of two colours far apart, outside the timing.
void ChangeThePicture(benchmark::State& state) {
    static bool light = false;
    state.PauseTiming();
    light = !light;
    plat::GfxSurface* back = nullptr;
    gDevice->GetRenderTarget(0, &back);
    plat::GfxSurface* rt = gResourceManager->FindTexture("GAME/Blur/rt", false)->GetSurface();
    gDevice->SetRenderTarget(0, rt);
    gDevice->Clear(plat::GFX_CLEAR_TARGET, light ? 0xFFF0E0D0u : 0xFF102030u, 1.0f, 0);
    gDevice->SetRenderTarget(0, back);
    rt->Release();
    back->Release();
    state.ResumeTiming();
}

void BlurUpdateMoving(benchmark::State& state) {
    cTexture* output = gBlur->GetStageTexture(0);
    for (auto _ : state) {
        ChangeThePicture(state);
        gDevice->BeginScene();
        gBlur->Update(0.016f);
        gDevice->SetTexture(0, output->GetD3DTexture());
        gDevice->EndScene();
    }
}

void BlurFloor(benchmark::State& state) {
    cTexture* output = gBlur->GetStageTexture(0);
    cTexture* input = gResourceManager->FindTexture("GAME/Blur/input", false);
    cTexture* rt = gResourceManager->FindTexture("GAME/Blur/rt", false);
    const bool moving = state.range(0) != 0;
    for (auto _ : state) {
        if (moving) {
            ChangeThePicture(state);
        }
        gDevice->BeginScene();
        plat::GfxSurface* source = rt->GetSurface();
        plat::GfxSurface* destination = input->GetSurface();
        gDevice->GetRenderTargetData(source, destination);
        source->Release();
        destination->Release();
        output->Lock(false);
        output->Unlock();
        gDevice->SetTexture(0, output->GetD3DTexture());
        gDevice->EndScene();
    }
}

// The CPU part alone, on plain buffers.
void BlurFilter(benchmark::State& state) {
    const size_t bytes = size_t(cmatBlur::SIZE) * cmatBlur::SIZE * 4;
    std::vector<uint8_t> input(bytes, 90), output(bytes), history(bytes);
    for (auto _ : state) {
        cmatBlur::Filter(output.data(), cmatBlur::SIZE * 4, input.data(), cmatBlur::SIZE * 4, history.data(),
                         cmatBlur::SIZE, cmatBlur::SIZE);
        benchmark::DoNotOptimize(output.data());
    }
}

void TerrainGenerate(benchmark::State& state) {
    for (auto _ : state) {
        gTerrain->GenerateHeightMap("bench", TERRAIN_SIZE, 7, 0.0f, 1.0f, 0.5f, 2.0f);
    }
}

void PeerFbm(benchmark::State& state) {
    std::vector<float> plane(size_t(TERRAIN_SIZE) * TERRAIN_SIZE);
    for (auto _ : state) {
        for (int y = 0; y < TERRAIN_SIZE; ++y) {
            for (int x = 0; x < TERRAIN_SIZE; ++x) {
                plane[size_t(y) * TERRAIN_SIZE + x] =
                    stb_perlin_fbm_noise3(float(x) / 64.0f, float(y) / 64.0f, 0.0f, 2.0f, 0.5f, OCTAVES);
            }
        }
        benchmark::DoNotOptimize(plane.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QUILLIMET_HEADLESS", "1", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(args.size());

    plat::GfxAdapter* adapter = plat::GlAdapter::Create();
    if (!adapter) {
        std::fprintf(stderr, "GeneratorBench: no OpenGL 3.3 core context\n");
        return 1;
    }
    void* window = adapter->CreateWindow("bench", 0, 0, 256, 256, false);
    plat::GfxPresentParameters parameters;
    parameters.windowed = true;
    parameters.backBufferFormat = plat::GFX_FMT_A8R8G8B8;
    parameters.deviceWindow = window;
    plat::GfxDevice* device = nullptr;
    if (adapter->CreateDevice(window, plat::GFX_CREATE_HARDWARE_VERTEXPROCESSING, parameters, &device) !=
        plat::GFX_OK) {
        std::fprintf(stderr, "GeneratorBench: no device\n");
        return 1;
    }
    gDevice = device;
    gDeviceInfo.SetFormatTable();
    gDeviceInfo.maxTextureSize = 4096;
    cInterpreter* interpreter = NEW cInterpreter();
    cResourceManager* manager = NEW cResourceManager();
    gBlur = NEW cmatBlur();
    manager->AddMaterial(gBlur, "GAME/Blur");
    gBlur->CreateTextures();
    gTerrain = NEW cFractalTerrain();

    benchmark::RegisterBenchmark("blur/update", BlurUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("blur/floor", BlurFloor)
        ->Arg(0)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("blur/update/moving", BlurUpdateMoving)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("blur/floor/moving", BlurFloor)
        ->Arg(1)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("blur/filter", BlurFilter)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("terrain/generate", TerrainGenerate)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("peer/fbm", PeerFbm)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&count, args.data());
    // Processor time: every step here runs on this thread (the read-back, the filter and the
    // upload's copy alike), and other processes on a shared machine stretch only its wall time.
    RunTimes times(RunTimes::CPU_TIME);
    benchmark::RunSpecifiedBenchmarks(&times);
    std::printf("\n");
    times.PrintRatio("blur update / read-back + upload", "blur/update", "blur/floor/0", 2.0);
    times.PrintRatio("moving picture: blur update / read-back + upload", "blur/update/moving",
                     "blur/floor/moving/1", 2.0);
    times.PrintRatio("height map 256 / fbm 6 octaves", "terrain/generate", "peer/fbm", 1.0);

    delete gTerrain;
    manager->DestroyAllMaterials(true);
    manager->DestroyAllTextures();
    delete manager;
    delete interpreter;
    gDevice = nullptr;
    device->Release();
    adapter->DestroyWindow(window);
    adapter->Release();
    return 0;
}
