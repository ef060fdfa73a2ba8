// FuzzGame: what the game's fuzz targets share: a scratch working and user folder, small files in
// it, a game on the recording device, and the input run as CR LF separated script lines.
#pragma once

#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "FuzzScratch.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "engine/cJobHandler.h"
#include "engine/cMissingMemoScope.h"
#include "engine/cWorker.h"
#include "game/cGame.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/RecordingAdapter.h"

namespace fuzzgame {

inline void WriteFile(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream out(name, std::ios::binary);
    out << text;
}

// A new scratch folder, made the working folder and the user folder; returns its path.
inline std::string EnterScratchFolder() {
    const std::string pattern = fuzzscratch::Enter();
    setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    setenv("QUILLIMET_RUNTIME_DIR", pattern.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("QUILLIMET_LOG_STDERR");
    return pattern;
}

using fuzzscratch::ProductIo;

constexpr int LOG_LINES = 64;  // the console's ring while a target runs

// The run's memo of missing data files (StartGame makes it).
inline cMissingMemoScope*& RunMemo() {
    static cMissingMemoScope* memo = nullptr;
    return memo;
}

// The game, started on the recording device with a fixed clock; aborts without a world. Scratch
// files are not synced to disk, and the job thread takes each job as it comes, so that an input that
// saves a file or queues a class load costs what the reader costs, not a disk flush or a poll pause.
inline cGame* StartGame() {
    plat::SetManualClock(1000);
    plat::UseRecordingBackend(std::make_shared<plat::RecordingState>());
    plat::SetSyncedWritesForTesting(ProductIo());
    cGame* game = NEW cGame();
    game->Init();
    if (!game->GetWorld()) {
        std::abort();
    }
    if (game->GetJobHandler() && !ProductIo()) {
        game->GetJobHandler()->SetPollSleep(1);
    }
    // No one reads the log back, and ClearLog looks at every entry of the ring after every input.
    if (cConsole* console = cConsole::GetConsole()) {
        console->Resize(LOG_LINES);
    }
    // One build for the file system for the whole run: the data files every input asks for and
    // finds missing (a spawned bug's props and models) are looked up once, not once an input. No
    // one else writes the scratch folder, and the memo forgets what it knows whenever the program
    // makes a file.
    if (!RunMemo()) {
        RunMemo() = new cMissingMemoScope();
    }
    return game;
}

// Declared first in an input, so that it ends after the input's own memo scope: when the input made
// a file, the run's memo of missing files starts afresh as the input ends. The file made has already
// made the memo forget what it knew, and the names found missing after it would be blocks the input
// leaves behind: libFuzzer runs an input that leaves more blocks than it found a second time, with a
// scan of the whole heap for leaks.
class cInputScope {
public:
    cInputScope() : creations(plat::CreationCount()) {}
    ~cInputScope() {
        if (plat::CreationCount() != creations && RunMemo()) {
            delete RunMemo();
            RunMemo() = new cMissingMemoScope();
        }
    }
    cInputScope(const cInputScope&) = delete;
    cInputScope& operator=(const cInputScope&) = delete;

private:
    uint64_t creations;
};

// Empties the console's ring of log lines and the interpreter's memo of text ids found missing, as
// an input ends: the lines an input logs and the ids it asks for are then freed within it (libFuzzer
// runs an input that leaves more blocks than it found a second time, and then scans the whole heap
// for leaks: every new id an input asked for cost such a scan), and no repeat count or memo of one
// input's warnings mutes the next's.
inline void ClearLog() {
    if (cConsole* console = cConsole::GetConsole()) {
        console->Clear();
    }
    if (gInterpreter) {
        gInterpreter->ForgetMissingTexts();
    }
}

// The input as script lines ended by CR LF (the last one may lack it), at most maxLines of them, run
// against the module (null: the interpreter's current module).
inline void RunLines(const uint8_t* data, size_t size, int maxLines, cModule* module = nullptr) {
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    int lines = 0;
    while (start <= size && lines < maxLines) {
        size_t end = start;
        while (end + 1 < size && !(text[end] == '\r' && text[end + 1] == '\n')) {
            ++end;
        }
        if (end + 1 >= size) {
            end = size;
        }
        gInterpreter->ExecuteLine(cString(text + start, static_cast<int>(end - start)), module);
        ++lines;
        start = end + 2;
    }
}

// Holds the job thread while an input's lines run. A world load they ask for waits on that thread
// for the loading screen, which no harness shows: it would hold the thread for good (every later
// class load with it), and the load left pending would refuse every later input's save. Behind the
// gate the load is taken back before it starts and the requested state put back, so the next input
// starts as the first did. Class loads the lines queue run once the gate opens.
class cJobGate : public cWorker {
public:
    void Close(cGame* game) {
        jobs = game->GetJobHandler();
        requested = game->GetRequestedState();
        if (jobs) {
            SetOpen(false);
            jobs->AddJob(this, 0, "gate");
        }
    }
    void Open(cGame* game) {
        const bool same = jobs && game->GetJobHandler() == jobs;
        if (same) {
            jobs->CancelJobs(game);
            if (game->GetRequestedState() == cGame::STATE_LOADING) {
                game->RequestState(requested);
            }
        }
        SetOpen(true);
        if (same) {
            jobs->CancelJobs(this);  // gone from the queue on return, whether it had started or not
        }
        jobs = nullptr;
    }
    // Woken as the gate opens, not polled: an input then waits for no pause of the job thread.
    void RunJob(cJob*) override {
        std::unique_lock<std::mutex> guard(openLock);
        opened.wait(guard, [this] { return open; });
    }

private:
    void SetOpen(bool value) {
        {
            const std::lock_guard<std::mutex> guard(openLock);
            open = value;
        }
        opened.notify_all();
    }

    std::mutex openLock;
    std::condition_variable opened;
    bool open = true;  // under openLock
    cJobHandler* jobs = nullptr;
    int requested = 0;
};

// Waits until the jobs queued so far have run (at most limitMs; false when that ran out), the job
// thread taking one after another without its pause since this thread waits for them: the class
// loads an input's lines queued and a spawned bug's jobs end before what they work on is deleted.
inline bool WaitForJobs(cJobHandler* jobs, int limitMs) {
    static const cWorker* const waiter = new cWorker();  // owns no job
    return !jobs || jobs->GetQueuedCount() == 0 || jobs->WaitForOtherJobs(waiter, limitMs);
}

// RunLines behind the game's job gate.
inline void RunGatedLines(cGame* game, const uint8_t* data, size_t size, int maxLines,
                          cModule* module = nullptr) {
    static cJobGate* gate = new cJobGate();
    gate->Close(game);
    RunLines(data, size, maxLines, module);
    gate->Open(game);
    // What would change every later input's result: the replay of the corpus fails on it.
    if (game->IsWorldLoadPending()) {
        std::fprintf(stderr, "A world load is still pending after the input.\n");
        std::abort();
    }
}

}  // namespace fuzzgame
