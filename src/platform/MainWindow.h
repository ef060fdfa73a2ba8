// MainWindow: the one main window of the process as the engine sees it. The renderer creates the
// SDL window and registers it here; until then (and in runs without a window) the queries answer
// as for a visible window in the foreground, so frames run with their real time.
#pragma once

namespace plat {

// Registers the SDL_Window* the renderer made (null when it is destroyed). While a window is
// registered, closing it gives a CLOSE message and not QUIT, so the engine decides when to end, and
// a held button does not capture the mouse (the pointer can leave the window).
void SetMainWindow(void* sdlWindow);
void* GetMainWindow();  // null until registered

// Headless runs: not minimised and in the foreground whatever the window says.
bool IsWindowMinimized();
bool IsWindowForeground();  // the window has the input focus

// Nothing without a window. Raise also restores a minimised window, then asks for the focus.
void ShowMainWindow();
void HideMainWindow();
void RaiseMainWindow();

// Where the back buffer is shown: its size and the rectangle of the window (in window coordinates)
// it fills. The device sets it at each present; mouse positions map back through it.
void SetBackBufferView(int backWidth, int backHeight, int x, int y, int width, int height);
// A window position as back-buffer pixels (unchanged until a view is set).
void MapToBackBuffer(int& x, int& y);
// Arms the report of the pointer leaving the window: the next leave gives one MOUSELEAVE message and
// disarms it (leaves while disarmed give none). True when armed.
bool TrackMouseLeave();
bool TakeMouseLeave();  // the pump: true, and disarmed, when a leave is to be reported

// The system pointer's display count, as the window system keeps it: it starts at 0, each call
// adds 1 (show) or takes 1 away, and the pointer is shown while the count is 0 or more. Returns the
// new count.
int ShowCursor(bool show);

// Tests: while set, the two queries answer these values whatever the run or the window.
void SetWindowStateForTesting(bool minimized, bool foreground);
void ClearWindowStateForTesting();

}  // namespace plat
