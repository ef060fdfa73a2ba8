// HeadlessProgram: runs the real build/quillimet in a working folder of its own with its stderr
// captured, and reads the frames it captures. Shared by the headless test files.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/LanguageFile.h"
#include "platform/TempFolder.h"
#include "stb_image.h"

namespace headless {

// Generous: a program that hangs fails instead of blocking, while a long run on a loaded machine (CI
// runs the GL suites side by side, each drawing in software) still ends in time.
constexpr int RUN_TIMEOUT_MS = 240000;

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
    // timeoutMs bounds each wait: a program that hangs fails instead of blocking.
    Program(const std::string& workFolder, const std::vector<std::string>& environment,
            int timeoutMs = RUN_TIMEOUT_MS)
        : timeout(timeoutMs) {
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
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // no program outlives a test that was killed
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

    // Reads stderr until the text has appeared or the wait (timeoutMs, else the run's) runs out.
    bool WaitForText(const std::string& text, int timeoutMs = 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : timeout);
        while (err.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline || !ReadSome(100)) {
                return err.find(text) != std::string::npos;
            }
        }
        return true;
    }

    // Reads stderr to its end and waits for the exit; the exit status, or -1 on a timeout or a signal.
    int Wait() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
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

    int timeout;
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

// A captured frame's pixels, RGBA, top row first; empty when the file cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    explicit Picture(const std::string& path) {
        int channels = 0;
        if (unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4)) {
            rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
            stbi_image_free(pixels);
        }
    }
    // Pixels of rows top .. bottom - 1 that are not black.
    int LitIn(int top, int bottom) const {
        int lit = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                lit += p[0] > 16 || p[1] > 16 || p[2] > 16;
            }
        }
        return lit;
    }
};

// The fixture of the headless test files: each run gets a small Data set, a user folder and a
// runtime folder of its own.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(work / "Data/Scripts/lang0.oln", LanguageBytes({{"GUI_OK", "OK"}}));
        SetInit({"echo \"init ran\"", "quit"});
    }

    void SetInit(const std::vector<std::string>& lines) {
        WriteBytes(work / "Data/scripts/init.osc", CrLf(lines));
    }
    // The start-up script of a run that finds the editor listening.
    void SetInitEditor(const std::vector<std::string>& lines) {
        WriteBytes(work / "Data/scripts/initeditor.osc", CrLf(lines));
    }
    void SetConfig(const std::vector<std::string>& lines) {
        WriteBytes(userRoot / "TrevinorGames/Quillimet/config.osc", CrLf(lines));
    }
    std::vector<std::string> Environment() const {
        return {"QUILLIMET_HEADLESS=1", "XDG_DATA_HOME=" + userRoot.Path(),
                "QUILLIMET_RUNTIME_DIR=" + runtime.Path()};
    }
    // One run in the work folder to its end: it must start and exit with status 0 (its log shows
    // otherwise).
    std::unique_ptr<Program> RunToEnd(const std::vector<std::string>& environment) const {
        auto program = std::make_unique<Program>(work.Path(), environment);
        EXPECT_TRUE(program->Started());
        EXPECT_EQ(program->Wait(), 0) << program->Stderr();
        return program;
    }
    std::unique_ptr<Program> RunToEnd() const { return RunToEnd(Environment()); }

    TempFolder work;
    TempFolder userRoot;
    TempFolder runtime;
};

}  // namespace headless
