// TestInput: input for tests, a backend beside the real keyboard and mouse. Each call pushes the SDL
// event a real device would give into SDL's queue, so it takes the real road: the message pump's
// translation (the characters 8, 9, 13 and 27 from their keys included), the key state, the window
// procedure and the interface. SDL's event system must be running; every call returns false when
// it is not or when SDL refuses the event.
//
// Headless runs of the program also read QUILLIMET_INPUT=<file> (see InputScript.h for its lines):
// the pump releases each event into SDL's queue once it has reported as many frames as the
// event's frame number (the first frame is 0, so frame-0 events come before the first frame), the
// lines of one frame in file order; what the queue has no room for waits for the next frame. Lines
// that cannot be read, and lines for a frame earlier than the line before them, are reported on
// stderr with their number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/InputScript.h"

namespace plat {

// Keys by SDL scancode, or by the name SDL_GetScancodeFromName reads ("Return", "Left Shift", "A").
// Key events type no text; InjectText does that.
bool InjectScancode(int sdlScancode, bool down);
bool InjectKey(const char* name, bool down);  // false for a name SDL does not know
// UTF-8 text, cut into SDL's text events (at most 31 bytes each) between characters.
bool InjectText(const std::string& utf8);
// The pointer to this client position in window pixels; buttons and the wheel act where it is.
bool InjectMouseMove(int x, int y);
bool InjectMouseButton(int button, bool down);  // 0 left, 1 middle, 2 right
bool InjectMouseWheel(int notches);             // positive turned away from the user
bool InjectMouseLeave();
// Asks for the console to be opened: the pump hands out an OPENCONSOLE message in its turn.
bool InjectConsoleRequest();
bool InjectEvent(const InputEvent& event);

// The game's driver of scripted clicks: Begin takes a click or press line when its frame has come,
// then Step runs once a frame, from that same frame on, until it returns false; the lines after it
// wait for its end. Without a driver such a line is reported on stderr and skipped.
class ClickDriver {
public:
    virtual ~ClickDriver() = default;
    virtual void Begin(const InputEvent& click) = 0;
    virtual bool Step() = 0;  // false once the click is done or given up
};
void SetClickDriver(ClickDriver* driver);  // null: none; not owned
ClickDriver* GetClickDriver();

// Scripted events for the pump to release frame by frame, sorted by frame (stable); replaces any
// still waiting. Frames count from the start of the run or the pump's last ClearMessages.
void SetInputScript(std::vector<InputEvent> events);
// Reads and parses the file, reports each bad line on stderr, and sets its events. False when the
// file cannot be read.
bool LoadInputFile(const char* path);

// The pump's side: reads QUILLIMET_INPUT at the first call in a headless run (a line on stderr
// when set in another run); then pushes every waiting event whose frame has come, starting SDL's
// event system first if needed.
void ReleaseInput(uint32_t framesReported);
// True when a release stopped because SDL's queue was full; releases wait until the pump says the
// queue is drained, so a flood is released in time linear in its events.
bool InputWaitsForRoom();
void InputQueueDrained();
int GetQueueCountsForTesting();  // how often a release counted SDL's queue
// Drops waiting events and forgets the pointer position; the file is read again at the next release.
void ClearInput();
// The SDL event type of InjectConsoleRequest; 0 until the first request.
uint32_t GetConsoleEventType();

}  // namespace plat
