// Benchmark of idling bees: 40 flying bees in their waiting state, each with a skinned model of
// 2,025 vertices playing a bend, for 300 frames of 1/60 s. Ours: the bees choose their skinning
// rate (every second frame below a speed of 20). The peer: the same frames with the cinematic
// bars shown, when every bee skins every frame. One game object on the recording display, in a
// temporary working folder with the generated model.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RunTimes.h"
#include "base/cMatrix.h"
#include "engine/cInterpreter.h"
#include "entities/ceBug.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "platform/Clock.h"
#include "platform/RecordingAdapter.h"
#include "scene/cAnimatedObject.h"

namespace {

constexpr int BEES = 40;
constexpr int FRAMES = 300;
constexpr float FRAME = 1.0f / 60.0f;
constexpr int GRID = 45;  // GRID x GRID vertices

cGame* gGame = nullptr;
std::vector<ceBug*> gBees;

// A strip of GRID x GRID vertices up the y axis, weighted between three bones in a chain.
std::string InsectModel() {
    std::string t = "*ROOT Root\r\n*NEUTRALPOS 0 0 0\r\n*NEUTRALROT 0 0 0\r\n*PARENT Scene_Root\r\n"
                    "*BONE BoneA\r\n*NEUTRALPOS 0 1 0\r\n*NEUTRALROT 0 0 0\r\n*PARENT Root\r\n"
                    "*BONE BoneB\r\n*NEUTRALPOS 0 1 0\r\n*NEUTRALROT 0 0 0\r\n*PARENT BoneA\r\n"
                    "*MESH Body\r\n*PARENT Scene_Root\r\n";
    const int n = GRID * GRID;
    // Maps a grid index to the range 0 to 3: index 0 gives 0, 22 gives 1.5 and 44 gives 3. The
    // vertices and the bone weights both use it, so the weights fit the heights.
    auto coordinate = [](int i) { return 3.0f * static_cast<float>(i) / (GRID - 1); };
    t += "*VERTICES " + std::to_string(n) + "\r\n";
    for (int j = 0; j < GRID; ++j) {
        for (int i = 0; i < GRID; ++i) {
            t += std::to_string(coordinate(i) - 1.5f) + " " + std::to_string(coordinate(j)) + " 0\r\n";
        }
    }
    t += "*NORMALS\r\n";
    for (int k = 0; k < n; ++k) {
        t += "0 0 -1\r\n";
    }
    t += "*VERTEXCOLORS\r\n";
    for (int k = 0; k < n; ++k) {
        t += "255 255 255 255\r\n";
    }
    t += "*UVS\r\n";
    for (int j = 0; j < GRID; ++j) {
        for (int i = 0; i < GRID; ++i) {
            t += std::to_string(static_cast<float>(i) / (GRID - 1)) + " " +
                 std::to_string(static_cast<float>(j) / (GRID - 1)) + "\r\n";
        }
    }
    // 44 x 44 cells of two triangles make 3,872. The cluster list below runs over the same count,
    // so the one cluster names the whole mesh.
    const int triangles = (GRID - 1) * (GRID - 1) * 2;
    t += "*INDICES " + std::to_string(triangles) + "\r\n";
    for (int j = 0; j + 1 < GRID; ++j) {
        for (int i = 0; i + 1 < GRID; ++i) {
            // The cell's corner with the lowest index; the vertex one row up is GRID further on.
            // Cell 0 gives the triangles 0 1 45 and 1 46 45, both wound the same way.
            const int a = j * GRID + i;
            t += std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + GRID) + "\r\n";
            t += std::to_string(a + 1) + " " + std::to_string(a + GRID + 1) + " " + std::to_string(a + GRID) +
                 "\r\n";
        }
    }
    t += "*CLUSTER Body\r\n";
    for (int k = 0; k < triangles; ++k) {
        t += std::to_string(k) + "\r\n";
    }
    t += "*DEFORMERS\r\nRoot\r\nBoneA\r\nBoneB\r\n*WEIGHTS\r\n";
    for (int j = 0; j < GRID; ++j) {
        const float y = coordinate(j);
        // The first weight falls from 1 at the bottom to 0 at half height, the third rises from 0
        // there to 1 at the top, and the middle one takes the rest, so the three add up to 1. At y
        // = 0.75 they are 0.5, 0.5 and 0; at y = 3 they are 0, 0 and 1.
        const float b = y < 1.5f ? 1.0f - y / 1.5f : 0.0f;
        const float c = y > 1.5f ? (y - 1.5f) / 1.5f : 0.0f;
        const std::string line =
            std::to_string(b) + " " + std::to_string(1.0f - b - c) + " " + std::to_string(c);
        // The weights depend on the height alone, so a whole row shares one line. The rows come in
        // the same order as under *VERTICES.
        for (int i = 0; i < GRID; ++i) {
            t += line + "\r\n";
        }
    }
    return t;
}

// A bend of the two upper bones over 30 frames.
std::string BendAnimation() {
    std::string t;
    const char* bones[3] = {"*ROOT Root", "*BONE BoneA", "*BONE BoneB"};
    // Seven keys five frames apart, at 0, 5 and so on up to 30. The last angle equals the first,
    // so a repeat of the animation does not jump.
    const char* angles[7] = {"0", "25.98", "25.98", "0", "-25.98", "-25.98", "0"};
    for (int b = 0; b < 3; ++b) {
        t += std::string(bones[b]) + "\r\n";
        for (int k = 0; k < 7; ++k) {
            const std::string time = std::to_string(k * 5);
            // The position keys repeat the neutral positions of the model, so the bones only turn.
            // The root's angle stays 0.
            t += "*LOCALPOS " + time + (b == 0 ? " 0 0 0" : " 0 1 0") + "\r\n";
            t += "*LOCALROT " + time + " 0 0 " + (b == 0 ? "0" : angles[k]) + "\r\n";
        }
    }
    return t;
}

// Binary mode keeps the "\r\n" pairs and embedded zero bytes as given. The stream is a temporary,
// so the file is closed before the function returns and can be read at once.
void WriteFile(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << text;
}

// Builds the world that both benchmarks share. The folder, the environment and the files come
// before the game object, whose Init runs with them in place. Returns false when the folder, the
// world, a bee or its model is missing.
bool Setup() {
    std::string folder = (std::filesystem::temp_directory_path() / "quillimet-bugbench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so afterwards folder holds the real
    // name.
    if (!mkdtemp(folder.data())) {
        return false;
    }
    // The "Data/..." names below are relative: without this step they would be written to the
    // caller's folder.
    std::filesystem::current_path(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("QUILLIMET_RUNTIME_DIR", folder.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("QUILLIMET_LOG_STDERR");
    // The length is given because the text holds zero bytes: 6 + 1 + 2 + 1 = 10. Without it the
    // string would end after GUI_OK.
    WriteFile("Data/Scripts/lang0.oln", std::string("GUI_OK\0OK\0", 10));
    WriteFile("Data/Scripts/lang0_chars.osc", "");
    WriteFile("Data/Models/bench/insect.o3dt", InsectModel());
    WriteFile("Data/Models/bench/insect_bend.oant", BendAnimation());
    plat::SetManualClock(1000);
    plat::UseRecordingBackend(std::make_shared<plat::RecordingState>());
    gGame = NEW cGame();
    gGame->Init();
    cGameWorld* world = gGame->GetWorld();
    if (!world) {
        return false;
    }
    world->ClearWorld();
    world->CreateParticleSystems();
    for (int i = 0; i < BEES; ++i) {
        // The cast gives null both for a failed spawn and for an entity of another class, so one
        // test covers the two.
        ceBug* bee = dynamic_cast<ceBug*>(world->SpawnEntity("bee" + cString(i, 2), "BUG"));
        if (!bee) {
            return false;
        }
        gInterpreter->ExecuteLine("SetBugClass bee", bee);  // ready at once
        bee->SetProperty("CanFly", 0, 1.0f);
        bee->SetProperty("Save_Flying", 0, 1.0f);
        bee->SetProperty("WaveAmplitude", 0, 2.0f);
        bee->SetStringProperty("Model", "bench/insect");
        bee->SetStringProperty("AnimWalk", "bench/insect_bend");
        bee->SetMass(1.0f);
        // Rows of eight, 20 apart: bee 10 stands at x = 40, y = 20.
        bee->SetPosition(static_cast<float>(i % 8) * 20.0f, static_cast<float>(i / 8) * 20.0f, -20.0f);
        bee->bugState = ceBug::STATE_WAIT;
        // Without model nodes there would be no skinning to time, so the set-up fails here instead
        // of giving a meaningless figure.
        if (!bee->GetModel() || bee->GetModel()->GetNodeCount() == 0) {
            std::printf("the bench model did not load\n");
            return false;
        }
        bee->GetModel()->PlayAnimation(0);
        gBees.push_back(bee);
    }
    world->SetupWorld();
    return true;
}

// Both benchmarks run in the same world, so the bars are set anew at the start of each run.
// Nothing else is reset: a run goes on from where the last one left the bees.
void Run(bool bars) {
    cGameWorld* world = gGame->GetWorld();
    world->GetGameInterface()->SetLetterbox(bars, true);
    for (int f = 0; f < FRAMES; ++f) {
        world->Update(FRAME, FRAME);
        world->UpdateTransform(cMatrix(), true);
    }
}

void BM_BeesChooseTheirSkinningRate(benchmark::State& state) {
    for (auto _ : state) {
        Run(false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BeesChooseTheirSkinningRate)->Unit(benchmark::kMillisecond);

void BM_EveryFrameUnderTheBars(benchmark::State& state) {
    for (auto _ : state) {
        Run(true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EveryFrameUnderTheBars)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(arguments.size());
    // Initialize takes out the flags it knows and lowers count to match, hence the pointer to a
    // local copy.
    benchmark::Initialize(&count, arguments.data());
    if (!Setup()) {
        std::printf("set-up failed: no timing\n");
        return 1;
    }
    RunTimes times(RunTimes::CPU_TIME);
    benchmark::RunSpecifiedBenchmarks(&times);
    // The two names must stay equal to the function names given to BENCHMARK above.
    times.PrintRatio("300 frames of 40 idling bees: own rate / every frame", "BM_BeesChooseTheirSkinningRate",
                     "BM_EveryFrameUnderTheBars", 0.65);
    benchmark::Shutdown();
    return 0;
}
