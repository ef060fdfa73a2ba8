// WindowProc: the engine's procedure for the messages of the platform's queue: window activation and
// closing, requests to come forward, typed characters and mouse input for the interface layer, and
// script lines from the editor.
#pragma once

namespace plat {
struct Message;
}

// True while the pointer is over the window since its last move in (cleared when it leaves).
extern bool gMouseTracking;

// Handles one message; QUIT ends the program's loop and never comes here. Every step for the
// interface layer is skipped while the application or its interface does not exist.
void WindowProc(const plat::Message& message);
