// HexText: a 32-bit word as scripts read colours back: lower-case hexadecimal without leading zeros
// ("ff303030", "0").
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/cString.h"

inline cString HexText(uint32_t value) {
    char text[9];
    const int n = std::snprintf(text, sizeof(text), "%x", static_cast<unsigned>(value));
    return cString(text, n);
}
