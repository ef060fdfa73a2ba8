// LocalSocket: POSIX implementation of the same-user Unix-domain socket helpers.
#include "platform/LocalSocket.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {

namespace {

// Opens Unix-domain stream sockets between processes of one user and moves bytes over them.
// Connecting and accepting both check the peer's user id before a descriptor is handed out; the
// caller then owns it and ends it with CloseSocket. A connected socket comes back blocking with a
// send timeout, which suits SendAll, while an accepted one stays non-blocking. SendSome and
// ReceiveSome never wait on either kind: 0 means nothing moved, -1 that the link is finished.
constexpr int LISTEN_BACKLOG = 8;

std::atomic<bool> gLongPathReported{false};  // the too-long-path line is written once per process

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The path needs room for its closing NUL, which the memset above supplies: with the 108 bytes
    // of sun_path on Linux, 107 characters fit and 108 are refused.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        // exchange sets the flag and returns its old value in one step, so two threads cannot both
        // write the line. An empty path fails silently.
        if (!path.empty() && !gLongPathReported.exchange(true)) {
            std::fprintf(stderr, "Socket path too long: %s\n", path.c_str());
        }
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// The kernel supplies these credentials, not the peer. A failed query counts as a different user.
bool IsPeerCurrentUser(int fd) {
    ucred credentials;
    socklen_t size = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials)) {
        return false;
    }
    return credentials.uid == ::geteuid();
}

}  // namespace

int ConnectLocalSocket(const std::string& path, ConnectResult& result) {
    // Preset so that the plain failures below need no result of their own; only a wrong owner,
    // file type or peer changes it to REFUSED.
    result = ConnectResult::ABSENT;
    sockaddr_un address;
    if (!FillAddress(path, address)) {
        return -1;
    }
    struct stat status;
    // lstat does not follow a symbolic link, so a link at the path is judged as itself and refused
    // as no socket.
    if (::lstat(path.c_str(), &status) != 0) {
        return -1;
    }
    if (!S_ISSOCK(status.st_mode) || status.st_uid != ::geteuid()) {
        result = ConnectResult::REFUSED;
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    // Non-blocking, a local connect completes at once or fails (EAGAIN: the backlog is full).
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    // The lstat check was about the file; this one is about the process listening behind it.
    if (!IsPeerCurrentUser(fd)) {
        ::close(fd);
        result = ConnectResult::REFUSED;
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    // Splits milliseconds into seconds and microseconds: 1500 would give 1 and 500000. The timeout
    // only matters once O_NONBLOCK is cleared below.
    timeval timeout{SEND_TIMEOUT_MS / 1000, (SEND_TIMEOUT_MS % 1000) * 1000};
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout)) != 0) {
        ::close(fd);
        return -1;
    }
    result = ConnectResult::CONNECTED;
    return fd;
}

// Removes whatever stands at the path before binding, since bind fails on an existing name. The
// caller must already know that no running instance uses it; InstanceLock calls this only while
// holding its lock.
int ListenLocalSocket(const std::string& path) {
    sockaddr_un address;
    if (!FillAddress(path, address)) {
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, LISTEN_BACKLOG) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int AcceptLocalSocket(int listenFd) {
    if (listenFd < 0) {
        return -1;
    }
    // Connections of other users are closed and the next one is tried, so -1 means that none is
    // waiting or that accept failed.
    for (;;) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return -1;
        }
        if (IsPeerCurrentUser(fd)) {
            return fd;
        }
        ::close(fd);
    }
}

bool SendAll(int fd, const void* head, size_t headSize, const void* body, size_t bodySize) {
    iovec parts[2] = {{const_cast<void*>(head), headSize}, {const_cast<void*>(body), bodySize}};
    iovec* next = parts;
    int count = 2;
    while (count > 0) {
        // Skipping empty parts keeps sendmsg from being called with no bytes, whose result of 0
        // would count as failure below. Two empty parts succeed without a call.
        if (next->iov_len == 0) {
            next++;
            count--;
            continue;
        }
        msghdr message{};
        message.msg_iov = next;
        message.msg_iovlen = static_cast<size_t>(count);
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // could end the process.
        ssize_t written = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;  // EAGAIN here is the send timeout
        }
        size_t left = static_cast<size_t>(written);
        // Steps past what was sent. With a head of 4 bytes, a body of 10 and 6 written, the head
        // is done and the body moves on by 2, leaving 8.
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            next++;
            count--;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return true;
}

// Sends at most 64 non-empty parts per call and may stop inside one, so the caller must advance by
// the returned byte count.
long SendSome(int fd, const SendPart* parts, size_t count) {
    constexpr size_t MAX_PARTS = 64;
    iovec vectors[MAX_PARTS];
    size_t used = 0;
    for (size_t i = 0; i < count && used < MAX_PARTS; i++) {
        if (parts[i].size > 0) {
            vectors[used++] = iovec{const_cast<void*>(parts[i].data), parts[i].size};
        }
    }
    if (used == 0) {
        return 0;
    }
    msghdr message{};
    message.msg_iov = vectors;
    message.msg_iovlen = used;
    for (;;) {
        ssize_t written = ::sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written >= 0) {
            return static_cast<long>(written);
        }
        if (errno == EINTR) {
            continue;
        }
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

bool WaitWritable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // poll reports these error bits without being asked, so a ready descriptor may still be a dead
    // link. A timeout gives 0 and so false.
    return ready == 1 && (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

long ReceiveSome(int fd, void* buffer, size_t size) {
    for (;;) {
        ssize_t got = ::recv(fd, buffer, size, MSG_DONTWAIT);
        if (got > 0) {
            return static_cast<long>(got);
        }
        // recv returns 0 when the peer has closed; it becomes -1 here so that 0 can mean "nothing
        // yet". The size must be above 0, as an empty read would look like a close.
        if (got == 0) {
            return -1;
        }
        if (errno == EINTR) {
            continue;
        }
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

// Looks without waiting or reading, so true can come while received bytes are still unread. A
// failed poll counts as still open.
bool HasPeerClosed(int fd) {
    pollfd entry{fd, POLLRDHUP, 0};
    if (::poll(&entry, 1, 0) < 0) {
        return false;
    }
    return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void CloseSocket(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

}  // namespace plat
