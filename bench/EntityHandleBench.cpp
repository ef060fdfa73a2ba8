// Benchmark of entity handles: resolving the handles of 10,000 live entities through the world's
// table against reading the same pointers from a plain array. Both sum the same field of every
// entity, so the loops do the same work besides the lookup; the sums are checked equal first.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "BenchEngine.h"
#include "RunTimes.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "entities/cEntityHandle.h"
#include "game/cGameWorld.h"

namespace {

constexpr int ENTITIES = 10000;

cGameWorld* gWorld = nullptr;
std::vector<cEntityHandle> gHandles;
std::vector<cBody*> gPointers;

void Setup() {
    gWorld->RegisterEntityClasses();
    for (int i = 0; i < ENTITIES; ++i) {
        cBody* entity = gWorld->SpawnEntity("w" + cString(i, 5), "WAYPOINT");
        gHandles.push_back(gWorld->GetHandle(entity));
        gPointers.push_back(entity);
    }
}

uint64_t SumHandles() {
    uint64_t sum = 0;
    for (const cEntityHandle& handle : gHandles) {
        if (const cBody* entity = gWorld->Resolve(handle)) {
            sum += entity->GetSerial();
        }
    }
    return sum;
}

uint64_t SumPointers() {
    uint64_t sum = 0;
    for (const cBody* entity : gPointers) {
        if (entity) {
            sum += entity->GetSerial();
        }
    }
    return sum;
}

void BM_ResolveHandles(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(SumHandles());
    }
}
BENCHMARK(BM_ResolveHandles)->Unit(benchmark::kMicrosecond);

void BM_ReadPointers(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(SumPointers());
    }
}
BENCHMARK(BM_ReadPointers)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    bool ran = false;
    {
        BenchEngine engine;
        gWorld = NEW cGameWorld();
        Setup();
        const bool agree = SumHandles() == SumPointers() && SumHandles() != 0;
        if (!agree) {
            std::printf("the handles and the pointers disagree: no timing\n");
        } else {
            RunTimes times;
            benchmark::RunSpecifiedBenchmarks(&times);
            times.PrintRatio("10,000 entities: handles / pointers", "BM_ResolveHandles", "BM_ReadPointers",
                             2.0);
        }
        benchmark::Shutdown();
        delete gWorld;
        ran = agree;
    }
    return ran ? 0 : 1;
}
