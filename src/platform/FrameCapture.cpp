// FrameCapture: the frame list from the environment and the PNG writer.
#include "platform/FrameCapture.h"

#include <cstdio>
#include <cstdlib>
#include <stb_image_write.h>

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Files.h"

namespace plat {

// Splits at commas, then each entry at its first colon: "0:a.png,12:b.png" gives (0, a.png) and
// (12, b.png). A path may therefore hold colons but no comma.
std::vector<std::pair<uint64_t, std::string>> FrameCapture::Parse(const std::string& value) {
    std::vector<std::pair<uint64_t, std::string>> result;
    size_t start = 0;
    // The last entry sets start to size + 1, which ends the loop; an empty value or a trailing
    // comma gives one empty entry, which has no colon and is skipped.
    while (start <= value.size()) {
        size_t end = value.find(',', start);
        if (end == std::string::npos) {
            end = value.size();
        }
        std::string entry = value.substr(start, end - start);
        size_t colon = entry.find(':');
        if (colon != std::string::npos && colon > 0 && colon + 1 < entry.size()) {
            std::string number = entry.substr(0, colon);
            char* stop = nullptr;
            unsigned long long frame = std::strtoull(number.c_str(), &stop, 10);
            // strtoull alone would take leading spaces and a sign, so "-1" would become a huge
            // frame number; the digit check rejects both.
            if (stop != nullptr && *stop == '\0' &&
                number.find_first_not_of("0123456789") == std::string::npos) {
                result.emplace_back(frame, entry.substr(colon + 1));
            }
        }
        start = end + 1;
    }
    return result;
}

// Reads the environment once; changes to the variables after the first call have no effect.
void FrameCapture::Load() {
    if (loaded) {
        return;
    }
    entries = Parse(GetEnv("QUILLIMET_CAPTURE"));
    const std::string draw = GetEnv("QUILLIMET_DRAW");
    capturesOnly = draw == "captures" && IsHeadless();
    if (!draw.empty() && !capturesOnly) {
        std::fprintf(stderr, "QUILLIMET_DRAW=%s ignored: only 'captures', in a headless run\n", draw.c_str());
    }
    loaded = true;
}

bool FrameCapture::IsFrameDrawn() {
    Load();
    if (!capturesOnly) {
        return true;
    }
    if (IsTestTimingHeld()) {
        return false;  // never captured
    }
    for (const auto& entry : entries) {
        // presented is still the index of the frame being drawn, since Presented raises it only
        // afterwards. Ask before that call, or the answer is for the following frame.
        if (entry.first == presented) {
            return true;
        }
    }
    return false;
}

void FrameCapture::Presented(GfxDevice& device) {
    Load();
    if (IsTestTimingHeld()) {
        return;  // a held frame is neither counted nor captured
    }
    uint64_t frame = presented++;
    // The loop goes on after a match, so one frame can be written to several files.
    for (const auto& [wanted, path] : entries) {
        if (wanted != frame) {
            continue;
        }
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        bool read = device.ReadBackBuffer(rgba, width, height);
        // The screen shows the colour alone: what blending left in alpha is not part of the picture.
        for (size_t i = 3; i < rgba.size(); i += 4) {
            rgba[i] = 255;
        }
        // A failed read-back skips WritePng, so a file already at the path is left alone.
        if (!read || !WritePng(path.c_str(), rgba.data(), width, height)) {
            std::fprintf(stderr, "Frame %llu could not be written to %s\n",
                         static_cast<unsigned long long>(frame), path.c_str());
        }
    }
}

FrameCapture& GetFrameCapture() {
    static FrameCapture capture;
    return capture;
}

bool WritePng(const char* path, const uint8_t* rgba, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) {
        return false;
    }
    std::vector<uint8_t> bytes;
    // The lambda captures nothing because stb takes a plain function pointer; the vector reaches
    // it through context.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        out->insert(out->end(), begin, begin + size);
    };
    // The PNG is encoded in memory first, so an encoding failure never opens the target. The last
    // argument is the bytes per row: 640 pixels take 2560.
    if (stbi_write_png_to_func(append, &bytes, int(width), int(height), 4, rgba, int(width * 4)) == 0) {
        return false;
    }
    FileHandle file = CreateFileForWriting(path);
    if (!file.IsOpen()) {
        return false;
    }
    // A failed write makes the writer refuse its commit: the old file stays.
    bool written = WriteFile(file, bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size());
    // CloseFile stands first so that it runs after a failed write too; the other order would skip
    // it and leave the handle open and the temporary file behind.
    return CloseFile(file) && written;
}

}  // namespace plat
