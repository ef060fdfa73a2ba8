// SwapTimer: a library preloaded into a program that shows its frames through SDL2 and OpenGL (our
// game and the frame benchmark's peer alike). Before each swap it waits for the frame's drawing to
// finish (glFinish), then writes one line on stderr, "SWAPTIMER <frame> <wall us> <cpu us>": the
// frame's number from 0, the monotonic clock and the process's CPU time (every thread) in
// microseconds. With SWAPTIMER_EXIT=<n> the program ends after its n-th swap, for a program that
// cannot be told to stop after a number of frames. With SWAPTIMER_FINISH=0 the swaps are timed as
// the program makes them, without the wait: a frame's drawing may then overlap the next frame's
// work, as it does for a player. bench/FrameBench.sh reads the lines.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Window;
extern "C" void glFinish();

namespace {

long Microseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return long(now.tv_sec) * 1000000L + now.tv_nsec / 1000;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static const char* const exitText = std::getenv("SWAPTIMER_EXIT");
    static const long exitAfter = exitText != nullptr ? std::atol(exitText) : 0;
    static const char* const finishText = std::getenv("SWAPTIMER_FINISH");
    static const bool finish = finishText == nullptr || std::atoi(finishText) != 0;
    static long frames = 0;
    if (finish) {
        glFinish();
    }
    char line[96];
    const int length = std::snprintf(line, sizeof line, "SWAPTIMER %ld %ld %ld\n", frames,
                                     Microseconds(CLOCK_MONOTONIC), Microseconds(CLOCK_PROCESS_CPUTIME_ID));
    if (length > 0 && write(STDERR_FILENO, line, size_t(length)) < 0) {
        // Nothing to do: the benchmark misses a line and says so.
    }
    ++frames;
    if (real != nullptr) {
        real(window);
    }
    if (exitAfter > 0 && frames >= exitAfter) {
        _exit(0);
    }
}
