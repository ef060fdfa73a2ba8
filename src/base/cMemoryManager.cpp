// cMemoryManager: size classes, the file-name table, the pools' locking, the heap check, and the
// process-wide instance with the entry points that route to it (or to malloc in sanitizer builds).
#include "base/cMemoryManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(QUILLIMET_HEAP_MALLOC)
#include <malloc.h>
#endif

#include "base/Assert.h"
#include "base/cMemoryBlock.h"
#include "base/cMemoryPool.h"
#include "platform/MemoryPages.h"

namespace {

constexpr size_t HEADER_SIZE = sizeof(cMemoryBlock);
// A header records sizes as int32; blocks outside the pools also hold the guard space.
constexpr size_t MAX_OUTSIDE_SIZE = INT32_MAX - HEADER_SIZE - cMemoryBlock::GUARD_SPACE;

[[noreturn]] void Exhausted(size_t bytes) {
    std::fprintf(stderr, "cMemoryManager: the system heap cannot supply %zu bytes\n", bytes);
    std::abort();
}

[[noreturn]] void TooLarge(size_t bytes, const char* file, int line) {
    std::fprintf(stderr, "cMemoryManager: a request of %zu bytes from %s:%d is above the heap's limit\n",
                 bytes, file ? file : "?", line);
    std::abort();
}

inline int PoolIndex(size_t size) {
    const int index = cMemoryManager::Log2Ceil(static_cast<int>(size)) - 5;
    return index > 0 ? index : 0;
}

// The stored name against a caller's, both cut to 255 characters.
inline bool SameName(const char* stored, const char* file) {
    for (int i = 0; i < cMemoryManager::FILE_NAME_LENGTH - 1; ++i) {
        if (stored[i] != file[i]) {
            return false;
        }
        if (stored[i] == 0) {
            return true;
        }
    }
    return true;
}

// The bytes a move keeps: the recorded size, or the whole block when it was freed before.
inline size_t RecordedBytes(const cMemoryBlock* block) {
    return static_cast<size_t>(block->size >= 0 ? block->size : block->pool->GetBlockSize());
}

inline int NameCacheSlot(const char* file) {
    return static_cast<int>((reinterpret_cast<uintptr_t>(file) >> 3) & (cMemoryManager::NAME_CACHE_SIZE - 1));
}

// A write past the requested bytes of a block: said with the block's origin, before the assert stops
// the program.
void CheckGuard(const cMemoryManager& heap, const cMemoryBlock* block) {
    if (!block->IsGuardIntact()) {
        const char* file = heap.GetFileName(block->fileId);
        std::fprintf(
            stderr, "cMemoryManager: the guard word behind the %d bytes of the block from %s:%d is damaged\n",
            block->size, file ? file : "?", block->line);
    }
    ENGINE_ASSERT(block->IsGuardIntact());
}

}  // namespace

cMemoryManager::cMemoryManager() {
    for (int i = 0; i < poolCount; ++i) {
        pools[i] = new cMemoryPool(minBlockSize << i);
    }
}

cMemoryManager::~cMemoryManager() {
    for (int i = 0; i < poolCount; ++i) {
        delete pools[i];
        pools[i] = nullptr;
    }
}

inline int32_t cMemoryManager::CachedFileName(const char* file) const {
    // Entries are written under nameLock and published with release: an id read here names an entry
    // whose text is complete and never changes again. A torn pair fails the comparison. A name longer
    // than an entry always misses here and is found by the scan.
    const cNameCacheEntry& cached = nameCache[NameCacheSlot(file)];
    const int32_t id = cached.id.load(std::memory_order_acquire);
    if (id < 0 || cached.file.load(std::memory_order_relaxed) != file) {
        return -1;
    }
    // Names are short: a plain loop beats a call to strcmp. The stored name ends within its entry.
    const char* stored = fileNames[id];
    for (int i = 0;; ++i) {
        if (stored[i] != file[i]) {
            return -1;
        }
        if (file[i] == 0) {
            return id;
        }
    }
}

int32_t cMemoryManager::FindFileName(const char* file) {
    // Names are compared as stored, cut to 255 characters, so a longer name still finds its entry. A
    // new entry's text is complete before the count that makes it readable is published.
    const int32_t count = fileNameCount.load(std::memory_order_relaxed);
    int32_t id = 0;
    while (id < count && !SameName(fileNames[id], file)) {
        ++id;
    }
    if (id == count) {
        if (count == MAX_FILE_NAMES) {
            return MAX_FILE_NAMES;
        }
        std::strncpy(fileNames[id], file, FILE_NAME_LENGTH - 1);
        fileNames[id][FILE_NAME_LENGTH - 1] = 0;
        fileNameCount.store(count + 1, std::memory_order_release);
    }
    cNameCacheEntry& cached = nameCache[NameCacheSlot(file)];
    cached.file.store(file, std::memory_order_relaxed);
    cached.id.store(id, std::memory_order_release);
    return id;
}

int32_t cMemoryManager::FileId(const char* file) {
    int32_t id = CachedFileName(file);
    if (id < 0) {
        std::lock_guard<std::mutex> hold(nameLock);
        id = FindFileName(file);
    }
    return id;
}

int cMemoryManager::GetFileNameId(const char* file) {
    return FileId(file ? file : "");
}

const char* cMemoryManager::GetFileName(int id) const {
    return id >= 0 && id < GetFileNameCount() ? fileNames[id] : nullptr;
}

const cMemoryBlock* cMemoryManager::GetBlock(const void* pointer) {
    return pointer ? cMemoryBlock::FromData(pointer) : nullptr;
}

void* cMemoryManager::Allocate(size_t size, const char* file, int line) {
    if (size > static_cast<size_t>(maxBlockSize)) {
        return AllocateOutside(size, file, line);
    }
    const int32_t bytes = static_cast<int32_t>(size);
    const int32_t id = FileId(file ? file : "");
    cMemoryPool* pool = pools[PoolIndex(size)];
    pool->Lock();
    cMemoryBlock* block = pool->TakeFreeBlock(bytes);
    pool->Unlock();
    // The block is the caller's now: its header (a cold line, most likely) is written outside the lock.
    block->Record(bytes, id, line);
    return block->GetData();
}

void cMemoryManager::FreeInPool(cMemoryBlock* block) {
    cMemoryPool* pool = block->pool;
    // While the block is still the caller's: once marked free another thread may take it.
    if (pool->GetBlockSize() >= RELEASE_BLOCK_SIZE && block->size > 0) {
        plat::ReleasePages(block->GetData(), static_cast<size_t>(block->size));
    }
    pool->Lock();
    block->MarkFree();
    pool->Unlock();
}

void* cMemoryManager::Reallocate(void* pointer, size_t size, const char* file, int line) {
    if (!pointer) {
        return Allocate(size, file, line);
    }
    cMemoryBlock* block = cMemoryBlock::FromData(pointer);
    if (!block->pool) {
        return ReallocateOutside(block, size, file, line);
    }
    if (size > static_cast<size_t>(maxBlockSize)) {
        void* moved = AllocateOutside(size, file, line);
        std::memcpy(moved, pointer, RecordedBytes(block));
        FreeInPool(block);
        return moved;
    }
    if (size <= static_cast<size_t>(block->pool->GetBlockSize())) {
        const int32_t id = FileId(file ? file : "");
        cMemoryPool* pool = block->pool;
        pool->Lock();
        block->MarkUsed(static_cast<int32_t>(size), id, line);
        pool->Unlock();
        return pointer;
    }
    // The caller owns the old block until it is freed, so the copy needs no lock.
    void* moved = Allocate(size, file, line);
    std::memcpy(moved, pointer, RecordedBytes(block));
    FreeInPool(block);
    return moved;
}

void cMemoryManager::Free(void* pointer) {
    if (!pointer) {
        return;
    }
    cMemoryBlock* block = cMemoryBlock::FromData(pointer);
    if (!block->pool) {
        CheckGuard(*this, block);
        std::free(block);
        return;
    }
    CheckGuard(*this, block);
    FreeInPool(block);
}

void* cMemoryManager::AllocateOutside(size_t size, const char* file, int line) {
    if (size > MAX_OUTSIDE_SIZE) {
        TooLarge(size, file, line);
    }
    void* memory = std::malloc(HEADER_SIZE + size + cMemoryBlock::GUARD_SPACE);
    if (!memory) {
        Exhausted(HEADER_SIZE + size);
    }
    auto* block = new (memory) cMemoryBlock(-1, nullptr);
    block->Record(static_cast<int32_t>(size), GetFileNameId(file), line);
    return block->GetData();
}

void* cMemoryManager::ReallocateOutside(cMemoryBlock* block, size_t size, const char* file, int line) {
    if (size > MAX_OUTSIDE_SIZE) {
        TooLarge(size, file, line);
    }
    auto* moved =
        static_cast<cMemoryBlock*>(std::realloc(block, HEADER_SIZE + size + cMemoryBlock::GUARD_SPACE));
    if (!moved) {
        Exhausted(HEADER_SIZE + size);
    }
    moved->Record(static_cast<int32_t>(size), GetFileNameId(file), line);
    return moved->GetData();
}

cMemoryManager::cHeapCheck cMemoryManager::CheckHeap() {
    cHeapCheck found;
    for (int i = 0; i < poolCount; ++i) {
        pools[i]->Lock();
        CheckPool(i, found);
        pools[i]->Unlock();
        ++found.pools;
    }
    return found;
}

void cMemoryManager::CheckPool(int index, cHeapCheck& found) {
    const cMemoryPool* pool = pools[index];
    int32_t used = 0;
    int64_t bytes = 0;
    for (int32_t i = 0; i < pool->GetBlockCount(); ++i) {
        const cMemoryBlock* block = pool->GetBlock(i);
        ++found.blocks;
        const bool isFree = block->size == -1;
        const bool headerSound = block->indexInPool == i && block->pool == pool && block->size >= -1 &&
                                 block->size <= pool->GetBlockSize() &&
                                 (isFree ? block->fileId == -1 && block->line == -1
                                         : block->fileId >= 0 && block->fileId <= MAX_FILE_NAMES);
        if (!headerSound) {
            ++found.damagedHeaders;
            std::fprintf(
                stderr,
                "cMemoryManager: the header of block %d of pool %d is damaged (index %d, size %d, file %d, "
                "line %d)\n",
                i, index, block->indexInPool, block->size, block->fileId, block->line);
            continue;  // its size and guard cannot be trusted
        }
        if (pool->IsMarkedFree(i) != isFree) {
            ++found.wrongFreeBits;
            std::fprintf(stderr, "cMemoryManager: block %d of pool %d is %s but marked %s\n", i, index,
                         isFree ? "free" : "used", isFree ? "used" : "free");
        }
        if (!isFree) {
            ++used;
            bytes += block->size;
            if (!block->IsGuardIntact()) {
                ++found.damagedGuards;
                const char* file = GetFileName(block->fileId);
                std::fprintf(
                    stderr,
                    "cMemoryManager: the guard word behind block %d of pool %d from %s:%d is damaged\n", i,
                    index, file ? file : "?", block->line);
            }
        }
    }
    for (int32_t word = 0; word < pool->GetWordCount(); ++word) {
        if (!pool->IsSummaryRight(word)) {
            ++found.wrongFreeBits;
            std::fprintf(stderr, "cMemoryManager: the summary of free word %d of pool %d is wrong\n", word,
                         index);
        }
    }
    if (used != pool->GetUsedCount() || bytes != pool->GetBytesInUse()) {
        ++found.wrongCounters;
        std::fprintf(
            stderr, "cMemoryManager: pool %d counts %d used blocks and %lld bytes, its headers %d and %lld\n",
            index, pool->GetUsedCount(), static_cast<long long>(pool->GetBytesInUse()), used,
            static_cast<long long>(bytes));
    }
}

cMemoryManager& cMemoryManager::Get() {
    // Built in static storage and never destroyed: frees from other static objects' destructors at
    // exit still find their pools.
    alignas(cMemoryManager) static unsigned char storage[sizeof(cMemoryManager)];
    static cMemoryManager* const manager = new (storage) cMemoryManager();
    return *manager;
}

#if defined(QUILLIMET_HEAP_MALLOC)

// Every request is a separate block of the system heap, so the sanitizers see each one exactly; a
// request for 0 bytes still gets a pointer of its own.
void* MemAllocate(size_t size, const char*, int) {
    void* memory = std::malloc(size ? size : 1);
    if (!memory) {
        Exhausted(size);
    }
    return memory;
}

// A request for the size the block already has keeps it: the sanitizers' realloc always moves a block
// (a new one, a copy, the old one quarantined), and a string that changes length within its minimum
// buffer asks for the same size at every step. The sanitizers report the size that was requested, so
// no byte past the request becomes reachable.
void* MemReallocate(void* pointer, size_t size, const char*, int) {
    if (pointer && size && malloc_usable_size(pointer) == size) {
        return pointer;
    }
    void* memory = std::realloc(pointer, size ? size : 1);
    if (!memory) {
        Exhausted(size);
    }
    return memory;
}

void MemFree(void* pointer) {
    std::free(pointer);
}

#else

void* MemAllocate(size_t size, const char* file, int line) {
    return cMemoryManager::Get().Allocate(size, file, line);
}

void* MemReallocate(void* pointer, size_t size, const char* file, int line) {
    return cMemoryManager::Get().Reallocate(pointer, size, file, line);
}

void MemFree(void* pointer) {
    cMemoryManager::Get().Free(pointer);
}

#endif
