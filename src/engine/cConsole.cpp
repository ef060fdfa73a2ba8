// cConsole: the log ring, the formatted form of a line with its copies to stderr and the editor, and
// the console's input line.
#include "engine/cConsole.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/cInterpreter.h"
#include "engine/cJobHandler.h"
#include "platform/Clock.h"
#include "platform/Environment.h"

cConsole* gConsole = nullptr;

namespace {

constexpr char KEY_BACKSPACE = 8;
constexpr char KEY_ENTER = 13;
constexpr char KEY_ESCAPE = 27;

}  // namespace

void LogMessage(const cString& text, int level, const cString& moduleName, const cString& moduleType) {
    if (gConsole) {
        gConsole->AddLine(level, text, moduleName, moduleType);
    }
}

cConsole::cConsole()
    : initialized(false), open(false), writeIndex(0), enterPending(false), logToStderr(false), addedCount(0),
      repeatSecond(0), repeatCount(0), repeatDropped(0), editorSender(nullptr), jobHandler(nullptr) {}

bool cConsole::JobsQueued() const {
    return jobHandler && jobHandler->GetQueuedCount() > 0;
}

cConsole::~cConsole() {
    Resize(0);
    if (gConsole == this) {
        gConsole = nullptr;
    }
}

void cConsole::Init() {
    if (initialized) {
        return;
    }
    logToStderr = plat::GetEnv("QUILLIMET_LOG_STDERR") == "1" || plat::GetEnv("QUILLIMET_HEADLESS") == "1";
    Resize(RING_SIZE);
    Clear();
    initialized = true;
}

void cConsole::Close() {
    Resize(0);
    initialized = false;
}

namespace {

// Hands each piece of a formatted line to put (its text and length), in order. Every piece is a
// whole zero-terminated text.
template <typename Put>
void FormatParts(int level, const cString& text, const cString& moduleName, const cString& moduleType,
                 Put put) {
    const int nameLength = moduleName.GetLength();
    const int typeLength = moduleType.GetLength();
    if (nameLength > 0) {
        put(moduleName.GetText(), nameLength);
    }
    if (typeLength > 0) {
        put("[", 1);
        put(moduleType.GetText(), typeLength);
        put("]", 1);
    }
    if (nameLength > 0 || typeLength > 0) {
        put(": ", 2);
    }
    if (level == LOG_MISSING || level == LOG_REFUSED) {
        put("Warning: ", 9);
    } else if (level == LOG_ERROR) {
        put("Error: ", 7);
    }
    put(text.GetText(), text.GetLength());
}

}  // namespace

cString cConsole::FormatLine(int level, const cString& text, const cString& moduleName,
                             const cString& moduleType) {
    cString line;
    FormatParts(level, text, moduleName, moduleType, [&line](const char* piece, int) { line += piece; });
    return line;
}

int cConsole::FormatLine(int level, const cString& text, const cString& moduleName, const cString& moduleType,
                         char* out, int capacity) {
    int written = 0;
    FormatParts(level, text, moduleName, moduleType, [&](const char* piece, int length) {
        const int taken = std::min(length, capacity - written);
        if (taken > 0) {
            std::memcpy(out + written, piece, static_cast<size_t>(taken));
            written += taken;
        }
    });
    out[written] = 0;
    return written;
}

bool cConsole::CountRepeat(int level, const cString& formatted, cString& summary) {
    if (level < LOG_MISSING) {
        return false;
    }
    const uint32_t second = plat::GetTickCount() / 1000;
    if (formatted == repeatLine && second == repeatSecond) {
        if (++repeatCount > REPEAT_LIMIT) {
            ++repeatDropped;
            return true;
        }
        return false;
    }
    if (repeatDropped > 0) {
        summary = "Last warning repeated " + cString(static_cast<int>(repeatDropped), 0) +
                  " more times: " + repeatLine;
    }
    repeatLine = formatted;
    repeatSecond = second;
    repeatCount = 1;
    repeatDropped = 0;
    return false;
}

void cConsole::AddLine(int level, const cString& text, const cString& moduleName, const cString& moduleType) {
    cString formatted = FormatLine(level, text, moduleName, moduleType);
    cString summary;  // how many of the last warning were only counted, once another one comes
    {
        std::lock_guard<std::mutex> guard(lock);
        if (CountRepeat(level, formatted, summary)) {
            return;
        }
    }
    if (summary.GetLength() > 0) {
        AddFormatted(LOG_PROGRESS, summary, cString(), cString(), summary);
    }
    AddFormatted(level, text, moduleName, moduleType, formatted);
}

void cConsole::AddFormatted(int level, const cString& text, const cString& moduleName,
                            const cString& moduleType, cString& formatted) {
    const int length = formatted.GetLength();  // without the newline the stderr copy adds
    {
        std::lock_guard<std::mutex> guard(lock);
        const int count = lines.GetCount();
        if (count > 0) {
            cConsoleLine* entry = lines[writeIndex];
            entry->text = text;
            entry->moduleName = moduleName;
            entry->moduleType = moduleType;
            entry->level = level;
            writeIndex = (writeIndex + 1) % count;
            ++addedCount;
        }
        if (logToStderr) {
            // Under the lock, so lines of the two threads never interleave; stderr is unbuffered, so
            // the line with its newline in one call is one write.
            formatted += '\n';
            std::fwrite(formatted.GetText(), 1, static_cast<size_t>(length) + 1, stderr);
        }
    }
    if (EditorSender sender = editorSender.load()) {
        sender(formatted.GetText(), length);
    }
}

bool cConsole::GetLine(int distance, cConsoleLine& out) const {
    std::lock_guard<std::mutex> guard(lock);
    const int count = lines.GetCount();
    if (count == 0) {
        return false;
    }
    int position = writeIndex - distance;
    if (position < 0) {
        position += count;
    }
    if (position < 0 || position >= count) {
        return false;
    }
    const cConsoleLine* entry = lines[position];
    out.text = entry->text;
    out.moduleName = entry->moduleName;
    out.moduleType = entry->moduleType;
    out.level = entry->level;
    return true;
}

int cConsole::GetLineCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return lines.GetCount();
}

int64_t cConsole::GetAddedCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return addedCount;
}

void cConsole::Resize(int count) {
    if (count < 0) {
        count = 0;
    }
    std::lock_guard<std::mutex> guard(lock);
    const int oldCount = lines.GetCount();
    // Position p takes the line (count - p) back from the newest; each old line is taken at most
    // once, so a ring that grows gets new empty entries before its old lines.
    scratch.SetCount(count);
    for (int position = count - 1; position >= 0; --position) {
        const int distance = count - position;
        cConsoleLine* entry = nullptr;
        if (distance <= oldCount) {
            int index = writeIndex - distance;
            if (index < 0) {
                index += oldCount;
            }
            entry = lines[index];
            lines[index] = nullptr;
        } else {
            entry = NEW cConsoleLine();
        }
        scratch[position] = entry;
    }
    for (int i = 0; i < oldCount; ++i) {
        if (lines[i]) {
            delete lines[i];
        }
    }
    lines.SetCount(0);
    for (int i = 0; i < count; ++i) {
        lines.Add(scratch[i]);
    }
    if (count == 0) {
        lines.Free();
    }
    scratch.Free();
    writeIndex = 0;
}

void cConsole::Clear() {
    std::lock_guard<std::mutex> guard(lock);
    for (int i = 0; i < lines.GetCount(); ++i) {
        cConsoleLine* entry = lines[i];
        if (entry->text.GetStoredLength() == 0 && entry->moduleName.GetStoredLength() == 0 &&
            entry->moduleType.GetStoredLength() == 0 && entry->level == 0) {
            continue;  // never written since the last clear: most of a large ring
        }
        entry->text = cString();
        entry->moduleName = cString();
        entry->moduleType = cString();
        entry->level = 0;
    }
    writeIndex = 0;
    addedCount = 0;
    repeatLine = cString();
    repeatCount = 0;
    repeatDropped = 0;
}

void cConsole::OnChar(char c) {
    if (!open) {
        return;
    }
    // A line waiting for the job queue stays as it was entered until it runs.
    if (enterPending) {
        return;
    }
    switch (c) {
        case KEY_BACKSPACE:
            if (input.GetLength() > 0) {
                input.SetLength(input.GetLength() - 1);
            }
            break;
        case KEY_ESCAPE:
            input = cString();
            break;
        case KEY_ENTER:
            // The main thread never waits on the job queue: the line runs on the first frame with
            // an empty queue (Update).
            if (JobsQueued()) {
                enterPending = true;
            } else {
                RunInput();
            }
            break;
        case 0:
            break;  // would end the text early
        default:
            input += c;
            break;
    }
}

void cConsole::Update() {
    if (enterPending && !JobsQueued()) {
        enterPending = false;
        RunInput();
    }
}

void cConsole::RunInput() {
    const cString line = input;
    const cString none;
    const cString current = gInterpreter ? gInterpreter->GetCurrentModuleName() : cString();
    LogMessage("*" + current + ">" + line, LOG_PROGRESS, none, none);
    if (gInterpreter) {
        gInterpreter->ExecuteLine(line);
    }
    LogMessage(cString(" "), LOG_PROGRESS, none, none);
    input = cString();
}

void cConsole::ClearInput() {
    // A line already entered waits for the job queue and still runs; only a typed one goes.
    if (!enterPending) {
        input = cString();
    }
    open = false;
}

cConsole* cConsole::GetConsole() {
    return gConsole;
}

void cConsole::SetConsole(cConsole* console) {
    gConsole = console;
}
