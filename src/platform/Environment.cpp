// Environment: reads the process environment.
#include "platform/Environment.h"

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
    if (GetEnv("QUILLIMET_HEADLESS") == "1") {
        return true;
    }
    return GetEnv("DISPLAY").empty() && GetEnv("WAYLAND_DISPLAY").empty();
}

}  // namespace plat
