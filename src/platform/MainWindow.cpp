// MainWindow: state queries and show/raise on the registered SDL window.
#include "platform/MainWindow.h"

#include <SDL.h>
#include <atomic>
#include <mutex>

#include "platform/Environment.h"

namespace plat {

namespace {

// Keeps the registered window pointer and answers state queries from it: a forced test state wins,
// then the fixed answers for a headless or windowless run, then SDL's flags. The pointer and
// forced state are atomics and the back-buffer view sits behind a mutex, while the leave flag and
// cursor count have no protection and must stay on one thread.
std::atomic<SDL_Window*> gMainWindow{nullptr};  // owned by the renderer
std::atomic<bool> gStateForced{false};          // test state below in force
std::atomic<bool> gForcedMinimized{false};
std::atomic<bool> gForcedForeground{true};
bool gLeaveArmed = false;  // main thread only, like the pump
int gCursorCount = 0;

struct BackBufferView {
    int backWidth = 0, backHeight = 0, x = 0, y = 0, width = 0, height = 0;
};
std::mutex gViewMutex;  // guards gView
BackBufferView gView;

// Loads the pointer afresh, so a window unregistered after the caller's own check gives 0 flags
// instead of a null passed to SDL.
Uint32 GetWindowFlags() {
    SDL_Window* window = gMainWindow.load();
    return window != nullptr ? SDL_GetWindowFlags(window) : 0;
}

}  // namespace

void SetMainWindow(void* sdlWindow) {
    if (sdlWindow != nullptr) {
        // Checked by SDL when the event arrives, so setting it now is in time.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    }
    gMainWindow.store(static_cast<SDL_Window*>(sdlWindow));
}

void* GetMainWindow() {
    return gMainWindow.load();
}

bool IsWindowMinimized() {
    if (gStateForced.load()) {
        return gForcedMinimized.load();
    }
    if (IsHeadless() || gMainWindow.load() == nullptr) {
        return false;
    }
    return (GetWindowFlags() & SDL_WINDOW_MINIMIZED) != 0;
}

bool IsWindowForeground() {
    if (gStateForced.load()) {
        return gForcedForeground.load();
    }
    if (IsHeadless() || gMainWindow.load() == nullptr) {
        return true;
    }
    return (GetWindowFlags() & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void ShowMainWindow() {
    if (SDL_Window* window = gMainWindow.load()) {
        SDL_ShowWindow(window);
    }
}

void HideMainWindow() {
    if (SDL_Window* window = gMainWindow.load()) {
        SDL_HideWindow(window);
    }
}

void RaiseMainWindow() {
    if (SDL_Window* window = gMainWindow.load()) {
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) {
            SDL_RestoreWindow(window);
        }
        SDL_RaiseWindow(window);
    }
}

void SetBackBufferView(int backWidth, int backHeight, int x, int y, int width, int height) {
    std::lock_guard<std::mutex> lock(gViewMutex);
    gView = BackBufferView{backWidth, backHeight, x, y, width, height};
}

void MapToBackBuffer(int& x, int& y) {
    BackBufferView view;
    {
        // The copy keeps all six values from the same SetBackBufferView call.
        std::lock_guard<std::mutex> lock(gViewMutex);
        view = gView;
    }
    if (view.width <= 0 || view.height <= 0 || view.backWidth <= 0 || view.backHeight <= 0) {
        return;
    }
    // The 64-bit product cannot overflow int. With x = 100, width = 800 and backWidth = 1600,
    // position 500 becomes 800; position 50, left of the rectangle, becomes -100, as nothing is
    // clamped here.
    x = int((int64_t(x) - view.x) * view.backWidth / view.width);
    y = int((int64_t(y) - view.y) * view.backHeight / view.height);
}

bool TrackMouseLeave() {
    gLeaveArmed = true;
    return true;
}

bool TakeMouseLeave() {
    bool armed = gLeaveArmed;
    gLeaveArmed = false;
    return armed;
}

int ShowCursor(bool show) {
    // SDL's cursor is a plain on/off switch, so nesting is counted here: two hides from 0 give -2,
    // and only the second show brings the pointer back. The count also moves before video is
    // initialised.
    gCursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(gCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    return gCursorCount;
}

void SetWindowStateForTesting(bool minimized, bool foreground) {
    gForcedMinimized.store(minimized);
    gForcedForeground.store(foreground);
    // Stored last, so a query that sees the first forcing also sees its two values.
    gStateForced.store(true);
}

void ClearWindowStateForTesting() {
    gStateForced.store(false);
}

}  // namespace plat
