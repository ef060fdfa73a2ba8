// TextureBench: loading a 1024 x 1024 texture file on the GL device (SDL's offscreen driver when
// there is no display) against two peers, in the same run:
//   load/otx    cTexture::LoadOtx: the file through the file system, the header checks, the copy
//               into the device texture, and the upload at its first use (SetTexture)
//   floor/copy  the same file's bytes read through the file system and uploaded into a GL texture
//               with glTexSubImage2D: what any loader has to do; goal: load/otx at most 1.2 x this
//   peer/png    stb_image decoding the same picture from PNG bytes in memory (no upload); goal:
//               load/otx at least 10 x faster
// Both GL sides end with glFinish. Without arguments each benchmark runs five times, interleaved,
// and the medians are compared.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "RunTimes.h"
#include "engine/cFileSystem.h"
#include "platform/GfxAdapter.h"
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
        texture.Prepare();
        gDevice->BeginScene();
        gDevice->SetTexture(0, texture.GetD3DTexture());  // its first use: the upload runs here
        gDevice->SetTexture(0, nullptr);
        gDevice->EndScene();
        glFinish();
    }
    gDevice->Present();  // the released textures' GL names go
}

void FloorCopy(benchmark::State& state) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state) {
        cFS_File* file = gFileSystem->Open("Textures/bench.otx");
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SIZE, SIZE, GL_BGRA, GL_UNSIGNED_BYTE,
                        file->GetData() + cOtxFile::HEADER_BYTES);
        glFinish();
        gFileSystem->Close(file);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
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

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QUILLIMET_HEADLESS", "1", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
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
    plat::GfxAdapter* adapter = plat::CreateGfxAdapter();
    void* window = adapter ? adapter->CreateWindow("bench", 0, 0, 64, 64, false) : nullptr;
    plat::GfxPresentParameters parameters;
    parameters.windowed = true;
    parameters.backBufferFormat = plat::GFX_FMT_A8R8G8B8;
    parameters.deviceWindow = window;
    if (!window || adapter->CreateDevice(window, 0, parameters, &gDevice) != plat::GFX_OK) {
        std::fprintf(stderr, "TextureBench: no GL device\n");
        return 1;
    }
    cFileSystem* fileSystem = NEW cFileSystem();

    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 5);
    int count = int(args.size());
    benchmark::RegisterBenchmark("load/otx", LoadOtx)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("floor/copy", FloorCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("peer/png", PeerPng)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&count, args.data());
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    std::printf("\n");
    times.PrintRatio("load / floor", "load/otx", "floor/copy", 1.2);
    if (times.Has("load/otx") && times.Has("peer/png") && times.Seconds("load/otx") > 0) {
        const double ratio = times.Seconds("peer/png") / times.Seconds("load/otx");
        std::printf("%-40s %.1f  (goal >= 10: %s)\n", "png / load", ratio, ratio >= 10.0 ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    delete fileSystem;
    gDevice->Release();
    adapter->DestroyWindow(window);
    adapter->Release();
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
