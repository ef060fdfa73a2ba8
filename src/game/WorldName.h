// WorldName: the rule for a name that is joined into a file path (a world, a saved game, a
// profile): it must stay one file inside its folder and one token on a script line.
#pragma once

#include "base/cString.h"

// False for an empty name and for one holding a blank, a comma, a TAB, a quote, a slash, a
// backslash or "..".
inline bool IsWritableWorldName(const cString& name) {
    if (name.GetLength() == 0) {
        return false;
    }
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
