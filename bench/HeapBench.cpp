// HeapBench: the tracked heap's pools against the system heap (malloc/realloc/free) on the churn of
// strings and arrays: text of 1 to 200 characters in buffers of max(41, n + 1) bytes that change
// length, arrays of pointers growing 16 elements at a time, a few thousand live at once, replaced in
// a fixed-seed random order. Both heaps run the same sequence, alone and with two threads at once
// (each thread its own objects, both on one tracked heap or both on the system heap), and the ratios
// tracked / system of the wall times are printed at the end. Without arguments each benchmark runs
// five times, interleaved, and the medians are compared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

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
    static void* Reallocate(void* pointer, size_t size, const char* file, int line) {
        return BenchHeap().Reallocate(pointer, size, file, line);
    }
    static void Free(void* pointer) { BenchHeap().Free(pointer); }
};

struct SystemHeap {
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

const std::vector<uint32_t>& Sequence(int thread) {
    static const std::vector<uint32_t> sequences[2] = {[] {
                                                           std::mt19937 random(20240611u);
                                                           std::vector<uint32_t> draws(SEQUENCE);
                                                           for (uint32_t& draw : draws) {
                                                               draw = random();
                                                           }
                                                           return draws;
                                                       }(),
                                                       [] {
                                                           std::mt19937 random(977u);
                                                           std::vector<uint32_t> draws(SEQUENCE);
                                                           for (uint32_t& draw : draws) {
                                                               draw = random();
                                                           }
                                                           return draws;
                                                       }()};
    return sequences[thread & 1];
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

template <class Heap>
void Churn(benchmark::State& state) {
    const std::vector<uint32_t>& draws = Sequence(state.thread_index());
    std::vector<Object> objects(SLOTS);
    int next = 0;
    for (int i = 0; i < SEQUENCE; ++i) {  // fill the slots before timing
        Step<Heap>(objects.data(), draws[i]);
    }
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i) {
            Step<Heap>(objects.data(), draws[next]);
            next = (next + 1) & (SEQUENCE - 1);
        }
        benchmark::ClobberMemory();
    }
    for (Object& object : objects) {
        Heap::Free(object.data);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

// Forwards to the console and keeps the time per iteration of every benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the median, which comes after the single runs, is kept.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
                times[run.run_name.function_name + "/" + std::to_string(run.threads)] =
                    run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const char* label, int threads, double goal) const {
        const auto tracked = times.find("churn/tracked/" + std::to_string(threads));
        const auto system = times.find("churn/glibc/" + std::to_string(threads));
        if (tracked == times.end() || system == times.end() || system->second <= 0) {
            return;
        }
        const double ratio = tracked->second / system->second;
        std::printf("%-32s tracked / glibc = %.3f  (goal <= %.2f: %s)\n", label, ratio, goal,
                    ratio <= goal ? "met" : "not met");
    }

private:
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // The program always runs a second thread, and the system heap takes its locks from the first
    // thread on: start one, so every run measures the system heap in that mode.
    std::thread([] {}).join();
    // The machine is shared: by default take the median of interleaved repetitions.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (argc == 1) {
        args.insert(args.end(), {repetitions, interleave, aggregates});
    }
    int count = static_cast<int>(args.size());
    benchmark::RegisterBenchmark("churn/tracked", Churn<TrackedHeap>)
        ->Setup(CreateHeap)
        ->Teardown(DestroyHeap)
        ->Threads(1)
        ->Threads(2)
        ->UseRealTime();
    benchmark::RegisterBenchmark("churn/glibc", Churn<SystemHeap>)->Threads(1)->Threads(2)->UseRealTime();
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("single-threaded:", 1, 0.7);
    reporter.PrintRatio("contended (2 threads, 1 heap):", 2, 1.0);
    benchmark::Shutdown();
    return 0;
}
