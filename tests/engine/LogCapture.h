// LogCapture: gives one test its own console as gConsole and reads back what was logged.
#pragma once

#include <string>
#include <vector>

#include "engine/cConsole.h"
#include "engine/cConsoleLine.h"

// Calls visit with each line a console logged since it started or was last cleared, oldest first
// (at most the ring's size). Nothing without a console.
template <typename Visit>
inline void ForEachLogLine(const cConsole* console, const Visit& visit) {
    if (!console) {
        return;
    }
    int64_t count = console->GetAddedCount();
    if (count > console->GetLineCount()) {
        count = console->GetLineCount();
    }
    cConsoleLine line;
    for (int distance = static_cast<int>(count); distance >= 1; --distance) {
        if (console->GetLine(distance, line)) {
            visit(line);
        }
    }
}

// The lines a console logged since it started or was last cleared, formatted, oldest first.
inline std::vector<std::string> ReadLogLines(const cConsole* console) {
    std::vector<std::string> result;
    ForEachLogLine(console, [&result](const cConsoleLine& line) {
        result.emplace_back(
            cConsole::FormatLine(line.level, line.text, line.moduleName, line.moduleType).GetText());
    });
    return result;
}

class LogCapture {
public:
    LogCapture() : previous(cConsole::GetConsole()), console(NEW cConsole()) {
        console->Init();
        cConsole::SetConsole(console);
    }
    ~LogCapture() {
        cConsole::SetConsole(previous);
        delete console;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines logged since the capture started or was last cleared.
    std::vector<std::string> Lines() const { return ReadLogLines(console); }
    void Clear() { console->Clear(); }

    cConsole* GetConsole() const { return console; }

private:
    cConsole* previous;
    cConsole* console;
};
