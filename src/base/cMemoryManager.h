// cMemoryManager: the tracked heap behind every allocation of the program's own code. Blocks of
// power-of-two size classes live in pools and carry a header naming the source file and line that
// asked for them; freed blocks stay in their pool until exit. Each pool has its own lock, and the
// file-name table is read without one, so threads working in different size classes do not wait.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class cMemoryBlock;
class cMemoryPool;

class cMemoryManager {
public:
    static constexpr int MIN_BLOCK_SIZE = 32;
    static constexpr int MAX_BLOCK_SIZE = 64 << 20;  // larger requests go to the system heap
    static constexpr int POOL_COUNT = 22;            // block sizes 32 << 0 .. 32 << 21
    // A freed block of at least this size gives its pages back to the system: the pools never
    // shrink, and the one large read of a file would otherwise stay resident for the whole run.
    static constexpr int RELEASE_BLOCK_SIZE = 1 << 20;
    static constexpr int MAX_FILE_NAMES = 256;
    static constexpr int FILE_NAME_LENGTH = 256;
    static constexpr int NAME_CACHE_SIZE = 64;  // name pointers remembered, a power of two

    cMemoryManager();
    ~cMemoryManager();
    cMemoryManager(const cMemoryManager&) = delete;
    cMemoryManager& operator=(const cMemoryManager&) = delete;

    // Never returns null. Requests above MAX_BLOCK_SIZE get a block of the system heap outside the
    // pools; a block outside the pools stays outside when it is reallocated. When the system heap is
    // exhausted, or a request is above 2 GiB (sizes are recorded as int32), it says so on stderr and
    // aborts.
    void* Allocate(size_t size, const char* file, int line);
    // Null pointer: as Allocate. Within the block's size (growing, shrinking, 0) the block stays in
    // place; beyond it the recorded size is copied to a block of the larger class.
    void* Reallocate(void* pointer, size_t size, const char* file, int line);
    // Null is ignored; freeing a pool block twice changes nothing. A freed block of a large class
    // keeps its place in its pool, its contents gone.
    void Free(void* pointer);

    // The process-wide heap: built on first use, never destroyed, so late frees stay safe.
    static cMemoryManager& Get();

    // Ceil(log2 n), at least 1 (for n = 0, 1 and 2), by halving tests on n - 1.
    static int Log2Ceil(int n) {
        int v = n - 1;
        int bits = 0;
        if (v >= 0x10000) {
            v >>= 16;
            bits += 16;
        }
        if (v >= 0x100) {
            v >>= 8;
            bits += 8;
        }
        if (v >= 0x10) {
            v >>= 4;
            bits += 4;
        }
        if (v >= 0x4) {
            v >>= 2;
            bits += 2;
        }
        return bits + (v >= 2 ? 2 : 1);
    }

    // What CheckHeap found; every problem is also written to stderr as it is found.
    struct cHeapCheck {
        int32_t pools = 0;           // pools walked
        int32_t blocks = 0;          // blocks walked
        int32_t damagedHeaders = 0;  // index, pool, size, file or line out of place
        int32_t wrongFreeBits = 0;   // free map or summary words disagreeing with the headers
        int32_t wrongCounters = 0;   // pools whose usedCount or bytesInUse disagree with the headers
        int32_t damagedGuards = 0;   // used blocks whose guard word is damaged (builds with guard words)
        bool IsSound() const {
            return damagedHeaders == 0 && wrongFreeBits == 0 && wrongCounters == 0 && damagedGuards == 0;
        }
    };
    // Walks every block of every pool (each pool under its lock) and checks the headers, the free
    // map and the counters, and in builds with guard words the guard of every used block. Exact
    // while no other thread is inside the heap.
    cHeapCheck CheckHeap();

    // Inspection, for tests.
    const cMemoryPool* GetPool(int index) const { return pools[index]; }
    // The header in front of a block of any manager (not of a pointer from the malloc routing).
    static const cMemoryBlock* GetBlock(const void* pointer);
    // Index of the stored name (storing it while there is room), or MAX_FILE_NAMES.
    int GetFileNameId(const char* file);
    const char* GetFileName(int id) const;  // null for an id that holds no name
    int GetFileNameCount() const { return fileNameCount.load(std::memory_order_acquire); }

private:
    struct cNameCacheEntry {
        std::atomic<const char*> file{nullptr};  // a caller's name pointer, not owned
        std::atomic<int32_t> id{-1};             // its index in fileNames; -1 = none
    };

    int32_t CachedFileName(const char* file) const;  // without a lock; -1 when not cached
    int32_t FindFileName(const char* file);          // under nameLock
    int32_t FileId(const char* file);                // the cache, else the table under nameLock
    void FreeInPool(cMemoryBlock* block);            // marks a pool block free, under its pool's lock
    void CheckPool(int index, cHeapCheck& found);    // under the pool's lock
    void* AllocateOutside(size_t size, const char* file, int line);
    void* ReallocateOutside(cMemoryBlock* block, size_t size, const char* file, int line);

    int32_t minBlockSize = MIN_BLOCK_SIZE;  // bytes
    int32_t maxBlockSize = MAX_BLOCK_SIZE;  // bytes
    std::atomic<int32_t> fileNameCount{0};  // names stored in fileNames, 0..256; published with release
    int32_t poolCount = POOL_COUNT;         // pools
    cMemoryPool* pools[POOL_COUNT] = {};    // owned, system heap; each with its own lock
    std::mutex nameLock;                    // held while a name is looked up in or added to the table
    alignas(64)
        cNameCacheEntry nameCache[NAME_CACHE_SIZE];         // recent name pointers, checked against the table
    char fileNames[MAX_FILE_NAMES][FILE_NAME_LENGTH] = {};  // zero-terminated; fixed once counted
};

// Entry points used by the program. In builds with QUILLIMET_HEAP_MALLOC they go to malloc/realloc/free
// so the sanitizers see every block; otherwise to the process-wide pools.
void* MemAllocate(size_t size, const char* file, int line);
void* MemReallocate(void* pointer, size_t size, const char* file, int line);
void MemFree(void* pointer);

#define MEM_ALLOC(size) MemAllocate((size), __FILE_NAME__, __LINE__)
#define MEM_REALLOC(pointer, size) MemReallocate((pointer), (size), __FILE_NAME__, __LINE__)
#define MEM_FREE(pointer) MemFree(pointer)
