// Fuzz target for the script tokenizer and the argument number readers: any bytes as one script
// line (a zero byte ends it), bound to a fixed template, every argument read in both ways; the
// readers are also checked against the C library's readers on the syntax both share.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "engine/cArgument.h"
#include "engine/cCommand.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The decimal reading must match strtod wherever the text is plain decimal syntax.
void CheckDecimal(const char* text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const float value = cArgument::ReadDecimal(text);
    const char* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        ++p;
    }
    if (!((*p >= '0' && *p <= '9') || *p == '.')) {
        Check(value == 0.0f);  // no number, inf and nan included
        return;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        Check(value == 0.0f);  // no hexadecimal floats: only the zero is read
        return;
    }
    const double expected = strtod_l(text, nullptr, cLocale);
    if (std::fabs(expected) >= 0x1.ffffffp127) {
        Check(std::isinf(value) && std::signbit(value) == std::signbit(expected));
    } else {
        Check(value == static_cast<float>(expected));
    }
}

// The hexadecimal reading must match a 32-bit strtoul: negation modulo 2^32, saturation past 32 bits.
void CheckHex(const char* text) {
    const uint32_t value = cArgument::ReadHex(text);
    const char* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!IsHexDigit(*p)) {
        Check(value == 0);
        return;
    }
    errno = 0;
    const unsigned long long magnitude = std::strtoull(p, nullptr, 16);
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull) {
        Check(value == 0xFFFFFFFFu);
    } else {
        const uint32_t low = static_cast<uint32_t>(magnitude);
        Check(value == (negative ? 0u - low : low));
    }
}

const cCommand& Template() {
    static cCommand* templ = [] {
        cCommand* command = NEW cCommand();
        command->Parse(true, "SYSTEM", 3, "fuzz 1 2.5 FF00FF00 'a text' -1 0x10 1e3");
        return command;
    }();
    return *templ;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* zero = size > 0 ? std::memchr(bytes, 0, size) : nullptr;
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
    const cString line(bytes, static_cast<int>(length));

    cCommand command;
    command.Parse(false, "FUZZ", 1, line);
    if (command.IsValid()) {
        Check(command.GetCommandName().GetLength() > 0);
    }
    const int given = command.GetArgumentCount();
    command.BindDefaults(&Template());
    Check(command.GetArgumentCount() >= given && command.GetArgumentCount() >= Template().GetArgumentCount());
    for (int i = 0; i < command.GetArgumentCount(); ++i) {
        const cArgument* argument = command.GetArgument(i);
        const char* text = argument->GetText().GetText();
        Check(argument->GetText().GetLength() > 0);
        Check(std::strchr(text, '"') == nullptr && std::strchr(text, '\'') == nullptr);
        Check(argument->GetFloat() == cArgument::ReadDecimal(text));
        Check(argument->GetInt() == static_cast<int32_t>(cArgument::ReadHex(text)));
        CheckDecimal(text);
        CheckHex(text);
    }

    // Suffixes of the raw line reach the readers with leading blanks, signs and odd starts.
    const char* text = line.GetText();
    const int count = line.GetLength() < 32 ? line.GetLength() : 32;
    for (int i = 0; i <= count; ++i) {
        CheckDecimal(text + i);
        CheckHex(text + i);
    }
    return 0;
}
