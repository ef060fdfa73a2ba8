// cTextLineReader: splitting bytes into CR LF lines and parsing each as a keyword line.
#include "scene/cTextLineReader.h"

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"

bool cTextLineReader::Next(cCommand& command) {
    if (position >= size) {
        return false;
    }
    const int start = position;
    int end = size;
    int next = size;
    for (int i = start + 1; i < size; ++i) {
        if (data[i] == '\n' && data[i - 1] == '\r') {
            end = i - 1;
            next = i + 1;
            break;
        }
    }
    position = next;
    line.Set(reinterpret_cast<const char*>(data + start), end - start);
    if (end == start || data[start] != '*') {
        line = "*DATA " + line;
    }
    command.ParseTokens(line);
    return true;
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
