// RunTimes: a console reporter that also keeps each benchmark's seconds per iteration, so a program
// can print its ratios against its peers at the end. With repetitions the median stands for the
// benchmark, otherwise its single run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RunTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((median || (run.run_type == Run::RT_Iteration && medians.count(name) == 0)) &&
                run.iterations > 0) {
                perIteration[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
                if (median) {
                    medians[name] = true;
                }
            }
        }
    }
    bool Has(const std::string& name) const { return perIteration.count(name) != 0; }
    double Seconds(const std::string& name) const { return perIteration.at(name); }  // per iteration

private:
    std::map<std::string, bool> medians;         // names whose median has been seen
    std::map<std::string, double> perIteration;  // seconds
};
