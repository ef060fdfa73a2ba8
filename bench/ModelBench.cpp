// Model loading: a generated model of 20,000 vertices and 40,000 triangles (normals, uvs, colours,
// two clusters) read as its text and as its cache, each from opening the file to the end of its
// reader into a fresh object, with the files in the page cache. Peers: the cache read against the
// text parse (goal: 50 times faster or more), and the text parse against tinyobjloader's default
// parse of an OBJ file with the same counts (v, vt, vn, f v/vt/vn; goal: at most 1.5 times its
// time). Whole LoadModel calls are printed too. Every benchmark puts the files it reads in place
// before it runs (a load from the text deletes the text), and a ratio is printed only when every
// text parse read the whole model. An animation text of 80,000 keys in time order is read against
// the cache read of the same keys.
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunTimes.h"
#include "base/cArray.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "scene/cAnimatedObject.h"
#include "scene/cAnimationCache.h"
#include "scene/cAnimationText.h"
#include "scene/cAnimationTrack.h"
#include "scene/cBone.h"
#include "scene/cModelCache.h"
#include "scene/cModelText.h"
#include "scene/cSkin.h"

namespace {

constexpr int COLUMNS = 100;
constexpr int ROWS = 200;
constexpr int VERTICES = COLUMNS * ROWS;  // 20,000
// 99 * 199 = 19,701 quads, which give 39,402 triangles. The remaining 598 of the 40,000 come from
// going over the first 299 quads a second time.
constexpr int QUADS = (COLUMNS - 1) * (ROWS - 1);
constexpr int TRIANGLES = 40000;
constexpr int KEYS = 80000;  // frames of the animation, each a position and a rotation line

// Paths as gFileSystem->Open takes them here. Prepare and main put "Data/" in front when they
// write or remove the same files directly.
const char* const TEXT = "Models/bench/grid.o3dt";
const char* const CACHE = "Models/bench/grid.o3d";
// tinyobjloader opens this file itself, so the path carries "Data/" and is relative to the working
// folder that main sets.
const std::string OBJ = "Data/Models/bench/grid.obj";

// The triangle t of the grid: two a quad, the quads in turn (a few twice, to reach the count).
void Triangle(int t, int v[3]) {
    // The remainder wraps t past the last quad: t = 39,402 gives q = 19,701 % 19,701 = 0, the same
    // triangle as t = 0.
    const int q = (t / 2) % QUADS;
    // The quad's upper left vertex. A row has 99 quads but 100 vertices, so the last column never
    // starts a quad: q = 98 gives a = 98, and q = 99 gives a = 100, the start of the next row.
    const int a = (q / (COLUMNS - 1)) * COLUMNS + q % (COLUMNS - 1);
    if (t % 2 == 0) {
        // The two halves share the diagonal from a + 1 to a + COLUMNS and turn the same way. Quad
        // 0 gives 0, 100, 1 and then 1, 100, 101.
        v[0] = a, v[1] = a + COLUMNS, v[2] = a + 1;
    } else {
        v[0] = a + 1, v[1] = a + COLUMNS, v[2] = a + COLUMNS + 1;
    }
}

// A rippled sheet: position, normal and uv of vertex i.
void Vertex(int i, float p[3], float n[3], float uv[2]) {
    const float x = float(i % COLUMNS) * 0.1f;
    // The integer division picks the row and the remainder above picks the column. Vertex 250 is
    // column 50 of row 2, so x = 5.0, z = 0.2 and uv = (0.5, 0.01).
    const float z = float(i / COLUMNS) * 0.1f;
    p[0] = x;
    // A repeating height below 0.05 that depends on i alone, so every pass over the vertices gets
    // the same values. For i = 5, 35 % 13 = 9 gives about 0.035.
    p[1] = 0.05f * float((i * 7) % 13) / 13.0f;
    p[2] = z;
    // The normals vary with i and are only roughly of unit length; what the comparison needs is
    // that they are the same in every text.
    n[0] = 0.0123f * float(i % 17);
    n[1] = 0.99f;
    n[2] = -0.0071f * float(i % 11);
    uv[0] = x / 10.0f;
    uv[1] = z / 20.0f;
}

// Writes one section after another, calling Vertex again in each instead of storing the grid. The
// sections match by position: line i of the normals, colours and uvs belongs to vertex i.
std::string ModelText() {
    std::string text;
    char line[160];
    // The snprintf in the argument fills line before the body appends it. It returns the full
    // length even when it has to cut the text, so every line must stay below 160 characters.
    auto add = [&](int length) {
        text.append(line, size_t(length));
        text += "\r\n";
    };
    text += "*MESH Grid\r\n*PARENT Scene_Root\r\n";
    float p[3], n[3], uv[2];
    add(std::snprintf(line, sizeof line, "*VERTICES %d", VERTICES));
    for (int i = 0; i < VERTICES; ++i) {
        Vertex(i, p, n, uv);
        add(std::snprintf(line, sizeof line, "%.6f %.6f %.6f", p[0], p[1], p[2]));
    }
    add(std::snprintf(line, sizeof line, "*NORMALS"));
    for (int i = 0; i < VERTICES; ++i) {
        Vertex(i, p, n, uv);
        add(std::snprintf(line, sizeof line, "%.6f %.6f %.6f", n[0], n[1], n[2]));
    }
    add(std::snprintf(line, sizeof line, "*VERTEXCOLORS"));
    for (int i = 0; i < VERTICES; ++i) {
        // Red and green wrap at 256 and blue is fixed: i = 1000 gives "232 77 200 255".
        add(std::snprintf(line, sizeof line, "%d %d %d 255", i % 256, (i / 3) % 256, 200));
    }
    add(std::snprintf(line, sizeof line, "*UVS"));
    for (int i = 0; i < VERTICES; ++i) {
        Vertex(i, p, n, uv);
        add(std::snprintf(line, sizeof line, "%.6f %.6f", uv[0], uv[1]));
    }
    add(std::snprintf(line, sizeof line, "*INDICES %d", TRIANGLES));
    int v[3];
    for (int t = 0; t < TRIANGLES; ++t) {
        Triangle(t, v);
        add(std::snprintf(line, sizeof line, "%d %d %d", v[0], v[1], v[2]));
    }
    for (int c = 0; c < 2; ++c) {
        add(std::snprintf(line, sizeof line, "*CLUSTER %s", c == 0 ? "Near" : "Far"));
        // Cluster 0 takes triangles 0 to 19,999 and cluster 1 takes 20,000 to 39,999, so each
        // triangle is in exactly one cluster. Whole counts on both groups together holding every
        // index.
        for (int t = c * TRIANGLES / 2; t < (c + 1) * TRIANGLES / 2; ++t) {
            add(std::snprintf(line, sizeof line, "%d", t));
        }
    }
    return text;
}

// Uses the same Vertex and Triangle functions and the same six decimals as ModelText, so both
// parsers face the same numbers and differ only in the format around them.
std::string ObjText() {
    std::string text;
    char line[160];
    float p[3], n[3], uv[2];
    for (int i = 0; i < VERTICES; ++i) {
        Vertex(i, p, n, uv);
        // The order in which the two arguments are evaluated does not matter: line is passed as a
        // pointer, and snprintf has filled the buffer by the time append reads it.
        text.append(line, size_t(std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", p[0], p[1], p[2])));
    }
    for (int i = 0; i < VERTICES; ++i) {
        Vertex(i, p, n, uv);
        text.append(line, size_t(std::snprintf(line, sizeof line, "vt %.6f %.6f\n", uv[0], uv[1])));
    }
    for (int i = 0; i < VERTICES; ++i) {
        Vertex(i, p, n, uv);
        text.append(line, size_t(std::snprintf(line, sizeof line, "vn %.6f %.6f %.6f\n", n[0], n[1], n[2])));
    }
    int v[3];
    for (int t = 0; t < TRIANGLES; ++t) {
        // Starts a group at t = 0 and at t = 20,000, the same split as the two clusters of the
        // model text.
        if (t % (TRIANGLES / 2) == 0) {
            text += t == 0 ? "g Near\n" : "g Far\n";
        }
        Triangle(t, v);
        // OBJ indices start at 1, hence the + 1. One index serves position, uv and normal alike:
        // triangle 0 becomes "f 1/1/1 101/101/101 2/2/2".
        text.append(line, size_t(std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", v[0] + 1,
                                               v[0] + 1, v[0] + 1, v[1] + 1, v[1] + 1, v[1] + 1, v[2] + 1,
                                               v[2] + 1, v[2] + 1)));
    }
    return text;
}

std::string AnimationText() {
    std::string text = "*BONE Bone\r\n";
    char line[96];
    // Both lines of a frame carry the same frame number and must end up in one key, since the
    // checks expect KEYS keys and not twice as many. Frame 725 has position 7.250 and angle 725 %
    // 360 = 5.
    for (int frame = 0; frame < KEYS; ++frame) {
        text.append(line, size_t(std::snprintf(line, sizeof line, "*LOCALPOS %d %.3f 0 1\r\n", frame,
                                               frame * 0.01f)));
        text.append(line,
                    size_t(std::snprintf(line, sizeof line, "*LOCALROT %d 0 %d 0\r\n", frame, frame % 360)));
    }
    return text;
}

std::string gModelText;
// The cache file's bytes, filled by CheckAgreement and written to disk by Prepare, so the check
// has to run before any benchmark that reads the cache.
std::string gCache;
std::string gAnimationText;
// Created in main, filled by CheckAgreement, read by BM_AnimationCache and freed at the end of
// main.
cArray<uint8_t>* gAnimationCache = nullptr;
bool gPartialParse = false;  // a text parse that did not read the whole model

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // before a benchmark opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Puts the files a benchmark reads in place and removes the others: the text and the cache, each
// present or not.
void Prepare(bool text, bool cache) {
    const std::string textPath = std::string("Data/") + TEXT;
    const std::string cachePath = std::string("Data/") + CACHE;
    // With an error code, remove does not throw, so a file that cannot be removed does not end the
    // run here.
    std::error_code ignored;
    if (text) {
        WriteFile(textPath, gModelText);
    } else {
        std::filesystem::remove(textPath, ignored);
    }
    if (cache) {
        WriteFile(cachePath, gCache);
    } else {
        std::filesystem::remove(cachePath, ignored);
    }
}

// Whether the object holds the whole grid.
bool Whole(cAnimatedObject& object) {
    // The node count is tested first, so GetNode(0) is asked for only when there is exactly one
    // node.
    cSkin* skin = object.GetNodeCount() == 1 ? cAnimatedObject::GetSkin(object.GetNode(0)) : nullptr;
    // The group count is tested before groups 0 and 1 are read. Together they must hold 3 * 40,000
    // = 120,000 indices.
    return skin && skin->GetVertexCount() == VERTICES && skin->GetGroupCount() == 2 &&
           skin->GetIndexCount(0) + skin->GetIndexCount(1) == 3 * TRIANGLES;
}

void BM_TextRead(benchmark::State& state) {
    Prepare(true, false);
    for (auto _ : state) {
        cAnimatedObject* object = NEW cAnimatedObject();
        cFS_File* file = gFileSystem->Open(TEXT);
        cModelText::Read(*object, file->GetData(), file->GetSize());
        gFileSystem->Close(file);
        // The clock stops once the file is closed. Checking and deleting the object are not part
        // of the read.
        state.PauseTiming();
        if (!Whole(*object)) {
            // The flag outlives this benchmark: main then leaves out both ratios that use the text
            // parse and returns 1.
            gPartialParse = true;
            state.SkipWithError("the text parse did not read the whole model");
        }
        delete object;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextRead)->Unit(benchmark::kMillisecond);

void BM_CacheRead(benchmark::State& state) {
    // One call serves all iterations, since reading the cache leaves its file in place.
    Prepare(false, true);
    for (auto _ : state) {
        cAnimatedObject* object = NEW cAnimatedObject();
        cFS_File* file = gFileSystem->Open(CACHE);
        cModelCache::Read(*object, file->GetData(), file->GetSize(), "bench/grid");
        gFileSystem->Close(file);
        state.PauseTiming();
        delete object;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CacheRead)->Unit(benchmark::kMillisecond);

void BM_ObjParse(benchmark::State& state) {
    // No Prepare is needed: main writes the OBJ file once, and Prepare touches only the text and
    // the cache.
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, OBJ.c_str());
        // Makes the parsed vertices count as used, so the compiler cannot drop work whose result
        // nobody reads.
        benchmark::DoNotOptimize(attrib.vertices.data());
        state.PauseTiming();
        // Frees the bulk of the parsed data with the clock stopped, to match the engine's
        // benchmarks, which delete their object untimed.
        attrib = tinyobj::attrib_t();
        shapes.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ObjParse)->Unit(benchmark::kMillisecond);

// Whole loads with the finish: from the cache, and from the text (converted; rewritten untimed).
void BM_LoadModelCache(benchmark::State& state) {
    Prepare(false, true);
    for (auto _ : state) {
        cAnimatedObject* object = NEW cAnimatedObject();
        object->LoadModel(1.0f, 0xFFFFFFFFu, "bench/grid");
        state.PauseTiming();
        delete object;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadModelCache)->Unit(benchmark::kMillisecond);

void BM_LoadModelText(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Has to be repeated for every iteration: the load before it deleted the text. Removing
        // the cache as well makes sure that the load starts from the text.
        Prepare(true, false);
        state.ResumeTiming();
        cAnimatedObject* object = NEW cAnimatedObject();
        object->LoadModel(1.0f, 0xFFFFFFFFu, "bench/grid");
        state.PauseTiming();
        delete object;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadModelText)->Unit(benchmark::kMillisecond);

// The keys of a long animation onto one bone: from its text, and from its cache.
cAnimatedObject* OneBone() {
    static const char BONE[] = "*BONE Bone\r\n*PARENT Scene_Root\r\n";
    cAnimatedObject* object = NEW cAnimatedObject();
    // The - 1 leaves out the string's closing zero byte, which is not part of the text. The caller
    // owns the returned object and deletes it.
    cModelText::Read(*object, reinterpret_cast<const uint8_t*>(BONE), int(sizeof BONE - 1));
    return object;
}

void BM_AnimationText(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A new bone for each iteration, made untimed, so that the keys always go onto an empty
        // track and the count below comes from this read alone.
        cAnimatedObject* object = OneBone();
        state.ResumeTiming();
        // Reads from memory, as BM_AnimationCache does, so this pair compares the readers without
        // opening a file.
        cAnimationText::Read(*object, 0, true, reinterpret_cast<const uint8_t*>(gAnimationText.data()),
                             int(gAnimationText.size()));
        state.PauseTiming();
        if (object->GetNode(0)->GetTrack(0)->GetKeyCount() != KEYS) {
            state.SkipWithError("the animation text did not give every key");
        }
        delete object;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnimationText)->Unit(benchmark::kMillisecond);

void BM_AnimationCache(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        cAnimatedObject* object = OneBone();
        state.ResumeTiming();
        cAnimationCache::Read(*object, 0, true, gAnimationCache->GetData(), gAnimationCache->GetCount());
        state.PauseTiming();
        delete object;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnimationCache)->Unit(benchmark::kMillisecond);

// The text's and the cache's model agree, and the OBJ holds the same counts.
bool CheckAgreement() {
    cAnimatedObject fromText;
    cFS_File* file = gFileSystem->Open(TEXT);
    cModelText::Read(fromText, file->GetData(), file->GetSize());
    gFileSystem->Close(file);
    cArray<uint8_t> bytes;
    cModelCache::Write(fromText, bytes);
    // Besides checking, this keeps the bytes for Prepare. They are copied, so freeing the array
    // below does not affect them.
    gCache.assign(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetCount()));
    cAnimatedObject fromCache;
    const bool read = cModelCache::Read(fromCache, bytes.GetData(), bytes.GetCount(), "bench/grid");
    bytes.Free();
    cSkin* a = cAnimatedObject::GetSkin(fromText.GetNode(0));
    // A failed read leaves b null, which the condition below turns into a disagreement.
    cSkin* b = read ? cAnimatedObject::GetSkin(fromCache.GetNode(0)) : nullptr;
    // The order matters: the pointers and both vertex counts are tested before memcmp reads 20,000
    // * 36 = 720,000 bytes from each side. The vertices must agree bit for bit, not just within a
    // tolerance.
    if (!Whole(fromText) || !a || !b || a->GetVertexCount() != VERTICES || b->GetVertexCount() != VERTICES ||
        a->GetGroupCount() != 2 || b->GetGroupCount() != 2 ||
        a->GetIndexCount(0) + a->GetIndexCount(1) != 3 * TRIANGLES ||
        std::memcmp(a->GetVertexData(), b->GetVertexData(), size_t(VERTICES) * 36) != 0) {
        return false;
    }
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, OBJ.c_str())) {
        return false;
    }
    // num_face_vertices has one entry per face, and the two groups may arrive as separate shapes,
    // so the faces are added up over all of them.
    size_t faces = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        faces += shape.mesh.num_face_vertices.size();
    }
    // tinyobjloader keeps flat arrays of numbers: 60,000 each for positions and normals and 40,000
    // for uvs.
    if (attrib.vertices.size() != size_t(3 * VERTICES) || attrib.normals.size() != size_t(3 * VERTICES) ||
        attrib.texcoords.size() != size_t(2 * VERTICES) || faces != size_t(TRIANGLES)) {
        return false;
    }
    // The animation's text and its cache give the same keys.
    cAnimatedObject* textKeys = OneBone();
    cAnimationText::Read(*textKeys, 0, true, reinterpret_cast<const uint8_t*>(gAnimationText.data()),
                         int(gAnimationText.size()));
    // Fills the global array that BM_AnimationCache reads later, so the timed cache holds exactly
    // the keys that are compared here.
    cAnimationCache::Write(*textKeys, 0, *gAnimationCache);
    cAnimatedObject* cacheKeys = OneBone();
    const bool keysRead =
        cAnimationCache::Read(*cacheKeys, 0, true, gAnimationCache->GetData(), gAnimationCache->GetCount());
    const cAnimationTrack* x = textKeys->GetNode(0)->GetTrack(0);
    const cAnimationTrack* y = cacheKeys->GetNode(0)->GetTrack(0);
    // Both key counts are tested before the comparison, which reads all 80,000 keys as one block
    // starting at key 0.
    const bool same = keysRead && x->GetKeyCount() == KEYS && y->GetKeyCount() == KEYS &&
                      std::memcmp(&x->GetKey(0), &y->GetKey(0), sizeof(cAnimationKey) * KEYS) == 0;
    delete textKeys;
    delete cacheKeys;
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    // Five repetitions of each benchmark by default. The vector has to outlive Initialize, which
    // works on its pointers.
    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillimet-modelbench";
    // Clears what an interrupted run may have left, so no old text or cache is picked up.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Every "Data/" path here is relative, so the working folder must be set before the first file
    // is written or opened.
    std::filesystem::current_path(folder);
    cConsole* console = NEW cConsole();
    console->Init();
    cConsole::SetConsole(console);
    cFileSystem* fileSystem = NEW cFileSystem();
    gModelText = ModelText();
    gAnimationText = AnimationText();
    gAnimationCache = NEW cArray<uint8_t>();
    // CheckAgreement opens the text and the OBJ from disk, so both must be there first. The cache
    // file is not needed yet, because the check builds it in memory.
    WriteFile(std::string("Data/") + TEXT, gModelText);
    WriteFile(OBJ, ObjText());
    int result = 0;
    // Also produces both caches, so it cannot be skipped even when only the timings are wanted.
    if (!CheckAgreement()) {
        std::printf("the text, the cache and the OBJ disagree: no timing\n");
        result = 1;
    } else {
        RunTimes times;
        benchmark::RunSpecifiedBenchmarks(&times);
        if (gPartialParse) {
            std::printf("a text parse did not read the whole model: no ratios against it\n");
            result = 1;
        } else {
            // The goal is the largest ratio wanted: 1 / 50 = 0.02, which a cache read of 1 ms
            // against a text parse of 50 ms would just meet.
            times.PrintRatio("cache read / text parse", "BM_CacheRead", "BM_TextRead", 1.0 / 50.0);
            times.PrintRatio("text parse / tinyobjloader OBJ parse", "BM_TextRead", "BM_ObjParse", 1.5);
        }
        times.PrintRatio("80,000 keys: text / cache", "BM_AnimationText", "BM_AnimationCache", 0.0);
        // A benchmark without a recorded time, for instance one left out by a filter on the
        // command line, is printed as 0.
        auto ms = [&](const char* name) { return times.Has(name) ? times.Seconds(name) * 1e3 : 0.0; };
        std::printf(
            "text parse %.2f ms, cache read %.3f ms, OBJ parse %.2f ms; whole LoadModel: from the cache "
            "%.2f ms, from the text (converting) %.2f ms\n",
            ms("BM_TextRead"), ms("BM_CacheRead"), ms("BM_ObjParse"), ms("BM_LoadModelCache"),
            ms("BM_LoadModelText"));
        std::printf("80,000 keys: from the text %.2f ms, from the cache %.3f ms\n", ms("BM_AnimationText"),
                    ms("BM_AnimationCache"));
    }
    gAnimationCache->Free();
    delete gAnimationCache;
    // Taken down in the reverse order of the set-up: the file system goes first, and the console
    // is unset before it is deleted.
    delete fileSystem;
    cConsole::SetConsole(nullptr);
    delete console;
    // Steps out of the folder before removing it, since some systems refuse to delete the working
    // folder.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    // 1 after a disagreement or a partial text parse; a ratio that misses its goal does not change
    // the result.
    return result;
}
