// cWorker: base of every object that can own jobs. It counts its jobs that are queued or running;
// the job thread calls RunJob for each of them.
#pragma once

#include <atomic>

class cJob;

class cWorker {
public:
    cWorker() : pendingJobs(0) {}
    virtual ~cWorker() {}

    virtual void RunJob(cJob* job) { (void)job; }  // runs on the job thread
    int GetPendingJobs() const { return pendingJobs.load(); }

    std::atomic<int> pendingJobs;  // changed under the job handler's lock, read without it
};
