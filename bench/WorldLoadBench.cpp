// Benchmark of loading a world: the game's own world scripts of worlds 3 and 4 against world 1's,
// each cleared, read and set up as a world load does (the game's item prototypes, the display and
// the job thread aside). Run from the build folder, beside its Data folder. The worlds of the later
// fields bring more decor, so each is held to at most 1.2 times world 1's load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchEngine.h"
#include "RunTimes.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "game/cGameWorld.h"
#include "game/cWorldScript.h"

namespace {

cGameWorld* gWorld = nullptr;

// One load of the world script, as the game's world build runs it; false when it is missing.
bool LoadWorld(const char* name) {
    cFS_File* file = gFileSystem->Open((cString("Worlds/") + name + ".osc").GetText());
    if (!file || !file->Exists()) {
        if (file) {
            gFileSystem->Close(file);
        }
        return false;
    }
    gWorld->ClearWorld();
    gWorld->ResetFog();
    gWorld->CreateParticleSystems();
    cWorldScript::Run(gWorld, file);
    gWorld->SetWorldName(name);
    gWorld->SetupWorld();
    gFileSystem->Close(file);
    return true;
}

void BM_LoadWorld(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        if (!LoadWorld(name)) {
            state.SkipWithError("no such world in Data");
            break;
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(BM_LoadWorld, field_01, "field_01")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadWorld, field_03, "field_03")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadWorld, field_04, "field_04")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    {
        BenchEngine engine;
        gWorld = NEW cGameWorld();
        gWorld->RegisterEntityClasses();
        RunTimes times;
        benchmark::RunSpecifiedBenchmarks(&times);
        times.PrintRatio("world 3 / world 1 load", "BM_LoadWorld/field_03", "BM_LoadWorld/field_01", 1.2);
        times.PrintRatio("world 4 / world 1 load", "BM_LoadWorld/field_04", "BM_LoadWorld/field_01", 1.2);
        benchmark::Shutdown();
        delete gWorld;
    }
    return 0;
}
