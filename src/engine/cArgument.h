// cArgument: one token of a command line after the name, held at once as its text, as a decimal
// number and as a 32-bit hexadecimal integer, so each command takes the reading it needs.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "base/cTracked.h"

class cModule;

class cArgument : public cTracked {
public:
    cArgument();
    explicit cArgument(const cString& text);
    cArgument(const char* text, int length);  // exactly length bytes of text

    const cString& GetText() const { return text; }
    void SetText(const cString& value);           // recomputes both numbers
    void SetText(const char* value, int length);  // exactly length bytes; recomputes both numbers
    float GetFloat() const { return value; }
    int32_t GetInt() const { return intValue; }
    bool GetBool() const { return value != 0.0f; }
    // Takes the value of the constant "<module's TYPE>/<text>" when the interpreter holds one.
    void ResolveConstant(const cModule* module);

    // The number readings of the script language. Decimal: optional blanks and sign, digits with an
    // optional point and exponent, read in the "C" locale and rounded to float; no hexadecimal
    // floats, no inf or nan; 0 when the text does not start with a number. Hexadecimal: optional
    // blanks and sign, an optional "0x", then hex digits in base 16; past 32 bits it reads
    // 0xFFFFFFFF, and a minus sign negates the value modulo 2^32.
    static float ReadDecimal(const char* text);
    static uint32_t ReadHex(const char* text);

private:
    void ReadNumbers();

    cString text;      // the token as written, quotes removed
    float value;       // decimal reading, 0 when the text does not start with a number
    int32_t intValue;  // hexadecimal reading, 0 when the text does not start with a hex digit
};
