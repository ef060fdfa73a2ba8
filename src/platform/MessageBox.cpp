// MessageBox: the program's message boxes: an SDL box with a display, else a stderr line; a hook for
// tests.
#include "platform/MessageBox.h"

#include <SDL.h>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <unistd.h>

#include "platform/Environment.h"

namespace plat {

namespace {

std::mutex gMessageBoxLock;  // guards gMessageBoxHook
MessageBoxHook gMessageBoxHook;
std::atomic<int> gMessageBoxCount{0};
std::mutex gSdlBoxLock;  // one SDL box at a time, whichever thread shows it

// A modal SDL box without owner window; false when SDL cannot show one here.
bool ShowSdlMessageBox(const char* text, const char* caption) {
    std::lock_guard<std::mutex> lock(gSdlBoxLock);
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0;
}

}  // namespace

void ShowMessageBox(const char* text, const char* caption) {
    if (text == nullptr) {
        text = "";
    }
    if (caption == nullptr) {
        caption = "";
    }
    gMessageBoxCount.fetch_add(1);
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(gMessageBoxLock);
        hook = gMessageBoxHook;
    }
    if (hook) {
        hook(text, caption);
        return;
    }
    if (!IsHeadless() && ShowSdlMessageBox(text, caption)) {
        return;
    }
    // One write for the whole line, so lines from the two threads never interleave.
    std::string line = caption;
    if (!line.empty()) {
        line += ": ";
    }
    line += text;
    line += '\n';
    const char* at = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, at, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        at += written;
        left -= static_cast<size_t>(written);
    }
}

void SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(gMessageBoxLock);
    gMessageBoxHook = std::move(hook);
}

int GetMessageBoxCount() {
    return gMessageBoxCount.load();
}

}  // namespace plat
