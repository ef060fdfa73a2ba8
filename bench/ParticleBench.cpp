// Particles: Build of 1,500 grains facing the camera against a plain loop writing the same 24-byte
// vertices and indices for the same particles. The outputs are checked equal before timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "RunTimes.h"
#include "scene/cpsGrains.h"

namespace {

// 1,500 quads take 6,000 vertices and 9,000 indices, so the highest index, 5,999, fits the 16-bit
// index type.
constexpr int GRAINS = 1500;

struct PlainParticle {
    uint8_t alive;
    float x, y, z;
    uint32_t colour;
    float width, height, size, rotation;
    int frame;
};

// Three floats, a 32-bit colour and two floats fill 24 bytes without padding. CheckAgreement
// copies the engine's raw vertices into this struct, so the field order must match theirs.
struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Build writes by index and never grows the arrays, so vertices and indices need room for every
// live particle beforehand.
struct Reference {
    std::vector<PlainParticle> particles;
    std::vector<Vertex24> vertices;
    std::vector<uint16_t> indices;
    cVector right, up;
    int systemFrame = 0;
    int perRow = 1;

    void Build() {
        const float cell = 1.0f / static_cast<float>(perRow);
        const float su = static_cast<float>(systemFrame % perRow) * cell;
        const float sv = static_cast<float>(systemFrame / perRow) * cell;
        // Counts live particles only: a dead one is skipped without leaving a gap in either array.
        int k = 0;
        for (const PlainParticle& p : particles) {
            if (!p.alive) {
                continue;
            }
            // A frame of -1 takes the cell of the whole system. Otherwise the frame picks its own:
            // with perRow 2, frame 3 lies in column 1, row 1, so u and v are both 0.5.
            const float u = p.frame != -1 ? static_cast<float>(p.frame % perRow) * cell : su;
            const float v = p.frame != -1 ? static_cast<float>(p.frame / perRow) * cell : sv;
            const float x0 = -0.5f * p.width * p.size;
            const float y0 = 0.5f * p.height * p.size;
            const double c = std::cos(static_cast<double>(p.rotation));
            const double s = std::sin(static_cast<double>(p.rotation));
            const float ax = static_cast<float>(x0 * c - y0 * s);
            const float ay = static_cast<float>(x0 * s + y0 * c);
            // One rotated corner gives the other three by quarter turns. Unrotated, with width,
            // height and size 1, (-0.5, 0.5) leads to (0.5, 0.5), (-0.5, -0.5) and (0.5, -0.5).
            const float cx[4] = {ax, ay, -ay, -ax};
            const float cy[4] = {ay, -ax, ax, -ay};
            const float us[4] = {u, u + cell, u, u + cell};
            const float vs[4] = {v, v, v + cell, v + cell};
            for (int i = 0; i < 4; ++i) {
                const cVector pos = cVector(p.x, p.y, p.z) + right * cx[i] + up * cy[i];
                vertices[4 * k + i] = {pos.x, pos.y, pos.z, p.colour, us[i], vs[i]};
            }
            const uint16_t b = static_cast<uint16_t>(4 * k);
            uint16_t* q = &indices[6 * k];
            // The triangles 0-1-2 and 3-2-1 share the edge 1-2 and wind the same way.
            q[0] = b;
            q[1] = static_cast<uint16_t>(b + 1);
            q[2] = static_cast<uint16_t>(b + 2);
            q[3] = static_cast<uint16_t>(b + 3);
            q[4] = static_cast<uint16_t>(b + 2);
            q[5] = static_cast<uint16_t>(b + 1);
            ++k;
        }
    }
};

cpsGrains* gGrains = nullptr;
Reference gReference;

// The order matters: particles are copied after Update and the axes read after SetViewMatrix. The
// reference is a snapshot, so changing either later would make the two sides differ.
void Setup() {
    gGrains->SetFourFrames();
    gGrains->SetParticleCount(GRAINS);
    gGrains->Update(1.0f / 60.0f);
    cMatrix camera;
    camera.RotateX(-1.1f);
    camera.RotateZ(0.4f);
    camera.SetTranslation(cVector(0.0f, -300.0f, -200.0f));
    gGrains->SetViewMatrix(camera);
    for (int i = 0; i < GRAINS; ++i) {
        const cParticle& p = gGrains->GetParticles()[i];
        gReference.particles.push_back(
            {p.alive, p.x, p.y, p.z, p.drawnColor, p.width, p.height, p.size, p.rotation, p.frame});
    }
    gReference.right = gGrains->GetRight();
    gReference.up = gGrains->GetUp();
    gReference.perRow = 2;
    gReference.vertices.resize(4 * GRAINS);
    gReference.indices.resize(6 * GRAINS);
}

bool CheckAgreement() {
    gGrains->Build();
    gReference.Build();
    // The count must be full, so a single grain that is not drawn fails the check.
    if (gGrains->GetVertexCount() != 4 * GRAINS || gGrains->GetIndexCount(0) != 6 * GRAINS) {
        return false;
    }
    for (int i = 0; i < 4 * GRAINS; ++i) {
        Vertex24 v;
        std::memcpy(&v, gGrains->GetVertexData() + static_cast<size_t>(i) * 24, 24);
        const Vertex24& r = gReference.vertices[i];
        // Positions may differ by rounding, but colours and texture coordinates must match
        // exactly.
        if (std::fabs(v.x - r.x) > 1e-5f || std::fabs(v.y - r.y) > 1e-5f || std::fabs(v.z - r.z) > 1e-5f ||
            v.colour != r.colour || v.u != r.u || v.v != r.v) {
            std::printf("vertex %d differs\n", i);
            return false;
        }
    }
    // Six 2-byte indices per grain make 12 bytes each.
    return std::memcmp(gGrains->GetIndexData(0), gReference.indices.data(), 12 * GRAINS) == 0;
}

void BM_Grains(benchmark::State& state) {
    for (auto _ : state) {
        gGrains->Build();
        // Together with the clobber below, this makes the written vertices count as used, so the
        // compiler cannot drop the work.
        benchmark::DoNotOptimize(gGrains->GetVertexData());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Grains);

void BM_PlainLoop(benchmark::State& state) {
    for (auto _ : state) {
        gReference.Build();
        benchmark::DoNotOptimize(gReference.vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    cpsGrains grains;  // on the stack: models are made by the engine's heap only
    // Setup, the check and both benchmarks reach the grains through this pointer, so it is set
    // first and the object must outlive the runs.
    gGrains = &grains;
    Setup();
    if (!CheckAgreement()) {
        std::printf("the grains and the plain loop disagree: no timing\n");
        return 1;
    }
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    times.PrintRatio("per build: grains / plain loop", "BM_Grains", "BM_PlainLoop", 1.5);
    benchmark::Shutdown();
    return 0;
}
