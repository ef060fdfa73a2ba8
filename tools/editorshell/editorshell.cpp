// editorshell: a stand-in for the level editor, by hand. It listens on "editor.sock" in the runtime
// folder (as the editor does), prints each message the engine sends (its name, its size and, for a
// text, the text itself) and sends each line typed on standard input as one script line. When the
// engine goes it waits for the next one; end of input ends the shell.
//   editorshell            (QUILLIMET_RUNTIME_DIR, else the usual runtime folder)
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/RuntimeFolder.h"

namespace {

constexpr size_t NAME_FIELD = 64;
constexpr uint32_t LONGEST_FRAME = 64u << 20;  // a screenshot of a large screen still fits

bool IsText(const std::string& data) {
    for (unsigned char c : data) {
        if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') {
            return false;
        }
    }
    return true;
}

// Takes complete frames off the front of the buffer and prints them; false for a broken stream.
bool PrintFrames(std::string& buffer) {
    while (buffer.size() >= 4) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) {
            length |= static_cast<uint32_t>(static_cast<unsigned char>(buffer[i])) << (8 * i);
        }
        if (length > LONGEST_FRAME || length < NAME_FIELD) {
            std::fprintf(stderr, "editorshell: a frame of %u bytes is no message; dropping the engine\n",
                         length);
            return false;
        }
        if (buffer.size() < 4 + static_cast<size_t>(length)) {
            return true;
        }
        const std::string name(buffer.c_str() + 4, strnlen(buffer.c_str() + 4, NAME_FIELD));
        const std::string data = buffer.substr(4 + NAME_FIELD, length - NAME_FIELD);
        std::printf("%s (%zu bytes)\n", name.c_str(), data.size());
        if (!data.empty() && IsText(data)) {
            std::printf("%s%s", data.c_str(), data.back() == '\n' ? "" : "\n");
        }
        std::fflush(stdout);
        buffer.erase(0, 4 + static_cast<size_t>(length));
    }
    return true;
}

bool SendLine(int fd, const std::string& line) {
    std::string frame(4, '\0');
    const uint32_t length = static_cast<uint32_t>(line.size());
    for (int i = 0; i < 4; ++i) {
        frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    frame += line;
    size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int main() {
    const std::string path = plat::GetRuntimePath("editor.sock");
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        std::fprintf(stderr, "editorshell: no usable runtime folder\n");
        return 1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct stat existing {};
    // Only a socket of our own is taken over; any other file stays.
    if (::lstat(path.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode) &&
        existing.st_uid == ::getuid()) {
        ::unlink(path.c_str());
    }
    const mode_t mask = ::umask(077);
    const bool bound = listener >= 0 &&
                       ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                       ::listen(listener, 1) == 0;
    ::umask(mask);
    if (!bound) {
        std::fprintf(stderr, "editorshell: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("editorshell: listening on %s\n", path.c_str());
    std::fflush(stdout);

    int engine = -1;
    std::string buffer;
    bool inputOpen = true;
    while (inputOpen) {
        pollfd entries[2] = {{STDIN_FILENO, POLLIN, 0}, {engine >= 0 ? engine : listener, POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0) {
            continue;
        }
        if (entries[1].revents != 0) {
            if (engine < 0) {
                engine = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (engine >= 0) {
                    std::printf("editorshell: the engine connected\n");
                }
            } else {
                char chunk[65536];
                const ssize_t n = ::recv(engine, chunk, sizeof(chunk), 0);
                if (n > 0) {
                    buffer.append(chunk, static_cast<size_t>(n));
                }
                if (n <= 0 || !PrintFrames(buffer)) {
                    ::close(engine);
                    engine = -1;
                    buffer.clear();
                    std::printf("editorshell: the engine went; waiting for the next\n");
                }
            }
            std::fflush(stdout);
        }
        if (entries[0].revents != 0) {
            std::string line;
            if (!std::getline(std::cin, line)) {
                inputOpen = false;
            } else if (engine < 0 || !SendLine(engine, line)) {
                std::printf("editorshell: no engine to send it to\n");
            }
        }
    }
    if (engine >= 0) {
        ::close(engine);
    }
    ::close(listener);
    ::unlink(path.c_str());
    return 0;
}
