// GlAdapter: SDL video, the probe context, the mode list and the windows.
#include "platform/GlAdapter.h"

// Starts SDL video, answers queries about the desktop, caps and modes, and makes the windows and
// the GL device drawn into them. Create first proves with a hidden probe window that a 3.3 core
// context can be had, then fills the caps, desktop and mode list that the query methods read. The
// probe stays alive until CreateDevice hands its context to GlDevice and drops its window. Windows
// travel through the interface as void pointers to SDL_Window.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <algorithm>
#include <cstdio>

#include "platform/Environment.h"
#include "platform/GlDevice.h"
#include "platform/QuitSignals.h"

namespace plat {

GfxAdapter* CreateGlAdapter() {
    return GlAdapter::Create();
}

GlAdapter* GlAdapter::Create() {
    InstallQuitSignals();  // before SDL's video: tools with a display stop on a signal too
    if (IsHeadless()) {
        // The hint has to be set before the video subsystem starts, which is when SDL picks its
        // driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return nullptr;
    }
    // The probe: a hidden window with the context the devices will have.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Frames are drawn into the device's own colour-and-depth target and only copied into the
    // window, so the window needs no depth or stencil buffer of its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // SDL reads the attributes above when it creates a window or context, so they come first.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = probe != nullptr ? SDL_GL_CreateContext(probe) : nullptr;
    // A null context covers both failures, no window and no context; whatever was made is undone
    // before returning null.
    if (context == nullptr) {
        std::fprintf(stderr, "OpenGL 3.3 core: %s\n", SDL_GetError());
        if (probe != nullptr) {
            SDL_DestroyWindow(probe);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A context can be current on only one thread at a time, so it is let go here for the device
    // to take on its own thread.
    SDL_GL_MakeCurrent(probe, nullptr);

    GlAdapter* adapter = new GlAdapter();
    adapter->probeWindow = probe;
    adapter->probeContext = context;
    adapter->caps.devCaps = GFX_DEVCAPS_HWTRANSFORMANDLIGHT;
    adapter->caps.vertexProcessingCaps = GFX_VTXPCAPS_TEXGEN_SPHEREMAP;
    adapter->caps.maxTextureWidth = adapter->caps.maxTextureHeight = uint32_t(maxSize);
    adapter->caps.maxSimultaneousTextures = GFX_MAX_STAGES;
    adapter->caps.maxTextureBlendStages = GFX_MAX_STAGES;

    SDL_DisplayMode display{};
    SDL_GetDesktopDisplayMode(0, &display);
    GfxDisplayMode& desktop = adapter->desktop;
    // If SDL reports no desktop mode, the zeroed structure ends up as 1 x 1 with refresh rate 0,
    // meaning unknown.
    desktop.width = uint32_t(std::max(display.w, 1));
    desktop.height = uint32_t(std::max(display.h, 1));
    desktop.refreshRate = uint32_t(std::max(display.refresh_rate, 0));
    desktop.format = GFX_FMT_X8R8G8B8;
    // This may replace the size, so it must run before the mode list, which uses the desktop as
    // its upper limit.
    DesktopFromEnvironment(desktop.width, desktop.height);

    std::vector<GfxDisplayMode> modes;
    for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0) {
            modes.push_back({uint32_t(mode.w), uint32_t(mode.h), 0, GFX_FMT_UNKNOWN});
        }
    }
    modes.push_back({800, 600, 0, GFX_FMT_UNKNOWN});
    modes.push_back({960, 600, 0, GFX_FMT_UNKNOWN});
    modes.push_back({desktop.width, desktop.height, 0, GFX_FMT_UNKNOWN});
    // Sorting by width, then height, puts equal sizes side by side, so the loop below finds
    // repeats by looking only at the last mode kept. SDL can list one size several times, once per
    // refresh rate. With a 1280 x 720 desktop on a 1920 x 1080 display, 800 x 600, 960 x 600 and
    // 1280 x 720 stay and 1920 x 1080 is left out.
    std::sort(modes.begin(), modes.end(), [](const GfxDisplayMode& a, const GfxDisplayMode& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    for (const GfxDisplayMode& mode : modes) {
        bool fits = mode.width <= desktop.width && mode.height <= desktop.height && mode.width > 0;
        bool repeated = !adapter->modes.empty() && adapter->modes.back().width == mode.width &&
                        adapter->modes.back().height == mode.height;
        if (fits && !repeated) {
            adapter->modes.push_back(mode);
        }
    }
    return adapter;
}

GlAdapter::~GlAdapter() {
    // The GL context and window must go before the video subsystem they belong to.
    DropProbe();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Runs from both CreateDevice and the destructor; clearing each pointer makes a second call do
// nothing.
void GlAdapter::DropProbe() {
    if (probeContext != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(probeContext));
        probeContext = nullptr;
    }
    if (probeWindow != nullptr) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(probeWindow));
        probeWindow = nullptr;
    }
}

GfxResult GlAdapter::GetAdapterDisplayMode(GfxDisplayMode& mode) {
    mode = desktop;
    return GFX_OK;
}

GfxResult GlAdapter::GetDeviceCaps(GfxCaps& value) {
    value = caps;
    return GFX_OK;
}

uint32_t GlAdapter::GetAdapterModeCount(GfxFormat format) {
    return format == GFX_FMT_A8R8G8B8 || format == GFX_FMT_X8R8G8B8 ? uint32_t(modes.size()) : 0;
}

GfxResult GlAdapter::EnumAdapterModes(GfxFormat format, uint32_t index, GfxDisplayMode& mode) {
    // A format without modes has a count of 0, so this one test refuses both a wrong format and an
    // index past the end.
    if (index >= GetAdapterModeCount(format)) {
        return GFX_ERR_INVALID_CALL;
    }
    mode = modes[index];
    // The stored modes carry no format or rate, so both are filled into the caller's copy.
    mode.format = format;
    mode.refreshRate = desktop.refreshRate;
    return GFX_OK;
}

GfxResult GlAdapter::CreateDevice(void* focusWindow, uint32_t flags, GfxPresentParameters& parameters,
                                  GfxDevice** device) {
    (void)focusWindow;
    (void)flags;
    if (device == nullptr || parameters.deviceWindow == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    *device = nullptr;
    // Only the two 32-bit colour formats pass; A8 gives 1, and depth formats or UNKNOWN give 0.
    if (GfxBytesPerTexel(parameters.backBufferFormat) != 4) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    GlDevice* made = GlDevice::Create(parameters.deviceWindow, parameters, caps, probeContext);
    // Cleared before DropProbe, which would otherwise delete the context the new device is using.
    // The probe window goes only after the device was made, so a GL window exists throughout.
    probeContext = nullptr;  // the device's now, or deleted
    DropProbe();
    if (made == nullptr) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    *device = made;
    return GFX_OK;
}

void* GlAdapter::CreateWindow(const char* title, int x, int y, int width, int height, bool fullScreen) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullScreen) {
        // On a desktop smaller than the display (QUILLIMET_DESKTOP), full screen is a borderless
        // window of the desktop's size at the display's corner. SDL's full-screen window would count
        // as the display's size while the window system may keep the size asked for, and the frame
        // would be drawn for the one into the other. A larger desktop keeps the display's full screen,
        // into which the frame is scaled.
        SDL_DisplayMode display{};
        // True when the desktop fits in the display and differs from it in at least one dimension.
        // On a 1920 x 1080 display, 1280 x 720 is smaller, while 1920 x 1080 and 2560 x 720 are
        // not.
        const bool smaller = SDL_GetDesktopDisplayMode(0, &display) == 0 &&
                             desktop.width <= uint32_t(std::max(display.w, 1)) &&
                             desktop.height <= uint32_t(std::max(display.h, 1)) &&
                             (desktop.width != uint32_t(display.w) || desktop.height != uint32_t(display.h));
        if (smaller) {
            flags |= SDL_WINDOW_BORDERLESS;
            x = 0;
            y = 0;
            width = int(desktop.width);
            height = int(desktop.height);
        } else {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
    }
    // Sizes below 1 are raised to 1, and a failed creation returns null to the caller.
    return SDL_CreateWindow(title != nullptr ? title : "", x, y, std::max(width, 1), std::max(height, 1),
                            flags);
}

bool GlAdapter::DestroyWindow(void* window) {
    if (window == nullptr) {
        return false;
    }
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    return true;
}

void GlAdapter::ShowWindow(void* window) {
    SDL_ShowWindow(static_cast<SDL_Window*>(window));
}

void GlAdapter::FocusWindow(void* window) {
    if (!IsHeadless()) {
        SDL_RaiseWindow(static_cast<SDL_Window*>(window));
    }
}

bool GlAdapter::GetWindowPosition(void* window, int& x, int& y) {
    SDL_GetWindowPosition(static_cast<SDL_Window*>(window), &x, &y);
    return true;
}

bool GlAdapter::MoveWindow(void* window, int x, int y, int width, int height) {
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    // SDL rejects a window size of 0 or less, so each dimension is raised to at least 1.
    SDL_SetWindowSize(sdlWindow, std::max(width, 1), std::max(height, 1));
    SDL_SetWindowPosition(sdlWindow, x, y);
    return true;
}

}  // namespace plat
