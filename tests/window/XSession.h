// XSession: a real X server for the window tests. Xvfb at a screen size of the test's choosing, with
// GLX (Mesa draws on llvmpipe in the client); the program in a real X11 window on it; xdotool for
// real X events (pointer moves, presses, key taps of a set length, typed text); ImageMagick's import
// for what the X server shows. Each session has its own display number, chosen by the server.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace xsession {

// A tool found on the PATH; empty when there is none.
inline std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

// Runs a program (no shell) with DISPLAY set, its output to a string; the exit status, or -1 when it
// could not start, was killed or ran longer than timeoutMs.
inline int Run(const std::vector<std::string>& argv, const std::string& display,
               std::string* output = nullptr, int timeoutMs = 60000) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    const std::string tool = FindTool(argv[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDIN_FILENO);
        ::setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execv(tool.c_str(), args.data());
        _exit(127);
    }
    ::close(fds[1]);
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd entry{fds[0], POLLIN, 0};
        if (::poll(&entry, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t got = ::read(fds[0], buffer, sizeof(buffer));
            if (got <= 0) {
                break;
            }
            out.append(buffer, static_cast<size_t>(got));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output) {
        *output = out;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Xvfb on a display number of its own choosing, for the life of the object.
class XServer {
public:
    XServer(int width, int height) {
        const std::string xvfb = FindTool("Xvfb");
        if (xvfb.empty()) {
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string fd = std::to_string(fds[1]);
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server ends with the test, however it ends
            ::close(fds[0]);
            const int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            const char* args[] = {xvfb.c_str(), "-displayfd",   fd.c_str(),  "-screen",
                                  "0",          screen.c_str(), "-nolisten", "tcp",
                                  "+extension", "GLX",          "-noreset",  nullptr};
            ::execv(xvfb.c_str(), const_cast<char* const*>(args));
            _exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd entry{fds[0], POLLIN, 0};
        while (::poll(&entry, 1, 30000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) {
            display = ":" + number;
        }
    }
    ~XServer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Started() const { return !display.empty(); }
    const std::string& Display() const { return display; }

    // xdotool with these arguments; true on success.
    bool Xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr) const {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Run(argv, display, output) == 0;
    }
    // The pointer to (x, y) on the screen, then a press of the left button held for heldMs.
    bool Click(int x, int y, int heldMs = 100) const {
        return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.15", "mousedown", "1",
                        "sleep", Seconds(heldMs), "mouseup", "1"});
    }
    // A key (an X keysym name: Return, Escape, grave) down and up again heldMs later.
    bool Tap(const std::string& key, int heldMs = 10) const {
        return Xdotool({"keydown", key, "sleep", Seconds(heldMs), "keyup", key});
    }
    bool Type(const std::string& text) const { return Xdotool({"type", "--delay", "40", text}); }
    // What the X server shows, as a PNG.
    bool Capture(const std::string& path) const {
        ::unlink(path.c_str());
        Run({"import", "-window", "root", "png:" + path}, display);
        return ::access(path.c_str(), R_OK) == 0;  // import may warn and still write the picture
    }

    // The first visible window named like the program: its place and size on the screen.
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    bool FindWindow(const std::string& name, Geometry& geometry, int timeoutMs = 120000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string out;
            if (Xdotool({"search", "--onlyvisible", "--name", name, "getwindowgeometry", "--shell", "%1"},
                        &out) &&
                std::sscanf(Value(out, "X").c_str(), "%d", &geometry.x) == 1 &&
                std::sscanf(Value(out, "Y").c_str(), "%d", &geometry.y) == 1 &&
                std::sscanf(Value(out, "WIDTH").c_str(), "%d", &geometry.width) == 1 &&
                std::sscanf(Value(out, "HEIGHT").c_str(), "%d", &geometry.height) == 1) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

private:
    static std::string Seconds(int ms) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", ms / 1000.0);
        return text;
    }
    // The value of KEY=value in xdotool's shell output.
    static std::string Value(const std::string& out, const std::string& key) {
        const std::string wanted = key + "=";
        size_t at = 0;
        while ((at = out.find(wanted, at)) != std::string::npos) {
            if (at == 0 || out[at - 1] == '\n') {
                const size_t end = out.find('\n', at);
                return out.substr(at + wanted.size(),
                                  end == std::string::npos ? std::string::npos : end - at - wanted.size());
            }
            at += wanted.size();
        }
        return std::string();
    }

    pid_t pid = -1;
    std::string display;
};

}  // namespace xsession
