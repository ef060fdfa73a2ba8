// Tests of the platform threads: start, parameter, ids, join, and a refused start.
#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>

#include "platform/Thread.h"

namespace {

// Starts platform threads on a probe that lives on the creator's stack and compares what the
// thread saw with what its creator sees. The join comes before the probe is read or leaves its
// scope; value is a plain int and relies on that order.
struct Probe {
    std::atomic<uint64_t> seenId{0};
    int value = 0;  // written by the thread, read after the join
};

void RunProbe(void* parameter) {
    Probe* probe = static_cast<Probe*>(parameter);
    probe->seenId = plat::GetCurrentThreadId();
    probe->value = 42;
}

TEST(PlatformThreads, RunsTheEntryWithItsParameterAndItsOwnId) {
    for (const bool belowNormal : {false, true}) {
        Probe probe;
        plat::Thread* thread = plat::CreateThread(RunProbe, &probe, belowNormal);
        ASSERT_NE(thread, nullptr);
        const uint64_t id = plat::GetThreadId(thread);
        plat::JoinThread(thread);
        EXPECT_EQ(probe.value, 42);
        EXPECT_EQ(probe.seenId.load(), id);
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, plat::GetCurrentThreadId());
    }
    EXPECT_EQ(plat::GetCurrentThreadId(), plat::GetCurrentThreadId());
}

TEST(PlatformThreads, RefusedStartGivesNull) {
    Probe probe;
    // Creation is allowed again before the second call, so that refusal comes from the null entry
    // alone.
    plat::SetThreadCreationFails(true);
    EXPECT_EQ(plat::CreateThread(RunProbe, &probe, false), nullptr);
    plat::SetThreadCreationFails(false);
    EXPECT_EQ(plat::CreateThread(nullptr, &probe, false), nullptr);
    plat::JoinThread(nullptr);
    EXPECT_EQ(plat::GetThreadId(nullptr), 0u);
    // Still 0, so neither refused start ran the entry.
    EXPECT_EQ(probe.value, 0);
}

}  // namespace
