// cFileSystem: every file the engine reads or writes goes through it. A name's first character
// picks the root: '@' the user folder, '#' the folder "User", anything else the folder "Data".
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

#include "base/cArray.h"
#include "engine/cFS_File.h"
#include "engine/cModule.h"

class cFileSystem : public cModule {
public:
    cFileSystem();
    ~cFileSystem() override;  // frees the open list; files still open are not deleted

    cFS_File* Open(const char* name);  // never null
    // Between Begin and End (a world build; they nest) a name under "Data" found missing is not
    // looked for again until this program makes a file or folder: a missing name costs a walk of
    // its folders, and a build asks for the same missing models and animations again and again.
    // Made outside the program meanwhile, such a file is found after the build.
    void BeginMissingMemo();
    void EndMissingMemo();
    // The user data root that "@" names: its bytes as the system gives them, no trailing separator.
    static cString GetUserDataRoot();
    void Close(cFS_File* file);
    // Names a text file that is there but damaged or unreadable in one warning:
    // "File '<path>' is damaged: cut short." or "...: holds a zero byte.", or "File '<path>' cannot
    // be read." True when it named the file.
    bool ReportDamage(const cFS_File* file) const;
    void Init();
    void ClearInitialized() { initialized = false; }

private:
    // True when the data file is known missing; forgets every name once something was made.
    bool KnownMissing(const std::string& path);
    void RememberMissing(const std::string& path, uint64_t creationsBefore);

    cArray<cFS_File*> openFiles;              // guarded by openLock: both threads open files
    std::unordered_set<std::string> missing;  // full paths of data files found missing; openLock
    uint64_t missingCreations = 0;            // plat::CreationCount() that `missing` holds for
    int memoDepth = 0;                        // open Begin/EndMissingMemo pairs; openLock
    std::mutex openLock;
    bool initialized;
};

extern cFileSystem* gFileSystem;
