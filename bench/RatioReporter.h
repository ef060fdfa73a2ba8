// RatioReporter: forwards to the console and keeps the time per iteration of every benchmark (the
// median when repeated), so that a program prints its ratios against its peers after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
                times[run.run_name.function_name +
                      (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // "label ratio (goal <= g: met)"; without a goal (0) the ratio alone.
    void PrintRatio(const std::string& label, const std::string& ours, const std::string& peer,
                    double goal) const {
        const auto a = times.find(ours);
        const auto b = times.find(peer);
        if (a == times.end() || b == times.end() || b->second <= 0) {
            return;
        }
        const double ratio = a->second / b->second;
        if (goal > 0) {
            std::printf("%-40s %.3f  (goal <= %.2f: %s)\n", label.c_str(), ratio, goal,
                        ratio <= goal ? "met" : "not met");
        } else {
            std::printf("%-40s %.3f\n", label.c_str(), ratio);
        }
    }

private:
    std::map<std::string, double> times;
};
