// QuitSignals: the handlers and the deadline. Everything the handlers touch is async-signal-safe:
// lock-free atomics, alarm, write, signal, the signal mask and raise.
#include "platform/QuitSignals.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace plat {

namespace {

constexpr unsigned GRACE_SECONDS = 1;  // for the main loop to take the first signal up

std::atomic<int> gSignal{0};      // the first quit signal; 0 before one came
std::atomic<bool> gTaken{false};  // the pump handed it out
std::atomic<bool> gInstalled{false};
std::atomic<bool> gPumped{false};  // a message pump has looked for a signal

void EndNow(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t own;  // a handler of this very signal has it blocked
    sigemptyset(&own);
    sigaddset(&own, signal);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    ::raise(signal);
    _exit(128 + signal);  // should the default action not end it
}

void Write(const char* text, size_t size) {
    ssize_t written = ::write(STDERR_FILENO, text, size);
    (void)written;
}

void OnQuitSignal(int signal) {
    int none = 0;
    if (!gSignal.compare_exchange_strong(none, signal)) {
        static const char line[] = "Second quit signal: ending at once.\n";
        Write(line, sizeof(line) - 1);
        EndNow(signal);
    }
    alarm(GRACE_SECONDS);
}

void OnDeadline(int) {
    if (gTaken.load()) {
        return;
    }
    static const char line[] = "Quit signal not taken up within a second (busy): ending at once.\n";
    Write(line, sizeof(line) - 1);
    EndNow(gSignal.load());
}

}  // namespace

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void InstallQuitSignals() {
    if (gInstalled.exchange(true)) {
        return;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnQuitSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = OnDeadline;
    sigaction(SIGALRM, &action, nullptr);
}

bool TakeQuitSignal() {
    gPumped.store(true);
    if (gSignal.load() == 0 || gTaken.load()) {
        return false;
    }
    gTaken.store(true);
    alarm(0);
    return true;
}

void EndFrameForQuitSignal() {
    const int signal = gSignal.load();
    if (signal == 0 || gTaken.load() || gPumped.load()) {
        return;
    }
    static const char line[] = "Quit signal: ending after the frame.\n";
    Write(line, sizeof(line) - 1);
    EndNow(signal);
}

void ResetQuitSignalsForTesting() {
    alarm(0);
    gSignal.store(0);
    gTaken.store(false);
    gPumped.store(false);
}

}  // namespace plat
