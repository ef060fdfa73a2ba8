// cFS_File: one open file of the file system, held whole in memory between Load and Flush.
#include "engine/cFS_File.h"

#include <bit>
#include <climits>
#include <cstring>

#include "base/cMemoryManager.h"
#include "engine/cConsole.h"
#include "engine/cFile.h"
#include "engine/cFileSystem.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

static_assert(std::endian::native == std::endian::little, "ReadInt and WriteInt copy little-endian bytes");

namespace {

constexpr const char* FATAL_CAPTION = "Fatal Error!";
constexpr int64_t MAX_FILE_SIZE = INT_MAX;  // sizes and positions are int

// Errors of the file system are logged on behalf of its module.
void LogFileSystemError(const cString& text) {
    if (gFileSystem != nullptr) {
        gFileSystem->Log(text, LOG_ERROR);
    } else {
        LogMessage(text, LOG_ERROR, cString("FileSystem"), cString("FILESYSTEM"));
    }
}

}  // namespace

cFS_File::cFS_File()
    : exists(false), unreadable(false), writable(false), loaded(false), dirty(false), size(0), position(0),
      data(nullptr), name("<NULL>") {}

cFS_File::~cFS_File() {
    MemFree(data);
}

cString cFS_File::GetFullPath() const {
    // Names are written with backslashes in the data; the path is shown and opened with slashes.
    cString path = root + "/";
    for (const char* c = name.GetText(); *c; ++c) {
        path += *c == '\\' ? '/' : *c;
    }
    return path;
}

void cFS_File::SetMissing(const cString& newName, const cString& newRoot) {
    MemFree(data);
    data = nullptr;
    size = 0;
    position = 0;
    name = newName;
    root = newRoot;
    dirty = false;
    unreadable = false;
    exists = false;
    writable = true;
    loaded = false;
}

void cFS_File::Load(const cString& newName, const cString& newRoot) {
    SetMissing(newName, newRoot);
    const cString path = GetFullPath();
    cFile file;
    if (!file.Open(path.GetText(), cFile::ACCESS_READ, cFile::OPEN_EXISTING)) {
        unreadable = plat::PathExists(path.GetText());
        return;
    }
    file.Close();
    exists = true;
    writable = !cFile::IsReadOnly(path.GetText());

    file.Open(path.GetText(), cFile::ACCESS_READ, cFile::OPEN_EXISTING);
    int64_t fileSize = file.GetSize();
    if (fileSize > MAX_FILE_SIZE) {
        // Refused rather than cut to 32 bits. Not writable either: a write would replace the
        // whole file with the few bytes written.
        LogFileSystemError("Cannot load file '" + path + "'. File too large.");
        writable = false;
        loaded = false;
        return;
    }
    if (fileSize < 0) {
        fileSize = 0;
    }
    if (fileSize > 0) {
        data = static_cast<uint8_t*>(MemAllocate(static_cast<size_t>(fileSize), "cFS_File.cpp", __LINE__));
        if (data == nullptr) {
            LogFileSystemError("Cannot load file '" + path + "'. Out of memory.");
            writable = false;
            loaded = false;
            return;
        }
    }
    int64_t got = file.Read(data, fileSize);
    if (got < 0) {
        plat::ShowMessageBox("ReadFile failed!", FATAL_CAPTION);
        got = 0;
    }
    if (got < fileSize) {
        plat::ShowMessageBox("Read failed!", FATAL_CAPTION);
    }
    file.Close();
    // Only the bytes actually read count as the contents, so nothing uninitialised is ever read
    // or written back.
    size = static_cast<int>(got);
    loaded = true;
    position = 0;
}

cFS_File::eDamage cFS_File::FindDamage() const {
    if (!loaded) {
        return DAMAGE_NONE;
    }
    if (size <= 0) {
        return DAMAGE_EMPTY;
    }
    if (std::memchr(data, 0, static_cast<size_t>(size)) != nullptr) {
        return DAMAGE_ZERO_BYTE;
    }
    if (data[size - 1] != '\n') {
        return DAMAGE_CUT_SHORT;
    }
    return DAMAGE_NONE;
}

bool cFS_File::Read(int count, void* destination) {
    if (!loaded || count < 0) {
        return false;
    }
    int64_t available = position >= 0 ? static_cast<int64_t>(size) - position : 0;
    int64_t copied = count < available ? count : available;
    if (copied > 0) {
        std::memcpy(destination, data + position, static_cast<size_t>(copied));
    }
    int64_t next = static_cast<int64_t>(position) + count;
    position = next > INT_MAX ? INT_MAX : static_cast<int>(next);
    return true;
}

bool cFS_File::ReadAt(int at, int count, void* destination) {
    if (!loaded) {
        return false;
    }
    position = at;
    return Read(count, destination);
}

bool cFS_File::ReadInt(int32_t* destination) {
    return Read(4, destination);
}

cString cFS_File::ReadLine() {
    cString line;
    ReadLine(line);
    return line;
}

void cFS_File::ReadLine(cString& line) {
    if (!loaded || position < 0 || position >= size) {
        line.Set(nullptr, 0);
        return;
    }
    // A line ends at LF, and a CR just before it is part of the end: files whose CR LF became LF
    // (an editor or a copy that converts them) read line by line as well. A lone CR stays.
    const int start = position;
    int end = size;
    int next = size;
    if (const void* found = std::memchr(data + start, '\n', static_cast<size_t>(size - start))) {
        const int lineFeed = static_cast<int>(static_cast<const uint8_t*>(found) - data);
        end = lineFeed > start && data[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed;
        next = lineFeed + 1;
    }
    line.Set(reinterpret_cast<const char*>(data + start), end - start);
    position = next;
}

bool cFS_File::Write(int count, const void* bytes) {
    if (!writable || count < 0 || (count > 0 && bytes == nullptr)) {
        return false;
    }
    if (loaded) {
        if (position < 0 || static_cast<int64_t>(position) + count > MAX_FILE_SIZE) {
            return false;
        }
        const int end = position + count;
        if (size < end) {
            // Grows to cover the write; a gap left by a seek past the end reads as zeros.
            auto* grown =
                static_cast<uint8_t*>(MemAllocate(static_cast<size_t>(end), "cFS_File.cpp", __LINE__));
            if (grown == nullptr) {
                return false;
            }
            if (size > 0) {
                std::memcpy(grown, data, static_cast<size_t>(size));
            }
            std::memset(grown + size, 0, static_cast<size_t>(end - size));
            // Copied before the old block goes, so a file may append itself.
            std::memcpy(grown + position, bytes, static_cast<size_t>(count));
            MemFree(data);
            data = grown;
            size = end;
        } else if (count > 0) {
            std::memmove(data + position, bytes, static_cast<size_t>(count));
        }
        position = end;
    } else {
        uint8_t* block = nullptr;
        if (count > 0) {
            block = static_cast<uint8_t*>(MemAllocate(static_cast<size_t>(count), "cFS_File.cpp", __LINE__));
            if (block == nullptr) {
                return false;
            }
            std::memcpy(block, bytes, static_cast<size_t>(count));
        }
        MemFree(data);
        data = block;
        size = count;
        position = count;
    }
    loaded = true;
    dirty = true;
    return true;
}

bool cFS_File::WriteInt(int32_t value) {
    return Write(4, &value);
}

bool cFS_File::WriteLine(const cString& text) {
    const cString line = text + "\r\n";
    return Write(line.GetLength(), line.GetText());
}

bool cFS_File::Append(const cFS_File* other) {
    if (other == nullptr || !other->loaded) {
        return false;
    }
    return Write(other->size, other->data);
}

void cFS_File::Discard() {
    MemFree(data);
    data = nullptr;
    size = 0;
}

void cFS_File::Flush() {
    if (!dirty) {
        return;
    }
    const cString path = GetFullPath();
    cFile file;
    file.Open(path.GetText(), cFile::ACCESS_WRITE, cFile::CREATE_ALWAYS);
    bool reported = false;  // "Write failed!" shown already
    if (size == 0) {
        plat::ShowMessageBox("Write failed!", FATAL_CAPTION);
        reported = true;
    } else {
        int64_t written = file.Write(data, size);
        if (written != size) {
            plat::ShowMessageBox("WriteFile failed!", FATAL_CAPTION);
        }
        if (written == 0) {
            plat::ShowMessageBox("Write failed!", FATAL_CAPTION);
            reported = true;
        }
    }
    // The old file is replaced only when the commit succeeds; a refused commit is a failed write.
    if (!file.Close() && !reported) {
        plat::ShowMessageBox("Write failed!", FATAL_CAPTION);
    }
    dirty = false;
}
