// WorldName: the rule for a name that is joined into a file path (a world, a saved game, a
// profile): it must stay one file inside its folder and one token on a script line.
#pragma once

#include "base/cString.h"

// False for a name holding a blank, a comma, a TAB, a quote of either kind, a slash, a backslash, a
// NUL or "..". The empty name passes: it names no file (a level without a world loads the bare one).
inline bool IsWorldName(const cString& name) {
    const char* text = name.GetText();
    for (int i = 0; i < name.GetLength(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == ',' || c == '\t' || c == '"' || c == '\'' || c == '/' || c == '\\' ||
            c == '\0') {
            return false;
        }
        if (c == '.' && i + 1 < name.GetLength() && text[i + 1] == '.') {
            return false;
        }
    }
    return true;
}

// A world name that names a file: not empty.
inline bool IsWritableWorldName(const cString& name) {
    return name.GetLength() != 0 && IsWorldName(name);
}
