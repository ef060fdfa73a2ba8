// Thread: POSIX threads behind the platform's thread calls.
#include "platform/Thread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace plat {

// Runs each entry on a POSIX thread by way of Trampoline. CreateThread fills a heap-allocated
// Thread, id included, before the thread starts, so the new thread can copy its id into
// thread-local storage. JoinThread waits and then frees that object, so a handle is joined once
// and not used afterwards. Threads started by other means draw an id from the same counter when
// they first ask.
struct Thread {
    pthread_t handle;
    ThreadEntry entry;
    void* parameter;
    uint64_t id;
    bool belowNormal;
};

namespace {

std::atomic<uint64_t> gNextThreadId{1};
std::atomic<bool> gCreationFails{false};
thread_local uint64_t tThreadId = 0;  // 0 until the thread is given its id

constexpr int BELOW_NORMAL_NICE_STEP = 2;  // nice levels a below-normal thread gives up

void* Trampoline(void* argument) {
    Thread* thread = static_cast<Thread*>(argument);
    tThreadId = thread->id;
    if (thread->belowNormal) {
        // Linux schedules each thread by its own nice value; a failure keeps the normal priority.
        const id_t tid = static_cast<id_t>(syscall(SYS_gettid));
        // getpriority may rightly return -1, so only errno, cleared beforehand, tells a failure
        // from a nice value.
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, tid);
        if (errno == 0) {
            setpriority(PRIO_PROCESS, tid, nice + BELOW_NORMAL_NICE_STEP);
        }
    }
    thread->entry(thread->parameter);
    return nullptr;
}

}  // namespace

Thread* CreateThread(ThreadEntry entry, void* parameter, bool belowNormal) {
    if (entry == nullptr || gCreationFails.load()) {
        return nullptr;
    }
    Thread* thread = new Thread{};
    thread->entry = entry;
    thread->parameter = parameter;
    thread->id = gNextThreadId.fetch_add(1);
    thread->belowNormal = belowNormal;
    // All other fields must be set by now: Trampoline may read them before pthread_create returns.
    if (pthread_create(&thread->handle, nullptr, Trampoline, thread) != 0) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void JoinThread(Thread* thread) {
    if (thread == nullptr) {
        return;
    }
    pthread_join(thread->handle, nullptr);
    delete thread;
}

uint64_t GetThreadId(const Thread* thread) {
    return thread != nullptr ? thread->id : 0;
}

uint64_t GetCurrentThreadId() {
    // The main thread does not come through Trampoline, so it takes its number here once and keeps
    // it.
    if (tThreadId == 0) {
        tThreadId = gNextThreadId.fetch_add(1);
    }
    return tThreadId;
}

namespace {
std::atomic<SleepHook> gSleepHook{nullptr};
}  // namespace

void Sleep(int ms) {
    // The hook also receives ms <= 0, for which the real path does nothing.
    if (SleepHook hook = gSleepHook.load()) {
        hook(ms);
        return;
    }
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void SetSleepHookForTesting(SleepHook hook) {
    gSleepHook.store(hook);
}

void SetThreadCreationFails(bool fails) {
    gCreationFails.store(fails);
}

}  // namespace plat
