// ConsoleErrors: the tools print the engine's refusals and errors on stderr as the console formats
// them, so a failing run says why.
#pragma once

#include <cstdint>

class cConsole;

// Prints every console line at or above the refusal level added since seen; true when there was
// one. seen becomes the console's added count.
bool ReportConsoleErrors(const cConsole& console, int64_t& seen);
