// cMissingMemoScope: one build for the file system (a world script, the field's jars and items, a
// fuzz input): a data file found missing is not looked for again within it unless the program makes
// a file meanwhile.
#pragma once

#include "engine/cFileSystem.h"

class cMissingMemoScope {
public:
    cMissingMemoScope() : fileSystem(gFileSystem) {
        if (fileSystem) {
            fileSystem->BeginMissingMemo();
        }
    }
    ~cMissingMemoScope() {
        if (fileSystem && fileSystem == gFileSystem) {  // a line may have made the engine anew
            fileSystem->EndMissingMemo();
        }
    }
    cMissingMemoScope(const cMissingMemoScope&) = delete;
    cMissingMemoScope& operator=(const cMissingMemoScope&) = delete;

private:
    cFileSystem* fileSystem;
};
