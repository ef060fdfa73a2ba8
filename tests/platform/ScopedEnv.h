// ScopedEnv: sets or unsets an environment variable for one test and restores it afterwards.
#pragma once

#include <cstdlib>
#include <string>

// Remembers whether the variable was set and to what, changes it, and undoes that in the
// destructor, so nested scopes on one variable unwind correctly.
class ScopedEnv {
public:
    ScopedEnv(const char* variable, const char* value) : name(variable) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        const char* old = std::getenv(variable);
        hadValue = old != nullptr;
        if (hadValue) {
            oldValue = old;
        }
        if (value != nullptr) {
            setenv(variable, value, 1);
        } else {
            unsetenv(variable);
        }
    }
    ~ScopedEnv() {
        if (hadValue) {
            setenv(name.c_str(), oldValue.c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::string oldValue;
    bool hadValue = false;
};
