// cConsole: the engine's only log, a ring of the newest log lines that the console view draws, and
// the input line on which a developer types script lines. Every line is also sent to the editor.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/cArray.h"
#include "base/cString.h"
#include "base/cTracked.h"
#include "engine/cConsoleLine.h"

// Log levels. Lines below LOG_MISSING are plain, LOG_MISSING and LOG_REFUSED read as warnings,
// LOG_ERROR as an error.
enum LogLevel : int {
    LOG_PROGRESS = 0,  // start-up steps, echoes, listings
    LOG_MISSING = 2,   // a file, module, property or command that does not exist
    LOG_REFUSED = 3,   // a registration refused or a limit reached
    LOG_ERROR = 4,
};

// Logs one line through the console; does nothing while no console exists.
void LogMessage(const cString& text, int level, const cString& moduleName, const cString& moduleType);

class cJobHandler;

class cConsole : public cTracked {
public:
    static constexpr int RING_SIZE = 1024;
    // The same warning line more often than this within one second of the tick count is counted,
    // not written; the count is logged before the next other warning.
    static constexpr int REPEAT_LIMIT = 100;

    // Receives every formatted line for the editor; may be called from either thread.
    using EditorSender = void (*)(const char* text, int length);

    cConsole();
    ~cConsole();

    void Init();
    void AddLine(int level, const cString& text, const cString& moduleName, const cString& moduleType);
    // Copies the line `distance` entries back from the newest (1 = newest); false when there is none.
    bool GetLine(int distance, cConsoleLine& out) const;
    void Resize(int count);
    void Clear();
    void Close();
    int GetLineCount() const;  // entries in the ring
    // Lines added since the last Clear (not capped at the ring size); tells logged entries from the
    // empty ones Clear leaves.
    int64_t GetAddedCount() const;

    // The formatted form of a line, as the editor and stderr receive it: name[TYPE]: Warning: text
    static cString FormatLine(int level, const cString& text, const cString& moduleName,
                              const cString& moduleType);
    // The same form written into out (capacity + 1 bytes), cut after capacity characters and
    // zero-terminated; the characters written. Allocates nothing.
    static int FormatLine(int level, const cString& text, const cString& moduleName,
                          const cString& moduleType, char* out, int capacity);

    // Input line
    void OnChar(char c);
    void ClearInput();
    bool IsOpen() const { return open; }
    void SetOpen(bool value) { open = value; }
    const cString& GetInput() const { return input; }
    // Runs an entered line that waited for the job queue to empty; called once per frame.
    void Update();

    static cConsole* GetConsole();
    static void SetConsole(cConsole* console);

    // What the engine root hands over at start-up: where lines go besides the ring, and the job
    // queue an entered line waits for. Null turns either off.
    void SetEditorSender(EditorSender sender) { editorSender.store(sender); }
    void SetJobHandler(cJobHandler* handler) { jobHandler = handler; }

private:
    void RunInput();
    // True when the warning is one too many of its kind this second; summary gets the line that
    // reports the ones counted before it, when another warning ends their run. Under the lock.
    bool CountRepeat(int level, const cString& formatted, cString& summary);
    // Into the ring, to stderr and to the editor; formatted is the line as FormatLine gives it.
    void AddFormatted(int level, const cString& text, const cString& moduleName, const cString& moduleType,
                      cString& formatted);
    bool JobsQueued() const;

    bool initialized;
    bool open;                      // typed characters go to the input line
    int writeIndex;                 // ring position the next line overwrites
    cArray<cConsoleLine*> lines;    // the ring; owned
    cArray<cConsoleLine*> scratch;  // working storage of Resize
    cString input;                  // the typed line
    bool enterPending;              // Enter was pressed while jobs were queued
    bool logToStderr;               // every line also goes to stderr (read from the environment at Init)
    int64_t addedCount;             // lines added since the last Clear
    cString repeatLine;             // the last warning line, formatted
    uint32_t repeatSecond;          // the tick count's second it was first logged in
    int repeatCount;                // times it was logged in that second
    int64_t repeatDropped;          // of those, counted and not written
    mutable std::mutex lock;        // guards the ring
    std::atomic<EditorSender> editorSender;
    cJobHandler* jobHandler;  // not owned; read on the main thread only
};

extern cConsole* gConsole;
