// Live pictures of N = 1, 4, 16 and 64 1080p25 H.264 streams at 4 Mbit/s (made by the ffmpeg tool) through
// the whole live path: simulated recorders of 16 cameras, the live client, the control's media threads,
// decoding and drawing onto the tiles of a 64-tile 1920 x 1080 screen. Beside it, a plain libavcodec decode
// of the same units from memory, one thread per stream. Each repetition of each side runs in a fresh
// process (so its memory is its own), the repetitions of both sides interleaved at random; the ratio is of
// the medians: plain decode's processor time per picture over ours (target 0.9).
//
//   live_bench [--benchmark_repetitions=N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "LiveRoad.h"
#include "bench/support/MedianRates.h"

namespace {
constexpr int kMeasuredMs = 10000;
constexpr int kCounts[] = {1, 4, 16, 64};

const char* program = "live_bench";

void measured(benchmark::State& state, liveroad::Side side, int streams) {
    for (auto _ : state) {
        liveroad::Run run;
        run.side = side;
        run.streams = streams;
        run.measuredMs = kMeasuredMs;
        const liveroad::Figures figures = liveroad::measure(program, run);
        if (!figures.ok) {
            state.SkipWithError("the measurement failed");
            return;
        }
        state.SetIterationTime(figures.cpuSeconds);
        state.counters["cpu_ms_per_picture"] = figures.cpuPerPicture() * 1000;
        state.counters["lost"] = figures.expected - figures.pictures;
        state.counters["rss_MB"] = figures.megabytes;
        state.counters["MB_per_stream"] = figures.megabytes / streams;
    }
}

std::string load() {
    std::ifstream average("/proc/loadavg");
    std::string one, five, fifteen;
    average >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}
} // namespace

int main(int argc, char** argv) {
    if (liveroad::runChild(argc, argv)) return 0;
    program = argv[0];
    for (const int streams : kCounts) {
        for (const auto& [name, side] : {std::pair{"live", liveroad::Side::Live}, std::pair{"plain", liveroad::Side::Plain}}) {
            const liveroad::Side chosen = side;
            benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(streams)).c_str(),
                                         [=](benchmark::State& s) { measured(s, chosen, streams); })
                ->Iterations(1)
                ->Repetitions(3)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
        }
    }
    benchsupport::initializeInterleaved(argc, argv);
    benchsupport::MedianCounterReporter reporter({"cpu_ms_per_picture", "lost", "rss_MB", "MB_per_stream"});
    const std::string before = load();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string after = load();
    for (const int streams : kCounts) {
        const std::string n = std::to_string(streams);
        const auto ours = reporter.medians["live/" + n];
        const auto plain = reporter.medians["plain/" + n];
        if (ours.empty() || plain.empty()) continue;
        const double ourCpu = ours.at("cpu_ms_per_picture");
        const double plainCpu = plain.at("cpu_ms_per_picture");
        std::printf("N=%2d medians: live %.2f ms cpu/picture, %.0f of %d pictures lost, %.0f MB (%.1f MB/stream); "
                    "plain decode %.2f ms cpu/picture, %.0f MB (%.1f MB/stream); ratio %.3f (target 0.9)\n",
                    streams, ourCpu, ours.at("lost"), streams * liveroad::kRate * kMeasuredMs / 1000,
                    ours.at("rss_MB"), ours.at("MB_per_stream"), plainCpu, plain.at("rss_MB"),
                    plain.at("MB_per_stream"), ourCpu > 0 ? plainCpu / ourCpu : 0.0);
    }
    std::printf("load average before %s, after %s\n", before.c_str(), after.c_str());
    return 0;
}
