// WorldLoadBench: the whole program's load of a level's world, from the START click (the game's
// LoadLevel, which START runs) to the first frame of play, for worlds 2, 3 and 4 against world 1 in
// the same run. Each load is a fresh headless build/quillimet in a folder of its own with a player who may
// play the level; the bench stands in for the level editor on the runtime folder's socket, sends
// "LoadLevel <level>" and then a probe line every few milliseconds: the engine drops editor lines
// while a world job is queued or running, so the first probe it answers marks the end of the load
// (the next frame draws the world). Runs interleave (world 1, world 2, world 3, world 4, ...) so that
// the machine's drift hits all alike; medians and the median of the per-round ratios are printed.
//   bench_WorldLoadBench [build folder] [rounds]     (defaults: the folder above this program, 7)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t NAME_FIELD = 64;
constexpr int PROBE_MS = 5;
constexpr int RUN_LIMIT_S = 300;  // a run that never answers is given up, not waited for

// The sides: the last level of each world, each opened from the map with a shop first; world 1's
// is the yardstick.
struct Side {
    const char* world;
    const char* level;
    const char* before;  // the level a player has completed to have it open
};
const Side SIDES[] = {{"field_01", "level_1_10", "level_1_09"},
                      {"field_02", "level_2_10", "level_2_09"},
                      {"field_03", "level_3_10", "level_3_09"},
                      {"field_04", "level_4_10", "level_4_09"}};
constexpr size_t SIDE_COUNT = sizeof(SIDES) / sizeof(SIDES[0]);

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

bool SendLine(int fd, const std::string& line) {
    std::string frame(4, '\0');
    const uint32_t length = static_cast<uint32_t>(line.size());
    for (int i = 0; i < 4; ++i) {
        frame[size_t(i)] = char((length >> (8 * i)) & 0xFF);
    }
    frame += line;
    return ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size());
}

// Reads what the engine has sent within the wait; true when a console line holding the text came.
bool HeardText(int fd, std::string& buffer, const std::string& text, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) > 0) {
        char chunk[65536];
        const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, size_t(got));
    }
    bool heard = false;
    while (buffer.size() >= 4) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) {
            length |= uint32_t(static_cast<unsigned char>(buffer[size_t(i)])) << (8 * i);
        }
        if (buffer.size() < 4 + size_t(length)) {
            break;
        }
        const std::string data = buffer.substr(4, length);
        if (data.size() > NAME_FIELD && data.compare(0, 13, "consoleoutput") == 0 &&
            data.find(text, NAME_FIELD) != std::string::npos) {
            heard = true;
        }
        buffer.erase(0, 4 + size_t(length));
    }
    return heard;
}

// One load of the side's level in a fresh program; seconds, or a negative number on failure.
double LoadOnce(const fs::path& build, const Side& side, int round) {
    const fs::path folder = fs::temp_directory_path() / ("quillimet-worldload-" + std::to_string(::getpid()) +
                                                         "-" + std::to_string(round) + "-" + side.world);
    fs::remove_all(folder);
    fs::create_directories(folder / "rt");
    fs::permissions(folder / "rt", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(build / "Data", folder / "Data");
    const fs::path user = folder / "user/TrevinorGames/Quillimet";
    WriteFile(user / "profile0.osc", std::string("sp PlayerName Bench\r\nSetLevelState \"") + side.before +
                                         "\" 2\r\nSetLevelState \"" + side.level + "\" 1\r\n");
    WriteFile(user / "config.osc", "screensize 800 600\r\nfullscreen 0\r\nLastProfile profile0\r\n");

    const std::string socketPath = (folder / "rt/editor.sock").string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath.c_str());
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 1) != 0) {
        std::fprintf(stderr, "bench_WorldLoadBench: cannot listen on %s\n", socketPath.c_str());
        return -1;
    }

    std::vector<std::string> env = {
        "QUILLIMET_HEADLESS=1", "SDL_AUDIODRIVER=dummy", "QUILLIMET_DESKTOP=1920x1200",
        "QUILLIMET_RUNTIME_DIR=" + (folder / "rt").string(), "XDG_DATA_HOME=" + (folder / "user").string()};
    for (char** at = environ; *at; ++at) {
        const std::string entry = *at;
        if (entry.rfind("QUILLIMET_", 0) != 0 && entry.rfind("XDG_DATA_HOME=", 0) != 0) {
            env.push_back(entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const std::string program = (build / "quillimet").string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string cwd = folder.string();
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "bench_WorldLoadBench: cannot start %s\n", program.c_str());
        ::close(listener);
        return -1;
    }

    double seconds = -1;
    const auto limit = Clock::now() + std::chrono::seconds(RUN_LIMIT_S);
    pollfd p{listener, POLLIN, 0};
    const int link =
        ::poll(&p, 1, RUN_LIMIT_S * 1000) > 0 ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    std::string buffer;
    if (link >= 0) {
        // Started and idle: it answers a line.
        bool ready = false;
        for (int n = 0; !ready && Clock::now() < limit; ++n) {
            SendLine(link, "echo bench-ready-" + std::to_string(n));
            ready = HeardText(link, buffer, "bench-ready-", 100);
        }
        if (ready) {
            const auto start = Clock::now();
            SendLine(link, std::string("LoadLevel ") + side.level);
            bool loaded = false;
            while (!loaded && Clock::now() < limit) {
                SendLine(link, "echo bench-loaded");
                loaded = HeardText(link, buffer, "bench-loaded", PROBE_MS);
            }
            if (loaded) {
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
            }
        }
        SendLine(link, "quit");
    }
    // The quit curtain takes a second; a program that does not go is stopped.
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
        ::usleep(100000);
    }
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (link >= 0) {
        ::close(link);
    }
    ::close(listener);
    fs::remove_all(folder);
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path build =
        argc > 1 ? fs::absolute(argv[1]) : fs::absolute(fs::path(argv[0])).parent_path().parent_path();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (!fs::exists(build / "quillimet") || !fs::exists(build / "Data")) {
        std::fprintf(stderr, "bench_WorldLoadBench: no program and Data in %s\n", build.c_str());
        return 1;
    }
    std::vector<double> times[SIDE_COUNT], ratios[SIDE_COUNT];
    for (int round = 0; round < rounds; ++round) {
        double seconds[SIDE_COUNT];
        std::printf("round %d:", round + 1);
        for (size_t side = 0; side < SIDE_COUNT; ++side) {
            seconds[side] = LoadOnce(build, SIDES[side], round);
            if (seconds[side] <= 0) {
                std::fprintf(stderr, "bench_WorldLoadBench: round %d failed on %s\n", round,
                             SIDES[side].level);
                return 1;
            }
            std::printf(" %s %.3f s", SIDES[side].level, seconds[side]);
            times[side].push_back(seconds[side]);
            ratios[side].push_back(seconds[side] / seconds[0]);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("START to the first frame of play, %d rounds (medians)\n", rounds);
    for (size_t side = 0; side < SIDE_COUNT; ++side) {
        std::printf("world %zu (%s on %s): %.3f s\n", side + 1, SIDES[side].level, SIDES[side].world,
                    Median(times[side]));
    }
    for (size_t side = 1; side < SIDE_COUNT; ++side) {
        const double ratio = Median(ratios[side]);
        std::printf("world %zu / world 1: %.2f (goal <= 1.2) %s\n", side + 1, ratio,
                    ratio <= 1.2 ? "met" : "NOT met");
    }
    return 0;
}
