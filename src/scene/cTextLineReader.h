// cTextLineReader: the line handling of the text model and animation files over their bytes in
// memory. Lines end at CR LF, as the file system's line reader has them; each is parsed into a
// command whose name is the keyword, and a line not starting with '*' reads as "*DATA <line>".
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cString.h"

class cCommand;

class cTextLineReader {
public:
    cTextLineReader(const uint8_t* bytes, int count) : data(bytes), size(bytes && count > 0 ? count : 0) {}

    // The single-precision pi of the files' angle conversion, and degrees to radians with it.
    static constexpr float PI = 3.14159274f;
    static constexpr float DEGREES_TO_RADIANS = 2.0f * PI / 360.0f;

    ~cTextLineReader() { scratch.Free(); }

    // Parses the next line into command; false at the end of the bytes. Without rows, data rows
    // are skipped unparsed: a reader whose state only lines change may ask for rows only while it
    // has a use for them.
    bool Next(cCommand& command, bool rows = true);

    // Argument i's number (0 when the line has fewer), truncated toward zero, and its text.
    static float Value(const cCommand& command, int i);
    static int IntValue(const cCommand& command, int i);
    static cString Text(const cCommand& command, int i);
    // "*BONE", "*MODEL", "*ROOT" and "*MESH" start (or select) a node.
    static bool IsNodeKeyword(const cString& keyword);

private:
    const uint8_t* data;
    int size;
    int position = 0;
    cString line;          // reused line after line
    cArray<char> scratch;  // "*DATA " and a row, reused row after row
};
