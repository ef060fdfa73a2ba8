// cMemoryPool: one size class of the tracked heap, a growing set of equal blocks taken from the
// system heap. Blocks are never given back before the pool is destroyed; a free block is found by a
// circular scan that starts where the last one ended. Only the memory manager uses it, under the
// pool's own lock, so calls on different size classes never wait for each other. The blocks that one
// growth adds are carved from one system allocation, side by side in index order, so the scan walks
// memory forwards.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class cMemoryBlock;

class cMemoryPool {
public:
    explicit cMemoryPool(int32_t size);
    ~cMemoryPool();
    cMemoryPool(const cMemoryPool&) = delete;
    cMemoryPool& operator=(const cMemoryPool&) = delete;

    // The counters and the scan position are read without the lock: exact while no other thread
    // uses this pool.
    int32_t GetBlockSize() const { return blockSize; }
    int32_t GetBlockCount() const { return blockCount; }
    int32_t GetUsedCount() const { return usedCount; }
    int32_t GetNextScan() const { return nextScan; }
    int64_t GetBytesInUse() const { return bytesInUse; }

    // Bytes between the start of one block's header and the next: header, data and, in builds that
    // check guard words, room for the word behind a block filled to its size.
    size_t GetStride() const;
    // Whether the free map says block index is free.
    bool IsMarkedFree(int32_t index) const { return (freeBits[index >> 6] >> (index & 63)) & 1; }
    // Whether the summary word agrees with the free map word it stands for.
    bool IsSummaryRight(int32_t word) const {
        return ((freeWords[word >> 6] >> (word & 63)) & 1) == (freeBits[word] != 0 ? 1u : 0u);
    }
    int32_t GetWordCount() const { return wordCount; }
    const cMemoryBlock* GetBlock(int32_t index) const { return blocks[index]; }

    // The pool's lock, held for every change of its blocks, counters and free map. Sections are a few
    // dozen instructions, so a waiter spins (watching the word, which leaves the holder's cache line
    // alone) and only then yields its time slice between tries.
    void Lock() {
        if (lock.exchange(true, std::memory_order_acquire)) {
            LockContended();
        }
    }
    void Unlock() { lock.store(false, std::memory_order_release); }

private:
    friend class cMemoryManager;  // takes free blocks, under the pool's lock
    friend class cMemoryBlock;    // keeps the counters and the free map as it is marked used or free

    // A free block, growing the pool to twice its blocks (1 block at first) when all are used. The
    // block returned is the first free one at or after nextScan, circularly; nextScan is left on it.
    __attribute__((always_inline)) cMemoryBlock* GetFreeBlock() {
        if (usedCount == blockCount) {
            Grow();
        }
        nextScan = FindFree(nextScan);
        cMemoryBlock* block = blocks[nextScan];
        // The block after this one is the likeliest next answer: start loading it now.
        if (nextScan + 1 < blockCount) {
            __builtin_prefetch(blocks[nextScan + 1], 1);
        }
        return block;
    }
    // GetFreeBlock, counted as used for a request of bytes, without touching the block's header
    // (most likely a cold line): the caller records the request there once the lock is released.
    __attribute__((always_inline)) cMemoryBlock* TakeFreeBlock(int32_t bytes) {
        cMemoryBlock* block = GetFreeBlock();
        ++usedCount;
        SetUsed(nextScan);
        bytesInUse += bytes;
        return block;
    }
    // Grows the pool to n blocks; pools never shrink.
    void Resize(int32_t n);
    // Doubles the blocks, or makes the first one.
    void Grow();
    // Returns every block and the block array to the system heap.
    void FreeAll();
    void LockContended();

    // The free map mirrors which blocks have size -1, so the scan skips 64 used blocks per word.
    void SetFree(int32_t index) {
        const int32_t word = index >> 6;
        freeBits[word] |= uint64_t{1} << (index & 63);
        freeWords[word >> 6] |= uint64_t{1} << (word & 63);
    }
    void SetUsed(int32_t index) {
        const int32_t word = index >> 6;
        freeBits[word] &= ~(uint64_t{1} << (index & 63));
        if (freeBits[word] == 0) {
            freeWords[word >> 6] &= ~(uint64_t{1} << (word & 63));
        }
    }
    // Index of the first free block at or after from, wrapping at blockCount; one must exist.
    int32_t FindFree(int32_t from) const {
        const int32_t word = from >> 6;
        const uint64_t bits = freeBits[word] & (~uint64_t{0} << (from & 63));
        if (bits != 0) {
            return (word << 6) + __builtin_ctzll(bits);
        }
        int32_t next = FindFreeWord(word + 1);
        if (next < 0) {
            next = FindFreeWord(0);
        }
        return (next << 6) + __builtin_ctzll(freeBits[next]);
    }
    // Index of the first word at or after from that holds a free block, or -1.
    int32_t FindFreeWord(int32_t from) const;

    // Every call on the pool reads and writes these: they share one cache line with the lock.
    alignas(64) std::atomic<bool> lock{false};  // held for every change of the pool
    int32_t blockSize = 0;                      // bytes of data per block
    int32_t blockCount = 0;                     // blocks created
    int32_t usedCount = 0;                      // blocks whose size is not -1
    int32_t nextScan = 0;                       // block index where the next search for a free block starts
    cMemoryBlock** blocks = nullptr;            // blockCount blocks, owned, from the system heap
    int64_t bytesInUse = 0;                     // sum of the requested sizes of the used blocks
    uint64_t* freeBits = nullptr;               // bit i set: block i is free; owned
    uint64_t* freeWords = nullptr;              // bit w set: freeBits[w] is not 0; owned
    int32_t wordCount = 0;                      // words in freeBits that hold blocks
    int32_t capacityWords = 0;                  // words allocated for freeBits (a multiple of 64)
    alignas(64) void* slabs[32] = {};           // the system allocations holding the blocks, one per growth
    int32_t slabCount = 0;
};
