// HeapBench: the tracked heap's pools against the system heap (malloc/realloc/free) on two mixes.
// The churn of strings and arrays: text of 1 to 200 characters in buffers of max(41, n + 1) bytes
// that change length, arrays of pointers growing 16 elements at a time, a few thousand live at once,
// replaced in a fixed-seed random order. The plain mix: blocks of 16 to 4096 bytes (log-uniform), about
// half the calls frees, some 4000 live blocks, the first and last bytes of every block written. Both
// heaps run the same sequences on 1, 2 and 4 threads at once (each thread its own objects, all on one
// tracked heap or all on the system heap), and the ratios tracked / system of the wall times are
// printed at the end. Without arguments each benchmark runs five times, interleaved, and the medians
// are compared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RunTimes.h"
#include "base/cMemoryManager.h"

namespace {

constexpr int SLOTS = 4096;          // objects alive at most, per thread
constexpr int SEQUENCE = 1 << 16;    // random draws, replayed in a circle
constexpr int BATCH = 1024;          // operations per benchmark iteration
constexpr int MAX_TEXT = 200;        // characters
constexpr int MIN_TEXT_BUFFER = 41;  // bytes
constexpr int ARRAY_STEP = 16;       // elements per growth
constexpr int MAX_ARRAY_STEPS = 16;  // an array is dropped after 256 elements
constexpr int ELEMENT_SIZE = 8;      // bytes: arrays of pointers
constexpr int PLAIN_SLOTS = 8000;    // plain mix: about half of them hold a block at a time
constexpr int MAX_THREADS = 4;

cMemoryManager* gBenchHeap = nullptr;  // fresh for every run, shared by its threads

cMemoryManager& BenchHeap() {
    return *gBenchHeap;
}

void CreateHeap(const benchmark::State&) {
    gBenchHeap = new cMemoryManager();
}

void DestroyHeap(const benchmark::State&) {
    delete gBenchHeap;
    gBenchHeap = nullptr;
}

struct TrackedHeap {
    static void* Allocate(size_t size, const char* file, int line) {
        return BenchHeap().Allocate(size, file, line);
    }
    static void* Reallocate(void* pointer, size_t size, const char* file, int line) {
        return BenchHeap().Reallocate(pointer, size, file, line);
    }
    static void Free(void* pointer) { BenchHeap().Free(pointer); }
};

struct SystemHeap {
    static void* Allocate(size_t size, const char*, int) {
        void* memory = std::malloc(size);
        if (!memory) {
            std::abort();
        }
        return memory;
    }
    static void* Reallocate(void* pointer, size_t size, const char*, int) {
        void* memory = std::realloc(pointer, size);
        if (!memory) {
            std::abort();
        }
        return memory;
    }
    static void Free(void* pointer) { std::free(pointer); }
};

struct Object {
    char* data = nullptr;
    bool isText = false;
    int32_t length = 0;  // characters of a text, growth steps of an array
};

std::vector<uint32_t> Draws(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> draws(SEQUENCE);
    for (uint32_t& draw : draws) {
        draw = random();
    }
    return draws;
}

// Each thread replays its own fixed sequence.
const std::vector<uint32_t>& Sequence(int thread) {
    static const std::vector<uint32_t> sequences[MAX_THREADS] = {Draws(20240611u), Draws(977u), Draws(31337u),
                                                                 Draws(4242u)};
    return sequences[thread % MAX_THREADS];
}

// The plain mix's draws: a slot, and for an empty slot the size of its new block, log-uniform
// over 16 .. 4096 bytes.
struct PlainDraw {
    int32_t slot;
    int32_t size;
};

std::vector<PlainDraw> PlainDraws(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> slot(0, PLAIN_SLOTS - 1);
    std::uniform_real_distribution<double> exponent(4.0, 12.0);
    std::vector<PlainDraw> draws(SEQUENCE);
    for (PlainDraw& draw : draws) {
        draw.slot = slot(random);
        draw.size = static_cast<int32_t>(std::exp2(exponent(random)));
    }
    return draws;
}

const std::vector<PlainDraw>& PlainSequence(int thread) {
    static const std::vector<PlainDraw> sequences[MAX_THREADS] = {PlainDraws(1000u), PlainDraws(1001u),
                                                                  PlainDraws(1002u), PlainDraws(1003u)};
    return sequences[thread % MAX_THREADS];
}

size_t TextBuffer(int length) {
    return static_cast<size_t>(length + 1 > MIN_TEXT_BUFFER ? length + 1 : MIN_TEXT_BUFFER);
}

// One step of the churn on the object a draw picks: an empty slot gets a new text or array; a live
// one is destroyed (a third of the time) or changes: a text takes a new length, an array grows.
template <class Heap>
void Step(Object* objects, uint32_t draw) {
    Object& object = objects[draw % SLOTS];
    const uint32_t choice = draw / SLOTS;
    if (!object.data) {
        object.isText = choice & 1;
        if (object.isText) {
            object.length = 1 + static_cast<int>((choice >> 1) % MAX_TEXT);
            object.data =
                static_cast<char*>(Heap::Reallocate(nullptr, TextBuffer(object.length), "base/cString", 100));
            object.data[0] = 'a';
            object.data[object.length] = 0;
        } else {
            object.length = 1;
            object.data =
                static_cast<char*>(Heap::Reallocate(nullptr, ARRAY_STEP * ELEMENT_SIZE, "base/cArray", 257));
            object.data[0] = 1;
        }
        return;
    }
    if (choice % 3 == 0 || (!object.isText && object.length == MAX_ARRAY_STEPS)) {
        Heap::Free(object.data);
        object.data = nullptr;
        return;
    }
    if (object.isText) {
        object.length = 1 + static_cast<int>((choice >> 2) % MAX_TEXT);
        object.data =
            static_cast<char*>(Heap::Reallocate(object.data, TextBuffer(object.length), "base/cString", 100));
        object.data[object.length] = 0;
    } else {
        ++object.length;
        const size_t bytes = static_cast<size_t>(object.length * ARRAY_STEP * ELEMENT_SIZE);
        object.data = static_cast<char*>(Heap::Reallocate(object.data, bytes, "base/cArray", 257));
        object.data[bytes - ELEMENT_SIZE] = 1;
    }
}

// Replays a thread's draws over its slots: once through to reach the steady state, then timed in
// batches, going round the sequence.
template <class Slot, class Draw, class StepFunction>
void Replay(benchmark::State& state, const std::vector<Draw>& draws, std::vector<Slot>& slots,
            StepFunction step) {
    int next = 0;
    for (int i = 0; i < SEQUENCE; ++i) {
        step(slots.data(), draws[i]);
    }
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            step(slots.data(), draws[next]);
            next = (next + 1) & (SEQUENCE - 1);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

template <class Heap>
void Churn(benchmark::State& state) {
    std::vector<Object> objects(SLOTS);
    Replay(state, Sequence(state.thread_index()), objects, Step<Heap>);
    for (Object& object : objects) {
        Heap::Free(object.data);
    }
}

// One step of the plain mix: a slot that holds a block frees it, an empty one gets a new block
// whose first and last bytes are written.
template <class Heap>
void PlainStep(char** blocks, const PlainDraw& draw) {
    char*& block = blocks[draw.slot];
    if (block) {
        Heap::Free(block);
        block = nullptr;
        return;
    }
    block = static_cast<char*>(Heap::Allocate(static_cast<size_t>(draw.size), "bench/Plain", 1));
    block[0] = 1;
    block[draw.size - 1] = 2;
}

template <class Heap>
void Plain(benchmark::State& state) {
    std::vector<char*> blocks(PLAIN_SLOTS, nullptr);
    Replay(state, PlainSequence(state.thread_index()), blocks, PlainStep<Heap>);
    for (char* block : blocks) {
        Heap::Free(block);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The program always runs a second thread, and the system heap takes its locks from the first
    // thread on: start one, so every run measures the system heap in that mode.
    std::thread([] {}).join();
    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 5);
    int count = static_cast<int>(args.size());
    // Each run of the tracked heap gets a fresh heap, shared by its threads.
    const auto add = [](const char* name, void (*run)(benchmark::State&), bool tracked, int threads) {
        benchmark::internal::Benchmark* added = benchmark::RegisterBenchmark(name, run);
        if (tracked) {
            added->Setup(CreateHeap)->Teardown(DestroyHeap);
        }
        added->Threads(threads)->UseRealTime();
    };
    for (int threads : {1, 2, MAX_THREADS}) {
        add("plain/tracked", Plain<TrackedHeap>, true, threads);
        add("plain/glibc", Plain<SystemHeap>, false, threads);
        add("churn/tracked", Churn<TrackedHeap>, true, threads);
        add("churn/glibc", Churn<SystemHeap>, false, threads);
    }
    benchmark::Initialize(&count, args.data());
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    std::printf("\n");
    for (const char* mix : {"plain", "churn"}) {
        for (const auto& [threads, goal] :
             {std::pair{1, 0.7}, std::pair{2, 1.0}, std::pair{MAX_THREADS, 0.0}}) {
            const std::string count = "/threads:" + std::to_string(threads);
            times.PrintRatio(std::string(mix) + " " + std::to_string(threads) + " thread(s): tracked / glibc",
                             std::string(mix) + "/tracked" + count, std::string(mix) + "/glibc" + count,
                             goal);
        }
    }
    benchmark::Shutdown();
    return 0;
}
