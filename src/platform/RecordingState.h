// RecordingState: what a recording adapter and its devices share with the test that made them:
// the scripted answers (caps, desktop, mode lists, results of device creation per attempt, of
// window creation, of TestCooperativeLevel and Reset per call) and the log of every call, in order.
// Scripted result lists are consumed front first; when a list runs out the call succeeds.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/GfxTypes.h"

namespace plat {

class RecordingState {
public:
    RecordingState();

    // Scripted answers; set them before the calls they answer.
    GfxCaps caps;            // default: hardware T&L, 4096 x 4096, 8 textures and stages, sphere map
    GfxDisplayMode desktop;  // default: 1280 x 800, 60 Hz, X8R8G8B8
    std::map<GfxFormat, std::vector<GfxDisplayMode>> modes;  // default: 800x600, 1024x768, 1280x800
                                                             // for A8R8G8B8 and X8R8G8B8
    std::deque<GfxResult> createDeviceResults;
    std::deque<bool> createWindowResults;
    std::deque<GfxResult> cooperativeLevelResults;
    std::deque<GfxResult> resetResults;  // a Reset refused for live default-pool textures takes none
    bool registerClassResult = true;
    bool unregisterClassResult = true;
    bool destroyWindowResult = true;

    // Takes the next scripted answer, or the default when none is left. Under the lock.
    template <typename T>
    T Next(std::deque<T>& list, T otherwise) {
        std::lock_guard<std::mutex> lock(mutex);
        if (list.empty()) {
            return otherwise;
        }
        T value = list.front();
        list.pop_front();
        return value;
    }

    void Log(const std::string& line);
    std::vector<std::string> GetLog() const;
    std::vector<std::string> TakeLog();  // and clears it
    // The log's lines that start with one of the prefixes, in order.
    std::vector<std::string> GetLogStartingWith(std::initializer_list<const char*> prefixes) const;
    void ClearLog();

    int NextObjectId();  // numbers the textures and windows for the log

private:
    mutable std::mutex mutex;  // guards the lists, the log and the counter
    std::vector<std::string> log;
    int objectCount = 0;
};

}  // namespace plat
