// GlAdapter: the display system on SDL2 and OpenGL 3.3 core. Headless runs use SDL's offscreen
// driver. The desktop is display 0's, or QUILLIMET_DESKTOP=<width>x<height>; the caps come from a
// hidden probe context. Modes, for A8R8G8B8 and X8R8G8B8 alike: the display's, plus 800x600,
// 960x600 and the desktop, none larger than the desktop. Windows have no frame of their own
// size, are fixed in size and centred; full screen is the desktop's full screen (on a desktop
// smaller than the display, a borderless window of the desktop's size at the display's corner).
#pragma once

#include <vector>

#include "platform/GfxAdapter.h"

namespace plat {

class GlAdapter : public GfxAdapter {
public:
    static GlAdapter* Create();  // null when video or a 3.3 core context cannot be had

    GfxResult GetAdapterDisplayMode(GfxDisplayMode& mode) override;
    GfxResult GetDeviceCaps(GfxCaps& caps) override;
    uint32_t GetAdapterModeCount(GfxFormat format) override;
    GfxResult EnumAdapterModes(GfxFormat format, uint32_t index, GfxDisplayMode& mode) override;
    GfxResult CreateDevice(void* focusWindow, uint32_t flags, GfxPresentParameters& parameters,
                           GfxDevice** device) override;

    bool RegisterWindowClass() override { return true; }
    bool UnregisterWindowClass() override { return true; }
    int GetScreenWidth() override { return int(desktop.width); }
    int GetScreenHeight() override { return int(desktop.height); }
    void* CreateWindow(const char* title, int x, int y, int width, int height, bool fullScreen) override;
    bool DestroyWindow(void* window) override;
    void ShowWindow(void* window) override;
    void FocusWindow(void* window) override;
    bool GetWindowPosition(void* window, int& x, int& y) override;
    bool MoveWindow(void* window, int x, int y, int width, int height) override;
    void* GetSystemWindow(void* window) override { return window; }

protected:
    ~GlAdapter() override;

private:
    GlAdapter() = default;
    void DropProbe();

    GfxDisplayMode desktop;
    GfxCaps caps;
    std::vector<GfxDisplayMode> modes;  // sorted, one format (each format has the same list)
    // The probe's window and GL context, kept for the first device (destroying the last GL window
    // unloads the GL library, and the context with it); owned until then.
    void* probeWindow = nullptr;
    void* probeContext = nullptr;
};

}  // namespace plat
