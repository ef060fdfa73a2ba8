// ConsoleErrors: the new lines of the console's ring, oldest first.
#include "ConsoleErrors.h"

#include <cstdio>

#include "engine/cConsole.h"

bool ReportConsoleErrors(const cConsole& console, int64_t& seen, int level) {
    bool failed = false;
    const int64_t added = console.GetAddedCount();
    int64_t fresh = added - seen;
    // The count of additions can outrun what the ring still holds: with 500 added, 100 seen and
    // 256 lines held, fresh drops from 400 to 256 and the overwritten lines are skipped.
    if (fresh > console.GetLineCount()) {
        fresh = console.GetLineCount();
    }
    cConsoleLine line;
    for (int distance = int(fresh); distance >= 1; --distance) {
        if (console.GetLine(distance, line) && line.level >= level) {
            std::fprintf(
                stderr, "%s\n",
                cConsole::FormatLine(line.level, line.text, line.moduleName, line.moduleType).GetText());
            failed = true;
        }
    }
    // Lines below the level count as seen too, so a later call with a lower level won't print
    // them.
    seen = added;
    return failed;
}
