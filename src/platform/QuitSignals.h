// QuitSignals: SIGTERM and SIGINT taken as a terminal program takes them. The first signal asks the
// program to quit as a click on the window's close box does: the message pump hands out a CLOSE
// before anything else. When the main loop does not come back to the pump within a second (a
// long script), the process ends at once, as it does at a second signal (one line on stderr, then
// the signal's own default end, so the parent sees it killed). A program without a message pump
// ends after the frame it is drawing.
#pragma once

namespace plat {

// Installs the handlers (once; later calls do nothing) and keeps SDL from installing its own,
// which would only queue a quit event that a busy program never reads.
void InstallQuitSignals();

// The pump's side: true once for a signal that asked to quit, which also stops its deadline.
bool TakeQuitSignal();

// The device's side, after each presented frame: a program that has no message pump (a tool's own
// frame loop) ends here, between frames, once a quit signal came (one line on stderr first).
void EndFrameForQuitSignal();

// Forgets a signal that came and whether a pump has run (tests, in a child process of their own).
void ResetQuitSignalsForTesting();

}  // namespace plat
