// RecordingState: defaults and the call log.
#include "platform/RecordingState.h"

#include <cstring>

namespace plat {

RecordingState::RecordingState() {
    caps.devCaps = GFX_DEVCAPS_HWTRANSFORMANDLIGHT;
    caps.vertexProcessingCaps = GFX_VTXPCAPS_TEXGEN_SPHEREMAP;
    caps.maxTextureWidth = 4096;
    caps.maxTextureHeight = 4096;
    caps.maxSimultaneousTextures = 8;
    caps.maxTextureBlendStages = 8;
    desktop = GfxDisplayMode{1280, 800, 60, GFX_FMT_X8R8G8B8};
    // Each mode carries the format of the list it stands in, so a lookup by format gives modes
    // that agree with their key; other formats have no entry.
    for (GfxFormat format : {GFX_FMT_A8R8G8B8, GFX_FMT_X8R8G8B8}) {
        modes[format] = {GfxDisplayMode{800, 600, 60, format}, GfxDisplayMode{1024, 768, 60, format},
                         GfxDisplayMode{1280, 800, 60, format}};
    }
}

void RecordingState::Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(line);
}

std::vector<std::string> RecordingState::GetLog() const {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

// Swapping under one lock loses nothing: a line logged from another thread lands in the taken list
// or in the emptied log. GetLog followed by ClearLog would drop a line logged between the two.
std::vector<std::string> RecordingState::TakeLog() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
}

std::vector<std::string>
RecordingState::GetLogStartingWith(std::initializer_list<const char*> prefixes) const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> lines;
    for (const std::string& line : log) {
        for (const char* prefix : prefixes) {
            // A line shorter than the prefix never matches, as compare clips to the line's own
            // length.
            if (line.compare(0, std::strlen(prefix), prefix) == 0) {
                lines.push_back(line);
                // Without the break, a line that fits two prefixes would be listed twice.
                break;
            }
        }
    }
    return lines;
}

void RecordingState::ClearLog() {
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
}

int RecordingState::NextObjectId() {
    std::lock_guard<std::mutex> lock(mutex);
    // The first number is 1, and ClearLog does not restart the count.
    return ++objectCount;
}

}  // namespace plat
