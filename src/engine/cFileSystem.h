// cFileSystem: every file the engine reads or writes goes through it. A name's first character
// picks the root: '@' the user folder, '#' the folder "User", anything else the folder "Data".
#pragma once

#include <mutex>

#include "base/cArray.h"
#include "engine/cFS_File.h"
#include "engine/cModule.h"

class cFileSystem : public cModule {
public:
    cFileSystem();
    ~cFileSystem() override;  // frees the open list; files still open are not deleted

    cFS_File* Open(const char* name);  // never null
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
    cArray<cFS_File*> openFiles;  // guarded by openLock: both threads open files
    std::mutex openLock;
    bool initialized;
};

extern cFileSystem* gFileSystem;
