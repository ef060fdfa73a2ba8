// Files: POSIX implementation of path resolution, file searches and whole-file I/O.
#include "platform/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/Environment.h"

namespace plat {

namespace {

// An open writer: its temporary file and the file it replaces when committed.
struct Writer {
    std::string tempPath;
    std::string targetPath;
    bool failed = false;  // a write failed: the commit is refused
};

std::mutex gWritersLock;                     // guards gWriters
// Being listed here is what makes a descriptor a writer: WriteFile refuses others, and CloseFile
// commits only these.
std::unordered_map<int, Writer> gWriters;    // by descriptor
std::atomic<bool> gWriteFailure{false};      // test hook: writes fail
std::atomic<int> gCommitsBeforeFailure{-1};  // test hook: writes fail once this reaches 0; -1 off
std::atomic<unsigned> gTempCounter{0};       // makes temporary names unique within the process

constexpr mode_t NEW_FILE_MODE = 0644;
constexpr mode_t WRITE_BITS = 0222;

// Folds ASCII letters alone, whatever the locale; other bytes, such as those of UTF-8 sequences,
// compare exactly.
unsigned char FoldCase(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(const char* a, const char* b) {
    while (*a != '\0' &&
           FoldCase(static_cast<unsigned char>(*a)) == FoldCase(static_cast<unsigned char>(*b))) {
        a++;
        b++;
    }
    return *a == '\0' && *b == '\0';
}

// File-name wildcards: '*' matches any run, '?' exactly one character; letters ignore ASCII case.
bool MatchWildcard(const char* pattern, const char* name) {
    const char* star = nullptr;    // last '*' seen in the pattern
    const char* resume = nullptr;  // where in the name that '*' last resumed
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern != '\0' && FoldCase(static_cast<unsigned char>(*pattern)) ==
                                                               FoldCase(static_cast<unsigned char>(*name)))) {
            pattern++;
            name++;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so save* accepts save. A '?' left over does not.
    while (*pattern == '*') {
        pattern++;
    }
    return *pattern == '\0';
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; i++) {
        unsigned char ca = FoldCase(static_cast<unsigned char>(a[i]));
        unsigned char cb = FoldCase(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca < cb;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    // Names that differ only in case fall back to byte order, so Save1 comes before save1 and the
    // sorted order never depends on the order the folder gave.
    return a < b;
}

// lstat does not follow a symbolic link, so a link whose target is missing still counts as an
// entry.
bool EntryExists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    if (folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// Gives "saves" for saves/a.sav, "." for a.sav and "/" for /a.sav, so the result can always be
// opened as a folder.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The entry of the folder that equals the name ignoring case; the first in byte order when there
// are several. Empty when none does.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
    std::string found;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        // readdir has no defined order; keeping the smallest name makes the choice the same on
        // every call.
        if (EqualsIgnoringCase(entry->d_name, name.c_str()) && (found.empty() || found > entry->d_name)) {
            found = entry->d_name;
        }
    }
    ::closedir(dir);
    return found;
}

std::string GetHomeFolder() {
    std::string home = GetEnv("HOME");
    if (!home.empty()) {
        return home;
    }
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit, and the fixed size is used then.
    std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
    struct passwd entry;
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr) {
        return result->pw_dir;
    }
    return ".";
}

// Entries this program has brought into being: read by lookup memos of files found missing.
std::atomic<uint64_t> gCreations{0};

// mkdir -p; each folder it creates gets the mode.
void MakeFolders(const std::string& path, mode_t mode) {
    // Every prefix that ends before a slash or at the path's end is tried: /a/b gives /a, then
    // /a/b. A failed mkdir is passed over, as the folder often exists already; only folders really
    // created are counted.
    for (size_t at = 1; at <= path.size(); at++) {
        if (at == path.size() || path[at] == '/') {
            std::string prefix = path.substr(0, at);
            if (!prefix.empty() && prefix.back() != '/' && ::mkdir(prefix.c_str(), mode) == 0) {
                gCreations.fetch_add(1);
            }
        }
    }
}

// Off only for fuzz harnesses, which write thousands of scratch files a minute.
std::atomic<bool> gSyncWrites{true};

// Makes the rename durable; a failure here does not undo the commit.
void SyncFolder(const std::string& path) {
    if (!gSyncWrites.load()) {
        return;
    }
    // A rename changes the folder's entries, so it is the folder that must be synced, not just the
    // file.
    int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Read-only means that no write bit is set for anyone: 0444 is, 0644 is not. Whether this process
// may write is not asked.
bool IsReadOnlyMode(mode_t mode) {
    return (mode & WRITE_BITS) == 0;
}

// The pid of a temporary file name: prefix, then "<pid>.<counter>" in decimal; 0 for other names.
pid_t TemporaryOwner(const char* name, const std::string& prefix) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) {
        return 0;
    }
    const char* at = name + prefix.size();
    long long pid = 0;
    int digits = 0;
    // Ten digits cover a 32-bit pid. With an eleventh, the next character is no dot and the name
    // is rejected.
    for (; *at >= '0' && *at <= '9' && digits < 10; at++, digits++) {
        pid = pid * 10 + (*at - '0');
    }
    if (digits == 0 || *at != '.' || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) {
        return 0;
    }
    const char* counter = ++at;
    while (*at >= '0' && *at <= '9') {
        at++;
    }
    return (at > counter && *at == '\0') ? static_cast<pid_t>(pid) : 0;
}

bool IsProcessGone(pid_t pid) {
    // Signal 0 delivers nothing and only tests for the process. Other errors, such as EPERM for
    // another user's process, mean that it exists, so just ESRCH counts as gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the user's own regular file name of the folder when its writer (owner, 0 for none) no
// longer runs.
void RemoveIfOrphaned(const std::string& folder, const char* name, pid_t owner) {
    // Files with this process's own pid are left alone, since another of its writers may still
    // have them open.
    if (owner == 0 || owner == ::getpid() || !IsProcessGone(owner)) {
        return;
    }
    const std::string path = JoinPath(folder, name);
    struct stat status;
    // lstat judges the entry itself, so a symbolic link with a matching name is not removed.
    if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
        ::unlink(path.c_str());
    }
}

// A writer killed before its commit leaves its temporary file behind. Those of the target (and the
// short-named ones of the folder) whose writer no longer runs are removed; a live writer's stay.
void RemoveOrphanedTemporaries(const std::string& target) {
    const std::string folder = FolderOf(target);
    const size_t slash = target.rfind('/');
    const std::string ownPrefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp.";
    const std::string shortPrefix = ".quillimet.tmp.";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        pid_t owner = TemporaryOwner(entry->d_name, ownPrefix);
        if (owner == 0) {
            owner = TemporaryOwner(entry->d_name, shortPrefix);
        }
        RemoveIfOrphaned(folder, entry->d_name, owner);
    }
    ::closedir(dir);
}

// Temporary names carry the writer's pid, so that a later writer can tell whether it still runs.
int OpenTemporary(const std::string& target) {
    std::string folder = FolderOf(target);
    std::string pid = std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string counter = std::to_string(gTempCounter.fetch_add(1));
        std::string temp = target + ".tmp." + pid + "." + counter;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NEW_FILE_MODE);
        if (fd < 0 && errno == ENAMETOOLONG) {
            // A name near the length limit: fall back to a short name in the same folder.
            temp = JoinPath(folder, ".quillimet.tmp." + pid + "." + counter);
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NEW_FILE_MODE);
        }
        if (fd >= 0) {
            std::lock_guard<std::mutex> lock(gWritersLock);
            // Registered before the descriptor is handed out, since WriteFile and CloseFile look
            // it up here.
            gWriters[fd] = Writer{temp, target, false};
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

void MarkWriterFailed(int fd) {
    std::lock_guard<std::mutex> lock(gWritersLock);
    auto found = gWriters.find(fd);
    if (found != gWriters.end()) {
        found->second.failed = true;
    }
}

}  // namespace

std::string GetUserDataRoot() {
    std::string root = GetEnv("XDG_DATA_HOME");
    if (root.empty()) {
        root = GetHomeFolder() + "/.local/share";
    }
    // Trailing slashes go, but a root of "/" alone is kept.
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    MakeFolders(root, 0700);
    return root;
}

// Turns a path with either kind of slash and any letter case into one that fits the disk. The
// spelling as given wins if it exists; only otherwise is each component looked up in its folder.
// Empty input gives an empty string, which the callers treat as failure.
std::string ResolvePath(const char* path) {
    if (path == nullptr || *path == '\0') {
        return std::string();
    }
    bool absolute = *path == '/' || *path == '\\';
    std::vector<std::string> components;
    std::string component;
    for (const char* at = path;; at++) {
        if (*at == '\0' || *at == '/' || *at == '\\') {
            // Empty components are left out, so a\b//c and a/b/c/ both come to a/b/c.
            if (!component.empty()) {
                components.push_back(component);
                component.clear();
            }
            if (*at == '\0') {
                break;
            }
        } else {
            component += *at;
        }
    }

    std::string written = absolute ? "/" : "";
    for (const std::string& part : components) {
        written = JoinPath(written, part);
    }
    if (EntryExists(written)) {
        return written;
    }

    std::string resolved = absolute ? "/" : "";
    bool searching = true;  // off once a folder is missing: nothing below it can exist
    // A part that is not found keeps its given spelling, so the result also serves for files yet
    // to be created: with a folder Saves on disk, saves/New.sav becomes Saves/New.sav.
    for (const std::string& part : components) {
        std::string candidate = JoinPath(resolved, part);
        // The two dot names are joined as they stand, because FindEntryIgnoringCase passes them
        // over and would report them missing.
        if (searching && part != "." && part != ".." && !EntryExists(candidate)) {
            std::string match = FindEntryIgnoringCase(resolved, part);
            if (match.empty()) {
                searching = false;
            } else {
                candidate = JoinPath(resolved, match);
            }
        }
        resolved = candidate;
    }
    return resolved;
}

// Stricter than PathExists: the file must be a regular one that this process can open for reading,
// so a folder gives false here and true there.
bool FileExists(const char* path) {
    FileHandle file = OpenFileForReading(path);
    if (!file.IsOpen()) {
        return false;
    }
    CloseFile(file);
    return true;
}

bool PathExists(const char* path) {
    std::string resolved = ResolvePath(path);
    return !resolved.empty() && EntryExists(resolved);
}

bool IsReadOnly(const char* path) {
    struct stat status;
    std::string resolved = ResolvePath(path);
    return !resolved.empty() && ::stat(resolved.c_str(), &status) == 0 && IsReadOnlyMode(status.st_mode);
}

bool DeleteFile(const char* path) {
    struct stat status;
    std::string resolved = ResolvePath(path);
    if (resolved.empty() || ::lstat(resolved.c_str(), &status) != 0) {
        return false;
    }
    // unlink needs write permission on the folder, not on the file, so a read-only file is kept
    // only because of this test.
    if (S_ISDIR(status.st_mode) || IsReadOnlyMode(status.st_mode)) {
        return false;
    }
    return ::unlink(resolved.c_str()) == 0;
}

bool CreateFolder(const char* path) {
    std::string resolved = ResolvePath(path);
    // Creates just the last folder; a missing parent or a folder that already exists gives false.
    if (resolved.empty() || ::mkdir(resolved.c_str(), 0777) != 0) {
        return false;
    }
    gCreations.fetch_add(1);
    return true;
}

uint64_t CreationCount() {
    return gCreations.load();
}

std::vector<std::string> FindFiles(const char* pattern) {
    std::vector<std::string> names;
    if (pattern == nullptr) {
        return names;
    }
    std::string full = pattern;
    std::replace(full.begin(), full.end(), '\\', '/');
    size_t slash = full.rfind('/');
    std::string folder = ".";
    std::string wildcard = full;
    if (slash != std::string::npos) {
        folder = slash == 0 ? "/" : ResolvePath(full.substr(0, slash).c_str());
        wildcard = full.substr(slash + 1);
    }
    if (wildcard.empty()) {
        return names;
    }

    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        if (!MatchWildcard(wildcard.c_str(), entry->d_name)) {
            continue;
        }
        struct stat status;
        // With flags 0, fstatat follows symbolic links, so a link to a regular file is listed and
        // folders are not.
        if (::fstatat(::dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode)) {
            names.push_back(entry->d_name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

FileHandle OpenFileForReading(const char* path) {
    FileHandle file;
    std::string resolved = ResolvePath(path);
    if (resolved.empty()) {
        return file;
    }
    // Non-blocking so that a FIFO of that name cannot hang the open; only regular files pass.
    int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return file;
    }
    struct stat status;
    // The check is made on the open descriptor, so it holds for the very file that will be read,
    // even if the path changes meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return file;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    file.fd = fd;
    return file;
}

int64_t GetFileSize(FileHandle file) {
    struct stat status;
    if (!file.IsOpen() || ::fstat(file.fd, &status) != 0) {
        return -1;
    }
    return static_cast<int64_t>(status.st_size);
}

// Short reads are continued, so fewer than count bytes means the file's end, and 0 means it was
// there already. An error gives -1 even after some bytes have arrived.
int64_t ReadFile(FileHandle file, void* buffer, int64_t count) {
    if (!file.IsOpen() || count < 0 || (buffer == nullptr && count > 0)) {
        return -1;
    }
    char* at = static_cast<char*>(buffer);
    int64_t total = 0;
    while (total < count) {
        ssize_t got = ::read(file.fd, at + total, static_cast<size_t>(count - total));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

// Opens a temporary file; the target keeps its old contents until CloseFile renames over it. A
// target that is read-only or no regular file is refused here, before anything is written.
FileHandle CreateFileForWriting(const char* path) {
    FileHandle file;
    std::string target = ResolvePath(path);
    if (target.empty()) {
        return file;
    }
    struct stat status;
    bool replacing = ::stat(target.c_str(), &status) == 0;
    if (replacing && (!S_ISREG(status.st_mode) || IsReadOnlyMode(status.st_mode))) {
        return file;
    }
    RemoveOrphanedTemporaries(target);
    int fd = OpenTemporary(target);
    if (fd < 0) {
        return file;
    }
    if (replacing) {
        ::fchmod(fd, status.st_mode & 0777);  // the new contents keep the old file's permissions
    }
    file.fd = fd;
    return file;
}

int64_t WriteFile(FileHandle file, const void* buffer, int64_t count) {
    if (!file.IsOpen() || count < 0 || (buffer == nullptr && count > 0)) {
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(gWritersLock);
        // A handle opened for reading is not in the table and is refused. The lock is released
        // before the write itself, so a slow disk does not hold up other writers.
        if (gWriters.find(file.fd) == gWriters.end()) {
            return -1;
        }
    }
    if (gWriteFailure.load() || gCommitsBeforeFailure.load() == 0) {
        MarkWriterFailed(file.fd);
        return -1;
    }
    const char* at = static_cast<const char*>(buffer);
    int64_t total = 0;
    while (total < count) {
        ssize_t written = ::write(file.fd, at + total, static_cast<size_t>(count - total));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // The file may now hold part of the data. Marking the writer makes CloseFile discard it,
        // even if the caller ignores this result or later writes succeed.
        if (written <= 0) {
            MarkWriterFailed(file.fd);
            return -1;
        }
        total += written;
    }
    return total;
}

void SetSyncedWritesForTesting(bool synced) {
    gSyncWrites.store(synced);
}

bool ReplaceFile(const char* from, const char* to) {
    const std::string source = ResolvePath(from);
    const std::string target = ResolvePath(to);
    struct stat status;
    // status is used twice: here it describes the source, and after the next stat the target. Only
    // the target's write bits matter.
    if (source.empty() || target.empty() || ::stat(source.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return false;
    }
    const bool existed = ::stat(target.c_str(), &status) == 0;
    if (existed && (!S_ISREG(status.st_mode) || IsReadOnlyMode(status.st_mode))) {
        return false;
    }
    if (::rename(source.c_str(), target.c_str()) != 0) {
        return false;
    }
    if (!existed) {
        gCreations.fetch_add(1);  // a file replaced in place brings no new name into being
    }
    SyncFolder(target);
    return true;
}

bool CloseFile(FileHandle& file) {
    if (!file.IsOpen()) {
        return false;
    }
    int fd = file.fd;
    // The handle is cleared whatever follows, so a second CloseFile on it returns false instead of
    // closing a descriptor number that may be in use again.
    file.fd = -1;

    Writer writer;
    bool isWriter = false;
    {
        // Taken out before the descriptor is closed, so a reuse of its number finds no writer.
        std::lock_guard<std::mutex> lock(gWritersLock);
        auto found = gWriters.find(fd);
        if (found != gWriters.end()) {
            writer = std::move(found->second);
            gWriters.erase(found);
            isWriter = true;
        }
    }
    if (!isWriter) {
        // On Linux the descriptor is gone even when close reports EINTR, so that counts as closed
        // and is not retried.
        return ::close(fd) == 0 || errno == EINTR;
    }

    // The order is sync, close, rename: were the rename to reach the disk before the data, a power
    // cut could leave the target empty or cut short.
    bool ok = !writer.failed;
    if (ok && gSyncWrites.load() && ::fsync(fd) != 0) {
        ok = false;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        ok = false;
    }
    struct stat status;
    const bool existed = ok && ::stat(writer.targetPath.c_str(), &status) == 0;
    if (existed && (!S_ISREG(status.st_mode) || IsReadOnlyMode(status.st_mode))) {
        ok = false;  // became read-only (or something else) while we wrote: leave it alone
    }
    if (ok && ::rename(writer.tempPath.c_str(), writer.targetPath.c_str()) != 0) {
        ok = false;
    }
    // On any failure the temporary file is removed and the target stays as it was; the written
    // data is lost.
    if (!ok) {
        ::unlink(writer.tempPath.c_str());
        return false;
    }
    if (!existed) {
        gCreations.fetch_add(1);  // a file saved over brings no new name into being
    }
    SyncFolder(writer.targetPath);
    int left = gCommitsBeforeFailure.load();
    // Counts successful commits down towards 0 and leaves 0 and -1 alone. Started at 2, two files
    // are committed and the next WriteFile fails. When another thread changes the counter first,
    // the exchange reloads left and the loop tests it again.
    while (left > 0 && !gCommitsBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    return true;
}

// Does for a whole family of targets what RemoveOrphanedTemporaries does for one: any target whose
// name begins with namePrefix. The prefix is compared with exact case.
void RemoveOrphanedWrites(const char* folder, const char* namePrefix) {
    if (folder == nullptr || namePrefix == nullptr) {
        return;
    }
    const std::string resolved = ResolvePath(folder);
    const size_t prefixLength = std::strlen(namePrefix);
    DIR* dir = ::opendir(resolved.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, namePrefix, prefixLength) != 0) {
            continue;
        }
        // The target's name ends at the last ".tmp." of the name.
        const char* marker = nullptr;
        // For a.tmp.b.tmp.12.3 the last marker follows b, so the target is a.tmp.b and the pid 12.
        // Stopping at the first marker would find no number after it and keep the file.
        for (const char* at = std::strstr(name + prefixLength, ".tmp."); at;
             at = std::strstr(at + 1, ".tmp.")) {
            marker = at;
        }
        if (marker != nullptr) {
            // The 5 is the length of the marker, which belongs to the prefix TemporaryOwner
            // expects.
            const std::string ownPrefix(name, static_cast<size_t>(marker - name) + 5);
            RemoveIfOrphaned(resolved, name, TemporaryOwner(name, ownPrefix));
        }
    }
    ::closedir(dir);
}

void SetWriteFailureForTesting(bool fail) {
    gWriteFailure.store(fail);
    // Either setting also ends a countdown begun by SetWriteFailureAfterForTesting, so passing
    // false lets writes through again.
    gCommitsBeforeFailure.store(-1);
}

void SetWriteFailureAfterForTesting(int commits) {
    // 0 makes the very next write fail, and any negative number turns the countdown off.
    gCommitsBeforeFailure.store(commits < 0 ? -1 : commits);
}

}  // namespace plat
