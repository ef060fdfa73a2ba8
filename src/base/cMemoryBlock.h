// cMemoryBlock: the header in front of the data of every tracked allocation, naming the pool that owns
// the block and the size, source file and line of its last request. The data starts right after the
// header, which is sized so the data stays 16-byte aligned.
#pragma once

#include <cstdint>

#include "base/cMemoryPool.h"

class alignas(16) cMemoryBlock {
public:
    // A free block of a pool; blocks outside the pools have no pool and index -1.
    cMemoryBlock(int32_t index, cMemoryPool* owner) : indexInPool(index), pool(owner) {}

    // Records a request; a free block becomes used, a used one trades its old size for the new.
    void MarkUsed(int32_t bytes, int32_t file, int32_t lineNumber) {
        if (size == -1) {
            ++pool->usedCount;
            pool->SetUsed(indexInPool);
        } else {
            pool->bytesInUse -= size;
        }
        pool->bytesInUse += bytes;
        size = bytes;
        fileId = file;
        line = lineNumber;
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

    void* GetData() { return this + 1; }
    static cMemoryBlock* FromData(void* data) { return static_cast<cMemoryBlock*>(data) - 1; }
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
