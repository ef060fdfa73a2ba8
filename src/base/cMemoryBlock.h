// cMemoryBlock: the header in front of the data of every tracked allocation, naming the pool that owns
// the block and the size, source file and line of its last request. The data starts right after the
// header, which is sized so the data stays 16-byte aligned. In builds without NDEBUG a guard word
// follows the requested bytes of every used block, so a write past the end shows when it is freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/cMemoryPool.h"

class alignas(16) cMemoryBlock {
public:
#if defined(NDEBUG)
    static constexpr bool GUARDED = false;
    static constexpr size_t GUARD_SPACE = 0;  // bytes behind each pool block's data
#else
    static constexpr bool GUARDED = true;
    static constexpr size_t GUARD_SPACE = 16;  // the word behind a full block, keeping 16-byte alignment
#endif
    static constexpr uint64_t GUARD_WORD = 0x5afe5afe0b10c4edull;

    // A free block of a pool; blocks outside the pools have no pool and index -1.
    cMemoryBlock(int32_t index, cMemoryPool* owner) : indexInPool(index), pool(owner) {}

    // Records a request; a free block becomes used, a used one trades its old size for the new.
    // Under the pool's lock.
    void MarkUsed(int32_t bytes, int32_t file, int32_t lineNumber) {
        if (size == -1) {
            ++pool->usedCount;
            pool->SetUsed(indexInPool);
        } else {
            pool->bytesInUse -= size;
        }
        pool->bytesInUse += bytes;
        Record(bytes, file, lineNumber);
    }
    // Writes the request into the header (and the guard word behind it).
    void Record(int32_t bytes, int32_t file, int32_t lineNumber) {
        size = bytes;
        fileId = file;
        line = lineNumber;
        if constexpr (GUARDED) {
            std::memcpy(static_cast<unsigned char*>(GetData()) + bytes, &GUARD_WORD, sizeof(GUARD_WORD));
        }
    }
    // Whether the guard word behind the requested bytes of a used block is whole (always, in builds
    // without guard words).
    bool IsGuardIntact() const {
        if constexpr (GUARDED) {
            if (size < 0) {
                return true;
            }
            uint64_t word = 0;
            std::memcpy(&word, static_cast<const unsigned char*>(GetData()) + size, sizeof(word));
            return word == GUARD_WORD;
        }
        return true;
    }
    // Marks the block free; freeing a free block again changes no counter.
    void MarkFree() {
        if (size != -1) {
            --pool->usedCount;
            pool->bytesInUse -= size;
            pool->SetFree(indexInPool);
        }
        size = -1;
        fileId = -1;
        line = -1;
    }

    void* GetData() {
        return this + 1;
    }
    const void* GetData() const {
        return this + 1;
    }
    static cMemoryBlock* FromData(void* data) {
        return static_cast<cMemoryBlock*>(data) - 1;
    }
    static const cMemoryBlock* FromData(const void* data) {
        return static_cast<const cMemoryBlock*>(data) - 1;
    }

    int32_t indexInPool;  // position in the pool's block array; -1 outside the pools
    cMemoryPool* pool;    // owning pool, not owned; null for a block from the system heap
    int32_t size = -1;    // bytes last requested; -1 = free
    int32_t fileId = -1;  // index in the manager's file-name table (256 = not stored); -1 = free
    int32_t line = -1;    // source line of the request; -1 = free
};

static_assert(sizeof(cMemoryBlock) % 16 == 0, "the data after a block header must stay 16-byte aligned");
static_assert(sizeof(void*) != 8 || sizeof(cMemoryBlock) == 32, "a 64-bit block header is 32 bytes");
