#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

// Prints as the console does and remembers the medians of the named counters, by benchmark.
class MedianCounterReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianCounterReporter(std::vector<std::string> counters) : _counters(std::move(counters)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            for (const std::string& counter : _counters) {
                const auto found = run.counters.find(counter);
                if (found != run.counters.end())
                    medians[run.run_name.function_name][counter] = found->second.value;
            }
        }
    }
    std::map<std::string, std::map<std::string, double>> medians;

private:
    std::vector<std::string> _counters;
};

// The same for each benchmark's median rate (bytes or items per second).
class MedianRateReporter : public MedianCounterReporter {
public:
    MedianRateReporter() : MedianCounterReporter({"bytes_per_second", "items_per_second"}) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        MedianCounterReporter::ReportRuns(runs);
        for (const auto& [name, counters] : medians) {
            for (const auto& [counter, value] : counters)
                rates[name] = value;
        }
    }
    std::map<std::string, double> rates;
};

// Initializes the library with the repetitions of our side and the reference interleaved at random.
inline void initializeInterleaved(int argc, char** argv) {
    // The library may keep the argument vector, so it lives as long as the program.
    static std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
}

} // namespace benchsupport
