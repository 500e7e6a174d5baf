#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// Prints as the console does and remembers each benchmark's median rate (bytes or items per second).
class MedianRateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            for (const char* counter : {"bytes_per_second", "items_per_second"}) {
                const auto found = run.counters.find(counter);
                if (found != run.counters.end())
                    rates[run.run_name.function_name] = found->second.value;
            }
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
