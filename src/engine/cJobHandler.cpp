// cJobHandler: runs queued jobs one after another on the job thread.
#include "engine/cJobHandler.h"

#include <chrono>

#include "engine/cConsole.h"
#include "engine/cJob.h"
#include "engine/cWorker.h"
#include "platform/MessageBox.h"
#include "platform/Thread.h"

cJobHandler::cJobHandler()
    : stop(false), queuedCount(0), thread(nullptr), threadId(0), running(nullptr), pollSleep(POLL_SLEEP),
      waitSleep(WAIT_SLEEP) {}

cJobHandler::~cJobHandler() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stop.store(true);
    }
    wake.notify_all();
    plat::JoinThread(thread);
    thread = nullptr;
    threadId.store(0);

    for (int i = 0; i < queue.GetCount(); ++i) {
        cJob* job = queue[i];
        if (job->GetOwner()) {
            job->GetOwner()->pendingJobs.fetch_sub(1);
        }
        delete job;
    }
    queue.Free();
    queuedCount.store(0);
}

void cJobHandler::Init() {
    std::unique_lock<std::mutex> guard(lock);
    if (thread) {
        return;
    }
    stop.store(false);
    pollSleep = POLL_SLEEP;
    waitSleep = WAIT_SLEEP;
    // The thread's loop starts by taking the lock, so it sees its id set.
    thread = plat::CreateThread(ThreadEntry, this, true);
    if (!thread) {
        guard.unlock();
        plat::ShowMessageBox("JobHandler: Unable to create the JobHandler thread.", "Fatal Error!");
        return;
    }
    threadId.store(plat::GetThreadId(thread));
    guard.unlock();
    LogMessage("JobHandler: Initialized.", LOG_PROGRESS, cString(), cString());
}

void cJobHandler::AddJob(cWorker* owner, int id, const cString& text) {
    std::lock_guard<std::mutex> guard(lock);
    cJob* job = NEW cJob();
    if (owner) {
        owner->pendingJobs.fetch_add(1);
    }
    job->Init(owner, id, text);
    queue.Add(job);
    queuedCount.store(queue.GetCount());
}

void cJobHandler::CancelJobs(cWorker* owner) {
    if (!owner) {
        return;
    }
    std::unique_lock<std::mutex> guard(lock);
    for (int i = queue.GetCount() - 1; i >= 0; --i) {
        cJob* job = queue[i];
        if (job->GetOwner() == owner && job != running) {
            owner->pendingJobs.fetch_sub(1);
            queue.Remove(i);
            delete job;
        }
    }
    queuedCount.store(queue.GetCount());
    // A job of the owner's own running on this thread is the caller: it returns by itself.
    if (!IsJobThread()) {
        jobDone.wait(guard, [&] { return !running || running->GetOwner() != owner; });
    }
}

void cJobHandler::WaitIfBusy() {
    if (GetQueuedCount() > 0) {
        plat::Sleep(waitSleep);
    }
}

bool cJobHandler::WaitForOtherJobs(const cWorker* owner, int limitMs) {
    std::unique_lock<std::mutex> guard(lock);
    const auto othersOnly = [&] {
        for (int i = 0; i < queue.GetCount(); ++i) {
            if (queue[i]->GetOwner() == owner) {
                return false;
            }
        }
        return true;
    };
    if (queue.GetCount() == 0) {
        return true;
    }
    if (!thread || !othersOnly()) {
        guard.unlock();
        plat::Sleep(waitSleep);
        return true;
    }
    ++waiters;
    wake.notify_all();
    const bool done = jobDone.wait_for(guard, std::chrono::milliseconds(limitMs),
                                       [&] { return queue.GetCount() == 0 || stop.load() || !othersOnly(); });
    --waiters;
    return done;
}

bool cJobHandler::IsJobThread() const {
    const uint64_t id = threadId.load();
    return id != 0 && plat::GetCurrentThreadId() == id;
}

void cJobHandler::SetLockstep(const cWorker* free) {
    {
        std::lock_guard<std::mutex> guard(lock);
        lockstep = free != nullptr;
        lockstepFree = free;
    }
    wake.notify_all();
}

bool cJobHandler::MayStartFirst() const {
    if (queue.GetCount() == 0) {
        return false;
    }
    if (!lockstep || waiters > 0 || queue[0]->GetOwner() == lockstepFree) {
        return true;
    }
    // A build of the free owner's waits behind it: the frames no longer reach what it loads, and
    // holding it would hold the build for ever.
    for (int i = 1; i < queue.GetCount(); ++i) {
        if (queue[i]->GetOwner() == lockstepFree) {
            return true;
        }
    }
    return false;
}

void cJobHandler::ThreadEntry(void* handler) {
    static_cast<cJobHandler*>(handler)->ThreadLoop();
}

void cJobHandler::ThreadLoop() {
    std::unique_lock<std::mutex> guard(lock);
    while (!stop.load()) {
        if (MayStartFirst()) {
            cJob* job = queue[0];  // stays first in the queue while it runs
            running = job;
            guard.unlock();
            job->Run();
            guard.lock();
            running = nullptr;
            if (job->GetOwner()) {
                job->GetOwner()->pendingJobs.fetch_sub(1);
            }
            queue.Remove(0);
            queuedCount.store(queue.GetCount());
            delete job;
            jobDone.notify_all();
        }
        // The pause ends early only when stopping, so at most one job starts per interval, or while a
        // thread waits for the queue to empty.
        wake.wait_for(guard, std::chrono::milliseconds(pollSleep.load()),
                      [this] { return stop.load() || (waiters > 0 && queue.GetCount() > 0); });
    }
}
