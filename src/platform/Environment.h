// Environment: the settings the program takes from its environment (it has no command-line
// options), and whether this run has a display at all.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// The variable's value, or the empty string when it is unset.
std::string GetEnv(const char* name);

// True when QUILLIMET_HEADLESS=1, or when neither DISPLAY nor WAYLAND_DISPLAY is set.
bool IsHeadless();

// QUILLIMET_DESKTOP=<width>x<height> (each 1 to 16384): true with the size when set and well formed.
// A value that is set but cannot be read leaves the size as it is and is named in one stderr line.
bool DesktopFromEnvironment(uint32_t& width, uint32_t& height);

}  // namespace plat
