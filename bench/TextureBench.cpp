// TextureBench: loading a 1024 x 1024 texture file against two peers, in the same run:
//   load/otx    cTexture::LoadOtx: the file through the file system, the header checks, the copy
//               into the device texture (level 0 storage, where the backend takes its upload from)
//   floor/copy  the same file's bytes read through the file system and copied into a texture lock:
//               what any loader has to do; goal: load/otx at most 1.2 x this
//   peer/png    stb_image decoding the same picture from PNG bytes in memory (no upload); goal:
//               load/otx at least 10 x faster
// The device is the recording backend (the texture storage every backend shares); the GL upload
// that backend queues is not part of either side. Without arguments each benchmark runs five
// times, interleaved, and the medians are compared.
#include <benchmark/benchmark.h>

#include <stb/stb_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "engine/cFileSystem.h"
#include "platform/GfxAdapter.h"
#include "platform/RecordingAdapter.h"
#include "render/cDeviceInfo.h"
#include "render/cOtxFile.h"
#include "render/cScreen.h"
#include "render/cTexture.h"

namespace {

constexpr int SIZE = 1024;

std::string gPng;  // the same picture as PNG bytes

// A picture with smooth areas and some detail, so PNG neither collapses nor explodes.
std::vector<uint8_t> Picture() {
    std::vector<uint8_t> rgba(size_t(SIZE) * SIZE * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint8_t* p = rgba.data() + (size_t(y) * SIZE + x) * 4;
            p[0] = uint8_t(x / 4);
            p[1] = uint8_t(y / 4);
            p[2] = uint8_t((x ^ y) + (seed >> 29));
            p[3] = 255;
        }
    }
    return rgba;
}

void LoadOtx(benchmark::State& state) {
    for (auto _ : state) {
        cTexture texture;
        benchmark::DoNotOptimize(texture.LoadOtx("bench", "bench", cTexture::TYPE_NORMAL, false));
    }
}

void FloorCopy(benchmark::State& state) {
    for (auto _ : state) {
        cFS_File* file = gFileSystem->Open("Textures/bench.otx");
        plat::GfxTexture* texture = nullptr;
        gDevice->CreateTexture(SIZE, SIZE, 1, 0, plat::GFX_FMT_A8R8G8B8, plat::GFX_POOL_MANAGED, &texture);
        plat::GfxLockedRect locked{};
        texture->LockRect(0, locked, nullptr, 0);
        std::memcpy(locked.bits, file->GetData() + cOtxFile::HEADER_BYTES, size_t(SIZE) * SIZE * 4);
        texture->UnlockRect(0);
        texture->Release();
        gFileSystem->Close(file);
    }
}

void PeerPng(benchmark::State& state) {
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        int components = 0;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(gPng.data()),
                                                int(gPng.size()), &width, &height, &components, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const char* name) const {
        const auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // A working folder of its own with the texture file in its Data folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillimet-texturebench";
    std::filesystem::create_directories(folder / "Data/Textures");
    std::filesystem::current_path(folder);
    const std::vector<uint8_t> rgba = Picture();
    std::vector<uint8_t> texels(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        texels[i] = rgba[i + 2];
        texels[i + 1] = rgba[i + 1];
        texels[i + 2] = rgba[i];
        texels[i + 3] = rgba[i + 3];
    }
    cArray<uint8_t> otx;
    cOtxFile::Write(SIZE, SIZE, SIZE, SIZE, texels.data(), otx);
    if (FILE* file = std::fopen("Data/Textures/bench.otx", "wb")) {
        std::fwrite(otx.GetData(), 1, size_t(otx.GetCount()), file);
        std::fclose(file);
    }
    gPng = PngBytes(SIZE, SIZE, rgba);

    gDeviceInfo.SetFormatTable();
    gDeviceInfo.maxTextureSize = 4096;
    plat::UseRecordingBackend(std::make_shared<plat::RecordingState>());
    plat::GfxAdapter* adapter = plat::CreateGfxAdapter();
    void* window = adapter->CreateWindow("bench", 0, 0, 64, 64, false);
    plat::GfxPresentParameters parameters;
    parameters.windowed = true;
    parameters.backBufferFormat = plat::GFX_FMT_X8R8G8B8;
    parameters.deviceWindow = window;
    adapter->CreateDevice(window, 0, parameters, &gDevice);
    cFileSystem* fileSystem = NEW cFileSystem();

    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (argc == 1) {
        args.insert(args.end(), {repetitions, interleave, aggregates});
    }
    int count = int(args.size());
    benchmark::RegisterBenchmark("load/otx", LoadOtx)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("floor/copy", FloorCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("peer/png", PeerPng)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.Time("load/otx");
    const double floor = reporter.Time("floor/copy");
    const double png = reporter.Time("peer/png");
    if (load > 0 && floor > 0 && png > 0) {
        std::printf("\nload / floor = %.3f  (goal <= 1.2: %s)\n", load / floor,
                    load / floor <= 1.2 ? "met" : "not met");
        std::printf("png / load   = %.1f  (goal >= 10: %s)\n", png / load,
                    png / load >= 10.0 ? "met" : "not met");
    }
    benchmark::Shutdown();
    delete fileSystem;
    gDevice->Release();
    adapter->Release();
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
