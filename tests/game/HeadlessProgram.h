// HeadlessProgram: one run of the real program in a temporary working folder with its stderr
// captured, and the fixture that gives each run a small Data set, a user folder and a runtime folder
// of its own.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "platform/TempFolder.h"

inline constexpr int RUN_TIMEOUT_MS = 60000;  // generous: a program that hangs fails instead of blocking

inline std::string CrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One run of the program with its stderr captured through a pipe.
class Program {
public:
    Program(const std::string& workFolder, const std::vector<std::string>& environment) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> env = environment;
        for (char** at = environ; *at != nullptr; ++at) {
            const std::string entry = *at;
            const std::string key = entry.substr(0, entry.find('='));
            bool overridden = key == "QUILLIMET_FIXED_DT" || key == "QUILLIMET_LOG_STDERR" ||
                              key == "DISPLAY" || key == "WAYLAND_DISPLAY";
            for (const std::string& own : environment) {
                overridden = overridden || own.substr(0, own.find('=')) == key;
            }
            if (!overridden) {
                env.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);

        pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], STDERR_FILENO);
            const int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            if (::chdir(workFolder.c_str()) != 0) {
                _exit(126);
            }
            char* argv[] = {const_cast<char*>(QUILLIMET_BINARY), nullptr};
            ::execve(QUILLIMET_BINARY, argv, envp.data());
            _exit(127);
        }
        ::close(fds[1]);
        errFd = fds[0];
        ::fcntl(errFd, F_SETFL, O_NONBLOCK);
    }
    ~Program() {
        if (pid > 0 && !exited) {
            ::kill(pid, SIGKILL);
            Wait();
        }
        if (errFd >= 0) {
            ::close(errFd);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return pid > 0 && errFd >= 0; }

    // Reads stderr until the text has appeared or the wait runs out.
    bool WaitForText(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RUN_TIMEOUT_MS);
        while (err.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline || !ReadSome(100)) {
                return err.find(text) != std::string::npos;
            }
        }
        return true;
    }

    // Reads stderr to its end and waits for the exit; the exit status, or -1 on a timeout or a signal.
    int Wait() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RUN_TIMEOUT_MS);
        while (errFd >= 0 && std::chrono::steady_clock::now() < deadline && ReadSome(100)) {
        }
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                exited = true;
                endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (done < 0 && errno != EINTR) {
                return -1;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                exited = true;
                return -1;
            }
            ::usleep(10000);
        }
    }

    const std::string& Stderr() const { return err; }
    std::vector<std::string> Lines() const { return SplitLines(err); }
    void Signal(int number) const { ::kill(pid, number); }
    int EndSignal() const { return endSignal; }  // the signal that ended it, 0 for an exit

private:
    // False at the end of the stream.
    bool ReadSome(int timeoutMs) {
        pollfd entry{errFd, POLLIN, 0};
        if (::poll(&entry, 1, timeoutMs) <= 0) {
            return true;
        }
        char buffer[4096];
        const ssize_t got = ::read(errFd, buffer, sizeof(buffer));
        if (got > 0) {
            err.append(buffer, static_cast<size_t>(got));
            return true;
        }
        return got < 0 && (errno == EAGAIN || errno == EINTR);
    }

    pid_t pid = -1;
    int errFd = -1;
    bool exited = false;
    int endSignal = 0;
    std::string err;
};

// Index of the first line equal to text at or after from; -1 when there is none.
inline int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i] == text) {
            return i;
        }
    }
    return -1;
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(work / "Data/Scripts/lang0.oln", std::string("GUI_OK\0OK\0", 10));
        SetInit({"echo \"init ran\"", "quit"});
    }

    void SetInit(const std::vector<std::string>& lines) {
        WriteBytes(work / "Data/scripts/init.osc", CrLf(lines));
    }
    void SetConfig(const std::vector<std::string>& lines) {
        WriteBytes(userRoot / "TrevinorGames/Quillimet/config.osc", CrLf(lines));
    }
    std::vector<std::string> Environment() const {
        return {"QUILLIMET_HEADLESS=1", "XDG_DATA_HOME=" + userRoot.Path(),
                "QUILLIMET_RUNTIME_DIR=" + runtime.Path()};
    }

    TempFolder work;
    TempFolder userRoot;
    TempFolder runtime;
};
