// cFile: the engine's file handle over the platform's whole-file services.
#include "engine/cFile.h"

cFile::cFile() : name(NO_NAME) {}

cFile::~cFile() {
    Close();
}

bool cFile::Open(const char* fileName, eAccess access, eCreation creation) {
    // Reusing an object ends its earlier file first, even when fileName is null; the commit result
    // of that file is dropped here.
    Close();
    if (fileName == nullptr) {
        return false;
    }
    if (access == ACCESS_READ && creation == OPEN_EXISTING) {
        handle = plat::OpenFileForReading(fileName);
    } else if (access == ACCESS_WRITE && creation == CREATE_ALWAYS) {
        handle = plat::CreateFileForWriting(fileName);
    }
    if (!handle.IsOpen()) {
        return false;
    }
    name = fileName;
    return true;
}

int64_t cFile::Read(void* buffer, int64_t count) {
    // A negative result is passed on, unlike in Write; cFS_File::Load tests for it.
    return plat::ReadFile(handle, buffer, count);
}

int64_t cFile::Write(const void* buffer, int64_t count) {
    int64_t written = plat::WriteFile(handle, buffer, count);
    // A failed write counts as 0 bytes, so callers need only compare the result with count.
    return written > 0 ? written : 0;
}

int64_t cFile::GetSize() const {
    return plat::GetFileSize(handle);
}

bool cFile::Close() {
    if (!handle.IsOpen()) {
        return true;
    }
    // For a written file this result tells whether the new contents took effect. The destructor
    // drops it, so a writer that needs it calls Close itself.
    bool committed = plat::CloseFile(handle);
    name = NO_NAME;
    return committed;
}

bool cFile::Exists(const char* fileName) {
    return plat::FileExists(fileName);
}

bool cFile::IsReadOnly(const char* fileName) {
    return plat::IsReadOnly(fileName);
}

bool cFile::WriteWhole(const char* fileName, const cString& text) {
    return WriteWhole(fileName, text.GetText(), text.GetLength());
}

bool cFile::WriteWhole(const char* fileName, const void* bytes, int64_t count) {
    cFile file;
    if (!file.Open(fileName, ACCESS_WRITE, CREATE_ALWAYS)) {
        return false;
    }
    // With count 0 nothing is written and the empty file counts as a success.
    const bool written = count == 0 || file.Write(bytes, count) == count;
    // Close stands first because && would skip it after a short write.
    return file.Close() && written;
}
