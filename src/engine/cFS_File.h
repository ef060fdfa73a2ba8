// cFS_File: one open file of the file system. The whole file is read into memory when it is
// loaded, read and written there, and written back to disk in one piece when it is flushed.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "base/cTracked.h"

class cFS_File : public cTracked {
public:
    enum eDamage {
        DAMAGE_NONE,
        DAMAGE_ZERO_BYTE,  // text files never hold one
        DAMAGE_CUT_SHORT,  // the last line has no line end
        DAMAGE_EMPTY,      // there, and not one byte in it
    };

    cFS_File();
    ~cFS_File();

    cString GetFullPath() const;  // root + "/" + name, backslashes as slashes
    void Load(const cString& name, const cString& root);
    // As Load of a file that is not there, without looking.
    void SetMissing(const cString& name, const cString& root);
    bool Exists() const { return exists; }
    // Something is there by that name that cannot be read as a file (no permission, a folder).
    // Exists is false for it.
    bool IsUnreadable() const { return unreadable; }
    // How the loaded contents of a text file are damaged; an unloaded file is not.
    eDamage FindDamage() const;
    bool IsWritable() const { return writable; }
    bool IsLoaded() const { return loaded; }
    bool IsDirty() const { return dirty; }
    int GetSize() const { return size; }
    const uint8_t* GetData() const { return data; }
    int GetPosition() const { return position; }
    bool IsEnd() const { return position >= size; }
    void Seek(int newPosition) { position = newPosition; }
    bool Read(int count, void* destination);
    bool ReadAt(int at, int count, void* destination);
    bool ReadInt(int32_t* destination);
    cString ReadLine();
    void ReadLine(cString& line);  // the same into a caller's buffer, reused line after line
    bool Write(int count, const void* bytes);
    bool WriteInt(int32_t value);
    bool WriteLine(const cString& text);
    bool Append(const cFS_File* other);
    void Discard();
    void Flush();
    const cString& GetName() const { return name; }
    const cString& GetRoot() const { return root; }

private:
    bool exists;      // found on disk when loaded
    bool unreadable;  // an entry of that name is there but does not open for reading
    bool writable;    // new, or existing without the read-only attribute
    bool loaded;      // data holds the contents
    bool dirty;       // written and not yet saved
    int size;         // bytes in data
    int position;     // read and write position
    uint8_t* data;    // the contents, tracked heap
    cString name;     // below the root, "<NULL>" after construction
    cString root;     // "Data", "User" or the user folder
};
