// MessagePump: translates SDL events and the two sockets' traffic into the engine's messages.
#include "platform/MessagePump.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/Clock.h"
#include "platform/EditorLink.h"
#include "platform/InstanceLock.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/QuitSignals.h"
#include "platform/TestInput.h"

namespace plat {

namespace {

constexpr int WHEEL_NOTCH = 120;

int64_t gLastInput = 0;            // steady-clock nanoseconds of the user's last event; 0 none
double gInputIdleForTesting = -1;  // seconds; negative: the clock's
std::deque<Message> gQueue;        // translated, not yet handed out
std::optional<int> gPostedQuit;    // exit code of a pending PostQuitMessage
uint32_t gEmptyReports = 0;        // PeekMessage calls that found nothing: one per frame
bool gYieldAfterSignal = false;    // the next call reports nothing: a quit signal was handed out

// One more frame for the input file, unless the test timing is held.
void CountFrame() {
    if (!IsTestTimingHeld()) {
        gEmptyReports++;
    }
}

// Client positions travel as 16-bit words, as in the window system's mouse messages.
int ClampToWord(int value) {
    return std::clamp<int>(value, INT16_MIN, INT16_MAX);
}

void Push(MessageType type, int x = 0, int y = 0) {
    Message message;
    message.type = type;
    message.x = ClampToWord(x);
    message.y = ClampToWord(y);
    gQueue.push_back(std::move(message));
}

void PushChar(uint32_t character) {
    if (character > 0xFF) {
        return;  // no 8-bit form
    }
    Message message;
    message.type = MessageType::CHAR;
    message.character = static_cast<uint8_t>(character);
    gQueue.push_back(std::move(message));
}

// One CHAR per decoded character; bytes that start no valid sequence are skipped.
void PushText(const char* text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    while (*at != 0) {
        unsigned char lead = *at;
        int follow = lead < 0x80                    ? 0
                     : lead >= 0xC2 && lead <= 0xDF ? 1
                     : lead >= 0xE0 && lead <= 0xEF ? 2
                     : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                    : -1;
        if (follow < 0) {
            at++;
            continue;
        }
        uint32_t character = follow == 0 ? lead : lead & (0x3F >> follow);
        int taken = 1;
        while (taken <= follow && (at[taken] & 0xC0) == 0x80) {
            character = (character << 6) | (at[taken] & 0x3F);
            taken++;
        }
        if (taken <= follow) {
            at++;  // cut short: skip the lead byte and read on from the next one
            continue;
        }
        PushChar(character);
        at += taken;
    }
}

void PushButton(const SDL_MouseButtonEvent& event, bool down) {
    MessageType type;
    int button;
    switch (event.button) {
        case SDL_BUTTON_LEFT:
            type = down ? MessageType::LBUTTONDOWN : MessageType::LBUTTONUP;
            button = 0;
            break;
        case SDL_BUTTON_MIDDLE:
            type = down ? MessageType::MBUTTONDOWN : MessageType::MBUTTONUP;
            button = 1;
            break;
        case SDL_BUTTON_RIGHT:
            type = down ? MessageType::RBUTTONDOWN : MessageType::RBUTTONUP;
            button = 2;
            break;
        default:
            return;
    }
    int x = event.x, y = event.y;
    MapToBackBuffer(x, y);
    Push(type, x, y);
    gQueue.back().button = button;
}

void PushWheel(const SDL_MouseWheelEvent& event) {
    float notches = event.preciseY != 0.0f ? event.preciseY : static_cast<float>(event.y);
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) {
        notches = -notches;
    }
    long delta = std::lround(static_cast<double>(notches) * WHEEL_NOTCH);
    if (delta == 0) {
        return;
    }
    Push(MessageType::MOUSEWHEEL);
    gQueue.back().wheel = static_cast<int>(std::clamp<long>(delta, INT16_MIN, INT16_MAX));
}

// Text input leaves out control characters; these keys type them (repeats included). The key or,
// where SDL has no keymap yet, the physical key decides.
uint8_t ControlCharacter(const SDL_Keysym& key) {
    if (key.sym == SDLK_BACKSPACE || key.scancode == SDL_SCANCODE_BACKSPACE) {
        return 8;
    }
    if (key.sym == SDLK_TAB || key.scancode == SDL_SCANCODE_TAB) {
        return 9;
    }
    if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER || key.scancode == SDL_SCANCODE_RETURN ||
        key.scancode == SDL_SCANCODE_KP_ENTER) {
        return 13;
    }
    if (key.sym == SDLK_ESCAPE || key.scancode == SDL_SCANCODE_ESCAPE) {
        return 27;
    }
    return 0;
}

// Whether the event is the user's: what ends a resting picture's idle frames.
bool IsUserEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return true;
        case SDL_WINDOWEVENT:
            return event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED ||
                   event.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                   event.window.event == SDL_WINDOWEVENT_ENTER;
        default:
            return false;
    }
}

void Translate(const SDL_Event& event) {
    if (IsUserEvent(event)) {
        gLastInput = SystemNanoseconds();
    }
    switch (event.type) {
        case SDL_QUIT:
            Push(MessageType::QUIT);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Push(MessageType::ACTIVATE, 1);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    ReleaseAllKeys();
                    Push(MessageType::ACTIVATE, 0);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    Push(MessageType::CLOSE);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    Push(MessageType::SYSCOMMAND_RESTORE);
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    // Only an armed leave is reported, once, as with the window system's tracking.
                    if (TakeMouseLeave()) {
                        Push(MessageType::MOUSELEAVE);
                    }
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            NoteKeyEvent(event.key.keysym.scancode, true);
            if (uint8_t control = ControlCharacter(event.key.keysym)) {
                PushChar(control);
            }
            break;
        case SDL_KEYUP:
            NoteKeyEvent(event.key.keysym.scancode, false);
            break;
        case SDL_TEXTINPUT:
            PushText(event.text.text);
            break;
        case SDL_MOUSEMOTION: {
            int x = event.motion.x, y = event.motion.y;
            MapToBackBuffer(x, y);
            Push(MessageType::MOUSEMOVE, x, y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            PushButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL:
            PushWheel(event.wheel);
            break;
        default:
            if (event.type != 0 && event.type == GetConsoleEventType()) {
                Push(MessageType::OPENCONSOLE);
            }
            break;
    }
}

bool PopQueued(Message& out) {
    if (gQueue.empty()) {
        return false;
    }
    out = std::move(gQueue.front());
    gQueue.pop_front();
    return true;
}

// Translates SDL's events until one gives a message; false once SDL's queue is empty.
bool PollSdl(Message& out) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        Translate(event);
        if (PopQueued(out)) {
            return true;
        }
    }
    return false;
}

}  // namespace

double SecondsSinceInput() {
    if (gInputIdleForTesting >= 0) {
        return gInputIdleForTesting;
    }
    const int64_t now = SystemNanoseconds();
    if (gLastInput == 0) {
        gLastInput = now;
    }
    return double(now - gLastInput) / 1e9;
}

void SetInputIdleForTesting(double seconds) {
    gInputIdleForTesting = seconds;
}

bool WaitForEvent(double seconds) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || !(seconds > 0.0)) {
        return false;
    }
    // A null event leaves the one that came in the queue.
    return SDL_WaitEventTimeout(nullptr, int(std::ceil(seconds * 1000.0))) != 0;
}

bool PeekMessage(Message& out) {
    out = Message();
    // A quit signal goes before everything queued, and the turn after it reports no message, so
    // that a frame runs and sees the quit even in a flood of input.
    if (TakeQuitSignal()) {
        out.type = MessageType::CLOSE;
        gYieldAfterSignal = true;
        return true;
    }
    if (gYieldAfterSignal) {
        gYieldAfterSignal = false;
        CountFrame();
        return false;
    }
    if (PopQueued(out)) {
        return true;
    }
    ReleaseInput(gEmptyReports);
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        if (PollSdl(out)) {
            return true;
        }
        // Drained: scripted input that waited for room goes in now.
        if (InputWaitsForRoom()) {
            InputQueueDrained();
            ReleaseInput(gEmptyReports);
            if (PollSdl(out)) {
                return true;
            }
        }
    }
    std::string line;
    if (GetEditorLink().Receive(line)) {
        out.type = MessageType::COPYDATA;
        out.data = std::move(line);
        return true;
    }
    if (GetSingleInstanceLock().PollActivation()) {
        out.type = MessageType::QUERYOPEN;
        return true;
    }
    if (gPostedQuit.has_value()) {
        out.type = MessageType::QUIT;
        out.exitCode = *gPostedQuit;
        gPostedQuit.reset();
        return true;
    }
    CountFrame();
    return false;
}

void PostQuitMessage(int exitCode) {
    gPostedQuit = exitCode;
}

void ClearMessages() {
    gQueue.clear();
    gPostedQuit.reset();
    gYieldAfterSignal = false;
    gEmptyReports = 0;
    TakeMouseLeave();
    ReleaseAllKeys();
    ClearInput();
}

}  // namespace plat
