// cMemoryPool: pool growth and release, and the slow part of the free-block scan.
#include "base/cMemoryPool.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "base/cMemoryBlock.h"

namespace {

// The system heap is out of memory: nothing sensible is left to do.
[[noreturn]] void Exhausted(size_t bytes) {
    std::fprintf(stderr, "cMemoryPool: the system heap cannot supply %zu bytes\n", bytes);
    std::abort();
}

constexpr int SPIN_ROUNDS = 10;  // rounds of doubling pauses before a waiter starts to yield

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

constexpr size_t CACHE_LINE = 64;  // bytes

// Whole cache lines: the free maps and block arrays of two pools never share a line, so threads in
// different size classes do not pull each other's lines away.
void* SystemAllocate(size_t bytes) {
    // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes are rounded up
    // to 128.
    void* memory = std::aligned_alloc(CACHE_LINE, (bytes + CACHE_LINE - 1) & ~(CACHE_LINE - 1));
    if (!memory) {
        Exhausted(bytes);
    }
    return memory;
}

}  // namespace

// Resize(0) returns at once, so a new pool owns no memory; the first GetFreeBlock finds 0 used of
// 0 blocks and grows it.
cMemoryPool::cMemoryPool(int32_t size) : blockSize(size) {
    Resize(0);
}

cMemoryPool::~cMemoryPool() {
    FreeAll();
}

void cMemoryPool::Resize(int32_t n) {
    if (n <= blockCount) {
        return;
    }
    // Only the array of pointers is replaced. The blocks themselves stay where they are, since
    // callers hold addresses inside them.
    auto** grown =
        static_cast<cMemoryBlock**>(SystemAllocate(sizeof(cMemoryBlock*) * static_cast<size_t>(n)));
    if (blockCount > 0) {
        std::memcpy(grown, blocks, sizeof(cMemoryBlock*) * static_cast<size_t>(blockCount));
    }
    std::free(blocks);
    blocks = grown;

    const int32_t words = (n + 63) >> 6;
    if (words > capacityWords) {
        // One summary word covers 64 map words, or 4096 blocks. For n = 8192, words is 128, so
        // capacity is 128 and the summary takes 2 words; n = 64 needs 1 word but gets 64, which
        // lasts until the pool passes 4096 blocks.
        const int32_t capacity = (words + 63) & ~63;  // whole words of the second level
        auto* bits = static_cast<uint64_t*>(SystemAllocate(sizeof(uint64_t) * static_cast<size_t>(capacity)));
        auto* summary =
            static_cast<uint64_t*>(SystemAllocate(sizeof(uint64_t) * static_cast<size_t>(capacity >> 6)));
        std::memset(bits, 0, sizeof(uint64_t) * static_cast<size_t>(capacity));
        std::memset(summary, 0, sizeof(uint64_t) * static_cast<size_t>(capacity >> 6));
        if (capacityWords > 0) {
            std::memcpy(bits, freeBits, sizeof(uint64_t) * static_cast<size_t>(capacityWords));
            std::memcpy(summary, freeWords, sizeof(uint64_t) * static_cast<size_t>(capacityWords >> 6));
        }
        std::free(freeBits);
        std::free(freeWords);
        freeBits = bits;
        freeWords = summary;
        capacityWords = capacity;
    }
    wordCount = words;

    const size_t stride = GetStride();
    auto* slab = static_cast<unsigned char*>(SystemAllocate(stride * static_cast<size_t>(n - blockCount)));
    // Doubling from 1 block up to the limit in Grow makes at most 31 slabs, which fit the 32
    // entries.
    slabs[slabCount++] = slab;
    for (int32_t i = blockCount; i < n; ++i) {
        // blockCount must keep its old value until the loop ends, as it gives the offset into the
        // new slab. SetFree writes to the maps, so they are enlarged first.
        blocks[i] = new (slab + stride * static_cast<size_t>(i - blockCount)) cMemoryBlock(i, this);
        SetFree(i);
    }
    blockCount = n;
    if (nextScan >= n) {
        nextScan = 0;
    }
}

size_t cMemoryPool::GetStride() const {
    return sizeof(cMemoryBlock) + static_cast<size_t>(blockSize) + cMemoryBlock::GUARD_SPACE;
}

void cMemoryPool::LockContended() {
    int pauses = 1;
    for (int round = 0;; ++round) {
        // The pauses double from 1 to 512 per round, 1023 in all, with one try for the lock after
        // each round.
        if (round < SPIN_ROUNDS) {
            for (int i = 0; i < pauses; ++i) {
                Pause();
            }
            pauses *= 2;
        } else {
            std::this_thread::yield();  // the holder may have lost its time slice
        }
        if (!lock.load(std::memory_order_relaxed) && !lock.exchange(true, std::memory_order_acquire)) {
            return;
        }
    }
}

void cMemoryPool::Grow() {
    // Doubling 2^30 blocks would overflow int32_t, so growth stops there.
    if (blockCount > INT32_MAX / 2) {
        Exhausted(static_cast<size_t>(blockCount) * GetStride());
    }
    Resize(blockCount == 0 ? 1 : blockCount * 2);
}

void cMemoryPool::FreeAll() {
    for (int32_t i = 0; i < slabCount; ++i) {
        // The headers were built in place inside the slabs, so freeing a slab releases all its
        // blocks without running their destructors.
        std::free(slabs[i]);
        slabs[i] = nullptr;
    }
    slabCount = 0;
    std::free(blocks);
    std::free(freeBits);
    std::free(freeWords);
    blocks = nullptr;
    freeBits = nullptr;
    freeWords = nullptr;
    blockCount = 0;
    usedCount = 0;
    nextScan = 0;
    bytesInUse = 0;
    wordCount = 0;
    capacityWords = 0;
}

int32_t cMemoryPool::FindFreeWord(int32_t from) const {
    // FindFree passes word + 1, which is wordCount after the last word; the summary may have no
    // word there.
    if (from >= wordCount) {
        return -1;
    }
    const int32_t summaryCount = (wordCount + 63) >> 6;
    int32_t s = from >> 6;
    // The mask drops words before from: with from = 70, s is 1 and bits 0 to 5 are cleared, so a
    // lowest set bit of 9 gives word 73.
    uint64_t bits = freeWords[s] & (~uint64_t{0} << (from & 63));
    for (;;) {
        if (bits != 0) {
            return (s << 6) + __builtin_ctzll(bits);
        }
        if (++s >= summaryCount) {
            return -1;
        }
        bits = freeWords[s];
    }
}
