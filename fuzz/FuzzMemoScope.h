// FuzzMemoScope: an input of a game fuzz target as one world build for the file system: a data file
// found missing is not looked for again within the input unless the program makes a file meanwhile.
#pragma once

#include "engine/cFileSystem.h"

class FuzzMemoScope {
public:
    FuzzMemoScope() : fileSystem(gFileSystem) {
        if (fileSystem) {
            fileSystem->BeginMissingMemo();
        }
    }
    ~FuzzMemoScope() {
        if (fileSystem && fileSystem == gFileSystem) {  // a line may have made the engine anew
            fileSystem->EndMissingMemo();
        }
    }
    FuzzMemoScope(const FuzzMemoScope&) = delete;
    FuzzMemoScope& operator=(const FuzzMemoScope&) = delete;

private:
    cFileSystem* fileSystem;
};
