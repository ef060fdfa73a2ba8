// RunTimes: a console reporter that also keeps each benchmark's seconds per iteration, so a program
// can print its ratios against its peers at the end. With repetitions the median stands for the
// benchmark, otherwise its single run. The seconds are wall time, or for a benchmark whose work all
// runs on its own thread, CPU time: on a shared machine other processes stretch its wall time
// but not the processor time it takes. A benchmark is found by its name, its name with its
// arguments ("quads/raw/quads:1000/one_draw:0") and, when it sets a thread count, by either of those
// with the count ("plain/tracked/threads:2").
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RunTimes : public benchmark::ConsoleReporter {
public:
    enum Clock { WALL_TIME, CPU_TIME };
    explicit RunTimes(Clock clock = WALL_TIME) : clock(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const std::string full = name + (run.run_name.threads.empty() ? "" : "/" + run.run_name.threads);
            if ((median || (run.run_type == Run::RT_Iteration && medians.count(full) == 0)) &&
                run.iterations > 0 && !run.error_occurred) {
                const double seconds =
                    (clock == CPU_TIME ? run.cpu_accumulated_time : run.real_accumulated_time) /
                    static_cast<double>(run.iterations);
                Keep(run.run_name.function_name, seconds);
                Keep(name, seconds);
                if (!run.run_name.threads.empty()) {
                    Keep(run.run_name.function_name + "/" + run.run_name.threads, seconds);
                    Keep(name + "/" + run.run_name.threads, seconds);
                }
                if (median) {
                    medians[full] = true;
                }
            }
        }
    }
    bool Has(const std::string& name) const { return perIteration.count(name) != 0; }
    double Seconds(const std::string& name) const { return perIteration.at(name); }  // per iteration

    // Prints "label ratio (goal <= g: met)" for ours / peer, the ratio alone for a goal of 0, and
    // returns the ratio; nothing and 0 when either time is missing.
    double PrintRatio(const std::string& label, const std::string& ours, const std::string& peer,
                      double goal) const {
        if (!Has(ours) || !Has(peer) || Seconds(peer) <= 0) {
            return 0.0;
        }
        const double ratio = Seconds(ours) / Seconds(peer);
        if (goal > 0) {
            std::printf("%-40s %.3f  (goal <= %.2f: %s)\n", label.c_str(), ratio, goal,
                        ratio <= goal ? "met" : "NOT met");
        } else {
            std::printf("%-40s %.3f\n", label.c_str(), ratio);
        }
        return ratio;
    }

    // The command line with the defaults for a shared machine, each unless the command line sets
    // it: the median of `repetitions` runs of every benchmark, all repetitions interleaved in random
    // order, aggregates only. The result points into argv and into static strings.
    static std::vector<char*> WithRepetitions(int argc, char** argv, int repetitions) {
        static std::string repeat;
        static char interleave[] = "--benchmark_enable_random_interleaving=true";
        static char aggregates[] = "--benchmark_report_aggregates_only=true";
        repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
        std::vector<char*> arguments(argv, argv + argc);
        const auto given = [&](const char* option) {
            for (int i = 1; i < argc; ++i) {
                if (std::string(argv[i]).rfind(option, 0) == 0) {
                    return true;
                }
            }
            return false;
        };
        if (!given("--benchmark_repetitions")) {
            arguments.push_back(repeat.data());
        }
        if (!given("--benchmark_enable_random_interleaving")) {
            arguments.push_back(interleave);
        }
        if (!given("--benchmark_report_aggregates_only")) {
            arguments.push_back(aggregates);
        }
        return arguments;
    }

private:
    void Keep(const std::string& name, double seconds) { perIteration[name] = seconds; }

    Clock clock;
    std::map<std::string, bool> medians;         // names whose median has been seen
    std::map<std::string, double> perIteration;  // seconds
};
