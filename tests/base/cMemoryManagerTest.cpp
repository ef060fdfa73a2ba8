// Tests of the tracked heap: size classes, pool growth and the circular free-block scan, in-place and
// moving reallocation, counters on double frees, the file-name table, blocks outside the pools, the
// heap check and the guard words, the pools' locks under several threads, and objects created with
// NEW.
#include "base/cMemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/cMemoryBlock.h"
#include "base/cMemoryPool.h"
#include "base/cTracked.h"

namespace {

// Drives heaps through Allocate, Reallocate and Free, then reads back what they recorded: the
// header in front of the data, and a pool's block count, used count, byte count and scan position.
// Exact counts and indices can be expected because the heap is new in each fixture test and
// single-threaded requests come in a fixed order; the threaded tests compare totals after the
// threads have joined and freed their blocks. A freed pool block keeps a readable header with
// size, file id and line all -1, so headers are read even after Free. The tests at the end go
// through the process-wide heap behind NEW and the MEM macros, which other code may share.
constexpr size_t MIB = size_t{1} << 20;

// GoogleTest builds a new fixture object for each test, so each one starts with a heap whose pools
// hold no blocks and whose name table is empty. The exact indices and counts below depend on that.
class cMemoryManagerTest : public testing::Test {
protected:
    // The header is found from the data pointer alone, without the heap, so this also works for
    // blocks of another manager. For a freed block it may be used only if the block came from a
    // pool, whose memory stays in place.
    const cMemoryBlock* Block(const void* pointer) const { return cMemoryManager::GetBlock(pointer); }
    const cMemoryPool* Pool(int index) const { return heap->GetPool(index); }
    // Compares the pool pointer in the header with the pools of the fixture's heap. The result is
    // -1 for a block outside the pools and for a block that belongs to another manager.
    int PoolOf(const void* pointer) const {
        for (int i = 0; i < cMemoryManager::POOL_COUNT; ++i) {
            if (Block(pointer)->pool == Pool(i)) {
                return i;
            }
        }
        return -1;
    }

    std::unique_ptr<cMemoryManager> heap = std::make_unique<cMemoryManager>();
};

TEST_F(cMemoryManagerTest, Log2CeilCountsTheBitsOfNMinusOne) {
    // The result is the number of bits needed to write n - 1, but at least 1. For n = 5, n - 1 = 4
    // is 100 in binary, so 3; for n = 4, n - 1 = 3 is 11, so 2. Values of n up to 2, negative ones
    // included, all give 1.
    const struct {
        int n;
        int bits;
    } cases[] = {{-5, 1},        {0, 1},        {1, 1},         {2, 1},
                 {3, 2},         {4, 2},        {5, 3},         {8, 3},
                 {9, 4},         {32, 5},       {33, 6},        {0xffff, 16},
                 {0x10000, 16},  {0x10001, 17}, {64 << 20, 26}, {(64 << 20) + 1, 27},
                 {INT32_MAX, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(cMemoryManager::Log2Ceil(c.n), c.bits) << "n = " << c.n;
    }
}

TEST_F(cMemoryManagerTest, RequestsTakeTheirPowerOfTwoClass) {
    // Pool i holds blocks of 32 << i bytes, and a request takes the smallest class that fits. 33
    // bytes no longer fit 32 and go to pool 1; 1000 bytes go to 32 << 5 = 1024; 64 MiB is exactly
    // 32 << 21, the last class.
    const struct {
        size_t size;
        int pool;
    } cases[] = {{0, 0}, {1, 0}, {32, 0}, {33, 1}, {64, 1}, {65, 2}, {1000, 5}, {64 * MIB, 21}};
    for (const auto& c : cases) {
        void* data = heap->Allocate(c.size, "table.cpp", 7);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(PoolOf(data), c.pool) << "size " << c.size;
        EXPECT_EQ(Block(data)->size, static_cast<int32_t>(c.size));
        EXPECT_EQ(Block(data)->line, 7);
        EXPECT_EQ(Pool(c.pool)->GetBlockSize(), 32 << c.pool);
        EXPECT_EQ(Pool(c.pool)->GetUsedCount(), 1) << "size " << c.size;
        // The byte count adds up the requested sizes, not the block sizes: a request of 1000 bytes
        // counts 1000, although its block has 1024. An empty request takes a block but adds no
        // bytes.
        EXPECT_EQ(Pool(c.pool)->GetBytesInUse(), static_cast<int64_t>(c.size)) << "size " << c.size;
        // Freed before the next case because several cases share a pool: sizes 0, 1 and 32 all use
        // pool 0, and each expects a used count of exactly 1.
        heap->Free(data);
        EXPECT_EQ(Pool(c.pool)->GetUsedCount(), 0);
        EXPECT_EQ(Pool(c.pool)->GetBytesInUse(), 0);
    }
}

TEST_F(cMemoryManagerTest, DataIsSixteenByteAlignedInEveryClass) {
    std::vector<void*> blocks;
    for (int i = 0; i < cMemoryManager::POOL_COUNT; ++i) {
        // The size fills its class exactly, from 32 bytes up to 32 << 21 = 64 MiB, so the loop
        // visits each pool once.
        const size_t size = size_t{32} << i;
        void* data = heap->Allocate(size, "align.cpp", i);
        EXPECT_EQ(PoolOf(data), i);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u) << "class " << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Block(data)) % 16, 0u) << "class " << i;
        // The header lies directly in front of the data. As both addresses must be multiples of
        // 16, the size of cMemoryBlock must be one too; a new header field has to keep that.
        EXPECT_EQ(static_cast<const char*>(data) - reinterpret_cast<const char*>(Block(data)),
                  static_cast<ptrdiff_t>(sizeof(cMemoryBlock)));
        blocks.push_back(data);
    }
    for (void* data : blocks) {
        heap->Free(data);
    }
}

TEST_F(cMemoryManagerTest, PoolsGrowByDoubling) {
    // Block count after each request. A full pool doubles: the first request makes 1 block, the
    // second 2, the third 4, the fifth 8 and the ninth 16; the requests in between find a free
    // block and change nothing.
    const int expectedBlocks[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    std::vector<void*> taken;
    for (int expected : expectedBlocks) {
        taken.push_back(heap->Allocate(10, "grow.cpp", 1));
        const int index = static_cast<int>(taken.size()) - 1;
        EXPECT_EQ(Pool(0)->GetBlockCount(), expected) << "after " << taken.size() << " requests";
        EXPECT_EQ(Pool(0)->GetUsedCount(), index + 1);
        // The scan position stays on the block just taken rather than moving one past it. After
        // growth the first new block has the old block count as its index, so blocks are handed
        // out in index order here.
        EXPECT_EQ(Pool(0)->GetNextScan(), index);
        EXPECT_EQ(Block(taken.back())->indexInPool, index);
    }
    EXPECT_EQ(Pool(0)->GetBytesInUse(), 10 * static_cast<int64_t>(taken.size()));
    // A pool has no blocks until the first request of its class.
    EXPECT_EQ(Pool(1)->GetBlockCount(), 0);
}

TEST_F(cMemoryManagerTest, FreedBlocksAreFoundAgainByTheCircularScan) {
    // Four requests grow the pool from 1 to 2 to 4 blocks and fill it, so from here on a free
    // block exists only where the test makes one.
    void* blocks[4];
    for (void*& block : blocks) {
        block = heap->Allocate(32, "scan.cpp", 1);
    }
    ASSERT_EQ(Pool(0)->GetNextScan(), 3);

    // The search starts at block 3, passes block 0, which is still in use, and reaches block 1.
    heap->Free(blocks[1]);
    EXPECT_EQ(heap->Allocate(5, "scan.cpp", 2), blocks[1]) << "scan wraps from block 3 to block 1";
    EXPECT_EQ(Pool(0)->GetNextScan(), 1);

    // Two blocks are free and the search starts at block 1, so it passes block 2 and meets block 3
    // before it wraps to block 0. A search that always began at index 0 would return block 0 here.
    heap->Free(blocks[0]);
    heap->Free(blocks[3]);
    EXPECT_EQ(heap->Allocate(5, "scan.cpp", 3), blocks[3]) << "the scan goes on forward from block 1";
    EXPECT_EQ(Pool(0)->GetNextScan(), 3);
    EXPECT_EQ(heap->Allocate(5, "scan.cpp", 4), blocks[0]) << "then wraps";
    EXPECT_EQ(Pool(0)->GetNextScan(), 0);

    heap->Free(blocks[0]);
    EXPECT_EQ(heap->Allocate(5, "scan.cpp", 5), blocks[0]) << "a free block at nextScan is taken at once";
    EXPECT_EQ(Pool(0)->GetNextScan(), 0);
    // Each request after a Free reused a block, so the pool never had a reason to double to 8.
    EXPECT_EQ(Pool(0)->GetBlockCount(), 4);
    EXPECT_EQ(Pool(0)->GetUsedCount(), 4);
}

TEST_F(cMemoryManagerTest, ScanFindsFreeBlocksFarAway) {
    // Many used blocks between nextScan and the free one, across the wrap.
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i) {
        blocks.push_back(heap->Allocate(64, "far.cpp", i));
    }
    // 4096 blocks are too few for 5000 requests, so the pool has doubled to 8192.
    ASSERT_EQ(Pool(1)->GetBlockCount(), 8192);
    std::vector<void*> more;
    // Takes the remaining 8192 - 5000 = 3192 blocks, so that the pool is completely full and the
    // scan position rests on the last index.
    while (Pool(1)->GetUsedCount() < Pool(1)->GetBlockCount()) {
        more.push_back(heap->Allocate(64, "far.cpp", 0));
    }
    ASSERT_EQ(Pool(1)->GetNextScan(), 8191);
    // The only free block: the search has to wrap from 8191 to 0 and pass the used blocks 0 to
    // 4320 before it finds this one.
    heap->Free(blocks[4321]);
    EXPECT_EQ(heap->Allocate(40, "far.cpp", 1), blocks[4321]);
    EXPECT_EQ(Pool(1)->GetNextScan(), 4321);
    // Both free blocks lie behind the scan position 4321. The search runs to the end, wraps and
    // meets 100 first; the next request then goes forward from 100 to 4000.
    heap->Free(blocks[100]);
    heap->Free(blocks[4000]);
    EXPECT_EQ(heap->Allocate(40, "far.cpp", 2), blocks[100]) << "wraps past the end to the first free block";
    EXPECT_EQ(Pool(1)->GetNextScan(), 100);
    EXPECT_EQ(heap->Allocate(40, "far.cpp", 3), blocks[4000]);
    EXPECT_EQ(Pool(1)->GetBlockCount(), 8192);
}

TEST_F(cMemoryManagerTest, ReallocateWithinTheBlockKeepsIt) {
    // 40 bytes take a 64-byte block of pool 1, so growing to 64 fills the block exactly and needs
    // no move.
    void* data = heap->Allocate(40, "a.cpp", 1);
    void* grown = heap->Reallocate(data, 64, "b.cpp", 2);
    EXPECT_EQ(grown, data);
    EXPECT_EQ(Block(data)->size, 64);
    // File and line now name the caller of the latest reallocation, no longer the place that first
    // allocated the block.
    EXPECT_EQ(heap->GetFileName(Block(data)->fileId), std::string("b.cpp"));
    EXPECT_EQ(Block(data)->line, 2);
    EXPECT_EQ(Pool(1)->GetUsedCount(), 1);
    // Only the change in size is added to the byte count: 40 + (64 - 40) = 64. The used count
    // stays at 1.
    EXPECT_EQ(Pool(1)->GetBytesInUse(), 64);

    // Shrinking, even to 0, never moves the block to a smaller class.
    EXPECT_EQ(heap->Reallocate(data, 10, "c.cpp", 3), data);
    EXPECT_EQ(PoolOf(data), 1);
    EXPECT_EQ(Pool(1)->GetBytesInUse(), 10);
    // Reallocating to 0 does not free. A block of size 0 is still in use and must still be passed
    // to Free; a free block is marked by size -1 instead.
    EXPECT_EQ(heap->Reallocate(data, 0, "c.cpp", 4), data);
    EXPECT_EQ(Block(data)->size, 0);
    EXPECT_EQ(Pool(1)->GetUsedCount(), 1);
    EXPECT_EQ(Pool(1)->GetBytesInUse(), 0);
    EXPECT_EQ(Pool(0)->GetBlockCount(), 0);
}

TEST_F(cMemoryManagerTest, ReallocateBeyondTheBlockMovesTheRecordedBytes) {
    auto* data = static_cast<unsigned char*>(heap->Allocate(40, "a.cpp", 1));
    for (int i = 0; i < 64; ++i) {
        data[i] = static_cast<unsigned char>(i + 1);
    }
    // 65 is one byte more than the 64-byte block holds, so the data has to move to the 128-byte
    // class, pool 2.
    auto* moved = static_cast<unsigned char*>(heap->Reallocate(data, 65, "b.cpp", 2));
    ASSERT_NE(moved, data);
    EXPECT_EQ(PoolOf(moved), 2);
    EXPECT_EQ(Block(moved)->size, 65);
    EXPECT_EQ(Block(moved)->line, 2);
    // Only the 40 bytes recorded as the old size are sure to be copied, so no more are compared.
    // The old block is already free here, but a small block's memory and content stay in its pool.
    EXPECT_EQ(std::memcmp(moved, data, 40), 0);
    EXPECT_EQ(Block(data)->size, -1) << "the old block is free";
    EXPECT_EQ(Block(data)->fileId, -1);
    EXPECT_EQ(Block(data)->line, -1);
    EXPECT_EQ(Pool(1)->GetUsedCount(), 0);
    EXPECT_EQ(Pool(1)->GetBytesInUse(), 0);
    EXPECT_EQ(Pool(2)->GetUsedCount(), 1);
    EXPECT_EQ(Pool(2)->GetBytesInUse(), 65);
}

TEST_F(cMemoryManagerTest, ReallocateOfNullIsAllocate) {
    // A second new heap, so that both requests are the first of their heap and must leave equal
    // headers and counters. PoolOf knows only the fixture's pools, which is why the two blocks are
    // compared by block size.
    cMemoryManager other;
    void* reallocated = heap->Reallocate(nullptr, 100, "n.cpp", 9);
    void* allocated = other.Allocate(100, "n.cpp", 9);
    EXPECT_EQ(PoolOf(reallocated), 2);
    EXPECT_EQ(Block(reallocated)->pool->GetBlockSize(), Block(allocated)->pool->GetBlockSize());
    EXPECT_EQ(Block(reallocated)->size, Block(allocated)->size);
    EXPECT_EQ(Block(reallocated)->fileId, Block(allocated)->fileId);
    EXPECT_EQ(Block(reallocated)->line, Block(allocated)->line);
    EXPECT_EQ(Pool(2)->GetBlockCount(), other.GetPool(2)->GetBlockCount());
    EXPECT_EQ(Pool(2)->GetUsedCount(), other.GetPool(2)->GetUsedCount());
    EXPECT_EQ(Pool(2)->GetBytesInUse(), other.GetPool(2)->GetBytesInUse());
}

TEST_F(cMemoryManagerTest, FreeingTwiceChangesNoCounter) {
    // Free accepts null and does nothing.
    heap->Free(nullptr);
    void* kept = heap->Allocate(20, "d.cpp", 1);
    void* freed = heap->Allocate(30, "d.cpp", 2);
    heap->Free(freed);
    // The header already says free, so this call must take nothing off the counters; otherwise the
    // used count would drop to 0 while the first block is still held.
    heap->Free(freed);
    EXPECT_EQ(Pool(0)->GetUsedCount(), 1);
    EXPECT_EQ(Pool(0)->GetBytesInUse(), 20);
    EXPECT_EQ(Block(freed)->size, -1);

    // A freed block reallocated in place counts as used again.
    EXPECT_EQ(heap->Reallocate(freed, 12, "d.cpp", 3), freed);
    EXPECT_EQ(Pool(0)->GetUsedCount(), 2);
    EXPECT_EQ(Pool(0)->GetBytesInUse(), 32);
    heap->Free(kept);
    heap->Free(freed);
    EXPECT_EQ(Pool(0)->GetUsedCount(), 0);
    EXPECT_EQ(Pool(0)->GetBytesInUse(), 0);
}

// A large block's pages go back to the system when it is freed (its bytes read as zeros), while it
// keeps its place in its pool and is taken again whole; its neighbour and small blocks keep theirs.
TEST_F(cMemoryManagerTest, AFreedLargeBlockGivesItsPagesBackAndStaysInItsPool) {
    // The first two sizes both fall in the 4 MiB class, pool 17, so the second round reuses the
    // blocks of the first. The 64-byte case is the counterpart whose content must survive Free.
    const size_t sizes[] = {3 * MIB, 2 * MIB + 100, 64};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        auto* first = static_cast<unsigned char*>(heap->Allocate(size, "pages.cpp", 1));
        // Held while the first block is freed, to show that only the freed block's pages are given
        // back and none that the next block uses.
        auto* neighbour = static_cast<unsigned char*>(heap->Allocate(size, "pages.cpp", 2));
        std::memset(first, 0xAB, size);
        std::memset(neighbour, 0xCD, size);
        const int pool = PoolOf(first);
        heap->Free(first);
        // The middle byte lies far from the block's header and from its neighbour, so it is on a
        // page that belongs to this block alone when the block is large.
        EXPECT_EQ(first[size / 2], size >= MIB ? 0x00 : 0xAB);  // the pool's own memory, still there
        EXPECT_EQ(neighbour[0], 0xCD);
        EXPECT_EQ(neighbour[size - 1], 0xCD);
        if (size >= MIB) {
            // The scan position is on the neighbour, which is in use, so the search wraps to the
            // block just freed. The write below then shows that its pages can be used again.
            auto* again = static_cast<unsigned char*>(heap->Allocate(size, "pages.cpp", 3));
            ASSERT_EQ(again, first);
            EXPECT_EQ(PoolOf(again), pool);
            std::memset(again, 0x11, size);
            EXPECT_EQ(again[size - 1], 0x11);
            heap->Free(again);
        }
        heap->Free(neighbour);
    }
    // Giving the pages back must leave headers, free bits and counters as they were for the heap
    // check.
    EXPECT_TRUE(heap->CheckHeap().IsSound());
}

TEST_F(cMemoryManagerTest, FileNameTableHoldsTheFirst256Names) {
    char name[32];
    // Ids are given in the order in which names first appear, starting at 0. Each block is freed
    // again in the loop, so one block is enough for all the names.
    for (int i = 0; i < cMemoryManager::MAX_FILE_NAMES; ++i) {
        std::snprintf(name, sizeof(name), "file%03d.cpp",
                      i);  // one buffer: the text changes, not the pointer
        void* data = heap->Allocate(1, name, i);
        EXPECT_EQ(Block(data)->fileId, i);
        heap->Free(data);
    }
    EXPECT_EQ(heap->GetFileNameCount(), 256);

    // With the table full, a new name gets id 256, which is MAX_FILE_NAMES and means no entry. The
    // allocation itself still succeeds, but GetFileName returns null for that id, so callers must
    // expect null.
    void* overflow = heap->Allocate(1, "the257th.cpp", 1);
    EXPECT_EQ(Block(overflow)->fileId, 256);
    EXPECT_EQ(heap->GetFileNameCount(), 256);
    EXPECT_EQ(heap->GetFileName(256), nullptr);
    EXPECT_EQ(heap->GetFileNameId("the257th.cpp"), 256);

    // The lookup goes by text, not by address: this string lies elsewhere than the buffer used
    // above. The table also keeps its own copy of each name, as the buffer has since been
    // overwritten with other names.
    const std::string stored = "file007.cpp";
    EXPECT_EQ(heap->GetFileNameId(stored.c_str()), 7);
    EXPECT_EQ(heap->GetFileName(7), stored);
    std::snprintf(name, sizeof(name), "file200.cpp");
    EXPECT_EQ(heap->GetFileNameId(name), 200);
    EXPECT_EQ(heap->GetFileNameCount(), 256);
}

TEST_F(cMemoryManagerTest, LongFileNamesKeepOneEntry) {
    // 304 characters, more than the 255 that an entry keeps.
    const std::string longName = std::string(300, 'x') + ".cpp";
    EXPECT_EQ(heap->GetFileNameId(longName.c_str()), 0);
    // A copy at another address. The lookup has to cut the name the same way as the stored one;
    // comparing the full text would never match and would add an entry at every call.
    EXPECT_EQ(heap->GetFileNameId(std::string(longName).c_str()), 0);
    EXPECT_EQ(heap->GetFileNameCount(), 1);
    EXPECT_EQ(std::strlen(heap->GetFileName(0)), 255u);
    EXPECT_EQ(heap->GetFileNameId(std::string(255, 'x').c_str()), 0) << "names compare cut to 255 characters";
    // One character shorter than the stored text, so it differs even after the cut and takes the
    // next id.
    EXPECT_EQ(heap->GetFileNameId(std::string(254, 'x').c_str()), 1);
}

TEST_F(cMemoryManagerTest, RequestsAboveTheLargestClassLieOutsideThePools) {
    // One byte more than the largest class. Such a block has the usual header with size, file and
    // line, but its pool pointer is null.
    const size_t big = 64 * MIB + 1;
    auto* data = static_cast<unsigned char*>(heap->Allocate(big, "big.cpp", 5));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Block(data)->pool, nullptr);
    EXPECT_EQ(Block(data)->size, static_cast<int32_t>(big));
    EXPECT_EQ(heap->GetFileName(Block(data)->fileId), std::string("big.cpp"));
    EXPECT_EQ(Block(data)->line, 5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    EXPECT_EQ(Pool(21)->GetBlockCount(), 0);
    // The first and last bytes are marked, so that the reallocation below shows it carried over
    // the whole content.
    data[0] = 11;
    data[big - 1] = 22;

    // The block may move, so the old pointer and the header found from it must not be used after
    // this call.
    data = static_cast<unsigned char*>(heap->Reallocate(data, big + 100, "big.cpp", 6));
    EXPECT_EQ(Block(data)->pool, nullptr);
    EXPECT_EQ(Block(data)->size, static_cast<int32_t>(big + 100));
    EXPECT_EQ(data[0], 11);
    EXPECT_EQ(data[big - 1], 22);

    // 10 bytes would fit pool 0, but the null pool pointer decides: a block that began outside the
    // pools is never moved into one by Reallocate.
    data = static_cast<unsigned char*>(heap->Reallocate(data, 10, "big.cpp", 7));
    EXPECT_EQ(Block(data)->pool, nullptr) << "a block outside the pools stays outside";
    EXPECT_EQ(Block(data)->size, 10);
    EXPECT_EQ(Block(data)->line, 7);
    EXPECT_EQ(data[0], 11);
    heap->Free(data);
    for (int i = 0; i < cMemoryManager::POOL_COUNT; ++i) {
        EXPECT_EQ(Pool(i)->GetBlockCount(), 0);
    }
}

TEST_F(cMemoryManagerTest, PoolBlockGrowingBeyondTheLargestClassLeavesThePools) {
    auto* data = static_cast<unsigned char*>(heap->Allocate(40, "a.cpp", 1));
    for (int i = 0; i < 40; ++i) {
        data[i] = static_cast<unsigned char>(200 - i);
    }
    // The opposite way: no class can hold the new size, so the content goes to a block outside the
    // pools and the old block returns to pool 1.
    auto* moved = static_cast<unsigned char*>(heap->Reallocate(data, 64 * MIB + 1, "a.cpp", 2));
    EXPECT_EQ(Block(moved)->pool, nullptr);
    EXPECT_EQ(std::memcmp(moved, data, 40), 0);
    EXPECT_EQ(Block(data)->size, -1);
    EXPECT_EQ(Pool(1)->GetUsedCount(), 0);
    heap->Free(moved);
}

TEST_F(cMemoryManagerTest, CheckHeapFindsASoundHeapSound) {
    std::vector<void*> blocks;
    // Sizes run from 0 to 299 * 7 = 2093 bytes, which spreads the blocks over pools 0 to 7, and
    // freeing every third one leaves holes. The check thus meets used blocks, freed blocks and
    // blocks that were never taken.
    for (int i = 0; i < 300; ++i) {
        blocks.push_back(heap->Allocate(static_cast<size_t>(i * 7), "sound.cpp", i));
    }
    for (int i = 0; i < 300; i += 3) {
        heap->Free(blocks[static_cast<size_t>(i)]);
    }
    const cMemoryManager::cHeapCheck found = heap->CheckHeap();
    EXPECT_TRUE(found.IsSound());
    EXPECT_EQ(found.pools, cMemoryManager::POOL_COUNT);
    // The check walks all blocks that the pools own, free ones included, so its count is the sum
    // of the block counts and not of the used counts.
    int expectedBlocks = 0;
    for (int i = 0; i < cMemoryManager::POOL_COUNT; ++i) {
        expectedBlocks += Pool(i)->GetBlockCount();
    }
    EXPECT_EQ(found.blocks, expectedBlocks);
}

TEST_F(cMemoryManagerTest, CheckHeapReportsDamagedHeaders) {
    // Each case damages one header field of a used or a free block the way a stray write would.
    const struct {
        const char* what;
        bool freeBlock;
        void (*damage)(cMemoryBlock*);
    } cases[] = {
        {"index", false, [](cMemoryBlock* b) { b->indexInPool += 3; }},
        {"pool", false, [](cMemoryBlock* b) { b->pool = nullptr; }},
        {"size above the block", false, [](cMemoryBlock* b) { b->size = 1 << 20; }},
        {"negative size", false, [](cMemoryBlock* b) { b->size = -7; }},
        {"file id", false, [](cMemoryBlock* b) { b->fileId = 5000; }},
        {"line of a free block", true, [](cMemoryBlock* b) { b->line = 12; }},
    };
    for (const auto& c : cases) {
        // A new heap for each case keeps the position fixed: the kept block is block 0 of pool 0
        // and the damaged one is block 1, as the expected report says.
        cMemoryManager local;
        void* kept = local.Allocate(24, "kept.cpp", 1);
        void* data = local.Allocate(24, "damaged.cpp", 2);
        if (c.freeBlock) {
            local.Free(data);
        }
        // GetBlock returns a const header, and the cast is needed to write into it. The saved copy
        // is put back after the check, so that the second check and the later Free see an
        // undamaged header.
        auto* block = const_cast<cMemoryBlock*>(cMemoryManager::GetBlock(data));
        const cMemoryBlock saved = *block;
        c.damage(block);
        // CheckHeap writes its findings to stderr, so the capture has to surround the call. The
        // expectations come after the capture has ended, which keeps their own messages out of the
        // report.
        testing::internal::CaptureStderr();
        const cMemoryManager::cHeapCheck found = local.CheckHeap();
        const std::string report = testing::internal::GetCapturedStderr();
        *block = saved;
        EXPECT_EQ(found.damagedHeaders, 1) << c.what;
        EXPECT_FALSE(found.IsSound()) << c.what;
        EXPECT_NE(report.find("header of block 1 of pool 0 is damaged"), std::string::npos)
            << c.what << ": " << report;
        EXPECT_TRUE(local.CheckHeap().IsSound()) << c.what << ": mended";
        local.Free(kept);
    }
}

TEST_F(cMemoryManagerTest, CheckHeapReportsWrongFreeBitsAndCounters) {
    // Block 0 of pool 0, in use with 24 bytes.
    void* data = heap->Allocate(24, "bits.cpp", 1);
    auto* block = const_cast<cMemoryBlock*>(cMemoryManager::GetBlock(data));
    // A header that says free while the map says used, as a lost write of Free would leave it.
    block->size = -1;
    block->fileId = -1;
    block->line = -1;
    testing::internal::CaptureStderr();
    const cMemoryManager::cHeapCheck found = heap->CheckHeap();
    const std::string report = testing::internal::GetCapturedStderr();
    // The header alone is consistent, with all three fields at -1, so it does not count as
    // damaged. The fault shows only against the pool's map and counters.
    EXPECT_EQ(found.damagedHeaders, 0);
    EXPECT_EQ(found.wrongFreeBits, 1);
    // One wrong pool counts once, although both its used count (1 against 0) and its byte count
    // (24 against 0) disagree with the headers.
    EXPECT_EQ(found.wrongCounters, 1);
    EXPECT_NE(report.find("block 0 of pool 0 is free but marked used"), std::string::npos) << report;
    EXPECT_NE(report.find("pool 0 counts 1 used blocks and 24 bytes, its headers 0 and 0"), std::string::npos)
        << report;
}

#if defined(NDEBUG)
// Has the same suite and test name as the real one below, so that the test is listed as skipped in
// these builds.
TEST(cMemoryManagerGuardTest, OverrunOfABlocksEndStopsTheProgramOnFree) {
    GTEST_SKIP() << "guard words are checked in builds without NDEBUG";
}
#else
TEST(cMemoryManagerGuardTest, OverrunOfABlocksEndStopsTheProgramOnFree) {
    // A private manager: its pools are real even where the process-wide heap is routed to malloc.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs inside the child process of EXPECT_DEATH, so the damaged heap does not reach the tests
    // that follow.
    const auto overrun = [](size_t size, size_t at) {
        cMemoryManager local;
        auto* data = static_cast<unsigned char*>(local.Allocate(size, "overrun.cpp", 12));
        // Flipping one bit changes the byte whatever it held; writing a fixed value could happen
        // to match.
        data[at] ^= 0x40;
        local.Free(data);
    };
    // Offset 20 is the first byte behind the request: the guard follows the requested size, not
    // the end of the 32-byte block. The pattern in the middle spans the line break between the
    // report and the assertion message.
    EXPECT_DEATH(overrun(20, 20),
                 "guard word behind the 20 bytes of the block from overrun.cpp:12 is damaged(.|\n)*"
                 "assertion failed: block->IsGuardIntact\\(\\)");
    // The request fills its class, so the guard lies behind the block's 32 bytes, and damage to
    // byte 39 must still be noticed.
    EXPECT_DEATH(overrun(32, 39), "the 32 bytes of the block from overrun.cpp:12");
    EXPECT_DEATH(overrun(64 * MIB + 5, 64 * MIB + 5), "block from overrun.cpp:12") << "outside the pools too";

    // A block written up to its end, grown and shrunk in place, is freed without complaint, and the
    // check finds an overrun of a block still in use.
    cMemoryManager local;
    // Each reallocation in place has to put the guard behind the new size: at offset 40 first,
    // then 64, then 10. If it stayed at 40, the second memset would overwrite it.
    auto* data = static_cast<unsigned char*>(local.Allocate(40, "fine.cpp", 1));
    std::memset(data, 0xff, 40);
    data = static_cast<unsigned char*>(local.Reallocate(data, 64, "fine.cpp", 2));
    std::memset(data, 0xff, 64);
    data = static_cast<unsigned char*>(local.Reallocate(data, 10, "fine.cpp", 3));
    EXPECT_TRUE(local.CheckHeap().IsSound());
    // Offset 10 is the first byte behind the current size, still inside the 64-byte block, so no
    // other block is touched.
    data[10] = 0;
    testing::internal::CaptureStderr();
    const cMemoryManager::cHeapCheck found = local.CheckHeap();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(found.damagedGuards, 1);
    EXPECT_NE(report.find("guard word behind block 0 of pool 1 from fine.cpp:3 is damaged"),
              std::string::npos)
        << report;
    // Without this call the Free below would stop the test program. Reallocating to 12 puts an
    // intact guard at offset 12.
    data = static_cast<unsigned char*>(local.Reallocate(data, 12, "fine.cpp", 4));  // writes the word anew
    local.Free(data);
}
#endif

// Suites whose name ends in Threads run more than one thread (the tests labelled threads).
class cMemoryManagerThreads : public cMemoryManagerTest {};

TEST_F(cMemoryManagerThreads, TwoThreadsShareOneHeap) {
    // Each thread keeps blocks filled with its own pattern: a block handed out twice shows up as a
    // pattern the owner did not write.
    static const char* const NAMES[] = {"t0.cpp", "t1.cpp", "t2.cpp", "t3.cpp", "t4.cpp", "t5.cpp"};
    // Everything in here except the heap belongs to one thread: the random sequence, the held
    // blocks and the flag. A wrong byte can therefore only come from the heap handing out memory
    // twice or writing where it should not.
    auto churn = [this](unsigned seed, bool* intact) {
        std::mt19937 random(seed);
        struct Held {
            unsigned char* data;
            size_t size;
        };
        std::vector<Held> held(64, Held{nullptr, 0});
        const auto fill = static_cast<unsigned char>(seed);
        for (int step = 0; step < 20000; ++step) {
            Held& h = held[random() % held.size()];
            // The whole block is checked before it is changed, so a foreign write is noticed the
            // next time its slot is drawn.
            if (h.data) {
                for (size_t i = 0; i < h.size; ++i) {
                    if (h.data[i] != fill) {
                        *intact = false;
                    }
                }
            }
            const size_t size = 1 + random() % 300;
            const char* name = NAMES[random() % 6];  // both threads also add names to the table
            switch (random() % 3) {
                case 0:
                    // The slot may be empty; Free ignores null, and Reallocate in the next case
                    // treats null as an allocation.
                    heap->Free(h.data);
                    h = Held{static_cast<unsigned char*>(heap->Allocate(size, name, 1)), size};
                    break;
                case 1:
                    h.data = static_cast<unsigned char*>(heap->Reallocate(h.data, size, name, 2));
                    h.size = size;
                    break;
                default:
                    heap->Free(h.data);
                    h = Held{nullptr, 0};
                    // Goes on with the next step of the for loop, past the memset below, which
                    // must not run on the null pointer.
                    continue;
            }
            // Fills the block anew over its full size, because a grown block has bytes at its end
            // that do not hold the pattern yet.
            std::memset(h.data, fill, h.size);
        }
        for (Held& h : held) {
            heap->Free(h.data);
        }
    };
    // One flag per thread, read only after the join, so the flags need no lock.
    bool intact[2] = {true, true};
    std::thread other(churn, 0x5a, &intact[1]);
    // The main thread does the second share of the work itself. The two seeds also serve as fill
    // patterns and must differ, or a shared block would go unnoticed.
    churn(0xa5, &intact[0]);
    other.join();
    EXPECT_TRUE(intact[0]);
    EXPECT_TRUE(intact[1]);
    // Both threads add the same six names, so a higher count would mean that two threads had
    // entered one name at the same time.
    EXPECT_EQ(heap->GetFileNameCount(), 6);
    for (const char* name : NAMES) {
        const int id = heap->GetFileNameId(name);
        ASSERT_NE(heap->GetFileName(id), nullptr);
        EXPECT_STREQ(heap->GetFileName(id), name);
    }
    // With all blocks freed, any update lost between the threads would leave a counter away from
    // 0.
    for (int i = 0; i < cMemoryManager::POOL_COUNT; ++i) {
        EXPECT_EQ(Pool(i)->GetUsedCount(), 0) << "pool " << i;
        EXPECT_EQ(Pool(i)->GetBytesInUse(), 0) << "pool " << i;
    }
}

TEST_F(cMemoryManagerThreads, FourThreadsAcrossThePoolsKeepTheHeapSound) {
    // Sizes over nine classes, blocks moving between classes, and names that each thread writes into
    // one buffer of its own (the same pointer with changing text), all at once.
    constexpr int THREADS = 4;
    constexpr int NAMES_PER_THREAD = 10;
    auto churn = [this](int thread, bool* intact) {
        std::mt19937 random(static_cast<unsigned>(thread) * 7919u + 1u);
        // The exponent is drawn evenly, not the size, so that large classes get their share
        // without crowding out small ones. The top, 2 to the power 12.3, is about 5043 bytes,
        // which needs the 8192-byte class, pool 8.
        std::uniform_real_distribution<double> exponent(0.0, 12.3);
        struct Held {
            unsigned char* data;
            size_t size;
        };
        std::vector<Held> held(200, Held{nullptr, 0});
        const auto fill = static_cast<unsigned char>(0x30 + thread);
        char name[32];
        for (int step = 0; step < 20000; ++step) {
            Held& h = held[random() % held.size()];
            // An empty slot has size 0, so the loop never touches its null pointer. Checking every
            // seventh byte keeps the larger blocks quick.
            for (size_t i = 0; i < h.size; i += 7) {
                *intact = *intact && h.data[i] == fill;
            }
            const auto size = static_cast<size_t>(std::exp2(exponent(random)));
            std::snprintf(name, sizeof(name), "thread%d_%d.cpp", thread,
                          static_cast<int>(random() % NAMES_PER_THREAD));
            // An empty slot gets a block; a filled one is reallocated or freed with equal chance.
            // Reallocation may move the block to another class, which involves two pools in one
            // call.
            if (!h.data || random() % 2 == 0) {
                h.data = static_cast<unsigned char*>(heap->Reallocate(h.data, size, name, step));
                h.size = size;
                std::memset(h.data, fill, h.size);
            } else {
                heap->Free(h.data);
                h = Held{nullptr, 0};
            }
        }
        for (Held& h : held) {
            heap->Free(h.data);
        }
    };
    bool intact[THREADS] = {true, true, true, true};
    std::vector<std::thread> others;
    // Thread 0 is the main thread itself, so only three more are started.
    for (int t = 1; t < THREADS; ++t) {
        others.emplace_back(churn, t, &intact[t]);
    }
    churn(0, &intact[0]);
    // All threads must have ended before the flags, the counters and the heap check are read.
    for (std::thread& other : others) {
        other.join();
    }
    for (int t = 0; t < THREADS; ++t) {
        EXPECT_TRUE(intact[t]) << "thread " << t;
    }
    EXPECT_TRUE(heap->CheckHeap().IsSound());
    for (int i = 0; i < cMemoryManager::POOL_COUNT; ++i) {
        EXPECT_EQ(Pool(i)->GetUsedCount(), 0) << "pool " << i;
        EXPECT_EQ(Pool(i)->GetBytesInUse(), 0) << "pool " << i;
    }
    // Thread numbers are part of the names, so no two threads share one: 4 * 10 = 40 entries.
    EXPECT_EQ(heap->GetFileNameCount(), THREADS * NAMES_PER_THREAD);
    for (int id = 0; id < heap->GetFileNameCount(); ++id) {
        ASSERT_NE(heap->GetFileName(id), nullptr);
        // Looking up a stored name must give its own id back. A name entered twice would return
        // the id of only one of its entries.
        EXPECT_EQ(heap->GetFileNameId(heap->GetFileName(id)), id) << heap->GetFileName(id);
    }
}

// The five values alone take 40 bytes, more than the 32-byte class holds, which is why the NEW
// test below looks in pool 1.
struct cTrackedThing : public cTracked {
    int64_t values[5] = {};
};

// True if a plain new of T compiles. Inside a requires expression that depends on T, an expression
// that does not compile gives false instead of an error, so the ban can be checked with
// static_assert.
template <class T>
concept PlainNewCompiles = requires {
    new T;
};
static_assert(!PlainNewCompiles<cTrackedThing>, "tracked classes are created with NEW only");

TEST(cMemoryManagerRoutingTest, EmptyRequestsGetPointersOfTheirOwn) {
    // Two empty requests must give different addresses that are not null, even though malloc
    // itself may return null for size 0.
    void* first = MemAllocate(0, "route.cpp", 1);
    void* second = MEM_ALLOC(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    void* third = MEM_REALLOC(nullptr, 0);
    ASSERT_NE(third, nullptr);
    // Size 0 must not act as a free here: the result is a live pointer that still has to be
    // released below.
    third = MEM_REALLOC(third, 0);
    EXPECT_NE(third, nullptr);
    MemFree(first);
    MEM_FREE(second);
    MEM_FREE(third);
    MEM_FREE(nullptr);
    EXPECT_EQ(&cMemoryManager::Get(), &cMemoryManager::Get());
}

TEST(cMemoryManagerRoutingTest, NewTakesATrackedBlockNamingFileAndLine) {
    // The object has to be created on the very next line; anything put between the two makes the
    // line check below fail.
    const int line = __LINE__ + 1;
    cTrackedThing* thing = NEW cTrackedThing;
    ASSERT_NE(thing, nullptr);
    thing->values[4] = 9;
#if defined(QUILLIMET_HEAP_MALLOC)
    // Deleted before the skip, because GTEST_SKIP returns from the test. The header checks of the
    // other branch need a block from the tracked heap and cannot be made here.
    delete thing;
    (void)line;
    GTEST_SKIP() << "the tracked heap is routed to malloc";
#else
    cMemoryManager& heap = cMemoryManager::Get();
    const cMemoryBlock* block = cMemoryManager::GetBlock(thing);
    EXPECT_EQ(block->pool, heap.GetPool(1));
    EXPECT_EQ(block->size, static_cast<int32_t>(sizeof(cTrackedThing)));
    EXPECT_EQ(block->line, line);
    ASSERT_NE(heap.GetFileName(block->fileId), nullptr);
    // The recorded name is the bare file name, without the directories in front.
    EXPECT_STREQ(heap.GetFileName(block->fileId), "cMemoryManagerTest.cpp");
    // This heap is shared by the whole process and may hold other blocks, so the test compares the
    // count before and after the delete and does not expect a fixed number.
    const int64_t usedBefore = heap.GetPool(1)->GetUsedCount();
    delete thing;
    // The header may still be read after delete, since the block's memory stays with its pool.
    EXPECT_EQ(block->size, -1) << "delete returns the block to its pool";
    EXPECT_EQ(heap.GetPool(1)->GetUsedCount(), usedBefore - 1);
#endif
}

}  // namespace
