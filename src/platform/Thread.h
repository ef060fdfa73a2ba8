// Thread: the program's threads (the main thread and the job thread), their ids and sleeping.
#pragma once

#include <cstdint>

namespace plat {

struct Thread;  // opaque; owned by whoever created it until JoinThread
using ThreadEntry = void (*)(void* parameter);

// Starts a thread running entry(parameter) at once; a below-normal thread runs at a lower
// scheduling priority. Null when the thread cannot be created.
Thread* CreateThread(ThreadEntry entry, void* parameter, bool belowNormal);
// Waits until the thread has returned from its entry and frees the handle. Null is ignored.
void JoinThread(Thread* thread);
// The id the thread carries; equal to what GetCurrentThreadId returns on that thread.
uint64_t GetThreadId(const Thread* thread);
// The calling thread's id: unique in the process and never 0.
uint64_t GetCurrentThreadId();

// Pauses the calling thread for ms milliseconds (nothing for ms <= 0).
void Sleep(int ms);

// Tests: while a hook is set, Sleep calls it with the milliseconds in place of sleeping.
using SleepHook = void (*)(int ms);
void SetSleepHookForTesting(SleepHook hook);

// Tests: while set, CreateThread fails and returns null.
void SetThreadCreationFails(bool fails);

}  // namespace plat
