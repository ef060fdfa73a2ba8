// cFile: thin wrapper around one platform file handle, used by the file system to read a whole
// file and to write one back. Writers are atomic: the old file is replaced only when Close
// succeeds.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "base/cTracked.h"
#include "platform/Files.h"

class cFile : public cTracked {
public:
    enum eAccess { ACCESS_READ, ACCESS_WRITE };
    enum eCreation {
        OPEN_EXISTING,  // the file must exist (readers)
        CREATE_ALWAYS   // a new file replaces any old one when closed (writers)
    };

    static constexpr const char* NO_NAME = "/*Noname*/";

    cFile();
    ~cFile();  // closes (and so commits) a file still open
    cFile(const cFile&) = delete;
    cFile& operator=(const cFile&) = delete;

    // Reading needs OPEN_EXISTING and writing CREATE_ALWAYS; other pairs fail. A file already open
    // is closed first.
    bool Open(const char* fileName, eAccess access, eCreation creation);
    int64_t Read(void* buffer, int64_t count);         // bytes read, -1 when the read itself failed
    int64_t Write(const void* buffer, int64_t count);  // bytes written, 0 on failure
    int64_t GetSize() const;                           // -1 when not open
    // False when a writer's contents could not be committed (the old file is then untouched).
    bool Close();

    bool IsOpen() const { return handle.IsOpen(); }
    const char* GetName() const { return name.GetText(); }

    static bool Exists(const char* fileName);      // a regular file that can be opened for reading
    static bool IsReadOnly(const char* fileName);  // exists without any write permission
    // Replaces the file with text in one commit; false, with the old file untouched, on failure.
    static bool WriteWhole(const char* fileName, const cString& text);
    static bool WriteWhole(const char* fileName, const void* bytes, int64_t count);

private:
    plat::FileHandle handle;  // fd -1 when closed
    cString name;             // as passed to Open; NO_NAME when closed
};
