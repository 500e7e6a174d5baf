// Live pictures of N = 1, 4, 16 and 64 1080p25 H.264 streams at 4 Mbit/s (made by the ffmpeg tool) through
// the whole live path: simulated recorders of 16 cameras, the live client, the control's media threads,
// decoding and drawing onto the tiles of a 64-tile 1920 x 1080 screen. Beside it two references: a plain
// libavcodec decode of the same units from memory with the road's decoder options (the loop filter left
// out, as the road does for tiles this small), one thread per stream, as fast as it goes; and the same
// decode with each picture then scaled once by libswscale into a buffer of its tile's size. A third side
// decodes and scales paced, each unit at its time as the road must: its ratio shows how much of the gap
// real-time decoding itself makes (it has no target). Each repetition of each side runs in a fresh process
// (so its memory is its own), the repetitions of all sides interleaved at random.
//
// The pictures shown are counted as they reach the control's window, over the measured window exactly;
// the live road keeps real time when it misses no more than 0.5 % of them, a plain decode when it is done
// within the seconds of pictures it decoded. While the live road keeps real time a ratio is of the
// medians of processor time per picture (the reference's over ours); once it falls behind, it is of the
// pictures got done per second of the cores each side may run on. Targets: 0.92 against plain decode,
// 0.97 against decode and scale, and no more than 100 MB of memory over plain decode, at every N; the
// program fails when one is missed.
//
//   live_bench [--benchmark_repetitions=N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "LiveRoad.h"
#include "bench/support/LoadAverage.h"
#include "bench/support/MedianRates.h"

namespace {
constexpr int kMeasuredMs = 10000;
constexpr int kCounts[] = {1, 4, 16, 64};
constexpr double kDecodeTarget = 0.92;
constexpr double kScaledTarget = 0.97;
constexpr double kMemoryTargetMB = 100;
// A failed measurement (a recorder that did not come up in time) is made again, at most this often.
constexpr int kAttempts = 3;
const char* const kCounters[] = {"cpu_ms_per_picture", "lost", "expected", "real_time", "per_core_second",
                                 "rss_MB", "threads", "load"};

const char* program = "live_bench";
// The stream counts measured, whether or not they succeeded (a filter may leave some out).
std::set<int> attempted;

double loadNow() { return std::atof(benchsupport::loadAverage().c_str()); }

void measured(benchmark::State& state, liveroad::Side side, int streams) {
    attempted.insert(streams);
    for (auto _ : state) {
        liveroad::Run run;
        run.side = side;
        run.streams = streams;
        run.measuredMs = kMeasuredMs;
        liveroad::Figures figures;
        for (int attempt = 0; attempt < kAttempts && !figures.ok; ++attempt) figures = liveroad::measure(program, run);
        if (!figures.ok) {
            state.SkipWithError("the measurement failed");
            return;
        }
        state.SetIterationTime(figures.cpuSeconds);
        state.counters["cpu_ms_per_picture"] = figures.cpuPerPicture() * 1000;
        state.counters["lost"] = figures.lost;
        state.counters["expected"] = figures.expected;
        state.counters["real_time"] = figures.realTime() ? 1 : 0;
        state.counters["per_core_second"] = figures.picturesPerCoreSecond();
        state.counters["rss_MB"] = figures.megabytes;
        state.counters["threads"] = figures.threads;
        state.counters["load"] = loadNow();
    }
}

// "in real time" or "BEHIND real time" by the median of the repetitions' verdicts.
const char* verdict(const std::map<std::string, double>& side) {
    return side.at("real_time") >= 0.5 ? "in real time" : "BEHIND real time";
}

// The ratio of the live road to a reference, and what it is of.
double ratioTo(const std::map<std::string, double>& ours, const std::map<std::string, double>& reference) {
    if (ours.at("real_time") >= 0.5) {
        const double ourCpu = ours.at("cpu_ms_per_picture");
        return ourCpu > 0 ? reference.at("cpu_ms_per_picture") / ourCpu : 0.0;
    }
    const double theirs = reference.at("per_core_second");
    return theirs > 0 ? ours.at("per_core_second") / theirs : 0.0;
}

void printSide(const char* name, const std::map<std::string, double>& side) {
    std::printf("  %s: %.2f ms cpu/picture, %.0f of %.0f pictures lost, %s, %.1f pictures per core-second, %.0f MB, "
                "%.0f threads (load %.1f)\n",
                name, side.at("cpu_ms_per_picture"), side.at("lost"), side.at("expected"), verdict(side),
                side.at("per_core_second"), side.at("rss_MB"), side.at("threads"), side.at("load"));
}

// Prints the medians of one N and answers whether every goal holds.
bool printLine(int streams, const std::map<std::string, double>& ours, const std::map<std::string, double>& plain,
               const std::map<std::string, double>& scaled, const std::map<std::string, double>& paced) {
    if (ours.empty() || plain.empty() || scaled.empty() || paced.empty()) {
        std::printf("N=%2d: %s failed in every attempt\n", streams,
                    ours.empty()     ? "the live road"
                    : plain.empty()  ? "plain decode"
                    : scaled.empty() ? "decode and scale"
                                     : "paced decode and scale");
        return false;
    }
    std::printf("N=%2d medians:\n", streams);
    printSide("live road", ours);
    printSide("plain decode", plain);
    printSide("decode and scale", scaled);
    printSide("paced decode and scale", paced);
    const char* of = ours.at("real_time") >= 0.5 ? "cpu per picture" : "pictures per core-second";
    const double toDecode = ratioTo(ours, plain);
    const double toScaled = ratioTo(ours, scaled);
    const double memory = ours.at("rss_MB") - plain.at("rss_MB");
    const bool met = toDecode >= kDecodeTarget && toScaled >= kScaledTarget && memory <= kMemoryTargetMB;
    std::printf("  ratios of %s: %.3f to plain decode (target %.2f), %.3f to decode and scale (target %.2f); "
                "memory over plain decode %+.0f MB (target %+.0f): %s\n",
                of, toDecode, kDecodeTarget, toScaled, kScaledTarget, memory, kMemoryTargetMB,
                met ? "met" : "MISSED");
    std::printf("  ratio to paced decode and scale (real time's own cost left out; no target): %.3f\n",
                ratioTo(ours, paced));
    return met;
}
} // namespace

int main(int argc, char** argv) {
    if (liveroad::runChild(argc, argv)) return 0;
    program = argv[0];
    for (const int streams : kCounts) {
        for (const auto& [name, side] : {std::pair{"live", liveroad::Side::Live}, std::pair{"plain", liveroad::Side::Plain},
                                         std::pair{"scaled", liveroad::Side::PlainScaled},
                                         std::pair{"paced", liveroad::Side::PacedScaled}}) {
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
    benchsupport::MedianCounterReporter reporter(std::vector<std::string>(std::begin(kCounters), std::end(kCounters)));
    const std::string before = benchsupport::loadAverage();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string after = benchsupport::loadAverage();
    std::printf("\n");
    bool met = true;
    for (const int streams : kCounts) {
        const std::string n = std::to_string(streams);
        if (!attempted.count(streams)) continue;
        met = printLine(streams, reporter.medians["live/" + n], reporter.medians["plain/" + n],
                        reporter.medians["scaled/" + n], reporter.medians["paced/" + n]) &&
              met;
    }
    std::printf("load average before %s, after %s\n", before.c_str(), after.c_str());
    return met ? 0 : 1;
}
