// cMemoryManager: size classes, the file-name table, the lock, and the process-wide instance with the
// entry points that route to it (or to malloc in sanitizer builds).
#include "base/cMemoryManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/cMemoryBlock.h"
#include "base/cMemoryPool.h"

namespace {

constexpr size_t HEADER_SIZE = sizeof(cMemoryBlock);
constexpr size_t MAX_OUTSIDE_SIZE = INT32_MAX - HEADER_SIZE;  // a header records sizes as int32
constexpr int LOCK_ROUNDS = 12;                               // spinning tries before the lock sleeps

[[noreturn]] void Exhausted(size_t bytes) {
    std::fprintf(stderr, "cMemoryManager: the system heap cannot supply %zu bytes\n", bytes);
    std::abort();
}

[[noreturn]] void TooLarge(size_t bytes, const char* file, int line) {
    std::fprintf(stderr, "cMemoryManager: a request of %zu bytes from %s:%d is above the heap's limit\n",
                 bytes, file ? file : "?", line);
    std::abort();
}

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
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

void cMemoryManager::LockContended() {
    // Sections are a few dozen instructions. A waiter watches the flag (reading it does not pull the
    // lock's line away from its holder) with a growing pause between tries, so the holder can go on
    // with warm caches for a while, and sleeps in the kernel only after some 4000 pauses.
    int pauses = 1;
    for (int round = 0; round < LOCK_ROUNDS; ++round) {
        for (int i = 0; i < pauses; ++i) {
            Pause();
        }
        if (!held.load(std::memory_order_relaxed) && lock.try_lock()) {
            held.store(true, std::memory_order_relaxed);
            return;
        }
        pauses *= 2;
    }
    lock.lock();
    held.store(true, std::memory_order_relaxed);
}

int32_t cMemoryManager::CachedFileName(const char* file) const {
    // Entries are written under the lock and published with release: an id read here names an entry
    // whose text is complete and never changes again. A torn pair fails the comparison. A name longer
    // than an entry always misses here and is found by the scan.
    const cNameCacheEntry& cached = nameCache[NameCacheSlot(file)];
    const int32_t id = cached.id.load(std::memory_order_acquire);
    if (id >= 0 && cached.file.load(std::memory_order_relaxed) == file &&
        std::strcmp(fileNames[id], file) == 0) {
        return id;
    }
    return -1;
}

int32_t cMemoryManager::FindFileName(const char* file) {
    // Names are compared as stored, cut to 255 characters, so a longer name still finds its entry.
    int32_t id = 0;
    while (id < fileNameCount && !SameName(fileNames[id], file)) {
        ++id;
    }
    if (id == fileNameCount) {
        if (fileNameCount == MAX_FILE_NAMES) {
            return MAX_FILE_NAMES;
        }
        std::strncpy(fileNames[id], file, FILE_NAME_LENGTH - 1);
        fileNames[id][FILE_NAME_LENGTH - 1] = 0;
        ++fileNameCount;
    }
    cNameCacheEntry& cached = nameCache[NameCacheSlot(file)];
    cached.file.store(file, std::memory_order_relaxed);
    cached.id.store(id, std::memory_order_release);
    return id;
}

int cMemoryManager::GetFileNameId(const char* file) {
    file = file ? file : "";
    int32_t id = CachedFileName(file);
    if (id < 0) {
        Lock();
        id = FindFileName(file);
        Unlock();
    }
    return id;
}

const char* cMemoryManager::GetFileName(int id) const {
    return id >= 0 && id < fileNameCount ? fileNames[id] : nullptr;
}

const cMemoryBlock* cMemoryManager::GetBlock(const void* pointer) {
    return pointer ? cMemoryBlock::FromData(pointer) : nullptr;
}

void* cMemoryManager::Allocate(size_t size, const char* file, int line) {
    if (size > static_cast<size_t>(MAX_BLOCK_SIZE)) {
        return AllocateOutside(size, file, line);
    }
    file = file ? file : "";
    cMemoryPool* pool = pools[PoolIndex(size)];
    int32_t id = CachedFileName(file);
    Lock();
    if (id < 0) {
        id = FindFileName(file);
    }
    cMemoryBlock* block = pool->GetFreeBlock();
    block->MarkUsed(static_cast<int32_t>(size), id, line);
    Unlock();
    return block->GetData();
}

void* cMemoryManager::Reallocate(void* pointer, size_t size, const char* file, int line) {
    if (!pointer) {
        return Allocate(size, file, line);
    }
    cMemoryBlock* block = cMemoryBlock::FromData(pointer);
    if (!block->pool) {
        return ReallocateOutside(block, size, file, line);
    }
    if (size > static_cast<size_t>(MAX_BLOCK_SIZE)) {
        void* moved = AllocateOutside(size, file, line);
        Lock();
        std::memcpy(moved, pointer, RecordedBytes(block));
        block->MarkFree();
        Unlock();
        return moved;
    }
    file = file ? file : "";
    int32_t id = CachedFileName(file);
    if (size <= static_cast<size_t>(block->pool->GetBlockSize())) {
        Lock();
        if (id < 0) {
            id = FindFileName(file);
        }
        block->MarkUsed(static_cast<int32_t>(size), id, line);
        Unlock();
        return pointer;
    }
    cMemoryPool* pool = pools[PoolIndex(size)];
    Lock();
    if (id < 0) {
        id = FindFileName(file);
    }
    cMemoryBlock* moved = pool->GetFreeBlock();
    moved->MarkUsed(static_cast<int32_t>(size), id, line);
    std::memcpy(moved->GetData(), pointer, RecordedBytes(block));
    block->MarkFree();
    Unlock();
    return moved->GetData();
}

void cMemoryManager::Free(void* pointer) {
    if (!pointer) {
        return;
    }
    cMemoryBlock* block = cMemoryBlock::FromData(pointer);
    if (!block->pool) {
        std::free(block);
        return;
    }
    Lock();
    block->MarkFree();
    Unlock();
}

void* cMemoryManager::AllocateOutside(size_t size, const char* file, int line) {
    if (size > MAX_OUTSIDE_SIZE) {
        TooLarge(size, file, line);
    }
    void* memory = std::malloc(HEADER_SIZE + size);
    if (!memory) {
        Exhausted(HEADER_SIZE + size);
    }
    auto* block = new (memory) cMemoryBlock(-1, nullptr);
    block->size = static_cast<int32_t>(size);
    block->fileId = GetFileNameId(file);
    block->line = line;
    return block->GetData();
}

void* cMemoryManager::ReallocateOutside(cMemoryBlock* block, size_t size, const char* file, int line) {
    if (size > MAX_OUTSIDE_SIZE) {
        TooLarge(size, file, line);
    }
    auto* moved = static_cast<cMemoryBlock*>(std::realloc(block, HEADER_SIZE + size));
    if (!moved) {
        Exhausted(HEADER_SIZE + size);
    }
    moved->size = static_cast<int32_t>(size);
    moved->fileId = GetFileNameId(file);
    moved->line = line;
    return moved->GetData();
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

void* MemReallocate(void* pointer, size_t size, const char*, int) {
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
