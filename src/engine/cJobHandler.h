// cJobHandler: the job thread and its first-in, first-out queue. Jobs run strictly one after
// another, at most one starting per poll interval; stopping lets the running job finish and drops
// the waiting ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/cArray.h"
#include "base/cString.h"
#include "base/cTracked.h"

class cJob;
class cWorker;

class cJobHandler : public cTracked {
public:
    cJobHandler();
    ~cJobHandler();  // sets the stop flag and joins the thread

    void Init();
    void AddJob(cWorker* owner, int id, const cString& text);
    int GetQueuedCount() const { return queuedCount.load(); }
    void WaitIfBusy();
    bool IsJobThread() const;
    // True once the handler is being destroyed: code in a job that waits for the main thread ends
    // its wait.
    bool IsStopping() const { return stop.load(); }

    int GetPollSleep() const { return pollSleep; }
    int GetWaitSleep() const { return waitSleep; }

private:
    void ThreadLoop();

    std::atomic<bool> stop;
    cArray<cJob*> queue;           // waiting jobs; the running job stays first until done; owned
    std::atomic<int> queuedCount;  // queue count, read without the lock
    void* thread;                  // platform thread handle, null when none could be created
    uint64_t threadId;
    std::mutex lock;  // guards the queue and the owners' pendingJobs
    int pollSleep;    // ms, pause of the thread after each pass
    int waitSleep;    // ms, pause of the main thread per frame while jobs are queued
};
