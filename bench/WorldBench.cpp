// Benchmark of the game world's frame against a plain loop of the same calls: 2 s of 1/60 s frames
// of a world with 200 moving bugs and 200 plain bodies. Ours: cGameWorld::Update and the transform
// pass per frame (fixed steps, picking, camera view, fields). The peer: per 0.01 s step, the
// physics world's re-file, detection and resolution and each entity's Update, then the transform
// pass, on the same entities. Before timing, both are run from the same start and must leave every
// bug at the same place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchEngine.h"
#include "RunTimes.h"
#include "base/cMatrix.h"
#include "base/cRandom.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "entities/ceBug.h"
#include "game/cGameWorld.h"
#include "scene/cPhysicsWorld.h"

namespace {

constexpr int BUGS = 200;
constexpr int BODIES = 200;
constexpr int FRAMES = 120;  // 2 s
constexpr float FRAME = 1.0f / 60.0f;
constexpr float STEP = cGameWorld::FIXED_STEP;

struct Start {
    cVector position;
    cVector velocity;
};

cGameWorld* gWorld = nullptr;
std::vector<ceBug*> gBugs;
std::vector<Start> gStarts;

void Setup() {
    gWorld->RegisterEntityClasses();
    cRandom random(12345u);
    for (int i = 0; i < BUGS; ++i) {
        ceBug* bug = static_cast<ceBug*>(gWorld->SpawnEntity("bug" + cString(i, 3), "BUG"));
        gInterpreter->ExecuteLine("SetBugClass bumblebee", bug);  // ready at once, no class script
        const cVector p(random.FloatRange(-100.0f, 100.0f), random.FloatRange(-100.0f, 100.0f), -5.0f);
        const cVector v(random.FloatRange(-10.0f, 10.0f), random.FloatRange(-10.0f, 10.0f), 0.0f);
        bug->SetMass(1.0f);
        gBugs.push_back(bug);
        gStarts.push_back(Start{p, v});
    }
    for (int i = 0; i < BODIES; ++i) {
        cBody* body = gWorld->SpawnEntity("prop" + cString(i, 3), "STATIC");
        body->SetPosition(random.FloatRange(-100.0f, 100.0f), random.FloatRange(-100.0f, 100.0f), 0.0f);
    }
    gWorld->SetupWorld();
}

void Restart() {
    for (size_t i = 0; i < gBugs.size(); ++i) {
        gBugs[i]->SetPosition(gStarts[i].position);
        gBugs[i]->SetVelocity(gStarts[i].velocity);
    }
    gWorld->SetupWorld();  // the step accumulator back to 0
}

void RunWorld() {
    for (int f = 0; f < FRAMES; ++f) {
        gWorld->Update(FRAME, FRAME);
        gWorld->UpdateTransform(cMatrix(), true);
    }
}

void RunPlain() {
    cPhysicsWorld* physics = gWorld->GetPhysicsWorld();
    float accumulator = 0.0f;
    for (int f = 0; f < FRAMES; ++f) {
        accumulator += FRAME;
        float modelDt = FRAME;
        while (accumulator >= STEP) {
            physics->Step();
            for (int i = 0; i < gWorld->GetChildCount(); ++i) {
                static_cast<cBody*>(gWorld->GetChild(i))->Update(STEP, modelDt);
            }
            modelDt = 0.0f;
            accumulator -= STEP;
        }
        gWorld->UpdateTransform(cMatrix(), true);
    }
}

bool CheckAgreement() {
    Restart();
    RunWorld();
    std::vector<cVector> world;
    for (ceBug* bug : gBugs) {
        world.push_back(bug->GetPosition());
    }
    Restart();
    RunPlain();
    for (size_t i = 0; i < gBugs.size(); ++i) {
        const cVector p = gBugs[i]->GetPosition();
        if (!(p.x == world[i].x && p.y == world[i].y && p.z == world[i].z)) {
            std::printf("bug %zu: world (%g, %g, %g), plain loop (%g, %g, %g)\n", i, world[i].x, world[i].y,
                        world[i].z, p.x, p.y, p.z);
            return false;
        }
    }
    return true;
}

void BM_World(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Restart();
        state.ResumeTiming();
        RunWorld();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_World)->Unit(benchmark::kMillisecond);

void BM_PlainLoop(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Restart();
        state.ResumeTiming();
        RunPlain();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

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
        const bool agree = CheckAgreement();
        if (!agree) {
            std::printf("the world and the plain loop disagree: no timing\n");
        } else {
            RunTimes times;
            benchmark::RunSpecifiedBenchmarks(&times);
            times.PrintRatio("2 s of frames: world / plain loop", "BM_World", "BM_PlainLoop", 1.15);
        }
        benchmark::Shutdown();
        delete gWorld;
        ran = agree;
    }
    return ran ? 0 : 1;
}
