// AppendFormat: one fixed buffer per call.
#include "AppendFormat.h"

#include <cstdarg>
#include <cstdio>

// Formats into a fixed buffer; vsnprintf returns the uncut length, so 600 bytes append 511, and an
// error or empty result nothing.
void AppendFormat(std::string& out, const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length > 0) {
        out.append(text, length < int(sizeof text) ? size_t(length) : sizeof text - 1);
    }
}
