// Foliage: one frame (Update then Build) of 10,000 blades against a plain loop over plain blade
// structs that computes the same sway and writes the same vertices and indices into a preallocated
// buffer. The outputs are checked equal before anything is timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "RunTimes.h"
#include "scene/cFoliage.h"

namespace {

// Four vertices per blade make 40,000, which still fits the 16-bit indices; they would wrap above
// 16,384 blades. The count must also divide by 4, since Setup spreads it evenly over four patches.
constexpr int BLADES = 10000;
constexpr float DT = 1.0f / 60.0f;

struct PlainBlade {
    float bx, by;
    float width;
    uint32_t color;
    float c0[3], c1[3], t0[3], t1[3];
    int frame;
};

// Nine four-byte members with no padding give 36 bytes, the stride at which CheckAgreement copies
// foliage vertices into this struct.
struct Vertex36 {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

struct Reference {
    std::vector<PlainBlade> blades;
    std::vector<Vertex36> vertices;
    std::vector<uint16_t> indices;
    float clock = 0.0f;

    // Advances the clock first, then rewrites every vertex and index in place, so both vectors
    // must already hold 4 and 6 entries per blade.
    void Frame(float dt) {
        clock += dt;
        const float b = std::sin(0.7f * clock);
        const float cell = 0.5f;  // two frames per row
        for (size_t j = 0; j < blades.size(); ++j) {
            const PlainBlade& p = blades[j];
            // The base position shifts the phase, so neighbours sway slightly out of step: 100
            // units in x or 40 in y move it by one radian.
            const float d = std::sin(1.1f * clock + 0.01f * p.bx + 0.025f * p.by);
            // The sine bounds the sideways shift to a quarter of the width, so a blade 4 wide
            // moves at most 1 unit.
            const float sx = d * p.width * 0.25f;
            const float sy = b * sx;
            float cu = 0.0f, cv = 0.0f, size = 1.0f;
            // Frame -1 keeps the whole texture. Otherwise the frame picks a cell of a 2 x 2 grid:
            // frame 3 gives column 1, row 1, so cu and cv are both 0.5.
            if (p.frame != -1) {
                size = cell;
                cu = cell * static_cast<float>(p.frame % 2);
                cv = cell * static_cast<float>(p.frame / 2);
            }
            Vertex36* v = &vertices[4 * j];
            v[0] = {p.c0[0], p.c0[1], p.c0[2], 0, 0, -1, p.color, cu, cv + size};
            v[1] = {p.c1[0], p.c1[1], p.c1[2], 0, 0, -1, p.color, cu + size, cv + size};
            // Only the two top vertices take the sway; the bottom corners stay fixed.
            v[2] = {p.t0[0] + sx, p.t0[1] + sy, p.t0[2], 0, 0, -1, p.color, cu, cv};
            v[3] = {p.t1[0] + sx, p.t1[1] + sy, p.t1[2], 0, 0, -1, p.color, cu + size, cv};
            const uint16_t base = static_cast<uint16_t>(4 * j);
            uint16_t* i = &indices[6 * j];
            // Two triangles, 0-1-2 and 3-2-1, share the diagonal between vertices 1 and 2.
            i[0] = base;
            i[1] = static_cast<uint16_t>(base + 1);
            i[2] = static_cast<uint16_t>(base + 2);
            i[3] = static_cast<uint16_t>(base + 3);
            i[4] = static_cast<uint16_t>(base + 2);
            i[5] = static_cast<uint16_t>(base + 1);
        }
    }
};

cFoliage* gFoliage = nullptr;
Reference gReference;

void Setup() {
    // Must match the 0.5 cell size in Reference::Frame, or the texture coordinates differ.
    gFoliage->SetFramesPerRow(2);
    for (int frame = 0; frame < 4; ++frame) {
        gFoliage->AddRectPatch(BLADES / 4, frame, 4.0f, 12.0f, 0xFF80C080u, 0, -500.0f, 500.0f, -500.0f,
                               500.0f, 0.0f, cVector(0, 1, 0));
    }
    const cArray<cFoliage::cFoliageBlade>& blades = gFoliage->GetBlades();
    for (int i = 0; i < blades.GetCount(); ++i) {
        const cFoliage::cFoliageBlade& b = blades[i];
        // The values follow the declaration order of PlainBlade, so reordering its fields means
        // reordering this list.
        gReference.blades.push_back({b.base.x,
                                     b.base.y,
                                     b.width,
                                     b.color,
                                     {b.corner0.x, b.corner0.y, b.corner0.z},
                                     {b.corner1.x, b.corner1.y, b.corner1.z},
                                     {b.top0.x, b.top0.y, b.top0.z},
                                     {b.top1.x, b.top1.y, b.top1.z},
                                     b.frame});
    }
    gReference.vertices.resize(4 * BLADES);
    gReference.indices.resize(6 * BLADES);
}

bool CheckAgreement() {
    // Taken before Update, so that both sides advance by the same DT from the same time.
    gReference.clock = cFoliage::GetClock();
    gFoliage->Update(DT);
    gFoliage->Build();
    gReference.Frame(DT);
    // The counts are checked first because the comparisons below read that many vertices and
    // indices.
    if (gFoliage->GetVertexCount() != 4 * BLADES || gFoliage->GetIndexCount(0) != 6 * BLADES ||
        gFoliage->GetIndexFormat() != 0) {
        return false;
    }
    for (int i = 0; i < 4 * BLADES; ++i) {
        Vertex36 v;
        std::memcpy(&v, gFoliage->GetVertexData() + static_cast<size_t>(i) * 36, 36);
        const Vertex36& r = gReference.vertices[i];
        // Positions may differ by rounding up to 1e-5; colour, texture coordinates and nz must
        // match exactly.
        if (std::fabs(v.x - r.x) > 1e-5f || std::fabs(v.y - r.y) > 1e-5f || std::fabs(v.z - r.z) > 1e-5f ||
            v.colour != r.colour || v.u != r.u || v.v != r.v || v.nz != r.nz) {
            std::printf("vertex %d differs\n", i);
            return false;
        }
    }
    // Six two-byte indices per blade make 12 bytes.
    return std::memcmp(gFoliage->GetIndexData(0), gReference.indices.data(), 12 * BLADES) == 0;
}

void BM_Foliage(benchmark::State& state) {
    for (auto _ : state) {
        gFoliage->Update(DT);
        gFoliage->Build();
        // Together with ClobberMemory, this keeps the compiler from dropping vertex writes that
        // nothing reads.
        benchmark::DoNotOptimize(gFoliage->GetVertexData());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Foliage);

void BM_PlainLoop(benchmark::State& state) {
    for (auto _ : state) {
        gReference.Frame(DT);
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
    cFoliage foliage;  // on the stack: models are made by the engine's heap only
    // The benchmarks reach the object through this pointer, so it must outlive
    // RunSpecifiedBenchmarks.
    gFoliage = &foliage;
    Setup();
    if (!CheckAgreement()) {
        std::printf("foliage and the plain loop disagree: no timing\n");
        return 1;
    }
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    // The two names must equal the function names given to BENCHMARK, under which the runs are
    // registered.
    times.PrintRatio("per frame: foliage / plain loop", "BM_Foliage", "BM_PlainLoop", 1.5);
    benchmark::Shutdown();
    return 0;
}
