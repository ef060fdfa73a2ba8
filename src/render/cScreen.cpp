// cScreen: window and device creation with its ladder of fallbacks.
#include "render/cScreen.h"

#include "engine/cConsole.h"
#include "platform/EditorLink.h"
#include "platform/MainWindow.h"
#include "platform/MessageBox.h"

// Opens the game's one window and a Direct3D 9 device on it, settling for less until something
// works. Create picks windowed or full screen, works out sizes, then walks a table of format,
// depth and vertex processing combinations; when a full-screen walk fails it calls itself with an
// easier mode. The window handle lives in the global gWindow, which creation, teardown and
// resizing share. SetDirect3D has to supply the adapter before Create, and Destroy undoes the work
// in reverse: device, window, window class.
cMainWindow gWindow;
plat::GfxDevice* gDevice = nullptr;
bool gEditorEngineWindow = false;
bool gMouseTracking = false;

namespace {

// Both queries are optional: while unset, the window is shown and vertical sync is on. Create asks
// them afresh, so a changed answer counts from the next Create.
bool (*gVisibleQuery)() = nullptr;
bool (*gVSyncQuery)() = nullptr;

// One rung of the fallback ladder that Create climbs down.
struct Attempt {
    bool needsHardware;  // skipped without hardware transform and lighting
    int format;          // 0 the parameters' own, 1 A8R8G8B8, 2 X8R8G8B8, 3 the desktop's
    plat::GfxFormat depth;
    const char* line;
};

// Order is preference, since the first device that gets made ends the walk: all 24-bit depth rungs
// come before the 16-bit ones, and within each depth hardware processing comes before software.
// Without hardware transform and lighting the walk therefore starts at the fourth entry.
const Attempt ATTEMPTS[] = {
    {true, 0, plat::GFX_FMT_D24X8, "Trying backbuffer format ARGB32..."},
    {true, 2, plat::GFX_FMT_D24X8, "Trying backbuffer format XRGB32..."},
    {true, 3, plat::GFX_FMT_D24X8, "Trying backbuffer format DESKTOP..."},
    {false, 1, plat::GFX_FMT_D24X8, "Trying backbuffer format ARGB32 with software vertex processing..."},
    {false, 2, plat::GFX_FMT_D24X8, "Trying backbuffer format XRGB32 with software vertex processing..."},
    {false, 3, plat::GFX_FMT_D24X8, "Trying backbuffer format DESKTOP with software vertex processing..."},
    {true, 1, plat::GFX_FMT_D16, "Trying backbuffer format ARGB32 with 16 bit depth buffer..."},
    {true, 2, plat::GFX_FMT_D16, "Trying backbuffer format XRGB32 with 16 bit depth buffer..."},
    {true, 3, plat::GFX_FMT_D16, "Trying backbuffer format DESKTOP with 16 bit depth buffer..."},
    {false, 1, plat::GFX_FMT_D16,
     "Trying backbuffer format ARGB32 with 16 bit depth buffer and software processing..."},
    {false, 2, plat::GFX_FMT_D16,
     "Trying backbuffer format XRGB32 with 16 bit depth buffer and software processing..."},
    {false, 3, plat::GFX_FMT_D16,
     "Trying backbuffer format DESKTOP with 16 bit depth buffer and software processing..."},
};

const char* FATAL_CAPTION = "Fatal Error!";

cString Number(int value) {
    return cString(value, 0);
}

}  // namespace

cScreen::cScreen()
    : width(0), height(0), depth(0), direct3DSet(false), adapter(nullptr), created(false), windowed(false),
      device(nullptr) {
    type = "SCREEN";
    SetName("Screen");
}

cScreen::~cScreen() {
    if (created) {
        Destroy();
    }
}

void cScreen::SetVSyncQuery(bool (*query)()) {
    gVSyncQuery = query;
}

void cScreen::SetVisibleQuery(bool (*query)()) {
    gVisibleQuery = query;
}

// The first call wins, even one passing null; later calls are ignored until Release clears the
// flag.
void cScreen::SetDirect3D(plat::GfxAdapter* value) {
    if (!direct3DSet) {
        adapter = value;
        direct3DSet = true;
    }
}

// Centres the window on the screen and records its handle in gWindow, the platform layer and the
// present parameters, so those must already be reset when this runs. For example, a 1440 wide
// window on a 1920 wide screen lands at x = 240. On failure the user has already seen a message
// box and the caller just returns false.
bool cScreen::CreateMainWindow(const cString& title, int outerWidth, int outerHeight, bool fullScreen) {
    int x = (adapter->GetScreenWidth() - outerWidth) / 2;
    int y = (adapter->GetScreenHeight() - outerHeight) / 2;
    gWindow.handle = adapter->CreateWindow(title.GetText(), x, y, outerWidth, outerHeight, fullScreen);
    if (gWindow.handle == nullptr) {
        plat::ShowMessageBox("Cannot create window.", FATAL_CAPTION);
        return false;
    }
    plat::SetMainWindow(adapter->GetSystemWindow(gWindow.handle));
    // The engine keeps its own window also while the editor runs.
    presentParameters.deviceWindow = gWindow.handle;
    if (gVisibleQuery == nullptr || gVisibleQuery()) {
        adapter->ShowWindow(gWindow.handle);
    }
    adapter->FocusWindow(gWindow.handle);
    return true;
}

// Returns true once a device exists; the size, depth and mode members are written only then. A
// null adapter fails at once, without a message.
bool cScreen::Create(const cString& title, int requestedWidth, int requestedHeight, int requestedDepth,
                     bool requestedWindowed, plat::GfxDevice** deviceOut) {
    if (created) {
        Destroy();
    }
    if (adapter == nullptr) {
        return false;
    }
    // Looked for on every Create; once found, the display stays in a window for the run.
    if (plat::IsEditorRunning()) {
        gEditorEngineWindow = true;
        Log("Editor found.", LOG_PROGRESS);
    }
    // A running editor overrides a request for full screen.
    bool inWindow = gEditorEngineWindow || requestedWindowed;

    gWindow.instanceSet = true;
    Log("Creating DirectX 9 device...", LOG_PROGRESS);
    if (!adapter->RegisterWindowClass()) {
        plat::ShowMessageBox("Cannot register window class.", FATAL_CAPTION);
        return false;
    }

    plat::GfxDisplayMode desktop;
    adapter->GetAdapterDisplayMode(desktop);
    plat::GfxCaps caps;
    adapter->GetDeviceCaps(caps);
    bool hardware = (caps.devCaps & plat::GFX_DEVCAPS_HWTRANSFORMANDLIGHT) != 0;

    // A size below 1 asks for the default, as 0 does; nothing below is computed from it.
    int w = requestedWidth < 1 ? 0 : requestedWidth;
    int h = requestedHeight < 1 ? 0 : requestedHeight;
    int outerWidth, outerHeight;
    if (inWindow) {
        int w3 = (adapter->GetScreenWidth() / 4) * 3;
        int h3 = (adapter->GetScreenHeight() / 4) * 3;
        // One missing or oversized dimension replaces both, which keeps the three-quarter shape.
        // On a 1920x1080 screen the limits are 1440 and 810, so a request for 1600x700 becomes
        // 1440x810.
        if (w == 0 || h == 0 || w > w3 || h > h3) {
            w = w3;
            h = h3;
        }
        outerWidth = w;  // no frame or caption around the client area
        outerHeight = h;
        Log("Window " + Number(w) + "X" + Number(h) + ".", LOG_PROGRESS);
    } else {
        if (w == 0 || h == 0) {
            w = int(desktop.width);
            h = int(desktop.height);
        }
        // The window covers the whole screen whatever the back buffer's size; w and h only choose
        // the display mode.
        outerWidth = adapter->GetScreenWidth();
        outerHeight = adapter->GetScreenHeight();
        Log("Fullscreen " + Number(w) + "X" + Number(h) + ".", LOG_PROGRESS);
    }

    // Must come before the window is made, because CreateMainWindow stores the handle in these
    // parameters.
    presentParameters = plat::GfxPresentParameters();
    bool windowCreated = false;
    if (inWindow) {
        if (!CreateMainWindow(title, outerWidth, outerHeight, false)) {
            return false;
        }
        windowCreated = true;
    }

    presentParameters.backBufferCount = 1;
    presentParameters.swapEffect = plat::GFX_SWAPEFFECT_DISCARD;
    // Frames wait for the display's refresh unless the engine's setting says not to.
    presentParameters.presentationInterval = gVSyncQuery == nullptr || gVSyncQuery()
                                                 ? plat::GFX_PRESENT_INTERVAL_ONE
                                                 : plat::GFX_PRESENT_INTERVAL_IMMEDIATE;
    presentParameters.enableAutoDepthStencil = true;
    presentParameters.autoDepthStencilFormat = plat::GFX_FMT_D24X8;
    // In full screen the window is made later, inside the loop, and CreateMainWindow then fills
    // this in before CreateDevice reads it.
    presentParameters.deviceWindow = gWindow.handle;
    if (inWindow) {
        presentParameters.windowed = true;
        // Zero is Direct3D 9's way of asking for the window's client size.
        presentParameters.backBufferWidth = 0;
        presentParameters.backBufferHeight = 0;
        presentParameters.backBufferFormat = desktop.format;
    } else {
        presentParameters.windowed = false;
        presentParameters.backBufferWidth = uint32_t(w);
        presentParameters.backBufferHeight = uint32_t(h);
        presentParameters.backBufferFormat = plat::GFX_FMT_A8R8G8B8;
    }
    // Kept apart because the loop overwrites backBufferFormat on each rung it tries.
    const plat::GfxFormat firstFormat = presentParameters.backBufferFormat;

    plat::GfxDevice* made = nullptr;
    // Starts as an error so that a walk in which every rung is skipped counts as a failure.
    plat::GfxResult result = plat::GFX_ERR_INVALID_CALL;
    for (const Attempt& attempt : ATTEMPTS) {
        if (attempt.needsHardware && !hardware) {
            continue;
        }
        plat::GfxFormat format = attempt.format == 0   ? firstFormat
                                 : attempt.format == 1 ? plat::GFX_FMT_A8R8G8B8
                                 : attempt.format == 2 ? plat::GFX_FMT_X8R8G8B8
                                                       : desktop.format;
        presentParameters.backBufferFormat = format;
        presentParameters.autoDepthStencilFormat = attempt.depth;
        uint32_t count = adapter->GetAdapterModeCount(format);
        // A window only needs the format to have some display mode; full screen needs one of
        // exactly the back buffer's size, which the loop below looks for.
        bool goes = inWindow && count > 0;
        for (uint32_t i = 0; !goes && i < count; ++i) {
            plat::GfxDisplayMode mode;
            if (adapter->EnumAdapterModes(format, i, mode) == plat::GFX_OK &&
                mode.width == presentParameters.backBufferWidth &&
                mode.height == presentParameters.backBufferHeight) {
                goes = true;
            }
        }
        if (!goes) {
            continue;
        }
        // The full-screen window waits for the first rung whose mode exists, and later rungs reuse
        // it.
        if (!windowCreated) {
            if (!CreateMainWindow(title, outerWidth, outerHeight, !inWindow)) {
                return false;
            }
            windowCreated = true;
        }
        uint32_t flags = (attempt.needsHardware ? plat::GFX_CREATE_HARDWARE_VERTEXPROCESSING
                                                : plat::GFX_CREATE_SOFTWARE_VERTEXPROCESSING) |
                         plat::GFX_CREATE_MULTITHREADED;
        result = adapter->CreateDevice(gWindow.handle, flags, presentParameters, &made);
        Log(attempt.line, LOG_PROGRESS);
        if (result == plat::GFX_OK) {
            break;
        }
    }

    if (result != plat::GFX_OK) {
        if (inWindow) {
            plat::ShowMessageBox("Suitable video mode cannot be found!", FATAL_CAPTION);
            return false;
        }
        // Window and class are taken down here because the nested Create registers and makes them
        // again. The member created is still false, so that call won't run Destroy.
        plat::SetMainWindow(nullptr);
        if (windowCreated) {
            adapter->DestroyWindow(gWindow.handle);
        }
        gWindow.handle = nullptr;
        adapter->UnregisterWindowClass();
        // The retries end: a failed 960 wide mode leads to 800x600, whose failure leads to a
        // window, and a failed window returns false above without another call.
        if (w == 960) {
            Log("Trying 800x600 mode...", LOG_PROGRESS);
            return Create(title, 800, 600, requestedDepth, false, deviceOut);
        }
        Log("Trying windowed mode...", LOG_PROGRESS);
        return Create(title, w, h, requestedDepth, true, deviceOut);
    }

    Log("Device successfully created.", LOG_PROGRESS);
    LogMessage(" ", LOG_PROGRESS, "", "");
    device = made;
    if (deviceOut != nullptr) {
        *deviceOut = made;
    }
    width = w;
    height = h;
    depth = requestedDepth;
    created = true;
    windowed = inWindow;
    return true;
}

// A refused step returns early with created still true, so a later call can try again; the null
// checks make it skip whatever is already gone.
void cScreen::Destroy() {
    if (!created) {
        return;
    }
    // The device goes first, as it draws into the window destroyed below.
    if (device != nullptr) {
        device->Release();
        device = nullptr;
    }
    if (gWindow.handle != nullptr) {
        plat::SetMainWindow(nullptr);  // before the window goes
        if (!adapter->DestroyWindow(gWindow.handle)) {
            // The window still exists, so the platform layer gets it back.
            plat::SetMainWindow(adapter->GetSystemWindow(gWindow.handle));
            Log("Cannot destroy window.", LOG_REFUSED);
            return;
        }
    }
    gWindow.handle = nullptr;
    if (!adapter->UnregisterWindowClass()) {
        Log("Cannot unregister class.", LOG_REFUSED);
        return;
    }
    gWindow.instanceSet = false;
    created = false;
    width = 0;
    height = 0;
    depth = 0;
    gMouseTracking = false;
}

// Also forgets the adapter, so SetDirect3D must be called again before the next Create.
void cScreen::Release() {
    if (created) {
        Destroy();
    }
    direct3DSet = false;
    adapter = nullptr;
}

// Works only on an open window in windowed mode. Destroy leaves the windowed flag as it was, so
// the handle check is what covers a closed window. Unlike Create, it doesn't cap large sizes, and
// it leaves the device and present parameters alone.
void cScreen::SetWindowSize(int newWidth, int newHeight) {
    if (!windowed || gWindow.handle == nullptr) {
        return;
    }
    if (newWidth < 1 || newHeight < 1) {  // as Create takes a size of 0: three quarters of the desktop
        newWidth = (adapter->GetScreenWidth() / 4) * 3;
        newHeight = (adapter->GetScreenHeight() / 4) * 3;
    }
    width = newWidth;
    height = newHeight;
    int x = 0, y = 0;
    // The current position is read back so that the resize keeps the top left corner in place.
    adapter->GetWindowPosition(gWindow.handle, x, y);
    adapter->MoveWindow(gWindow.handle, x, y, newWidth, newHeight);
}
