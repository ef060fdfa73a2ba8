// cCacheFile: the read-only checks, the checked atomic write and the deletion of the text.
#include "scene/cCacheFile.h"

#include "engine/cConsole.h"
#include "engine/cFile.h"
#include "engine/cModule.h"
#include "platform/Files.h"

cString cCacheFile::FolderOf(const cString& path) {
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        const char c = path.GetText()[i];
        if (c == '/' || c == '\\') {
            return i == 0 ? cString("/") : path.Left(i);
        }
    }
    return cString(".");
}

bool cCacheFile::Store(const cModule& owner, const char* kind, const cString& name, const cString& textPath,
                       const cString& cachePath, const cArray<uint8_t>& bytes, bool keepText) {
    const cString folder = FolderOf(cachePath);
    if (cFile::IsReadOnly(folder.GetText()) || cFile::IsReadOnly(textPath.GetText()) ||
        cFile::IsReadOnly(cachePath.GetText())) {
        owner.Log(cString("Cannot write ") + kind + " cache '" + name + "': read-only.", LOG_MISSING);
        return false;
    }
    cFile file;
    bool written = file.Open(cachePath.GetText(), cFile::ACCESS_WRITE, cFile::CREATE_ALWAYS);
    if (written) {
        written = file.Write(bytes.GetData(), bytes.GetCount()) == bytes.GetCount();
        // The commit (flush and rename) counts too: only then is the new cache in place.
        written = file.Close() && written;
    }
    if (!written) {
        owner.Log(cString("Cannot write ") + kind + " cache '" + name + "'.", LOG_ERROR);
        return false;
    }
    if (!keepText && !plat::DeleteFile(textPath.GetText())) {
        owner.Log(cString("Cannot delete ") + kind + " text '" + name + "'.", LOG_MISSING);
    }
    return true;
}
