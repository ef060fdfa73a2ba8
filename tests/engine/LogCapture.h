// LogCapture: gives one test its own console as gConsole and reads back what was logged.
#pragma once

#include <string>
#include <vector>

#include "engine/cConsole.h"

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

    // The lines logged since the capture started or was last cleared, formatted, oldest first
    // (at most the ring's size).
    std::vector<std::string> Lines() const {
        std::vector<std::string> result;
        int64_t count = console->GetAddedCount();
        if (count > console->GetLineCount()) {
            count = console->GetLineCount();
        }
        cConsoleLine line;
        for (int distance = static_cast<int>(count); distance >= 1; --distance) {
            if (console->GetLine(distance, line)) {
                result.emplace_back(
                    cConsole::FormatLine(line.level, line.text, line.moduleName, line.moduleType).GetText());
            }
        }
        return result;
    }
    void Clear() { console->Clear(); }

    cConsole* GetConsole() const { return console; }

private:
    cConsole* previous;
    cConsole* console;
};
