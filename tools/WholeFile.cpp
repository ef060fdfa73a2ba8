// WholeFile: whole-file reads and atomic whole-file writes for the tools, with the reason of a failure.
#include "WholeFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"

namespace {

// What is at the path when the system gave no reason of its own.
std::string Reason(const std::string& path, int error, const char* fallback) {
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    // This comes before the error code, so a folder is reported as "not a file" whatever errno
    // says.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return "not a file";
    }
    if (error != 0) {
        return std::strerror(error);
    }
    if (plat::IsReadOnly(path.c_str())) {
        return "read-only";
    }
    return fallback;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    bytes.clear();
    // Cleared so that a value left by an earlier call is not reported as this failure's reason.
    errno = 0;
    plat::FileHandle file = plat::OpenFileForReading(path.c_str());
    if (!file.IsOpen()) {
        why = Reason(path, errno, "cannot open");
        return false;
    }
    const int64_t size = plat::GetFileSize(file);
    // A negative size is a failure, while an empty file succeeds with no read and empty bytes. A
    // read shorter than the size also fails.
    bool read = size >= 0;
    if (read && size > 0) {
        bytes.resize(size_t(size));
        read = plat::ReadFile(file, bytes.data(), size) == size;
    }
    // Saved first, since closing the file may change errno.
    const int error = errno;
    plat::CloseFile(file);
    if (!read) {
        bytes.clear();
        why = Reason(path, error, "cannot read");
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string& why) {
    errno = 0;
    plat::FileHandle file = plat::CreateFileForWriting(path.c_str());
    if (!file.IsOpen()) {
        why = Reason(path, errno, "cannot create");
        return false;
    }
    errno = 0;
    // With size 0 the write is skipped, and the close below still commits an empty file.
    if (size > 0 && plat::WriteFile(file, bytes, int64_t(size)) != int64_t(size)) {
        const int error = errno;
        plat::CloseFile(file);  // refuses the commit and removes the temporary file
        why = error != 0 ? std::strerror(error) : "the write failed";
        return false;
    }
    errno = 0;
    // The target is replaced only by this close, so its result decides success even when every
    // byte was written.
    if (!plat::CloseFile(file)) {
        why = errno != 0 ? std::strerror(errno) : "the commit failed";
        return false;
    }
    return true;
}
