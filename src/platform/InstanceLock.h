// InstanceLock: keeps the program to one instance per user. The first instance holds an exclusive
// lock on "instance.lock" in the runtime folder for as long as it runs and listens on
// "instance.sock" beside it; a later start finds the lock taken, asks the first instance through
// that socket to come forward ("activate") and is told that another instance runs, so it quits
// without creating a display. The first instance's message pump turns each request into a
// QUERYOPEN message.
#pragma once

#include <string>
#include <vector>

namespace plat {

enum class InstanceStatus {
    FIRST,         // this process holds the lock (the instance socket listens when it could be made)
    ANOTHER_RUNS,  // the lock is taken; the running instance was asked to come forward
    UNAVAILABLE,   // no runtime folder or no lock file: nothing is known, the program may run on
};

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();  // releases
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock in the current runtime folder without waiting. Nothing new when already held.
    InstanceStatus Acquire();
    // Stops listening, removes the socket file and gives the lock up (the lock file stays).
    void Release();
    bool IsHeld() const { return lockFd >= 0; }

    // Non-blocking: accepts and reads pending requests; true once for each complete "activate"
    // request from a process of this user. Anything else a peer sends is dropped with its link.
    bool PollActivation();

private:
    struct Pending {
        int fd;               // accepted, non-blocking
        std::string request;  // bytes received so far
    };

    int lockFd = -1;               // flock'ed "instance.lock"
    int listenFd = -1;             // "instance.sock", -1 when it could not be made
    std::string socketPath;        // removed on release
    std::vector<Pending> pending;  // a few at most; the oldest is dropped beyond that
};

// The process-wide lock that the engine takes once at start and the message pump polls.
InstanceStatus AcquireSingleInstance();
void ReleaseSingleInstance();
InstanceLock& GetSingleInstanceLock();

}  // namespace plat
