// Tests of the heap's pages going back to the system: the free space a load leaves below blocks
// still in use stays resident until it is asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/MemoryPages.h"

namespace {

long ResidentKiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return -1;
    }
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kib = std::atol(line + 6);
        }
    }
    std::fclose(status);
    return kib;
}

TEST(MemoryPagesTest, FreeSpaceBelowABlockInUseGoesBackOnRequest) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator keeps its own pages";
#endif
    plat::ReturnLargeBlocksToSystem();  // blocks of 64 KiB are the heap's own, not mapped apart
    constexpr size_t BLOCK = 64 * 1024;
    constexpr int BLOCKS = 512;  // 32 MiB
    std::vector<void*> blocks;
    for (int i = 0; i < BLOCKS; ++i) {
        void* block = std::malloc(BLOCK);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, BLOCK);
        blocks.push_back(block);
    }
    // A block in use above them: the heap cannot give the space back from its top.
    void* above = std::malloc(BLOCK);
    ASSERT_NE(above, nullptr);
    std::memset(above, 1, BLOCK);
    for (void* block : blocks) {
        std::free(block);
    }
    const long before = ResidentKiB();
    ASSERT_GT(before, 0);
    plat::ReturnFreeHeapPages();
    const long after = ResidentKiB();
    EXPECT_GT(before - after, 24 * 1024) << before << " KiB before, " << after << " KiB after";
    std::free(above);
}

}  // namespace
