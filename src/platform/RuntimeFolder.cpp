// RuntimeFolder: finds, makes and checks the per-user runtime folder.
#include "platform/RuntimeFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Environment.h"

namespace plat {

namespace {

constexpr mode_t FOLDER_MODE = 0700;
constexpr mode_t OTHERS_BITS = 0077;  // any access for group or others

std::mutex gReportedLock;         // guards gReported
std::set<std::string> gReported;  // paths whose refusal is already on stderr

void ReportOnce(const std::string& path, const char* reason) {
    {
        std::lock_guard<std::mutex> lock(gReportedLock);
        if (!gReported.insert(path).second) {
            return;
        }
    }
    std::fprintf(stderr, "Runtime folder refused: %s (%s)\n", path.c_str(), reason);
}

std::string ChooseFolder() {
    std::string folder = GetEnv("QUILLIMET_RUNTIME_DIR");
    if (!folder.empty()) {
        return folder;
    }
    std::string xdg = GetEnv("XDG_RUNTIME_DIR");
    if (!xdg.empty() && xdg[0] == '/') {  // relative values are ignored, as the XDG rules ask
        return xdg + "/quillimet";
    }
    return "/tmp/quillimet-" + std::to_string(static_cast<unsigned long>(::geteuid()));
}

}  // namespace

std::string GetRuntimeFolder() {
    std::string folder = ChooseFolder();
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    struct stat status;
    if (::lstat(folder.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            ReportOnce(folder, std::strerror(errno));
            return std::string();
        }
        if (::mkdir(folder.c_str(), FOLDER_MODE) != 0 && errno != EEXIST) {
            ReportOnce(folder, std::strerror(errno));
            return std::string();
        }
        // Checked again below: someone else may have made it between the two calls.
        if (::lstat(folder.c_str(), &status) != 0) {
            ReportOnce(folder, std::strerror(errno));
            return std::string();
        }
    }
    if (!S_ISDIR(status.st_mode)) {
        ReportOnce(folder, "not a folder");
        return std::string();
    }
    if (status.st_uid != ::geteuid()) {
        ReportOnce(folder, "owned by another user");
        return std::string();
    }
    if ((status.st_mode & OTHERS_BITS) != 0) {
        ReportOnce(folder, "open to group or others; it must have mode 0700");
        return std::string();
    }
    return folder;
}

std::string GetRuntimePath(const char* name) {
    std::string folder = GetRuntimeFolder();
    if (folder.empty()) {
        return folder;
    }
    return folder + "/" + (name != nullptr ? name : "");
}

}  // namespace plat
