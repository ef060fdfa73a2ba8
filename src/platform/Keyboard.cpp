// Keyboard: the scan-code table and the held-key table the pump keeps.
#include "platform/Keyboard.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/MainWindow.h"

namespace plat {

namespace {

// Translates SDL scancodes to PC scan codes and tracks which keys are down. NoteKeyEvent looks up
// the code, offers each change to every live Keyboard's buffer, then records it in one held table
// that all keyboards share. GetState reads that shared table, while GetDeviceData drains the
// keyboard's own buffer. Both give data only while the keyboard is acquired and the window is in
// the foreground. Nothing here is locked, so all calls belong on one thread.
struct ScanCode {
    SDL_Scancode sdl;
    uint8_t code;
};

// No entry may use code 0, which stands for "no scan code" in the lookup; keys not listed are
// ignored by NoteKeyEvent.
constexpr ScanCode SCAN_CODES[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

// Indexed by SDL scancode; 0 where a key has no scan code.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> BuildTable() {
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (const ScanCode& entry : SCAN_CODES) {
        table[entry.sdl] = entry.code;
    }
    return table;
}

// Built at compile time, so an entry whose index fell outside the array would stop the build.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> TABLE = BuildTable();

bool gHeld[KEY_STATE_SIZE] = {};    // by scan code, as the translated events left them
std::vector<Keyboard*> gKeyboards;  // every live keyboard; not owned

}  // namespace

// Registered from birth, but Buffer discards events until Acquire is called.
Keyboard::Keyboard() {
    gKeyboards.push_back(this);
}

// NoteKeyEvent and ReleaseAllKeys call through the listed pointers, so a destroyed keyboard must
// not stay in the list.
Keyboard::~Keyboard() {
    gKeyboards.erase(std::remove(gKeyboards.begin(), gKeyboards.end(), this), gKeyboards.end());
}

bool Keyboard::SetCooperativeLevel(void* window, unsigned flags) {
    (void)window;
    (void)flags;
    return true;
}

// A size outside 0 to MAX_BUFFER is refused and the old size stays.
bool Keyboard::SetBufferSize(int events) {
    if (events < 0 || events > MAX_BUFFER) {
        return false;
    }
    bufferSize = events;
    // Shrinking drops the newest events: going from five buffered events to size 3 keeps the
    // oldest three, and the next read reports the loss.
    while (static_cast<int>(buffered.size()) > bufferSize) {
        buffered.pop_back();
        overflowed = true;
    }
    return true;
}

bool Keyboard::Acquire() {
    acquired = true;
    return true;
}

void Keyboard::Unacquire() {
    acquired = false;
    DropBuffered();
}

// Clears the loss flag as well, so emptying the buffer on purpose is not reported as lost events.
void Keyboard::DropBuffered() {
    buffered.clear();
    overflowed = false;
}

// Without acquisition or focus the buffer is emptied here too, so events from before a focus
// change are not delivered after it.
int Keyboard::GetDeviceData(KeyEvent* events, int capacity, bool& lost) {
    lost = false;
    if (!acquired || !IsWindowForeground()) {
        DropBuffered();
        return 0;
    }
    int count = 0;
    while (count < capacity && !buffered.empty()) {
        events[count++] = buffered.front();
        buffered.pop_front();
    }
    // The loss is reported once, by the first read after it, even when capacity left older events
    // in the buffer.
    lost = overflowed;
    overflowed = false;
    return count;
}

void Keyboard::Buffer(const KeyEvent& event) {
    if (!acquired || !IsWindowForeground()) {
        return;
    }
    // A full buffer refuses the new event and keeps the older ones in unbroken order. With the
    // starting size of 0 every event ends here, so a read returns no events but sets lost.
    if (static_cast<int>(buffered.size()) >= bufferSize) {
        overflowed = true;
        return;
    }
    buffered.push_back(event);
}

bool Keyboard::GetState(uint8_t (&state)[KEY_STATE_SIZE]) const {
    // Cleared before the check, so a caller that ignores a false result sees no key held. The
    // parameter is a reference to an array, so sizeof gives the full 256 bytes.
    std::memset(state, 0, sizeof(state));
    if (!acquired || !IsWindowForeground()) {
        return false;
    }
    for (int code = 0; code < KEY_STATE_SIZE; code++) {
        if (gHeld[code]) {
            state[code] = KEY_HELD;
        }
    }
    return true;
}

// The object deletes itself, so it must come from new and must not be touched afterwards; the
// destructor takes it off the list.
void Keyboard::Release() {
    Unacquire();
    delete this;
}

Keyboard* CreateKeyboard() {
    return new Keyboard();
}

int ScanCodeFromScancode(int sdlScancode) {
    // Tested before the cast, which would turn a negative value into a huge index.
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    return TABLE[static_cast<size_t>(sdlScancode)];
}

void NoteKeyEvent(int sdlScancode, bool down) {
    int code = ScanCodeFromScancode(sdlScancode);
    if (code == 0) {
        return;
    }
    // A repeat of a held key changes nothing and so makes no event. The same test drops a release
    // that arrives after ReleaseAllKeys has already cleared the key.
    if (gHeld[code] != down) {
        for (Keyboard* keyboard : gKeyboards) {
            keyboard->Buffer(KeyEvent{static_cast<uint8_t>(code), down});
        }
    }
    // Recorded whether or not a keyboard took the event, so one acquired later still finds the key
    // held in GetState.
    gHeld[code] = down;
}

// No release events are buffered: a client that reads only GetDeviceData is not told that its held
// keys came up and has to consult GetState.
void ReleaseAllKeys() {
    std::memset(gHeld, 0, sizeof(gHeld));
    for (Keyboard* keyboard : gKeyboards) {
        keyboard->DropBuffered();
    }
}

}  // namespace plat
