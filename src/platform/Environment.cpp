// Environment: reads the process environment.
#include "platform/Environment.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

std::string GetEnv(const char* name) {
    if (name == nullptr) {
        return std::string();
    }
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool IsHeadless() {
    // Only the exact value 1 forces a headless run; with any other value the display variables
    // decide.
    if (GetEnv("QUILLIMET_HEADLESS") == "1") {
        return true;
    }
    return GetEnv("DISPLAY").empty() && GetEnv("WAYLAND_DISPLAY").empty();
}

namespace {

// Decimal digits only, 1 to 16384; the position moves past them.
bool ReadSide(const std::string& text, size_t& at, uint32_t& value) {
    const size_t start = at;
    value = 0;
    // Six digits at most keep the value far from overflowing, and any six-digit number without
    // leading zeros is already out of range.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6) {
        value = value * 10 + uint32_t(text[at] - '0');
        ++at;
    }
    return at > start && value >= 1 && value <= 16384;
}

}  // namespace

bool DesktopFromEnvironment(uint32_t& width, uint32_t& height) {
    const std::string value = GetEnv("QUILLIMET_DESKTOP");
    if (value.empty()) {
        return false;
    }
    size_t at = 0;
    uint32_t w = 0, h = 0;
    // Each test relies on the position the one before it left: in 1920x1080 the width ends at 4,
    // the x moves it to 5 and the height ends at 9, the text's size.
    const bool good = ReadSide(value, at, w) && at < value.size() && value[at++] == 'x' &&
                      ReadSide(value, at, h) && at == value.size();
    if (!good) {
        std::fprintf(stderr, "QUILLIMET_DESKTOP: '%s' ignored; it takes <width>x<height>, each 1 to 16384\n",
                     value.c_str());
        return false;
    }
    // The caller's values are written only after the whole text has passed.
    width = w;
    height = h;
    return true;
}

}  // namespace plat
