// H.264 1080p decode throughput of the plug-in's exported `decode` (planar 4:2:0 and BGR24), side
// by side with `ffmpeg -benchmark` decoding the same clip with the same thread count.
//
//   framewell_bench [--clip=<file.h264>] [--threads=<n>] [benchmark flags]
//
// Without --clip a 1080p clip of eight slices a picture is made with the ffmpeg tool, so that slice
// threads have work. The thread counts are 1 and --threads
// (default: half the processors, 1 to 16, as the plug-in's callers set it). With more than one
// thread the plug-in decodes with slice threads, so ffmpeg is run with -thread_type slice too.
// Each side runs five times, interleaved; the ratios compare the best runs.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

Plugin plugin;
fs::path clip;
std::vector<std::vector<uint8_t>> packets;
// The best throughput of every repetition, by "<what>/<threads>": the machine's other load only
// ever slows a run down.
std::map<std::string, double> framesPerSecond;

void makeClip(const fs::path& file) {
    std::printf("making %s ...\n", file.c_str());
    std::fflush(stdout);
    run({"ffmpeg",     "-v",       "error",    "-y",
         "-f",         "lavfi",    "-i",       "testsrc2=size=1920x1080:rate=30,noise=alls=8:allf=t",
         "-frames:v",  "150",      "-c:v",     "libx264",
         "-preset",    "veryfast", "-bf",      "0",
         "-b:v",       "8M",       "-pix_fmt", "yuv420p",
         "-x264-params", "slices=8",
         file.string()});
}

std::string key(const char* what, int threads) {
    return std::string(what) + "/" + std::to_string(threads);
}

void pluginDecode(benchmark::State& state, int layout, std::size_t bytesPerFrame, const char* name) {
    int threads = int(state.range(0));
    plugin.threadCount(threads);
    CDecoder* decoder = plugin.open("", 'Y', kWidth, kHeight, 0);
    std::vector<uint8_t> picture(bytesPerFrame);
    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const auto& packet : packets) {
            int width = kWidth, height = kHeight;
            int answer = plugin.decode(decoder, picture.data(), int(picture.size()), packet.data(),
                                       int(packet.size()), &width, &height, layout, 0, nullptr, nullptr);
            if (answer != 0) {
                state.SkipWithError(("decode answered " + std::to_string(answer)).c_str());
                break;
            }
            benchmark::DoNotOptimize(picture.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += int64_t(packets.size());
    }
    plugin.close(decoder);
    state.SetItemsProcessed(frames);
    double fps = seconds > 0 ? double(frames) / seconds : 0;
    state.counters["fps"] = fps;
    double& best = framesPerSecond[key(name, threads)];
    best = std::max(best, fps);
}

void BM_FramewellYuv420(benchmark::State& state) {
    pluginDecode(state, 5, std::size_t(kWidth) * kHeight * 3 / 2, "yuv420p");
}

void BM_FramewellBgr24(benchmark::State& state) {
    pluginDecode(state, 12, std::size_t(kWidth) * kHeight * 3, "bgr24");
}

void BM_FfmpegTool(benchmark::State& state) {
    int threads = int(state.range(0));
    std::vector<std::string> command = {"ffmpeg",     "-hide_banner", "-nostdin",
                                        "-benchmark", "-threads",     std::to_string(threads)};
    if (threads > 1)
        command.insert(command.end(), {"-thread_type", "slice"});
    command.insert(command.end(), {"-i", clip.string(), "-f", "null", "-"});
    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        std::string report = run(command);
        std::size_t at = report.find("rtime=");
        if (at == std::string::npos) {
            state.SkipWithError("no rtime in ffmpeg's report");
            break;
        }
        double rtime = std::stod(report.substr(at + 6));
        state.SetIterationTime(rtime);
        seconds += rtime;
        frames += int64_t(packets.size());
    }
    state.SetItemsProcessed(frames);
    double fps = seconds > 0 ? double(frames) / seconds : 0;
    state.counters["fps"] = fps;
    double& best = framesPerSecond[key("ffmpeg", threads)];
    best = std::max(best, fps);
}

} // namespace

int main(int argc, char** argv) {
    int threads = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 16);
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--clip=", 7) == 0)
            clip = argv[i] + 7;
        else if (std::strncmp(argv[i], "--threads=", 10) == 0)
            threads = std::max(1, std::atoi(argv[i] + 10));
        else
            rest.push_back(argv[i]);
    }
    initializeBenchmark(rest);

    fs::path folder = fs::temp_directory_path() / ("framewell-bench-" + std::to_string(getpid()));
    try {
        if (clip.empty()) {
            fs::create_directories(folder);
            clip = folder / "clip-1080p.h264";
            makeClip(clip);
        }
        packets = readPackets(clip, "h264");
        plugin = loadPlugin(FRAMEWELL_LIBRARY_PATH);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("clip %s: %zu frames\n", clip.c_str(), packets.size());

    std::vector<int> threadCounts = {1};
    if (threads != 1)
        threadCounts.push_back(threads);
    for (int count : threadCounts) {
        benchmark::RegisterBenchmark("Framewell/decode/yuv420p", BM_FramewellYuv420)
            ->Arg(count)
            ->ArgName("threads")
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("Framewell/decode/bgr24", BM_FramewellBgr24)
            ->Arg(count)
            ->ArgName("threads")
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("ffmpeg/-benchmark", BM_FfmpegTool)
            ->Arg(count)
            ->ArgName("threads")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nBest throughput against ffmpeg -benchmark (same clip, same thread count):\n");
    for (int count : threadCounts) {
        double reference = framesPerSecond[key("ffmpeg", count)];
        for (const char* layout : {"yuv420p", "bgr24"}) {
            double fps = framesPerSecond[key(layout, count)];
            std::printf("  threads %2d  %-8s %7.1f fps  ffmpeg %7.1f fps  ratio %.3f%s\n", count, layout, fps,
                        reference, reference > 0 ? fps / reference : 0.0,
                        std::strcmp(layout, "yuv420p") == 0 ? "  (target >= 0.95)" : "");
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
