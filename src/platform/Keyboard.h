// Keyboard: the system keyboard in place of a DirectInput device. Its state is 256 bytes in PC
// scan-code numbering, 0x80 for a held key; the state follows the key events the message pump has
// translated (so injected test events count as real presses). Besides the state, an acquired
// keyboard keeps the presses and releases since its last buffered read, in order, so that a key
// pressed and released between two reads is still seen. The other set-up calls exist so the engine
// reads like a DirectInput client; they change nothing. Main thread only.
#pragma once

#include <cstdint>
#include <deque>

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

// One buffered key event: a key going down or coming up (repeats of a held key are not events).
struct KeyEvent {
    uint8_t code = 0;  // scan code
    bool down = false;
};

class Keyboard {
public:
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Set-up: the standard keyboard format, the window and its flags (nothing depends on these),
    // and how many events the buffer holds between two reads (0, the start, buffers none; at most
    // MAX_BUFFER).
    static constexpr int MAX_BUFFER = 1024;
    bool SetDataFormat() { return true; }
    bool SetCooperativeLevel(void* window, unsigned flags);
    bool SetBufferSize(int events);

    bool Acquire();
    void Unacquire();
    bool IsAcquired() const { return acquired; }

    // Fills all 256 bytes: KEY_HELD for each key held, 0 for the others. All 0 (and false) while
    // not acquired or while the window lacks the input focus (headless runs always have it).
    bool GetState(uint8_t (&state)[KEY_STATE_SIZE]) const;

    // Moves up to capacity buffered events, oldest first, into events and returns how many. The
    // buffer fills while the keyboard is acquired and the window has the focus; events past its
    // size are dropped and lost is set (the state still tells which keys are held). Losing the
    // acquisition or the focus empties it.
    int GetDeviceData(KeyEvent* events, int capacity, bool& lost);

    // The pump's side: an event for the buffer (kept only while acquired and focused), and the
    // buffer emptied.
    void Buffer(const KeyEvent& event);
    void DropBuffered();

    // Unacquires and frees the keyboard (it must come from CreateKeyboard).
    void Release();

private:
    bool acquired = false;
    int bufferSize = 0;
    bool overflowed = false;        // events were dropped since the last read
    std::deque<KeyEvent> buffered;  // oldest first
};

// A new, unacquired keyboard; free it with Release.
Keyboard* CreateKeyboard();

// The scan code of an SDL scancode; 0 for keys without one.
int ScanCodeFromScancode(int sdlScancode);

// Called by the message pump: a translated key event, and the input focus lost (every key
// counts as released then, since their releases go elsewhere, and the buffers are emptied).
void NoteKeyEvent(int sdlScancode, bool down);
void ReleaseAllKeys();

}  // namespace plat
