// cFileSystem: maps engine file names to their root folders and keeps the list of open files.
#include "engine/cFileSystem.h"

#include "engine/cConsole.h"
#include "platform/Files.h"

// Turns an engine name into a loaded file object and keeps that object listed until it is closed.
// Open picks the root, loads the file and adds it to openFiles; Close takes it off that list,
// flushes it and deletes it. While a memo is open, names under "Data" that were not found skip the
// load, as long as plat::CreationCount() stands still. One mutex guards the list and the memo.
cFileSystem* gFileSystem = nullptr;

cFileSystem::cFileSystem() : initialized(false) {
    type = "FILESYSTEM";
    SetName(cString("FileSystem"));
    gFileSystem = this;
}

cFileSystem::~cFileSystem() {
    // A later instance may have taken over the global, so only its current holder clears it.
    if (gFileSystem == this) {
        gFileSystem = nullptr;
    }
    std::lock_guard<std::mutex> guard(openLock);
    openFiles.Free();
}

cString cFileSystem::GetUserDataRoot() {
    const std::string path = plat::GetUserDataRoot();
    return cString(path.data(), static_cast<int>(path.size()));
}

cFS_File* cFileSystem::Open(const char* name) {
    cString root("Data");
    cString rest(name);
    if (name != nullptr && name[0] == '@') {
        root = GetUserDataRoot();
        // The marker is cut off: "#a/b.txt" becomes "a/b.txt" under "User".
        rest = cString(name + 1);
    } else if (name != nullptr && name[0] == '#') {
        root = "User";
        rest = cString(name + 1);
    }

    cFS_File* file = NEW cFS_File();
    // Sets the name and root before any load, so the full path can serve as memo key and a skipped
    // load still leaves a usable, missing file.
    file->SetMissing(rest, root);
    const bool data = root == "Data";
    const std::string path = data ? std::string(file->GetFullPath().GetText()) : std::string();
    if (!data || !KnownMissing(path)) {
        // Read before the load, so that a file made during it shows as a changed count.
        const uint64_t creations = plat::CreationCount();
        file->Load(rest, root);
        if (data && !file->Exists() && !file->IsUnreadable()) {
            RememberMissing(path, creations);
        }
    }
    // Locked only now: the memo methods take this same non-recursive mutex, and loading need not
    // hold up the other thread.
    std::lock_guard<std::mutex> guard(openLock);
    openFiles.Add(file);
    return file;
}

void cFileSystem::BeginMissingMemo() {
    std::lock_guard<std::mutex> guard(openLock);
    ++memoDepth;
}

void cFileSystem::EndMissingMemo() {
    std::lock_guard<std::mutex> guard(openLock);
    // Depth 2 to 1 keeps the names, 1 to 0 drops them; a surplus End changes nothing.
    if (memoDepth > 0 && --memoDepth == 0) {
        missing.clear();
    }
}

bool cFileSystem::KnownMissing(const std::string& path) {
    std::lock_guard<std::mutex> guard(openLock);
    if (memoDepth == 0) {
        return false;
    }
    const uint64_t creations = plat::CreationCount();
    if (creations != missingCreations) {
        missing.clear();
        missingCreations = creations;
    }
    return missing.count(path) > 0;
}

void cFileSystem::RememberMissing(const std::string& path, uint64_t creationsBefore) {
    constexpr size_t MAX_MISSING = 4096;  // names a script makes up need not pile up
    std::lock_guard<std::mutex> guard(openLock);
    // Something made while the file was looked for may be the file itself.
    if (memoDepth == 0 || creationsBefore != missingCreations || plat::CreationCount() != creationsBefore) {
        return;
    }
    if (missing.size() >= MAX_MISSING) {
        // Forgetting everything costs only repeated lookups.
        missing.clear();
    }
    missing.insert(path);
}

void cFileSystem::Close(cFS_File* file) {
    if (file == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(openLock);
        // Removal under the lock lets just one caller go on to delete; the flush then runs
        // unlocked.
        if (openFiles.RemoveValue(file) == 0) {
            return;  // not ours: left alone
        }
    }
    file->Flush();
    delete file;
}

bool cFileSystem::ReportDamage(const cFS_File* file) const {
    if (file == nullptr) {
        return false;
    }
    const cString path = file->GetFullPath();
    if (file->IsUnreadable()) {
        Log("File '" + path + "' cannot be read.", LOG_REFUSED);
        return true;
    }
    switch (file->FindDamage()) {
        case cFS_File::DAMAGE_ZERO_BYTE:
            Log("File '" + path + "' is damaged: holds a zero byte.", LOG_REFUSED);
            return true;
        case cFS_File::DAMAGE_CUT_SHORT:
            Log("File '" + path + "' is damaged: cut short.", LOG_REFUSED);
            return true;
        case cFS_File::DAMAGE_EMPTY:
            Log("File '" + path + "' is empty.", LOG_REFUSED);
            return true;
        case cFS_File::DAMAGE_NONE:
            break;
    }
    return false;
}

void cFileSystem::Init() {
    // Repeated calls log nothing until ClearInitialized.
    if (initialized) {
        return;
    }
    Log(cString("Initialized."), LOG_PROGRESS);
    initialized = true;
}
