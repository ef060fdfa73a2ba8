// FrameCapture: pictures of presented frames for tests and tools. QUILLIMET_CAPTURE=<frame>:<file.png>
// [,<frame>:<file.png>...] names the frames (0 the first presented) and the PNG each is written to;
// the file is written whole or not at all, opaque (alpha 255) as the screen shows it.
//
// QUILLIMET_DRAW=captures, in a headless run, draws only those frames: every other frame runs
// whole (layers update, the interface takes its input, the device takes every call and checks it)
// but the device leaves out the clearing, drawing and copying, which nobody would see.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/GfxDevice.h"

namespace plat {

class FrameCapture {
public:
    // The entries of a QUILLIMET_CAPTURE value; malformed entries are skipped.
    static std::vector<std::pair<uint64_t, std::string>> Parse(const std::string& value);

    // Counts a presented frame and writes it when it is one of the named frames.
    void Presented(GfxDevice& device);
    uint64_t GetPresentedCount() const { return presented; }
    // Whether the frame being drawn, the next to be presented, is drawn at all.
    bool IsFrameDrawn();

private:
    void Load();

    bool loaded = false;
    bool capturesOnly = false;  // QUILLIMET_DRAW=captures in a headless run
    uint64_t presented = 0;
    std::vector<std::pair<uint64_t, std::string>> entries;
};

// The process's capture, read from the environment at the first frame.
FrameCapture& GetFrameCapture();

// R, G, B, A bytes, top row first, as a PNG file (atomically); false on failure.
bool WritePng(const char* path, const uint8_t* rgba, uint32_t width, uint32_t height);

}  // namespace plat
