// cString number forms and FormatText: printf formatting pinned to the "C" locale, so that whatever
// locale a library or the environment selects, numbers are written with a decimal point.
#include "base/cString.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace {

constexpr int FORMAT_BUFFER_SIZE = 256;  // bytes, terminating zero included
constexpr int MAX_FIELD = 255;           // widths and precisions beyond this only produce padding

// vsnprintf with the calling thread switched to the "C" locale for the duration of the call.
int FormatInCLocale(char* buffer, size_t size, const char* format, va_list args) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = cLocale ? uselocale(cLocale) : static_cast<locale_t>(0);
    const int written = std::vsnprintf(buffer, size, format, args);
    if (cLocale) {
        uselocale(previous);
    }
    return written;
}

int FormatInCLocale(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = FormatInCLocale(buffer, size, format, args);
    va_end(args);
    return written;
}

int ClampField(int value) {
    return value > MAX_FIELD ? MAX_FIELD : (value < -MAX_FIELD ? -MAX_FIELD : value);
}

}  // namespace

void FormatText(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (FormatInCLocale(buffer, FORMAT_BUFFER_SIZE, format, args) < 0) {
        buffer[0] = 0;
    }
    va_end(args);
}

cString::cString(int value, int width) {
    char text[FORMAT_BUFFER_SIZE];
    width = ClampField(width);
    const int written = width < 0 ? FormatInCLocale(text, sizeof(text), "%0*d", -width, value)
                                  : FormatInCLocale(text, sizeof(text), "%*d", width, value);
    if (written > 0) {
        *this = text;
    }
}

cString::cString(float value, int width, int precision) {
    char text[FORMAT_BUFFER_SIZE];
    // Through '*' a negative precision is well defined (the default); a negative width left-justifies.
    const int written =
        FormatInCLocale(text, sizeof(text), "%*.*f", ClampField(width),
                        precision > MAX_FIELD ? MAX_FIELD : precision, static_cast<double>(value));
    if (written > 0) {
        *this = text;
    }
}
