// cTextLineReader: splitting bytes into CR LF lines and parsing each as a keyword line.
#include "scene/cTextLineReader.h"

#include <cstring>

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"

// Cuts a byte buffer into lines and hands each to the command parser. NextLine moves position past
// the line it returns, so each line is delivered once, and Parse then works on those bounds. For
// the bytes AB, CR, LF, C the bounds are 0 to 2 and then 4 to 5, the last line needing no line
// end.
bool cTextLineReader::NextLine(int& start, int& end) {
    if (position >= size) {
        return false;
    }
    start = position;
    end = size;
    int next = size;
    // Starting one past the line's first byte keeps the look back at CR inside the line. A lone CR
    // or LF ends nothing and stays in the text.
    for (int i = start + 1; i < size; ++i) {
        if (data[i] == '\n' && data[i - 1] == '\r') {
            end = i - 1;
            next = i + 1;
            break;
        }
    }
    position = next;
    return true;
}

void cTextLineReader::Parse(cCommand& command, int start, int end, bool row) {
    if (row) {
        const int length = end > start ? end - start : 0;
        // The buffer holds exactly the prefix and the row with no terminator, so the row "1 2"
        // makes nine characters and the length is passed along.
        scratch.SetCount(DATA_PREFIX_LENGTH + length);
        char* text = scratch.GetData();
        std::memcpy(text, "*DATA ", DATA_PREFIX_LENGTH);
        if (length > 0) {
            std::memcpy(text + DATA_PREFIX_LENGTH, data + start, static_cast<size_t>(length));
        }
        line.Set(text, DATA_PREFIX_LENGTH + length);
    } else {
        line.Set(reinterpret_cast<const char*>(data + start), end - start);
    }
    command.ParseTokens(line);
}

float cTextLineReader::Value(const cCommand& command, int i) {
    return i < command.GetArgumentCount() ? command.GetArgument(i)->GetFloat() : 0.0f;
}

int cTextLineReader::IntValue(const cCommand& command, int i) {
    return TruncateToInt(Value(command, i));
}

cString cTextLineReader::Text(const cCommand& command, int i) {
    return i < command.GetArgumentCount() ? command.GetArgument(i)->GetText() : cString();
}

bool cTextLineReader::IsNodeKeyword(const cString& keyword) {
    return keyword == "*BONE" || keyword == "*MODEL" || keyword == "*ROOT" || keyword == "*MESH";
}
