// Files: the file services under the engine's file system. Paths are byte strings; backslashes
// count as slashes and a component that does not exist as written is looked up case-insensitively,
// because the data and the code spell names with different case. Whole files are read in one go
// and written atomically: a writer fills a temporary file beside the target and renames it over
// the target when it is closed, so a failed write never leaves a half-written file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct FileHandle {
    int fd = -1;  // descriptor, -1 when closed
    bool IsOpen() const { return fd >= 0; }
};

// $XDG_DATA_HOME when set and not empty, else $HOME/.local/share; created (mode 0700 for each new
// folder) when missing. No trailing slash.
std::string GetUserDataRoot();

// The path as it exists on disk: backslashes become slashes, duplicate slashes collapse, and each
// component that does not exist as written takes the spelling of the one entry of its folder that
// equals it ignoring ASCII case. Components that match nothing, and "." and "..", are kept as
// written. Relative paths stay relative to the working folder.
std::string ResolvePath(const char* path);

bool FileExists(const char* path);    // a regular file that can be opened for reading
bool PathExists(const char* path);    // an entry of any kind (file, folder, link) is there
bool IsReadOnly(const char* path);    // exists and has no write permission bit at all
bool DeleteFile(const char* path);    // false, deleting nothing, for a read-only or missing file
bool CreateFolder(const char* path);  // one level; false when it exists or cannot be made
// How many names of files and folders this program has brought into being (committed writers and
// replaces onto a name not there before, new folders) since it started: a memo of names found
// missing holds while the count stands. A file saved over an existing one does not count.
uint64_t CreationCount();

// Names (not paths) of the regular files in the pattern's folder whose names match the wildcards
// of its last component ('*' any run, '?' one character, ignoring ASCII case), sorted ignoring case
// with ties in byte order.
std::vector<std::string> FindFiles(const char* pattern);

// Whole-file reading. A reader shares the file with other readers.
FileHandle OpenFileForReading(const char* path);  // regular files only
int64_t GetFileSize(FileHandle file);             // -1 on failure
int64_t ReadFile(FileHandle file, void* buffer,
                 int64_t count);  // bytes read (short at the end), -1 on failure

// Atomic whole-file writing ("create always"). The new contents go to a temporary file in the same
// folder; CloseFile commits them over the old file. A read-only file is never replaced: opening
// fails. After a failed write the commit is refused, and on any failure the temporary file is
// removed and the old file stays as it was. A writer that was killed leaves its temporary file
// behind; the next writer of the same file removes those of writers that no longer run.
FileHandle CreateFileForWriting(const char* path);
int64_t WriteFile(FileHandle file, const void* buffer, int64_t count);  // count, or -1 on failure

// Closes a reader or commits a writer; false when the commit failed. The handle becomes closed.
bool CloseFile(FileHandle& file);

// Renames the regular file `from` over `to` (both in one folder) in one step and makes the rename
// durable. False, changing nothing, when from is no regular file or to is read-only or no file.
bool ReplaceFile(const char* from, const char* to);

// Removes the temporary files that killed writers left in the folder for files whose names start
// with namePrefix (a live writer's stay). The next writer of a file removes its own; this serves
// files that are written once under a fresh name, such as backups.
void RemoveOrphanedWrites(const char* folder, const char* namePrefix);

// Off: commits skip fsync and the folder sync (still atomic, no longer durable across a crash of the
// system). For fuzz harnesses, whose scratch files need no durability; on by default.
void SetSyncedWritesForTesting(bool synced);

// While on, every write to a writer fails as on a full disk. Either call ends the counted failure.
void SetWriteFailureForTesting(bool fail);
// The next `commits` writers commit as usual; every write after them fails as on a full disk.
void SetWriteFailureAfterForTesting(int commits);

}  // namespace plat
