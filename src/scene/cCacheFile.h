// cCacheFile: puts a converted cache in place of the text file it was made from. The cache is
// written whole and atomically; the text is deleted only once the new cache is committed, so a
// failed write loses nothing and the text loads again next time.
#pragma once

#include <cstdint>

#include "base/cString.h"

class cCacheFile {
public:
    enum eResult {
        REPLACED,   // the cache is written and the text deleted
        KEPT_TEXT,  // the cache is written; the text stays (asked for)
        READ_ONLY,  // the folder, the text or the old cache has no write bits: nothing written
        FAILED,     // a write or the commit failed: the old cache, if any, and the text stay
    };

    // Paths relative to the working folder. With keepText the text file is not deleted.
    static eResult Replace(const cString& textPath, const cString& cachePath, const uint8_t* bytes, int size,
                           bool keepText);
};
