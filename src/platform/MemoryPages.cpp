// MemoryPages: madvise on the whole pages of a range, and the C library heap's bound for blocks
// with pages of their own, and the return of the heap's free pages.
#include "platform/MemoryPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace plat {

void ReleasePages(void* data, size_t bytes) {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~(page - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
}

void ZeroPages(void* data, size_t bytes) {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = uintptr_t(data);
    const uintptr_t begin = (from + page - 1) & ~(page - 1);
    const uintptr_t end = (from + bytes) & ~(page - 1);
    if (end <= begin) {
        std::memset(data, 0, bytes);
        return;
    }
    std::memset(data, 0, begin - from);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    std::memset(reinterpret_cast<void*>(end), 0, from + bytes - end);
}

void ReturnLargeBlocksToSystem() {
    constexpr int LARGE_BLOCK = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK);  // a fixed bound: the heap no longer raises it
    mallopt(M_TRIM_THRESHOLD, 8 * LARGE_BLOCK);
}

void ReturnFreeHeapPages() {
    malloc_trim(0);
}

}  // namespace plat
