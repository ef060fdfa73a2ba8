// RecordingAdapter: the test backend of the display system. No GL and no windows: it answers from
// its RecordingState and logs every call with its arguments. Windows are numbered handles.
#pragma once

#include <map>
#include <memory>

#include "platform/GfxAdapter.h"
#include "platform/RecordingState.h"

namespace plat {

class RecordingAdapter : public GfxAdapter {
public:
    explicit RecordingAdapter(std::shared_ptr<RecordingState> state);

    GfxResult GetAdapterDisplayMode(GfxDisplayMode& mode) override;
    GfxResult GetDeviceCaps(GfxCaps& caps) override;
    uint32_t GetAdapterModeCount(GfxFormat format) override;
    GfxResult EnumAdapterModes(GfxFormat format, uint32_t index, GfxDisplayMode& mode) override;
    GfxResult CreateDevice(void* focusWindow, uint32_t flags, GfxPresentParameters& parameters,
                           GfxDevice** device) override;

    bool RegisterWindowClass() override;
    bool UnregisterWindowClass() override;
    int GetScreenWidth() override;
    int GetScreenHeight() override;
    void* CreateWindow(const char* title, int x, int y, int width, int height, bool fullScreen) override;
    bool DestroyWindow(void* window) override;
    void ShowWindow(void* window) override;
    void FocusWindow(void* window) override;
    bool GetWindowPosition(void* window, int& x, int& y) override;
    bool MoveWindow(void* window, int x, int y, int width, int height) override;
    void* GetSystemWindow(void*) override { return nullptr; }

    // The name a window handle has in the log ("window1"), "null" for none.
    static std::string WindowName(const void* window);
    int GetWindowCount() const { return int(windows.size()); }

private:
    struct Window {
        int x, y, width, height;
    };

    std::shared_ptr<RecordingState> state;
    std::map<const void*, Window> windows;  // the live windows
};

// Installs a factory that makes recording adapters on this state (SetGfxAdapterFactory).
void UseRecordingBackend(std::shared_ptr<RecordingState> state);

}  // namespace plat
