// AppendFormat: printf-style text appended to a string, for the dump and the generated files.
#pragma once

#include <string>

// Appends the formatted text (at most 511 bytes) to out.
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
