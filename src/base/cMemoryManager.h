// cMemoryManager: the tracked heap behind every allocation of the program's own code. Blocks of
// power-of-two size classes live in pools and carry a header naming the source file and line that
// asked for them; freed blocks stay in their pool until exit.
#pragma once

#include <cstddef>
#include <cstdint>

class cMemoryPool;

class cMemoryManager {
public:
    static constexpr int MIN_BLOCK_SIZE = 32;
    static constexpr int MAX_BLOCK_SIZE = 64 << 20;  // larger requests go to the system heap
    static constexpr int MAX_FILE_NAMES = 256;
    static constexpr int FILE_NAME_LENGTH = 256;

    cMemoryManager();
    ~cMemoryManager();
    cMemoryManager(const cMemoryManager&) = delete;
    cMemoryManager& operator=(const cMemoryManager&) = delete;

    void* Allocate(size_t size, const char* file, int line);
    void* Reallocate(void* pointer, size_t size, const char* file, int line);
    void Free(void* pointer);

    // The process-wide heap: built on first use, never destroyed, so late frees stay safe.
    static cMemoryManager& Get();
};

// Entry points used by the program. In builds with QUILLIMET_HEAP_MALLOC they go to malloc/realloc/free
// so the sanitizers see every block; otherwise to the process-wide pools.
void* MemAllocate(size_t size, const char* file, int line);
void* MemReallocate(void* pointer, size_t size, const char* file, int line);
void MemFree(void* pointer);

#define MEM_ALLOC(size) MemAllocate((size), __FILE_NAME__, __LINE__)
#define MEM_REALLOC(pointer, size) MemReallocate((pointer), (size), __FILE_NAME__, __LINE__)
#define MEM_FREE(pointer) MemFree(pointer)
