// TestInput: SDL events made as the devices would make them, and the scripted events of a run.
#include "platform/TestInput.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Environment.h"
#include "platform/MainWindow.h"

namespace plat {

namespace {

constexpr size_t TEXT_EVENT_BYTES = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;  // the NUL takes the last

constexpr int QUEUE_LIMIT = 65535;  // the most events SDL's queue holds

std::deque<InputEvent> gWaiting;  // scripted, not yet released; by frame, in file order within one
bool gFileChecked = false;        // QUILLIMET_INPUT was looked at
int gPointerX = 0;                // where the last injected move put the pointer
int gPointerY = 0;
Uint32 gConsoleEventType = 0;
ClickDriver* gClickDriver = nullptr;  // not owned
bool gClicking = false;               // a click line runs: the lines after it wait
uint32_t gClickFrame = UINT32_MAX;    // the frame of the click line's last step
// SDL's queue had no room for the next event: nothing is released, and the queue is not counted
// again, until the pump has drained it. Counting walks the whole queue, so counting it for every
// message of a flood would make the release quadratic.
bool gWaitingForRoom = false;
int gQueueCounts = 0;  // times the queue was counted, for tests

Uint32 MainWindowId() {
    auto* window = static_cast<SDL_Window*>(GetMainWindow());
    return window != nullptr ? SDL_GetWindowID(window) : 0;
}

bool Push(SDL_Event& event) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return false;
    }
    event.common.timestamp = SDL_GetTicks();
    return SDL_PushEvent(&event) == 1;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

void LoadFromEnvironment() {
    std::string path = GetEnv("QUILLIMET_INPUT");
    if (path.empty()) {
        return;
    }
    if (!IsHeadless()) {
        std::fprintf(stderr, "QUILLIMET_INPUT: ignored; only headless runs read it\n");
        return;
    }
    LoadInputFile(path.c_str());
}

// How many SDL events the event takes at most: text is cut into pieces of at least 28 bytes
// (a piece gives back at most three bytes of a character it would split), all else is one event.
int EventsNeeded(const InputEvent& event) {
    if (event.kind != InputEvent::Kind::TEXT) {
        return 1;
    }
    const size_t pieces = event.text.size() / (TEXT_EVENT_BYTES - 3) + 1;
    return pieces < size_t(QUEUE_LIMIT) ? int(pieces) : QUEUE_LIMIT;
}

int QueuedEvents() {
    ++gQueueCounts;
    const int count = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    return count > 0 ? count : 0;
}

}  // namespace

bool InjectScancode(int sdlScancode, bool down) {
    if (sdlScancode <= SDL_SCANCODE_UNKNOWN || sdlScancode >= SDL_NUM_SCANCODES) {
        return false;
    }
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = MainWindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    return Push(event);
}

bool InjectKey(const char* name, bool down) {
    return name != nullptr && InjectScancode(SDL_GetScancodeFromName(name), down);
}

bool InjectText(const std::string& utf8) {
    size_t at = 0;
    while (at < utf8.size()) {
        size_t size = std::min(TEXT_EVENT_BYTES, utf8.size() - at);
        // Step back to the start of a character cut in two, unless the run is all continuations.
        size_t cut = size;
        while (at + cut < utf8.size() && cut > 0 &&
               IsContinuation(static_cast<unsigned char>(utf8[at + cut]))) {
            cut--;
        }
        if (cut > 0) {
            size = cut;
        }
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = MainWindowId();
        utf8.copy(event.text.text, size, at);
        if (!Push(event)) {
            return false;
        }
        at += size;
    }
    return true;
}

bool InjectMouseMove(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = MainWindowId();
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = x - gPointerX;
    event.motion.yrel = y - gPointerY;
    gPointerX = x;
    gPointerY = y;
    return Push(event);
}

bool InjectMouseButton(int button, bool down) {
    static constexpr Uint8 BUTTONS[] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT};
    if (button < 0 || button > 2) {
        return false;
    }
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = MainWindowId();
    event.button.button = BUTTONS[button];
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = gPointerX;
    event.button.y = gPointerY;
    return Push(event);
}

bool InjectMouseWheel(int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = MainWindowId();
    event.wheel.y = notches;
    event.wheel.preciseY = static_cast<float>(notches);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = gPointerX;
    event.wheel.mouseY = gPointerY;
    return Push(event);
}

bool InjectMouseLeave() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = MainWindowId();
    event.window.event = SDL_WINDOWEVENT_LEAVE;
    return Push(event);
}

bool InjectConsoleRequest() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return false;
    }
    if (gConsoleEventType == 0) {
        Uint32 type = SDL_RegisterEvents(1);
        if (type == static_cast<Uint32>(-1)) {
            return false;
        }
        gConsoleEventType = type;
    }
    SDL_Event event{};
    event.type = gConsoleEventType;
    return Push(event);
}

bool InjectEvent(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::KEYDOWN:
        case InputEvent::Kind::KEYUP:
            return InjectScancode(event.scancode, event.kind == InputEvent::Kind::KEYDOWN);
        case InputEvent::Kind::TEXT:
            return InjectText(event.text);
        case InputEvent::Kind::MOVE:
            return InjectMouseMove(event.x, event.y);
        case InputEvent::Kind::BUTTONDOWN:
        case InputEvent::Kind::BUTTONUP:
            return InjectMouseButton(event.button, event.kind == InputEvent::Kind::BUTTONDOWN);
        case InputEvent::Kind::WHEEL:
            return InjectMouseWheel(event.notches);
        case InputEvent::Kind::LEAVE:
            return InjectMouseLeave();
        case InputEvent::Kind::CONSOLE:
            return InjectConsoleRequest();
        case InputEvent::Kind::CLICK:
        case InputEvent::Kind::PRESS:
            if (gClickDriver == nullptr) {
                std::fprintf(stderr, "QUILLIMET_INPUT: %s '%s' skipped, nothing drives clicks\n",
                             event.kind == InputEvent::Kind::PRESS ? "press" : "click", event.text.c_str());
                return false;
            }
            gClickDriver->Begin(event);
            gClicking = gClickDriver->Step();
            return true;
    }
    return false;
}

void SetClickDriver(ClickDriver* driver) {
    gClickDriver = driver;
    gClicking = false;
    gClickFrame = UINT32_MAX;
}

ClickDriver* GetClickDriver() {
    return gClickDriver;
}

void SetInputScript(std::vector<InputEvent> events) {
    // By frame; lines of one frame keep their order.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    gWaiting.assign(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    gFileChecked = true;  // a script set in-process takes the file's place
}

bool LoadInputFile(const char* path) {
    std::error_code error;
    std::ifstream in;
    if (std::filesystem::is_regular_file(path, error)) {
        in.open(path, std::ios::binary);
    }
    std::string bytes;
    if (in) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!in.is_open() || in.bad()) {
        std::fprintf(stderr, "QUILLIMET_INPUT: cannot read '%s'\n", path);
        return false;
    }
    InputScript script = ParseInputScript(bytes);
    for (const InputScriptError& bad : script.errors) {
        std::fprintf(stderr, "QUILLIMET_INPUT: '%s' line %d skipped, cannot read: ", path, bad.line);
        std::fwrite(bad.text.data(), 1, bad.text.size(), stderr);
        std::fputc('\n', stderr);
    }
    for (size_t i = 1; i < script.events.size(); i++) {
        const InputEvent& event = script.events[i];
        const InputEvent& before = script.events[i - 1];
        if (event.frame < before.frame) {
            std::fprintf(stderr,
                         "QUILLIMET_INPUT: '%s' line %d: frame %u comes after frame %u of line %d; it is "
                         "released at its own frame\n",
                         path, event.line, unsigned(event.frame), unsigned(before.frame), before.line);
        }
    }
    SetInputScript(std::move(script.events));
    return true;
}

void ReleaseInput(uint32_t framesReported) {
    if (!gFileChecked) {
        gFileChecked = true;
        LoadFromEnvironment();
    }
    if (gClicking) {
        // A click line steps once a frame: the pointer it moves comes back as a message within this
        // frame, and the world hovers by it only in the next.
        if (framesReported == gClickFrame) {
            return;
        }
        gClickFrame = framesReported;
        gClicking = gClickDriver != nullptr && gClickDriver->Step();
        if (gClicking) {
            return;
        }
    }
    if (gWaitingForRoom || gWaiting.empty() || gWaiting.front().frame > framesReported) {
        return;
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0 && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        return;  // tried again at the next call
    }
    // What SDL's queue has no room for waits for the next release; the pump drains the queue
    // between them. An event larger than the whole queue goes when the queue is empty.
    int queued = QueuedEvents();
    while (!gWaiting.empty() && gWaiting.front().frame <= framesReported && !gClicking) {
        const int needed = EventsNeeded(gWaiting.front());
        if (queued > 0 && queued + needed > QUEUE_LIMIT) {
            gWaitingForRoom = true;
            return;
        }
        InjectEvent(gWaiting.front());
        gWaiting.pop_front();
        queued += needed;
        if (gClicking) {
            gClickFrame = framesReported;  // a click line's first step was this frame's
        }
    }
}

bool InputWaitsForRoom() {
    return gWaitingForRoom;
}

void InputQueueDrained() {
    gWaitingForRoom = false;
}

int GetQueueCountsForTesting() {
    return gQueueCounts;
}

void ClearInput() {
    gWaiting.clear();
    gWaitingForRoom = false;
    gClicking = false;
    gClickFrame = UINT32_MAX;
    gFileChecked = false;
    gPointerX = 0;
    gPointerY = 0;
}

uint32_t GetConsoleEventType() {
    return gConsoleEventType;
}

}  // namespace plat
