// FuzzScratch: the scratch folder a fuzz target works in, made once a run and removed as the run
// ends, in memory where the system has a memory file system: an input that saves a file then costs
// what the writer costs, not the disk's journal (a replace by rename on a disk file system waits for
// the data).
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzscratch {

// QUILLIMET_FUZZ_PRODUCT_IO=1 keeps the program's own disk syncs, job pause and waits, and a scratch
// folder on the disk (the peer of bench/FuzzRateBench.sh).
inline bool ProductIo() {
    const char* value = std::getenv("QUILLIMET_FUZZ_PRODUCT_IO");
    return value && std::string(value) == "1";
}

// The scratch folder of the run.
inline std::string& Folder() {
    static std::string folder;
    return folder;
}

// Where scratch folders go: /dev/shm when it is a folder (and not for the peer), else the system's
// temporary folder.
inline std::filesystem::path Parent() {
    std::error_code ignored;
    if (!ProductIo() && std::filesystem::is_directory("/dev/shm", ignored)) {
        return "/dev/shm";
    }
    return std::filesystem::temp_directory_path();
}

// A new scratch folder, made the working folder; removed at exit (a crash leaves it, with libFuzzer's
// findings when no -artifact_prefix sends them elsewhere). Returns its path.
inline std::string Enter() {
    std::string pattern = (Parent() / "quillimet-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::abort();
    }
    std::filesystem::current_path(pattern);
    Folder() = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(Folder(), ignored);
    });
    return pattern;
}

}  // namespace fuzzscratch
