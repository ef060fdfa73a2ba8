// cScreen: the program's one window and its drawing device. Create opens the window (in a window
// or full screen) and makes the device by trying back-buffer format, depth format and vertex
// processing in a fixed order, falling back to 800x600 and then to a window; every step is logged.
#pragma once

#include "base/cString.h"
#include "engine/cModule.h"
#include "platform/GfxAdapter.h"

// The main window as the program knows it.
struct cMainWindow {
    void* handle = nullptr;    // the adapter's window handle, null without a window
    bool instanceSet = false;  // the window class instance is held (between Create and Destroy)
};

extern cMainWindow gWindow;
extern plat::GfxDevice* gDevice;  // written by cScreen::Create, cleared by the renderer
extern bool gEditorEngineWindow;  // the editor was found: the display stays windowed from then on
extern bool gMouseTracking;       // the window follows the mouse leaving it; cleared by Destroy

class cScreen : public cModule {
public:
    cScreen();
    ~cScreen() override;

    void SetDirect3D(plat::GfxAdapter* adapter);  // not owned; taken only when none is set
    // Width or height 0 lets the screen choose. The device goes to *device and is owned here.
    bool Create(const cString& title, int width, int height, int depth, bool windowed,
                plat::GfxDevice** device);
    void Destroy();
    void Release();  // Destroy when created, then forget the adapter
    void SetWindowSize(int width, int height);
    void GetPresentParameters(plat::GfxPresentParameters& parameters) const {
        parameters = presentParameters;
    }

    // Whether the engine's window-visible flag is on; the engine root sets the query (default: on).
    static void SetVisibleQuery(bool (*query)());
    // Whether Present is to wait for the display's refresh; set by the engine root (default: yes).
    static void SetVSyncQuery(bool (*query)());

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    bool IsCreated() const { return created; }
    bool IsWindowed() const { return windowed; }
    plat::GfxDevice* GetDevice() const { return device; }

private:
    bool CreateMainWindow(const cString& title, int outerWidth, int outerHeight, bool fullScreen);

    int width;  // pixels: the client size (full screen: the mode), 0 before Create
    int height;
    int depth;  // bits, stored only
    bool direct3DSet;
    plat::GfxAdapter* adapter;  // not owned (the renderer releases it)
    bool created;
    bool windowed;
    plat::GfxDevice* device;                       // owned
    plat::GfxPresentParameters presentParameters;  // as the successful CreateDevice left them
};
