// Environment: the settings the program takes from its environment (it has no command-line
// options), and whether this run has a display at all.
#pragma once

#include <string>

namespace plat {

// The variable's value, or the empty string when it is unset.
std::string GetEnv(const char* name);

// True when QUILLIMET_HEADLESS=1, or when neither DISPLAY nor WAYLAND_DISPLAY is set.
bool IsHeadless();

}  // namespace plat
