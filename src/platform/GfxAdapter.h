// GfxAdapter: the display system of one adapter: its desktop mode, caps and display modes, device
// creation, and the window calls the screen makes (class registration, the main window). The
// program asks CreateGfxAdapter for one; tests install a factory for the recording backend.
// Window handles are opaque: an SDL window for the GL backend.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/GfxDevice.h"
#include "platform/GfxTypes.h"

namespace plat {

class GfxAdapter {
public:
    GfxAdapter(const GfxAdapter&) = delete;
    GfxAdapter& operator=(const GfxAdapter&) = delete;

    uint32_t AddRef();
    uint32_t Release();  // the references left; at 0 the adapter is gone

    virtual GfxResult GetAdapterDisplayMode(GfxDisplayMode& mode) = 0;  // the desktop
    virtual GfxResult GetDeviceCaps(GfxCaps& caps) = 0;
    virtual uint32_t GetAdapterModeCount(GfxFormat format) = 0;
    virtual GfxResult EnumAdapterModes(GfxFormat format, uint32_t index, GfxDisplayMode& mode) = 0;
    // The device draws for parameters.deviceWindow (a window made by CreateWindow). In a window a
    // back-buffer size of 0 becomes the window's client size, written back into the parameters.
    virtual GfxResult CreateDevice(void* focusWindow, uint32_t flags, GfxPresentParameters& parameters,
                                   GfxDevice** device) = 0;

    // Window system. Outer size and client size are the same (no frame or caption).
    virtual bool RegisterWindowClass() = 0;
    virtual bool UnregisterWindowClass() = 0;
    virtual int GetScreenWidth() = 0;  // the desktop
    virtual int GetScreenHeight() = 0;
    // Hidden, fixed in size, at (x, y); fullScreen covers the desktop. Null on failure.
    virtual void* CreateWindow(const char* title, int x, int y, int width, int height, bool fullScreen) = 0;
    virtual bool DestroyWindow(void* window) = 0;
    virtual void ShowWindow(void* window) = 0;
    virtual void FocusWindow(void* window) = 0;
    virtual bool GetWindowPosition(void* window, int& x, int& y) = 0;
    virtual bool MoveWindow(void* window, int x, int y, int width, int height) = 0;
    // The system window behind a handle, for plat::SetMainWindow; null when there is none (tests).
    virtual void* GetSystemWindow(void* window) = 0;

protected:
    GfxAdapter();
    virtual ~GfxAdapter();

private:
    std::atomic<uint32_t> references;
};

using GfxAdapterFactory = std::function<GfxAdapter*()>;

// The adapter of the first display: the installed factory's, else the GL backend's. Null when
// there is no video (the caller reports it). One reference, the caller's.
GfxAdapter* CreateGfxAdapter();
// Tests: the factory CreateGfxAdapter uses while set; an empty one restores the GL backend.
void SetGfxAdapterFactory(GfxAdapterFactory factory);

}  // namespace plat
