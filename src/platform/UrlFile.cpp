// UrlFile: reads ".url" files and starts xdg-open for their web links.
#include "platform/UrlFile.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/Environment.h"
#include "platform/Files.h"

// Turns a small shortcut file into one launched address. OpenUrlFile refuses headless runs first,
// then reads and parses the file; the address must pass IsOpenableUrl before it goes to the hook,
// if one is set, or else to Launch. An unreadable file and a missing key both come back as an
// empty string, which the scheme test turns away.
extern char** environ;

namespace plat {

namespace {

constexpr int64_t MAX_URL_FILE_SIZE = 65536;  // bytes; a shortcut file is a few lines

std::mutex gHookLock;  // guards gHook
UrlLaunchHook gHook;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The prefix must be given in lower case, since only the text's letters are folded. A text shorter
// than the prefix does not match.
bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; i++) {
        if (i >= text.size() || Lower(text[i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool ReadWholeFile(const char* path, std::string& contents) {
    FileHandle file = OpenFileForReading(path);
    if (!file.IsOpen()) {
        return false;
    }
    int64_t size = GetFileSize(file);
    // The size is checked before the buffer grows, and a short read counts as a failure, so a
    // partly read file is not parsed.
    bool ok = size >= 0 && size <= MAX_URL_FILE_SIZE;
    if (ok) {
        contents.resize(static_cast<size_t>(size));
        ok = ReadFile(file, contents.data(), size) == size;
    }
    CloseFile(file);
    return ok;
}

// Starts xdg-open without a shell; a thread of its own reaps it, so no zombie is left and no
// signal disposition of the process changes.
bool Launch(const std::string& url) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return false;
    }
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals and the signal mask survive an exec, so xdg-open is given the default
    // SIGPIPE action and an empty mask whatever this process uses.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string program = "xdg-open";
    std::string argument = url;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = -1;
    int error = posix_spawnp(&child, "xdg-open", nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "Could not start xdg-open for %s\n", url.c_str());
        return false;
    }
    std::thread([child]() {
        int status;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

std::string ReadUrlFile(const char* path) {
    std::string contents;
    if (path == nullptr || !ReadWholeFile(path, contents)) {
        return std::string();
    }
    return ParseUrlFile(contents);
}

std::string ParseUrlFile(const std::string& contents) {
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) {
            end = contents.size();
        }
        std::string line = contents.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            std::string key = Trim(line.substr(0, equals));
            // "Url = x" gives the key "Url" and the value "x"; "URLs" starts the same but fails on
            // its length of 4. The first match ends the search even when its value is empty, and
            // any later '=' stays in the value.
            if (key.size() == 3 && StartsWithIgnoringCase(key, "url")) {
                return Trim(line.substr(equals + 1));
            }
        }
        start = end + 1;
    }
    return std::string();
}

bool IsOpenableUrl(const std::string& url) {
    size_t scheme;
    if (StartsWithIgnoringCase(url, "http://")) {
        scheme = 7;
    } else if (StartsWithIgnoringCase(url, "https://")) {
        scheme = 8;
    } else {
        return false;
    }
    if (url.size() <= scheme) {
        return false;
    }
    for (char c : url) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as below
        // 0x20; the cast lets it pass.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

bool OpenUrlFile(const char* path) {
    if (IsHeadless()) {
        return false;
    }
    std::string url = ReadUrlFile(path);
    if (!IsOpenableUrl(url)) {
        return false;
    }
    UrlLaunchHook hook;
    {
        // Copying the hook lets it run with the lock released, so a hook that itself calls
        // SetUrlLaunchHook does not deadlock.
        std::lock_guard<std::mutex> lock(gHookLock);
        hook = gHook;
    }
    if (hook) {
        hook(url);
        return true;
    }
    return Launch(url);
}

void SetUrlLaunchHook(UrlLaunchHook hook) {
    std::lock_guard<std::mutex> lock(gHookLock);
    gHook = std::move(hook);
}

}  // namespace plat
