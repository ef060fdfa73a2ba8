// Skinning: cSkin::Deform of a 2,000-vertex mesh with four weights per vertex over 32 posed bones,
// against a plain glm loop doing the same arithmetic (one matrix per deformer, weighted positions
// and normals, the division by the total weight, the normalisation, 36-byte vertices written). The
// results are checked to agree within 1e-5 before anything is timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "RunTimes.h"
#include "base/cRandom.h"
#include "scene/cBone.h"
#include "scene/cSkin.h"

namespace {

constexpr int VERTICES = 2000;
constexpr int BONES = 32;

// Same byte layout as the skin's output vertices, because CheckAgreement copies those straight
// into this struct: six floats, a 4-byte colour and two floats, 24 + 4 + 8 = 36 bytes. The glm
// loop fills only position and normal.
struct Vertex36 {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex36) == 36);

// A negative deformer means no bone: that share of the weight keeps the source position and
// normal.
struct PlainInfluence {
    int deformer;
    float weight;
};

struct PlainVertex {
    glm::vec3 position;
    glm::vec3 normal;
    PlainInfluence influences[4];
};

// The peer: plain structs and glm, row-vector matrices read as glm's column-major ones, so that
// glm's M * v is the engine's v x M.
struct Reference {
    // Parallel arrays with one entry per bone; deform is recomputed from the other two on each
    // Deform call.
    std::vector<glm::mat4> inverseBind, bind, deform;
    std::vector<PlainVertex> source;
    std::vector<Vertex36> out;

    void Deform() {
        for (size_t d = 0; d < bind.size(); ++d) {
            // The right-hand factor acts first: a vertex goes into the bone's bound space, then
            // out through its current pose.
            deform[d] = bind[d] * inverseBind[d];
        }
        for (size_t i = 0; i < source.size(); ++i) {
            const PlainVertex& s = source[i];
            float total = 0.0f;
            glm::vec3 p(0.0f), n(0.0f);
            for (const PlainInfluence& influence : s.influences) {
                total += influence.weight;
                if (influence.deformer >= 0 && influence.weight != 0.0f) {
                    const glm::mat4& m = deform[influence.deformer];
                    p += influence.weight * glm::vec3(m * glm::vec4(s.position, 1.0f));
                    // The 3x3 part drops the translation, which must not shift a direction. It
                    // suits normals here because the matrices are built from rotations and
                    // translations only.
                    n += influence.weight * (glm::mat3(m) * s.normal);
                } else {
                    // A boneless influence still counts in the total, so a weight of 0.25 out of 1
                    // pulls the vertex a quarter of the way back to its source position.
                    p += influence.weight * s.position;
                    n += influence.weight * s.normal;
                }
            }
            // Dividing by the total lets weights that don't sum to 1 still give an average; a
            // total of 0 keeps the source position.
            const glm::vec3 position = total == 0.0f ? s.position : p * (1.0f / total);
            const float length = glm::length(n);
            const glm::vec3 normal = length > 0.0f ? n * (1.0f / length) : n;
            Vertex36& v = out[i];
            v.x = position.x;
            v.y = position.y;
            v.z = position.z;
            v.nx = normal.x;
            v.ny = normal.y;
            v.nz = normal.z;
        }
    }
};

cSkin* gSkin = nullptr;
cBone* gBones[BONES];
Reference gReference;

// Steps of 0.0001 from -1 to 1, both ends included: a remainder of 0 gives -1, 15000 gives 0.5 and
// 20000 gives 1.
float Unit(cRandom& random) {
    return static_cast<float>(random.Step() % 20001u) / 10000.0f - 1.0f;
}

// Needs gSkin and every gBones entry set beforehand. The fixed seed gives each run the same mesh
// and poses.
void Setup() {
    cRandom random(12345);
    gReference.inverseBind.resize(BONES);
    gReference.bind.resize(BONES);
    gReference.deform.resize(BONES);
    for (int b = 0; b < BONES; ++b) {
        // Bound along a chain, then posed with a turn of its own.
        cMatrix rest;
        rest.SetRotationEuler(0.0f, 0.0f, 0.05f * static_cast<float>(b));
        rest.SetTranslation(cVector(0.1f * static_cast<float>(b), 0.0f, 0.0f));
        gBones[b]->SetBindMatrix(rest);
        // Must come between the two SetBindMatrix calls: an inverse matching the pose itself would
        // cancel it, and no vertex would move.
        gBones[b]->FixInverseBind();
        cMatrix pose;
        pose.SetRotationEuler(0.3f * Unit(random), 0.3f * Unit(random), 0.1f * static_cast<float>(b));
        pose.SetTranslation(cVector(0.1f * static_cast<float>(b), 0.2f * Unit(random), 0.0f));
        gBones[b]->SetBindMatrix(pose);
        gSkin->AddDeformer(gBones[b]);
        // Read back from the bone, so both sides work from the same floats.
        gReference.inverseBind[b] = glm::make_mat4(gBones[b]->GetInverseBindMatrix().m);
        gReference.bind[b] = glm::make_mat4(gBones[b]->GetBindMatrix().m);
    }
    for (int i = 0; i < VERTICES; ++i) {
        gSkin->AddSourceVertex(3.2f * Unit(random), Unit(random), Unit(random));
        // The constant z keeps the vector from having zero length before it is normalised.
        const glm::vec3 normal = glm::normalize(glm::vec3(Unit(random), Unit(random), 1.5f));
        gSkin->SetSourceNormal(i, cVector(normal.x, normal.y, normal.z));
        // Spreads the vertices evenly along the chain: vertex 0 starts at bone 0, vertex 1000 at
        // bone 16. Vertex 1999 starts at 31, and the modulo below wraps its other three to bones
        // 0, 1 and 2.
        const int first = i * BONES / VERTICES;
        const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
        for (int k = 0; k < 4; ++k) {
            gSkin->AddWeight(i, (first + k) % BONES, weights[k]);
        }
        const cSkinSourceVertex& s = gSkin->GetSourceVertex(i);
        PlainVertex v;
        v.position = glm::vec3(s.position[0], s.position[1], s.position[2]);
        v.normal = glm::vec3(s.normal[0], s.normal[1], s.normal[2]);
        for (int k = 0; k < 4; ++k) {
            v.influences[k] = {s.influences[k].deformer, s.influences[k].weight};
        }
        gReference.source.push_back(v);
    }
    gSkin->EnableSkinning();
    // Deform writes by index and never grows this, so no allocation falls inside the timed loop.
    gReference.out.resize(VERTICES);
}

bool CheckAgreement() {
    gSkin->Deform();
    gReference.Deform();
    if (gSkin->GetVertexCount() != VERTICES) {
        return false;
    }
    float largest = 0.0f;
    for (int i = 0; i < VERTICES; ++i) {
        Vertex36 v;
        std::memcpy(&v, gSkin->GetVertexData() + static_cast<size_t>(i) * 36, 36);
        const Vertex36& r = gReference.out[i];
        // Colour and u, v are left out because the reference never sets them.
        const float d[6] = {v.x - r.x, v.y - r.y, v.z - r.z, v.nx - r.nx, v.ny - r.ny, v.nz - r.nz};
        for (float e : d) {
            largest = std::fmax(largest, std::fabs(e));
        }
    }
    std::printf("largest difference %.3g\n", static_cast<double>(largest));
    return largest <= 1e-5f;
}

void BM_SkinDeform(benchmark::State& state) {
    for (auto _ : state) {
        gSkin->Deform();
        benchmark::DoNotOptimize(gSkin->GetVertexData());
        benchmark::ClobberMemory();
    }
}
// The function's name is the key main passes to PrintRatio; after a rename on one side only, no
// ratio would be printed.
BENCHMARK(BM_SkinDeform);

void BM_GlmLoop(benchmark::State& state) {
    for (auto _ : state) {
        gReference.Deform();
        // The compiler can see the whole glm loop, so without these two calls it could drop writes
        // that nothing reads.
        benchmark::DoNotOptimize(gReference.out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GlmLoop);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 7);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // On the stack: the engine's objects come from its own heap only through NEW.
    cSkin skin;
    cBone bones[BONES];
    // The globals point at main's locals, which outlive both Setup and the benchmark runs.
    gSkin = &skin;
    for (int b = 0; b < BONES; ++b) {
        gBones[b] = &bones[b];
    }
    Setup();
    if (!CheckAgreement()) {
        std::printf("the skin and the glm loop disagree: no timing\n");
        return 1;
    }
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    // Below 1 the skin is faster: 12 us against 15 us prints 0.800 and meets the goal.
    times.PrintRatio("per deform: cSkin / glm loop", "BM_SkinDeform", "BM_GlmLoop", 1.0);
    benchmark::Shutdown();
    return 0;
}
