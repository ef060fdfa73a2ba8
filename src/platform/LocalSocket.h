// LocalSocket: Unix-domain stream sockets between processes of the same user, shared by the
// instance link and the editor link. Every socket is close-on-exec, so launched programs never
// inherit one; sends never raise SIGPIPE.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

enum class ConnectResult {
    CONNECTED,  // the descriptor is returned
    ABSENT,     // no socket file, or nobody listens on it (the common, quiet case)
    REFUSED,    // the socket file or the listening process belongs to another user
};

// Connects to the socket at path without waiting on a listener whose backlog is full. Before the
// connect the path must be a socket owned by this user (lstat, links not followed), after it the
// peer must run as this user (SO_PEERCRED). The descriptor returned is in blocking mode with a
// send timeout of SEND_TIMEOUT_MS; -1 otherwise.
constexpr int SEND_TIMEOUT_MS = 2000;
int ConnectLocalSocket(const std::string& path, ConnectResult& result);

// Binds and listens at path with a non-blocking descriptor, replacing whatever entry of that name
// exists (the caller makes sure no live listener owns it). -1 on failure.
int ListenLocalSocket(const std::string& path);

// Accepts one pending connection as a non-blocking descriptor; -1 when none is pending.
// Connections of other users are closed at once and skipped.
int AcceptLocalSocket(int listenFd);

// Writes every byte of the two parts in order (either may be empty); false on any error or on a
// timeout, after which the stream is out of step and must be closed.
bool SendAll(int fd, const void* head, size_t headSize, const void* body, size_t bodySize);

// Writes as much of the parts, in order, as the socket takes now, without waiting. Returns the
// bytes written (0 when it takes none now), -1 when the stream failed or the peer has gone.
struct SendPart {
    const void* data;
    size_t size;
};
long SendSome(int fd, const SendPart* parts, size_t count);

// Waits at most timeoutMs for the socket to take more bytes; false on a timeout or an error.
bool WaitWritable(int fd, int timeoutMs);

// Reads what is there without waiting. Returns the byte count, 0 when nothing is pending, -1 when
// the peer has closed the stream or it failed.
long ReceiveSome(int fd, void* buffer, size_t size);

// True when the peer has hung up (checked without reading anything).
bool HasPeerClosed(int fd);

void CloseSocket(int fd);  // -1 is ignored

}  // namespace plat
