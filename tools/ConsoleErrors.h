// ConsoleErrors: the tools print the engine's refusals and errors on stderr as the console formats
// them, so a failing run says why.
#pragma once

#include <cstdint>

#include "engine/cConsole.h"

// Prints every console line at or above the level (the refusal level unless given) added since
// seen; true when there was one. seen becomes the console's added count.
bool ReportConsoleErrors(const cConsole& console, int64_t& seen, int level = LOG_REFUSED);
