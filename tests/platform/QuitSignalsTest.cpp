// Quit signals in a child process of their own: a program without a message pump ends after the
// frame, killed by the signal as its parent sees it; one whose pump took the signal goes on; a
// run that never comes back ends at the deadline.
#include "platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace {

// The child's end: the signal that killed it, or 1000 + its exit status.
int RunChild(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        plat::InstallQuitSignals();
        plat::ResetQuitSignalsForTesting();
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
}

TEST(QuitSignalsTest, WhereTheSignalEndsTheProcess) {
    // Without a pump: the end of the frame.
    EXPECT_EQ(RunChild([] {
                  raise(SIGTERM);
                  plat::EndFrameForQuitSignal();
                  _exit(3);
              }),
              SIGTERM);
    // Taken by the pump: the frame goes on, and the program ends as it chooses.
    EXPECT_EQ(RunChild([] {
                  raise(SIGINT);
                  if (!plat::TakeQuitSignal()) {
                      _exit(4);
                  }
                  plat::EndFrameForQuitSignal();
                  usleep(1200000);  // past the deadline, which was stopped
                  _exit(5);
              }),
              1005);
    // Never back at a pump or a frame's end: the deadline, within the second it gives.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunChild([] {
                  plat::TakeQuitSignal();  // a pump has run, before the signal
                  raise(SIGTERM);
                  for (;;) {
                      pause();
                  }
              }),
              SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
