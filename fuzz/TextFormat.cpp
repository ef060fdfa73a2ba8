// Fuzz target: the bytes as a language text with whole-number placeholders, formatted with none, one
// and two arguments; the result is never longer than the text with every "%d" at its widest.
#include <cstdint>
#include <cstdlib>

#include "base/cString.h"
#include "game/HudTerms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int length = size > 1 << 16 ? 1 << 16 : static_cast<int>(size);
    const cString format(reinterpret_cast<const char*>(data), length);
    const int32_t args[] = {INT32_MIN, 40};
    for (int count = 0; count <= 2; ++count) {
        const cString out = hud::FormatInts(format, args, count);
        // Each two-byte "%d" grows to at most 11 bytes; every other byte is copied or dropped.
        if (out.GetLength() > format.GetLength() * 6) {
            std::abort();
        }
    }
    return 0;
}
