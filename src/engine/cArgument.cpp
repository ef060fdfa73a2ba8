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

// Decimals of at most 15 digits times a power of ten up to 10^22 convert exactly in one step.
constexpr int MAX_EXACT_DIGITS = 15;
constexpr int MAX_EXACT_POWER = 22;
constexpr double POWERS_OF_TEN[MAX_EXACT_POWER + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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
    ReadNumbers();
}

cArgument::cArgument(const char* text, int length) : text(text, length) {
    ReadNumbers();
}

void cArgument::SetText(const cString& newText) {
    text = newText;
    ReadNumbers();
}

void cArgument::SetText(const char* newText, int length) {
    text.Set(newText, length);
    ReadNumbers();
}

void cArgument::ReadNumbers() {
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
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Besides validating, gather the significant digits for the exact short form below.
    int digits = 0;
    uint64_t mantissa = 0;
    int significant = 0;  // digits in mantissa, leading zeros not counted
    int scale = 0;        // power of ten the mantissa is to be multiplied by
    auto take = [&](char c, bool fraction) {
        ++digits;
        if (significant < MAX_EXACT_DIGITS) {
            if (mantissa != 0 || c != '0') {
                mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
                ++significant;
            }
            scale -= fraction ? 1 : 0;
        } else {
            significant = MAX_EXACT_DIGITS + 1;  // too many for the short form
        }
    };
    while (IsDigit(*p)) {
        take(*p++, false);
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            take(*p++, true);
        }
    }
    if (digits == 0) {
        return 0.0f;
    }
    // An exponent counts only with at least one digit after its letter and sign.
    int exponent = 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') {
            negativeExponent = *q == '-';
            ++q;
        }
        if (IsDigit(*q)) {
            while (IsDigit(*q)) {
                if (exponent < 100000) {
                    exponent = exponent * 10 + (*q - '0');
                }
                ++q;
            }
            p = q;
            exponent = negativeExponent ? -exponent : exponent;
        }
    }
    double result;
    const int power = scale + exponent;
    if (significant <= MAX_EXACT_DIGITS && power >= -MAX_EXACT_POWER && power <= MAX_EXACT_POWER) {
        // Both the mantissa and the power of ten are exact doubles, so one operation rounds
        // correctly.
        const double m = static_cast<double>(mantissa);
        result = power >= 0 ? m * POWERS_OF_TEN[power] : m / POWERS_OF_TEN[-power];
        result = negative ? -result : result;
    } else {
        result = ConvertDecimal(start, static_cast<int>(p - start));
    }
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
