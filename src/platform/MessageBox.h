// MessageBox: the program's modal notices ("Fatal Error!" and the like). With a display it is an SDL
// message box that waits for its OK button; in a headless run, or when SDL cannot show a box, it is
// one line on stderr, "<caption>: <text>", and never blocks.
#pragma once

#include <functional>

namespace plat {

using MessageBoxHook = std::function<void(const char* text, const char* caption)>;

// Shows the box; may be called from either thread. Null text or caption counts as empty.
void ShowMessageBox(const char* text, const char* caption);

// While a hook is set it receives every box in place of the stderr line (tests capture boxes
// this way); an empty hook restores the default.
void SetMessageBoxHook(MessageBoxHook hook);

// Boxes shown since the start of the process, hooked or not.
int GetMessageBoxCount();

}  // namespace plat
