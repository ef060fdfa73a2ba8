// Keyboard: the system keyboard in place of a DirectInput device. Its state is 256 bytes in PC
// scan-code numbering, 0x80 for a held key; the state follows the key events the message pump has
// translated (so injected test events count as real presses). The set-up calls exist so the engine
// reads like a DirectInput client; they change nothing. Main thread only.
#pragma once

#include <cstdint>

namespace plat {

constexpr int KEY_STATE_SIZE = 256;  // bytes of GetState
constexpr uint8_t KEY_HELD = 0x80;   // a held key's byte

// Codes the engine and the game name.
constexpr int SCAN_ESCAPE = 1;
constexpr int SCAN_BACKSPACE = 14;
constexpr int SCAN_RETURN = 28;
constexpr int SCAN_LSHIFT = 42;
constexpr int SCAN_RSHIFT = 54;
constexpr int SCAN_SPACE = 57;
constexpr int SCAN_DELETE = 211;

// Cooperative-level flags; accepted and ignored.
constexpr unsigned COOP_EXCLUSIVE = 1;
constexpr unsigned COOP_NONEXCLUSIVE = 2;
constexpr unsigned COOP_FOREGROUND = 4;
constexpr unsigned COOP_BACKGROUND = 8;

class Keyboard {
public:
    // Set-up: the standard keyboard format, the window and its flags, the event buffer size.
    // Nothing depends on them; only the immediate state is read.
    bool SetDataFormat() { return true; }
    bool SetCooperativeLevel(void* window, unsigned flags);
    bool SetBufferSize(int events);

    bool Acquire();
    void Unacquire();
    bool IsAcquired() const { return acquired; }

    // Fills all 256 bytes: KEY_HELD for each key held, 0 for the others. All 0 (and false) while
    // not acquired or while the window lacks the input focus (headless runs always have it).
    bool GetState(uint8_t (&state)[KEY_STATE_SIZE]) const;

    // Unacquires and frees the keyboard (it must come from CreateKeyboard).
    void Release();

private:
    bool acquired = false;
};

// A new, unacquired keyboard; free it with Release.
Keyboard* CreateKeyboard();

// The scan code of an SDL scancode; 0 for keys without one.
int ScanCodeFromScancode(int sdlScancode);

// Called by the message pump: a translated key event, and the input focus lost (every key
// counts as released then, since their releases go elsewhere).
void NoteKeyEvent(int sdlScancode, bool down);
void ReleaseAllKeys();

}  // namespace plat
