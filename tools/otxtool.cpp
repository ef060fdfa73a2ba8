// otxtool: looks into texture files and converts them to and from PNG pictures.
//   otxtool info FILE.otx          prints "WxH content CWxCH"
//   otxtool to-png IN.otx OUT.png  the whole texture as a picture
//   otxtool from-png IN.png OUT.otx  texture, content and picture the same size
//   otxtool run SCRIPT.osc --out NAME=FILE [--out ...]
//       runs a script against a resource manager (with the fractal terrain's class registered) on
//       the recording device, then writes each named texture as .otx or .png by the file's
//       extension and prints "NAME WxH crc32=XXXXXXXX" of its texels (B, G, R, A bytes). The script
//       runs as the engine runs a script file with the manager as its module: "enter" and "exit"
//       move the current module for the lines after them.
// A file that cannot be read or is not a valid texture file, and an output that cannot be written
// (the old file then stays whole), end with exit code 1 and the reason.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "WholeFile.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "platform/GfxAdapter.h"
#include "platform/RecordingAdapter.h"
#include "platform/RecordingState.h"
#include "render/StbImage.h"
#include "render/cDeviceInfo.h"
#include "render/cFractalTerrain.h"
#include "render/cOtxFile.h"
#include "render/cResourceManager.h"
#include "render/cScreen.h"
#include "render/cTexture.h"

namespace {

constexpr int LARGEST_SIZE = 16384;  // texels; what any device of ours takes

int Fail(const std::string& reason) {
    std::fprintf(stderr, "otxtool: %s\n", reason.c_str());
    return 1;
}

int ReadFailed(const char* path, const std::string& why) {
    return Fail(std::string("cannot read ") + path + ": " + why);
}

int WriteFailed(const std::string& path, const std::string& why) {
    return Fail("cannot write " + path + ": " + why);
}

// A texture file read strictly: a short file is as bad as a wrong header. The texels stay in bytes.
int ReadOtx(const char* path, std::vector<uint8_t>& bytes, cOtxFile& otx) {
    std::string why;
    if (!ReadWholeFile(path, bytes, why)) {
        return ReadFailed(path, why);
    }
    const cOtxFile::Result result = otx.Read(bytes.data(), bytes.size(), LARGEST_SIZE);
    if (result != cOtxFile::RESULT_OK) {
        return Fail(std::string(path) + ": " + cOtxFile::Describe(result));
    }
    return 0;
}

int Info(const char* path) {
    std::vector<uint8_t> bytes;
    cOtxFile otx;
    if (ReadOtx(path, bytes, otx) != 0) {
        return 1;
    }
    std::printf("%dx%d content %dx%d\n", otx.width, otx.height, otx.contentWidth, otx.contentHeight);
    return 0;
}

int ToPng(const char* in, const char* out) {
    std::vector<uint8_t> bytes;
    cOtxFile otx;
    if (ReadOtx(in, bytes, otx) != 0) {
        return 1;
    }
    std::vector<uint8_t> rgba(size_t(otx.width) * size_t(otx.height) * 4);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const uint8_t* texel = otx.texelData + i;  // B, G, R, A
        rgba[i] = texel[2];
        rgba[i + 1] = texel[1];
        rgba[i + 2] = texel[0];
        rgba[i + 3] = texel[3];
    }
    std::string why;
    if (!WritePng(out, otx.width, otx.height, rgba, &why)) {
        return WriteFailed(out, why);
    }
    return 0;
}

int FromPng(const char* in, const char* out) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(in, bytes, why)) {
        return ReadFailed(in, why);
    }
    int width = 0;
    int height = 0;
    uint8_t* pixels = nullptr;
    if (FILE* stream = bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb")) {
        pixels = StbImageLoad(stream, &width, &height);
        std::fclose(stream);
    }
    if (!pixels) {
        return Fail(std::string(in) + ": not a picture");
    }
    if (width > LARGEST_SIZE || height > LARGEST_SIZE) {
        StbImageFree(pixels);
        return Fail(std::string(in) + ": larger than " + std::to_string(LARGEST_SIZE) + " texels");
    }
    std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = pixels[i + 2];
        texels[i + 1] = pixels[i + 1];
        texels[i + 2] = pixels[i];
        texels[i + 3] = pixels[i + 3];
    }
    StbImageFree(pixels);
    if (!WriteOtx(out, width, height, width, height, texels, &why)) {
        return WriteFailed(out, why);
    }
    return 0;
}

struct Output {
    std::string name;
    std::string file;
};

bool EndsWith(const std::string& text, const char* end) {
    const size_t length = std::strlen(end);
    if (text.size() < length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != end[i]) {
            return false;
        }
    }
    return true;
}

// The texture's texels as B, G, R, A bytes from its planes (an alpha-only map in all four).
std::vector<uint8_t> Texels(cTexture& texture) {
    if (!texture.HasChannelData()) {
        texture.CreateChannelData();
        texture.ReadChannels();
    }
    const size_t count = size_t(texture.GetWidth()) * size_t(texture.GetHeight());
    std::vector<uint8_t> texels(count * 4);
    const bool alphaOnly = texture.GetFormat() == cTexture::FORMAT_A8;
    for (size_t i = 0; i < count; ++i) {
        if (alphaOnly) {
            const uint8_t value = cTexture::ToByte(texture.GetPlane(0)[i]);
            texels[i * 4] = texels[i * 4 + 1] = texels[i * 4 + 2] = texels[i * 4 + 3] = value;
            continue;
        }
        texels[i * 4] = cTexture::ToByte(texture.GetPlane(cTexture::CHANNEL_B)[i]);
        texels[i * 4 + 1] = cTexture::ToByte(texture.GetPlane(cTexture::CHANNEL_G)[i]);
        texels[i * 4 + 2] = cTexture::ToByte(texture.GetPlane(cTexture::CHANNEL_R)[i]);
        texels[i * 4 + 3] = cTexture::ToByte(texture.GetPlane(cTexture::CHANNEL_A)[i]);
    }
    return texels;
}

int WriteOutput(cTexture& texture, const Output& output) {
    const int width = texture.GetWidth();
    const int height = texture.GetHeight();
    const std::vector<uint8_t> texels = Texels(texture);
    if (EndsWith(output.file, ".png")) {
        std::vector<uint8_t> rgba(texels.size());
        const bool alphaOnly = texture.GetFormat() == cTexture::FORMAT_A8;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            rgba[i] = texels[i + 2];
            rgba[i + 1] = texels[i + 1];
            rgba[i + 2] = texels[i];
            rgba[i + 3] = alphaOnly ? 255 : texels[i + 3];  // heights shown as opaque grey
        }
        std::string why;
        if (!WritePng(output.file, width, height, rgba, &why)) {
            return WriteFailed(output.file, why);
        }
    } else if (EndsWith(output.file, ".otx")) {
        std::string why;
        if (!WriteOtx(output.file, width, height, width, height, texels, &why)) {
            return WriteFailed(output.file, why);
        }
    } else {
        return Fail(output.file + ": the file must end in .otx or .png");
    }
    std::printf("%s %dx%d crc32=%08x\n", output.name.c_str(), width, height,
                Crc32(texels.data(), texels.size()));
    return 0;
}

// The engine pieces a script needs, on the recording device (CPU storage, no window).
int Run(const char* script, const std::vector<Output>& outputs) {
    std::vector<uint8_t> text;
    std::string why;
    if (!ReadWholeFile(script, text, why)) {
        return ReadFailed(script, why);
    }
    cConsole* console = NEW cConsole();
    cConsole::SetConsole(console);
    console->Init();
    console->SetEditorSender([](const char* text, int length) {
        std::fwrite(text, 1, size_t(length), stderr);
        std::fputc('\n', stderr);
    });
    cModule* root = NEW cModule();
    cInterpreter* interpreter = NEW cInterpreter();
    interpreter->SetRootModule(root);
    cFileSystem* fileSystem = NEW cFileSystem();
    gDeviceInfo = cDeviceInfo();
    gDeviceInfo.SetFormatTable();
    gDeviceInfo.maxTextureSize = cTextureGenerator::MAX_SIZE;
    plat::UseRecordingBackend(std::make_shared<plat::RecordingState>());
    plat::GfxAdapter* adapter = plat::CreateGfxAdapter();
    plat::GfxDevice* device = nullptr;
    if (adapter) {
        void* window = adapter->CreateWindow("otxtool", 0, 0, 64, 64, false);
        plat::GfxPresentParameters parameters;
        parameters.windowed = true;
        parameters.backBufferFormat = plat::GFX_FMT_X8R8G8B8;
        parameters.deviceWindow = window;
        if (adapter->CreateDevice(window, 0, parameters, &device) != plat::GFX_OK) {
            device = nullptr;
        }
    }
    gDevice = device;
    cResourceManager* manager = NEW cResourceManager();
    root->AddChild(manager);
    manager->SetParent(root);
    manager->AddGeneratorClass(NEW cFractalTerrain());

    // The lines of a file run without a module of their own, each against the current one, so
    // "enter" and "exit" last beyond their line; the manager is current at the start.
    cModule* before = interpreter->GetCurrentModule();
    interpreter->SetCurrentModule(manager);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n') {
            ++end;
        }
        const size_t next = end + 1;
        if (end > start && text[end - 1] == '\r') {
            --end;
        }
        const cString line(reinterpret_cast<const char*>(text.data() + start), int(end - start));
        start = next;
        if (interpreter->ExecuteLine(line)) {
            break;  // terminate
        }
    }
    interpreter->SetCurrentModule(before);
    int result = 0;
    for (const Output& output : outputs) {
        cTexture* texture = manager->FindTexture(cString(output.name.c_str()), false);
        if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) {
            result = Fail("no texture '" + output.name + "' after the script");
            continue;
        }
        result |= WriteOutput(*texture, output);
    }

    root->RemoveChild(manager);
    manager->DespawnAll();
    manager->DestroyAllMaterials(true);
    manager->DestroyAllTextures();
    delete manager;
    gDevice = nullptr;
    if (device) {
        device->Release();
    }
    if (adapter) {
        adapter->Release();
    }
    plat::SetGfxAdapterFactory(nullptr);
    delete fileSystem;
    delete interpreter;
    delete root;
    cConsole::SetConsole(nullptr);
    delete console;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) {
        return Info(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "to-png") == 0) {
        return ToPng(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "from-png") == 0) {
        return FromPng(argv[2], argv[3]);
    }
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0) {
        std::vector<Output> outputs;
        bool good = true;
        for (int i = 3; i < argc; i += 2) {
            const char* pair = i + 1 < argc && std::strcmp(argv[i], "--out") == 0 ? argv[i + 1] : nullptr;
            const char* equals = pair ? std::strchr(pair, '=') : nullptr;
            if (!equals || equals == pair || equals[1] == 0) {
                good = false;
                break;
            }
            outputs.push_back(Output{std::string(pair, equals), std::string(equals + 1)});
        }
        if (good) {
            return Run(argv[2], outputs);
        }
    }
    std::fprintf(stderr, "usage: otxtool info FILE.otx | to-png IN.otx OUT.png | from-png IN.png OUT.otx |\n"
                         "       run SCRIPT.osc --out NAME=FILE [--out NAME=FILE ...]\n");
    return 2;
}
