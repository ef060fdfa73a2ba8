// LinkTestHelpers: a private runtime folder per test, a stand-in editor that listens on
// "editor.sock" and speaks the length-prefixed frames, and a way to act as another user (root only).
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/EditorLink.h"
#include "platform/InstanceLock.h"
#include "platform/MessagePump.h"
#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"

constexpr int WAIT_MS = 10000;  // generous: only a broken link ever waits this long
constexpr uid_t OTHER_UID = 65534;

// Each test gets its own runtime folder (mkdtemp: mode 0700) and leaves the process-wide links
// and the message queue as it found them.
class RuntimeFolderFixture : public ::testing::Test {
protected:
    void TearDown() override {
        plat::DisconnectEditor();
        plat::ReleaseSingleInstance();
        plat::ClearMessages();
    }
    std::string PathOf(const char* name) const { return folder / name; }

    TempFolder folder;
    ScopedEnv runtimeDir{"QUILLIMET_RUNTIME_DIR", folder.Path().c_str()};
};

inline sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

inline bool WaitReadable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) == 1;
}

inline std::string LengthPrefix(uint32_t length) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; i++) {
        bytes[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    return bytes;
}

inline std::string Frame(const std::string& payload) {
    return LengthPrefix(static_cast<uint32_t>(payload.size())) + payload;
}

// The editor's side of the link.
class TestEditor {
public:
    explicit TestEditor(const std::string& socketPath) {
        listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = AddressOf(socketPath);
        ::unlink(socketPath.c_str());
        listening = listenFd >= 0 &&
                    ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                    ::listen(listenFd, 4) == 0;
    }
    ~TestEditor() {
        CloseClient();
        if (listenFd >= 0) {
            ::close(listenFd);
        }
    }

    bool IsListening() const { return listening; }
    bool HasPendingConnection() const { return WaitReadable(listenFd, 0); }

    // Waits for the engine to connect.
    bool Accept() {
        CloseClient();
        if (!WaitReadable(listenFd, WAIT_MS)) {
            return false;
        }
        clientFd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        return clientFd >= 0;
    }
    void CloseClient() {
        if (clientFd >= 0) {
            ::close(clientFd);
            clientFd = -1;
        }
    }

    bool ReadExact(std::string& out, size_t size) {
        out.resize(size);
        size_t got = 0;
        while (got < size) {
            if (!WaitReadable(clientFd, WAIT_MS)) {
                return false;
            }
            ssize_t n = ::recv(clientFd, out.data() + got, size - got, 0);
            if (n <= 0) {
                return false;
            }
            got += static_cast<size_t>(n);
        }
        return true;
    }
    // One frame's payload (without its length).
    bool ReadFrame(std::string& payload) {
        std::string prefix;
        if (!ReadExact(prefix, 4)) {
            return false;
        }
        uint32_t length = 0;
        for (int i = 0; i < 4; i++) {
            length |= static_cast<uint32_t>(static_cast<unsigned char>(prefix[i])) << (8 * i);
        }
        return ReadExact(payload, length);
    }
    // One engine message: the 64-byte name field, then its data.
    bool ReadMessage(std::string& name, std::string& data) {
        std::string payload;
        if (!ReadFrame(payload) || payload.size() < 64) {
            return false;
        }
        name = std::string(payload.c_str());
        data = payload.substr(64);
        return true;
    }
    bool Write(const std::string& bytes) {
        return ::send(clientFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // True when the engine has closed its end (nothing more to read).
    bool PeerClosed() {
        if (!WaitReadable(clientFd, WAIT_MS)) {
            return false;
        }
        char byte;
        return ::recv(clientFd, &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    int listenFd = -1;
    int clientFd = -1;
    bool listening = false;
};

// Pumps until a message comes out or the wait runs out.
inline bool WaitForMessage(plat::Message& message) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (std::chrono::steady_clock::now() < deadline) {
        if (plat::PeekMessage(message)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Pumps (which writes out what the editor link has queued) until done is set or the wait runs out.
inline void PumpUntil(const std::atomic<bool>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        plat::Message message;
        plat::PeekMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Runs body in a child process whose effective uid is OTHER_UID while file access still counts
// as root's (so it can reach the test's 0700 folder): what a peer sees is another user. Returns
// the child's pid; the body's result is its exit status. Only root can do this.
inline pid_t ForkAsOtherUser(const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        // Raw calls: they change only this (single-threaded) child, not through glibc's broadcast.
        if (::syscall(SYS_setresuid, -1, OTHER_UID, -1) != 0) {
            _exit(90);
        }
        ::syscall(SYS_setfsuid, 0);
        _exit(body());
    }
    return child;
}

inline int WaitForChild(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#define SKIP_UNLESS_ROOT()                                                                                   \
    if (::geteuid() != 0) {                                                                                  \
        GTEST_SKIP() << "needs root to act as another user";                                                 \
    }
