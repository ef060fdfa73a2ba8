// cCacheFile: the read-only check, the checked atomic write and the text's deletion.
#include "scene/cCacheFile.h"

#include "engine/cFile.h"
#include "platform/Files.h"

namespace {

cString FolderOf(const cString& path) {
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        if (path[i] == '/' || path[i] == '\\') {
            return path.Left(i);
        }
    }
    return cString(".");
}

}  // namespace

cCacheFile::eResult cCacheFile::Replace(const cString& textPath, const cString& cachePath,
                                        const uint8_t* bytes, int size, bool keepText) {
    if (cFile::IsReadOnly(FolderOf(textPath).GetText()) || cFile::IsReadOnly(textPath.GetText()) ||
        cFile::IsReadOnly(cachePath.GetText())) {
        return READ_ONLY;
    }
    cFile file;
    if (!file.Open(cachePath.GetText(), cFile::ACCESS_WRITE, cFile::CREATE_ALWAYS)) {
        return FAILED;
    }
    const bool written = size <= 0 || file.Write(bytes, size) == size;
    // A failed write refuses the commit; closing then only removes the temporary file.
    const bool committed = file.Close() && written;
    if (!committed) {
        return FAILED;
    }
    if (keepText) {
        return KEPT_TEXT;
    }
    plat::DeleteFile(textPath.GetText());
    return REPLACED;
}
