// cJobHandler: the job thread and its first-in, first-out queue. Jobs run strictly one after
// another, at most one starting per poll interval; stopping lets the running job finish and drops
// the waiting ones.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "base/cArray.h"
#include "base/cString.h"
#include "base/cTracked.h"

class cJob;
class cWorker;

namespace plat {
struct Thread;
}

class cJobHandler : public cTracked {
public:
    static constexpr int POLL_SLEEP = 100;  // ms
    static constexpr int WAIT_SLEEP = 20;   // ms

    cJobHandler();
    // Sets the stop flag and waits for the thread: a running job finishes, waiting jobs are deleted
    // unrun and their owners' counts lowered.
    ~cJobHandler();

    void Init();
    void AddJob(cWorker* owner, int id, const cString& text);
    // For an owner about to be destroyed: its waiting jobs are deleted unrun and, off the job
    // thread, a job of its that is running now is waited for, so no job reaches it afterwards.
    void CancelJobs(cWorker* owner);
    int GetQueuedCount() const { return queuedCount.load(); }
    void WaitIfBusy();
    // While jobs are queued and none of them is owner's, waits until the queue is empty (at most
    // limitMs; false when that ran out), the thread starting each job without its pause since the
    // waiter does nothing meanwhile; otherwise as WaitIfBusy. Owner's jobs may need the waiting
    // thread's frames.
    bool WaitForOtherJobs(const cWorker* owner, int limitMs);
    // Lockstep with the frames, for runs that must repeat: while set, a job of any owner but
    // `free` starts only while a thread waits in WaitForOtherJobs (or once a job of `free` is
    // queued behind it), so it never runs beside the frame that posted it and its results land
    // in the same frame in every run, however the threads are scheduled. Null ends it.
    void SetLockstep(const cWorker* free);
    bool IsJobThread() const;
    // True once the handler is being destroyed: code in a job that waits for the main thread ends
    // its wait.
    bool IsStopping() const { return stop.load(); }

    int GetPollSleep() const { return pollSleep.load(); }
    // For harnesses that run one job after another as fast as they come (fuzz targets): the
    // thread's pause after each pass, in ms (at least 1). Init sets it back to POLL_SLEEP.
    void SetPollSleep(int ms) { pollSleep.store(ms < 1 ? 1 : ms); }
    int GetWaitSleep() const { return waitSleep; }

private:
    static void ThreadEntry(void* handler);
    void ThreadLoop();
    bool MayStartFirst() const;  // under the lock

    std::atomic<bool> stop;
    cArray<cJob*> queue;                    // waiting jobs; the running job stays first until done; owned
    std::atomic<int> queuedCount;           // queue count, read without the lock
    plat::Thread* thread;                   // null when none could be created
    std::atomic<uint64_t> threadId;         // the job thread's id, 0 without a thread
    std::mutex lock;                        // guards the queue and the owners' pendingJobs
    std::condition_variable wake;           // ends the thread's pause early when stopping or waited for
    int waiters = 0;                        // threads in WaitForOtherJobs; under the lock
    std::condition_variable jobDone;        // a job has returned
    cJob* running;                          // the job running now, else null; under the lock
    std::atomic<int> pollSleep;             // ms, pause of the thread after each pass
    int waitSleep;                          // ms, pause of the main thread per frame while jobs are queued
    bool lockstep = false;                  // SetLockstep; under the lock
    const cWorker* lockstepFree = nullptr;  // the owner whose jobs start at any time; under the lock
};
