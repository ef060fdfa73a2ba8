// InstanceLock: flock on the lock file plus the activation socket.
#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

#include "platform/LocalSocket.h"
#include "platform/RuntimeFolder.h"

namespace plat {

namespace {

constexpr char ACTIVATE_REQUEST[] = "activate";
constexpr size_t ACTIVATE_SIZE = sizeof(ACTIVATE_REQUEST) - 1;
constexpr size_t MAX_PENDING = 8;  // connections being read; the oldest is dropped beyond this

// Asks the instance that holds the lock to come forward. Best effort: it may be starting or hung.
void SendActivation(const std::string& socketPath) {
    ConnectResult result;
    int fd = ConnectLocalSocket(socketPath, result);
    if (fd < 0) {
        if (result == ConnectResult::REFUSED) {
            std::fprintf(stderr, "Instance socket refused: %s is not this user's\n", socketPath.c_str());
        }
        return;
    }
    SendAll(fd, ACTIVATE_REQUEST, ACTIVATE_SIZE, nullptr, 0);
    CloseSocket(fd);
}

}  // namespace

InstanceLock::~InstanceLock() {
    Release();
}

InstanceStatus InstanceLock::Acquire() {
    if (IsHeld()) {
        return InstanceStatus::FIRST;
    }
    std::string folder = GetRuntimeFolder();
    if (folder.empty()) {
        return InstanceStatus::UNAVAILABLE;
    }
    std::string lockPath = folder + "/instance.lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "Instance lock unavailable: %s: %s\n", lockPath.c_str(), std::strerror(errno));
        return InstanceStatus::UNAVAILABLE;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            SendActivation(folder + "/instance.sock");
            return InstanceStatus::ANOTHER_RUNS;
        }
        std::fprintf(stderr, "Instance lock unavailable: %s: %s\n", lockPath.c_str(), std::strerror(error));
        return InstanceStatus::UNAVAILABLE;
    }
    lockFd = fd;
    // Holding the lock, any socket file left here belongs to an instance that is gone.
    socketPath = folder + "/instance.sock";
    listenFd = ListenLocalSocket(socketPath);
    if (listenFd < 0) {
        std::fprintf(stderr, "Instance socket unavailable: %s\n", socketPath.c_str());
    }
    return InstanceStatus::FIRST;
}

void InstanceLock::Release() {
    for (Pending& entry : pending) {
        CloseSocket(entry.fd);
    }
    pending.clear();
    if (listenFd >= 0) {
        CloseSocket(listenFd);
        listenFd = -1;
        ::unlink(socketPath.c_str());  // still under the lock, so no new instance's socket
    }
    socketPath.clear();
    if (lockFd >= 0) {
        ::close(lockFd);
        lockFd = -1;
    }
}

bool InstanceLock::PollActivation() {
    if (listenFd < 0) {
        return false;
    }
    for (int fd = AcceptLocalSocket(listenFd); fd >= 0; fd = AcceptLocalSocket(listenFd)) {
        if (pending.size() >= MAX_PENDING) {
            CloseSocket(pending.front().fd);
            pending.erase(pending.begin());
        }
        pending.push_back(Pending{fd, std::string()});
    }
    bool activated = false;
    const std::string_view expected(ACTIVATE_REQUEST, ACTIVATE_SIZE);
    for (size_t i = 0; i < pending.size();) {
        Pending& entry = pending[i];
        bool closed = false;
        if (entry.request.size() < ACTIVATE_SIZE) {
            char buffer[ACTIVATE_SIZE];
            long got = ReceiveSome(entry.fd, buffer, ACTIVATE_SIZE - entry.request.size());
            if (got > 0) {
                entry.request.append(buffer, static_cast<size_t>(got));
            }
            closed = got < 0;
        }
        bool wrong = entry.request != expected.substr(0, entry.request.size());
        bool complete = !wrong && entry.request.size() == ACTIVATE_SIZE;
        if (complete && activated) {
            i++;  // one message per call: this request waits for the next one
            continue;
        }
        if (complete || wrong || closed) {
            // One request per connection: taken (or refused) and closed.
            activated = activated || complete;
            CloseSocket(entry.fd);
            pending.erase(pending.begin() + static_cast<long>(i));
            continue;
        }
        i++;
    }
    return activated;
}

namespace {
InstanceLock gSingleInstance;
}  // namespace

InstanceStatus AcquireSingleInstance() {
    return gSingleInstance.Acquire();
}

void ReleaseSingleInstance() {
    gSingleInstance.Release();
}

InstanceLock& GetSingleInstanceLock() {
    return gSingleInstance;
}

}  // namespace plat
