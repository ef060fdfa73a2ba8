// cArgument: an argument's text and its two number readings. The readers are our own so that the
// script numbers read as they always have: decimal without hexadecimal floats, inf or nan, and
// hexadecimal as a 32-bit unsigned integer.
#include "engine/cArgument.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "base/cMemoryManager.h"
#include "engine/cInterpreter.h"
#include "engine/cModule.h"

namespace {

constexpr double FLOAT_OVERFLOW = 0x1.ffffffp127;  // the smallest double that rounds to an infinite float

// The "C" locale's white space, as the C library's number readers skip it.
inline bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// Converts the accepted span, correctly rounded, in the "C" locale. The span is copied so that the
// converter never sees more than the accepted syntax.
double ConvertDecimal(const char* start, int length) {
    constexpr int STACK_SIZE = 128;
    char stackBuffer[STACK_SIZE];
    char* buffer = stackBuffer;
    if (length >= STACK_SIZE) {
        buffer = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(length) + 1));
    }
    std::memcpy(buffer, start, static_cast<size_t>(length));
    buffer[length] = 0;
    const double result = strtod_l(buffer, nullptr, CLocale());
    if (buffer != stackBuffer) {
        MEM_FREE(buffer);
    }
    return result;
}

}  // namespace

cArgument::cArgument() : value(0.0f), intValue(0) {}

cArgument::cArgument(const cString& text) : text(text) {
    value = ReadDecimal(this->text.GetText());
    intValue = static_cast<int32_t>(ReadHex(this->text.GetText()));
}

cArgument::cArgument(const char* text, int length) : text(text, length) {
    value = ReadDecimal(this->text.GetText());
    intValue = static_cast<int32_t>(ReadHex(this->text.GetText()));
}

void cArgument::SetText(const cString& newText) {
    text = newText;
    value = ReadDecimal(text.GetText());
    intValue = static_cast<int32_t>(ReadHex(text.GetText()));
}

void cArgument::ResolveConstant(const cModule* module) {
    if (!gInterpreter || !module) {
        return;
    }
    const int constant = gInterpreter->GetConstant(text, module);
    if (constant != -1) {
        intValue = constant;
        value = static_cast<float>(constant);
    }
}

float cArgument::ReadDecimal(const char* text) {
    if (!text) {
        return 0.0f;
    }
    const char* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    const char* start = p;
    if (*p == '+' || *p == '-') {
        ++p;
    }
    int digits = 0;
    while (IsDigit(*p)) {
        ++p;
        ++digits;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0.0f;
    }
    // An exponent counts only with at least one digit after its letter and sign.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') {
            ++q;
        }
        if (IsDigit(*q)) {
            while (IsDigit(*q)) {
                ++q;
            }
            p = q;
        }
    }
    const double result = ConvertDecimal(start, static_cast<int>(p - start));
    // Past the largest float (and half a step) the float reading is infinite.
    if (std::fabs(result) >= FLOAT_OVERFLOW) {
        return std::signbit(result) ? -HUGE_VALF : HUGE_VALF;
    }
    return static_cast<float>(result);
}

uint32_t cArgument::ReadHex(const char* text) {
    if (!text) {
        return 0;
    }
    const char* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) {
        p += 2;
    }
    uint32_t result = 0;
    for (int digit = HexDigit(*p); digit >= 0; digit = HexDigit(*++p)) {
        if (result > 0x0FFFFFFFu) {
            return 0xFFFFFFFFu;  // past 32 bits, whatever the sign
        }
        result = result * 16u + static_cast<uint32_t>(digit);
    }
    return negative ? 0u - result : result;
}
