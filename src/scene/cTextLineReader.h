// cTextLineReader: the line handling of the text model and animation files over their bytes in
// memory. Lines end at CR LF, as the file system's line reader has them; each is parsed into a
// command whose name is the keyword, and a line not starting with '*' reads as "*DATA <line>".
#pragma once

#include <cstdint>

#include "base/MathUtil.h"
#include "base/cArray.h"
#include "base/cString.h"

class cCommand;

class cTextLineReader {
public:
    // Degrees to radians of the files' angles, with the single-precision pi.
    static constexpr float DEGREES_TO_RADIANS = 2.0f * PI / 360.0f;

    cTextLineReader(const uint8_t* bytes, int count) : data(bytes), size(bytes && count > 0 ? count : 0) {}
    ~cTextLineReader() { scratch.Free(); }
    cTextLineReader(const cTextLineReader&) = delete;
    cTextLineReader& operator=(const cTextLineReader&) = delete;

    // Parses the next line into command; false at the end of the bytes. Data rows are skipped
    // unparsed while the reader's user has no use for them (pass.WantsData() is asked before each
    // row): a row it would ignore changes nothing.
    template <typename Pass>
    bool Next(cCommand& command, const Pass& pass) {
        int start = 0;
        int end = 0;
        while (NextLine(start, end)) {
            const bool row = end == start || data[start] != '*';
            if (row && !pass.WantsData()) {
                continue;
            }
            Parse(command, start, end, row);
            return true;
        }
        return false;
    }

    // The bytes after the line last read.
    int GetLeft() const { return size - position; }
    // Whether the bytes end with a line's CR LF (or are none): a text cut at a random byte ends
    // inside a line.
    static bool EndsAtLineEnd(const uint8_t* bytes, int count) {
        return !bytes || count <= 0 || (count >= 2 && bytes[count - 2] == '\r' && bytes[count - 1] == '\n');
    }

    // Argument i's number (0 when the line has fewer), truncated toward zero, and its text.
    static float Value(const cCommand& command, int i);
    static int IntValue(const cCommand& command, int i);
    static cString Text(const cCommand& command, int i);
    // "*BONE", "*MODEL", "*ROOT" and "*MESH" start (or select) a node.
    static bool IsNodeKeyword(const cString& keyword);

private:
    static constexpr int DATA_PREFIX_LENGTH = 6;  // "*DATA "

    // The bounds of the next line (its CR LF excluded); false at the end.
    bool NextLine(int& start, int& end);
    void Parse(cCommand& command, int start, int end, bool row);

    const uint8_t* data;
    int size;
    int position = 0;
    cString line;          // reused line after line
    cArray<char> scratch;  // "*DATA " and a row, assembled in one reused buffer
};
