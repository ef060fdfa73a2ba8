// Benchmark of the editor's marker upkeep with sub-objects shown: cEditor::Refresh over a world of
// 2,000 entities with ten sub-objects each (22,000 bodies), every marker already standing, against a
// plain depth-first walk of the same tree that builds each body's "EO_" path into a list. Both visit
// every module once; the refresh also checks each marker's entity and looks each module up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchEngine.h"
#include "RunTimes.h"
#include "base/cMatrix.h"
#include "base/cRandom.h"
#include "base/cString.h"
#include "editor/cEditor.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "game/cGameWorld.h"
#include "render/cBody.h"

namespace {

constexpr int ENTITIES = 2000;
constexpr int SUBOBJECTS = 10;

cGameWorld* gWorld = nullptr;
cEditor* gEditor = nullptr;

void Setup() {
    gWorld->RegisterEntityClasses();
    // A fixed seed, so that the entities stand in the same places in every run.
    cRandom random(777u);
    for (int i = 0; i < ENTITIES; ++i) {
        cBody* entity = gWorld->SpawnEntity("prop" + cString(i, 4), "STATIC");
        entity->SetPosition(random.FloatRange(-1000.0f, 1000.0f), random.FloatRange(-1000.0f, 1000.0f), 0.0f);
        for (int k = 0; k < SUBOBJECTS; ++k) {
            cBody* part = NEW cBody();
            part->SetName("Body" + cString(k, 2));
            part->SetPosition(static_cast<float>(k), 0.0f, 0.0f);
            entity->AddChild(part);
        }
    }
    gWorld->UpdateTransform(cMatrix(), true);
    // The world is attached first, then edit mode is switched on, then the sub-objects are shown.
    // main counts the markers right after this, so they have to stand before any timing.
    gEditor->SetWorld(gWorld);
    gInterpreter->ExecuteLine("EditMode 1", gEditor);
    gEditor->SetProperty("View_SubObjects", 0, 1.0f);
}

// Adds a body's path before those of its descendants. The recursion also enters modules that are
// not bodies, so bodies below them are found too.
void Walk(cModule* module, std::vector<cString>& paths) {
    for (int i = 0; i < module->GetChildCount(); ++i) {
        cModule* child = module->GetChild(i);
        if (dynamic_cast<cBody*>(child)) {
            paths.push_back("EO_" + child->GetPath(gWorld, cString("|")));
        }
        Walk(child, paths);
    }
}

void BM_Refresh(benchmark::State& state) {
    for (auto _ : state) {
        gEditor->Refresh();
        benchmark::ClobberMemory();
    }
    state.counters["markers"] = gEditor->GetMarkerCount();
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

void BM_PlainWalk(benchmark::State& state) {
    // Kept outside the loop: clear() leaves the capacity, so after the first pass the list no
    // longer grows and the time goes to the walk and the strings.
    std::vector<cString> paths;
    for (auto _ : state) {
        paths.clear();
        Walk(gWorld, paths);
        benchmark::DoNotOptimize(paths.data());
    }
    state.counters["paths"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    bool ran = false;
    {
        // The inner block ends the engine's life before main returns. The world and the editor are
        // made after it and deleted inside the block, so the console, interpreter and file system
        // outlive both.
        BenchEngine engine;
        gWorld = NEW cGameWorld();
        gEditor = NEW cEditor();
        Setup();
        // 2,000 x 11 = 22,000 markers are the least expected; more are accepted. With fewer, the
        // refresh would cover less work than the walk and the ratio would mean nothing.
        const bool whole = gEditor->GetMarkerCount() >= ENTITIES * (SUBOBJECTS + 1);
        if (!whole) {
            std::printf("only %d markers: no timing\n", gEditor->GetMarkerCount());
        } else {
            RunTimes times;
            benchmark::RunSpecifiedBenchmarks(&times);
            times.PrintRatio("refresh / plain walk with paths", "BM_Refresh", "BM_PlainWalk", 3.0);
        }
        benchmark::Shutdown();
        // The editor goes first, as it was given a pointer to the world.
        delete gEditor;
        delete gWorld;
        ran = whole;
    }
    // ran is declared outside the block so that the result survives the clean-up; too few markers
    // give exit code 1.
    return ran ? 0 : 1;
}
