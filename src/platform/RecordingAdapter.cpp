// RecordingAdapter: scripted answers and the call log of the display system.
#include "platform/RecordingAdapter.h"

#include <cstdio>

#include "platform/GfxNames.h"
#include "platform/RecordingDevice.h"

namespace plat {

namespace {

// Joins the names of the set bits with "|". Bits without a name here are left out, so "0" can also
// stand for flags that are all unnamed.
std::string FlagsName(uint32_t flags) {
    std::string name;
    auto add = [&](uint32_t bit, const char* text) {
        if (flags & bit) {
            name += name.empty() ? text : std::string("|") + text;
        }
    };
    add(GFX_CREATE_HARDWARE_VERTEXPROCESSING, "HARDWARE");
    add(GFX_CREATE_SOFTWARE_VERTEXPROCESSING, "SOFTWARE");
    add(GFX_CREATE_MULTITHREADED, "MULTITHREADED");
    return name.empty() ? "0" : name;
}

}  // namespace

RecordingAdapter::RecordingAdapter(std::shared_ptr<RecordingState> state) : state(std::move(state)) {}

// The handle's value is itself the number, so the name needs no lookup and also works for a window
// already destroyed.
std::string RecordingAdapter::WindowName(const void* window) {
    if (window == nullptr) {
        return "null";
    }
    return "window" + std::to_string(reinterpret_cast<uintptr_t>(window));
}

GfxResult RecordingAdapter::GetAdapterDisplayMode(GfxDisplayMode& mode) {
    state->Log("GetAdapterDisplayMode()");
    mode = state->desktop;
    return GFX_OK;
}

GfxResult RecordingAdapter::GetDeviceCaps(GfxCaps& caps) {
    state->Log("GetDeviceCaps()");
    caps = state->caps;
    return GFX_OK;
}

// Uses find, not operator[], so asking about a format the script does not list leaves the map as
// it was and counts 0 modes.
uint32_t RecordingAdapter::GetAdapterModeCount(GfxFormat format) {
    state->Log("GetAdapterModeCount(" + GfxFormatName(format) + ")");
    auto found = state->modes.find(format);
    return found == state->modes.end() ? 0 : uint32_t(found->second.size());
}

// An unlisted format or an index past the end fails and leaves mode untouched; the log line is the
// same either way.
GfxResult RecordingAdapter::EnumAdapterModes(GfxFormat format, uint32_t index, GfxDisplayMode& mode) {
    state->Log("EnumAdapterModes(" + GfxFormatName(format) + ", " + std::to_string(index) + ")");
    auto found = state->modes.find(format);
    if (found == state->modes.end() || index >= found->second.size()) {
        return GFX_ERR_INVALID_CALL;
    }
    mode = found->second[index];
    return GFX_OK;
}

// The scripted result is fetched before the arguments are checked, so a call with a bad window
// goes through the script too.
GfxResult RecordingAdapter::CreateDevice(void* focusWindow, uint32_t flags, GfxPresentParameters& parameters,
                                         GfxDevice** device) {
    GfxResult result = state->Next(state->createDeviceResults, GFX_OK);
    auto window = windows.find(parameters.deviceWindow);
    // Only a scripted success is turned into an error here; a scripted failure keeps its own code.
    // The device window must be one that CreateWindow made and that is still live.
    if (result == GFX_OK && (device == nullptr || window == windows.end())) {
        result = GFX_ERR_INVALID_CALL;
    }
    char line[256];
    // Written before the size is filled in below, so the log shows what the caller asked for, such
    // as 0x0. A line longer than the buffer is cut, not overrun.
    std::snprintf(line, sizeof line, "CreateDevice(%s, %s, %s, %s, %ux%u, windowed %d, %s)",
                  WindowName(focusWindow).c_str(), GfxFormatName(parameters.backBufferFormat).c_str(),
                  GfxFormatName(parameters.autoDepthStencilFormat).c_str(), FlagsName(flags).c_str(),
                  parameters.backBufferWidth, parameters.backBufferHeight, parameters.windowed ? 1 : 0,
                  WindowName(parameters.deviceWindow).c_str());
    state->Log(line + (result == GFX_OK ? std::string() : " failed: " + GfxResultName(result)));
    // On failure the caller gets a null device, if it passed a place for one, and its parameters
    // stay as they were.
    if (result != GFX_OK) {
        if (device != nullptr) {
            *device = nullptr;
        }
        return result;
    }
    // If either size is 0, both are taken from the window. This must come before the device is
    // made, because the device sizes its back buffer from these values; the caller sees them as
    // well, since parameters is a reference.
    if (parameters.windowed && (parameters.backBufferWidth == 0 || parameters.backBufferHeight == 0)) {
        parameters.backBufferWidth = uint32_t(window->second.width);
        parameters.backBufferHeight = uint32_t(window->second.height);
    }
    *device = new RecordingDevice(state, parameters);
    return GFX_OK;
}

// Does nothing but log and give the scripted answer; no registration is kept, so CreateWindow does
// not depend on it.
bool RecordingAdapter::RegisterWindowClass() {
    state->Log("RegisterWindowClass()");
    return state->registerClassResult;
}

bool RecordingAdapter::UnregisterWindowClass() {
    state->Log("UnregisterWindowClass()");
    return state->unregisterClassResult;
}

// Read from the scripted desktop mode and, unlike most calls here, not logged.
int RecordingAdapter::GetScreenWidth() {
    return int(state->desktop.width);
}

int RecordingAdapter::GetScreenHeight() {
    return int(state->desktop.height);
}

// Succeeds unless the script says otherwise. A failed call takes no object number and records no
// window.
void* RecordingAdapter::CreateWindow(const char* title, int x, int y, int width, int height,
                                     bool fullScreen) {
    bool made = state->Next(state->createWindowResults, true);
    char line[512];
    // A null title is logged as an empty one, since %s needs a real string.
    std::snprintf(line, sizeof line, "CreateWindow(\"%s\", %d, %d, %d, %d, fullscreen %d)",
                  title ? title : "", x, y, width, height, fullScreen ? 1 : 0);
    if (!made) {
        state->Log(std::string(line) + " failed");
        return nullptr;
    }
    // The handle is a number, not an address, and must never be dereferenced. It comes from the
    // same counter as the texture numbers, so with one state a window and a texture do not share a
    // number.
    void* window = reinterpret_cast<void*>(uintptr_t(state->NextObjectId()));
    windows[window] = Window{x, y, width, height};
    state->Log(std::string(line) + " = " + WindowName(window));
    return window;
}

// Fails when scripted to, or for a handle that is not live, such as null or one destroyed before.
// After a failure the window stays in the map and can still be moved or used for a device.
bool RecordingAdapter::DestroyWindow(void* window) {
    bool destroyed = state->destroyWindowResult && windows.count(window) != 0;
    state->Log("DestroyWindow(" + WindowName(window) + ")" + (destroyed ? "" : " failed"));
    if (destroyed) {
        windows.erase(window);
    }
    return destroyed;
}

void RecordingAdapter::ShowWindow(void* window) {
    state->Log("ShowWindow(" + WindowName(window) + ")");
}

void RecordingAdapter::FocusWindow(void* window) {
    state->Log("FocusWindow(" + WindowName(window) + ")");
}

// Not logged; for an unknown window x and y keep their values.
bool RecordingAdapter::GetWindowPosition(void* window, int& x, int& y) {
    auto found = windows.find(window);
    if (found == windows.end()) {
        return false;
    }
    x = found->second.x;
    y = found->second.y;
    return true;
}

// Logged before the lookup result is used, so a move of an unknown window leaves the same line as
// a good one and shows only in the return value.
bool RecordingAdapter::MoveWindow(void* window, int x, int y, int width, int height) {
    auto found = windows.find(window);
    state->Log("MoveWindow(" + WindowName(window) + ", " + std::to_string(x) + ", " + std::to_string(y) +
               ", " + std::to_string(width) + ", " + std::to_string(height) + ")");
    if (found == windows.end()) {
        return false;
    }
    found->second = Window{x, y, width, height};
    return true;
}

// The lambda holds its own shared_ptr, so the state lives at least as long as the factory.
// Adapters made by it share the script and the log, but each has its own map of windows.
void UseRecordingBackend(std::shared_ptr<RecordingState> state) {
    SetGfxAdapterFactory([state]() -> GfxAdapter* { return new RecordingAdapter(state); });
}

}  // namespace plat
