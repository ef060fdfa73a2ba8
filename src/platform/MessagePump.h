// MessagePump: the process's message queue in place of the window system's. One call hands out
// one message, drawn in this order from: messages already translated, SDL events (only once SDL's
// event system is initialised; the renderer does that), the editor link, the instance socket and,
// last, a posted quit; a quit signal (QuitSignals.h) goes before all of them as a CLOSE. The
// messages are named after the window messages the engine handles.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

enum class MessageType {
    NONE,                // never handed out; a fresh Message
    ACTIVATE,            // the window gained (x = 1) or lost (x = 0) the input focus
    CLOSE,               // the user asked to close the main window; it stays open
    QUERYOPEN,           // come forward: another start of the program asked for it
    COPYDATA,            // data: one script line from the editor (no NUL in it)
    CHAR,                // character: one 8-bit character typed
    SYSCOMMAND_RESTORE,  // the window was restored or maximised
    MOUSEMOVE,           // x, y: client position in pixels
    LBUTTONDOWN,         // button 0; x, y as for MOUSEMOVE
    LBUTTONUP,
    MBUTTONDOWN,  // button 1
    MBUTTONUP,
    RBUTTONDOWN,  // button 2
    RBUTTONUP,
    MOUSEWHEEL,   // wheel: signed delta, 120 per notch, positive turned away from the user
    MOUSELEAVE,   // the pointer left the window (reported once per TrackMouseLeave)
    OPENCONSOLE,  // test input asked for the console to be opened
    QUIT,         // exitCode: from PostQuitMessage, 0 for a quit requested by the system
};

struct Message {
    MessageType type = MessageType::NONE;
    int x = 0;              // pixels from the client area's left (ACTIVATE: 1 gained, 0 lost)
    int y = 0;              // pixels from the client area's top
    int button = 0;         // 0 left, 1 middle, 2 right
    int wheel = 0;          // 120 per notch, within -32768 .. 32767
    uint8_t character = 0;  // CHAR: 8-bit character (8, 9, 13 and 27 from their keys)
    int exitCode = 0;       // QUIT
    std::string data;       // COPYDATA: the line's bytes
};

// Takes the next message; false when none is pending (the engine then runs a frame; these empty
// reports are the frames test input counts, see TestInput.h). Key presses
// of Backspace, Tab, Return (and keypad Enter) and Escape give the characters 8, 9, 13 and 27;
// typed text arrives as UTF-8 and becomes one CHAR per character up to U+00FF, others dropped.
// Key presses and releases also set the keyboard's state (Keyboard.h); losing the input focus
// releases every key. Positions are clamped to 16 bits.
bool PeekMessage(Message& out);

// Queues a QUIT with this exit code, handed out once everything else pending has been.
void PostQuitMessage(int exitCode);

// Seconds since SDL last handed over an event of the user's (a key, text, the pointer, the wheel,
// the window), or since the first call when none came yet; what SetInputIdleForTesting set, while
// set (a negative value clears it).
double SecondsSinceInput();
void SetInputIdleForTesting(double seconds);

// Waits until SDL has an event queued or the seconds pass, leaving the event queued; false without
// SDL's event system (nothing waited) or when the time ran out.
bool WaitForEvent(double seconds);

// Drops translated messages, a posted quit, an armed leave, held keys and waiting test input, and counts
// frames from 0 again (tests start from an empty queue).
void ClearMessages();

}  // namespace plat
