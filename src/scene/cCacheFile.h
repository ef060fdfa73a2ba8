// cCacheFile: puts the binary cache made from a text model or animation in place of the text. The
// cache goes through the platform's atomic whole-file write, every write and the commit checked,
// and the text is deleted only once the new cache is in place, so a failure never loses the text.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cString.h"

class cModule;

class cCacheFile {
public:
    // Writes bytes as the cache at cachePath, then deletes the text at textPath unless keepText.
    // When the cache's folder, the text or an old cache is read-only nothing is written and the
    // text stays, to load again on every run (one level-2 line on owner). kind ("model",
    // "animation") and name only word the log lines. Returns whether the new cache is in place.
    static bool Store(const cModule& owner, const char* kind, const cString& name, const cString& textPath,
                      const cString& cachePath, const cArray<uint8_t>& bytes, bool keepText);

private:
    // The folder part of a path ("." for a bare name); both slashes count.
    static cString FolderOf(const cString& path);
};
