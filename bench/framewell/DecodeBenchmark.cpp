// H.264 1080p decode throughput of the plug-in's exported `decode` (planar 4:2:0 and BGR24), side
// by side with libavcodec decoding the same packets from memory with the same thread count and the
// plug-in's decoder settings (no demuxing on either side): each picture's planes copied into one tightly
// packed buffer for planar 4:2:0, and converted by libswscale into one BGR24 buffer for BGR24.
//
//   framewell_bench [--clip=<file.h264>] [--threads=<n>] [benchmark flags]
//
// Without --clip a 1080p clip of eight slices a picture is made with the ffmpeg tool, so that slice
// threads have work. The thread counts are 1 and --threads
// (default: half the processors, 1 to 16, as the plug-in's callers set it). With more than one
// thread the plug-in decodes with slice threads, so the reference does too.
// Each side runs five times, interleaved; the ratios compare the medians, and the program fails when one
// misses its goal (0.97 for planar 4:2:0, 0.9 for BGR24).
#include "BenchSupport.h"
#include "bench/support/LoadAverage.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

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
// The throughput of every repetition, by "<what>/<threads>".
std::map<std::string, std::vector<double>> framesPerSecond;

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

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
    framesPerSecond[key(name, threads)].push_back(fps);
}

void BM_FramewellYuv420(benchmark::State& state) {
    pluginDecode(state, 5, std::size_t(kWidth) * kHeight * 3 / 2, "yuv420p");
}

void BM_FramewellBgr24(benchmark::State& state) {
    pluginDecode(state, 12, std::size_t(kWidth) * kHeight * 3, "bgr24");
}

// The reference: libavcodec on the same packets in memory, each picture copied into one tightly packed
// planar buffer, or with bgr24 converted into one BGR24 buffer by libswscale.
void libavcodecDecode(benchmark::State& state, bool bgr24, const char* name) {
    const int threads = int(state.range(0));
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = threads;
    if (threads > 1)
        context->thread_type = FF_THREAD_SLICE;
    // The decoder's work as the plug-in sets it: the fast flag, no loop filter on pictures never referred to.
    context->flags2 |= AV_CODEC_FLAG2_FAST;
    context->skip_loop_filter = AVDISCARD_NONREF;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        state.SkipWithError("no H.264 decoder");
        avcodec_free_context(&context);
        return;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const std::size_t pixels = std::size_t(kWidth) * kHeight;
    std::vector<uint8_t> picture(bgr24 ? pixels * 3 : pixels * 3 / 2);
    SwsContext* converter = bgr24 ? sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight,
                                                   AV_PIX_FMT_BGR24, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr)
                                  : nullptr;
    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const auto& unit : packets) {
            packet->data = const_cast<uint8_t*>(unit.data());
            packet->size = int(unit.size());
            if (avcodec_send_packet(context, packet) < 0)
                continue;
            while (avcodec_receive_frame(context, frame) == 0) {
                if (converter) {
                    uint8_t* const out[1] = {picture.data()};
                    const int outStrides[1] = {kWidth * 3};
                    sws_scale(converter, frame->data, frame->linesize, 0, kHeight, out, outStrides);
                } else {
                    av_image_copy_to_buffer(picture.data(), int(picture.size()), frame->data, frame->linesize,
                                            AV_PIX_FMT_YUV420P, kWidth, kHeight, 1);
                }
                benchmark::DoNotOptimize(picture.data());
                ++frames;
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        avcodec_flush_buffers(context);
    }
    sws_freeContext(converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    state.SetItemsProcessed(frames);
    const double fps = seconds > 0 ? double(frames) / seconds : 0;
    state.counters["fps"] = fps;
    framesPerSecond[key(name, threads)].push_back(fps);
}

void BM_LibavcodecYuv420(benchmark::State& state) {
    libavcodecDecode(state, false, "libavcodec/yuv420p");
}

void BM_LibavcodecBgr24(benchmark::State& state) {
    libavcodecDecode(state, true, "libavcodec/bgr24");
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
        benchmark::RegisterBenchmark("libavcodec/decode/yuv420p", BM_LibavcodecYuv420)
            ->Arg(count)
            ->ArgName("threads")
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("libavcodec/decode/bgr24", BM_LibavcodecBgr24)
            ->Arg(count)
            ->ArgName("threads")
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf(
        "\nMedian throughput against libavcodec decoding the same packets from memory (same thread count), "
        "load %s:\n",
        benchsupport::loadAverage().c_str());
    bool held = true;
    for (int count : threadCounts) {
        for (const auto& [layout, goal] : {std::pair{"yuv420p", 0.97}, std::pair{"bgr24", 0.9}}) {
            const double fps = median(framesPerSecond[key(layout, count)]);
            const double reference = median(framesPerSecond[key((std::string("libavcodec/") + layout).c_str(), count)]);
            if (fps == 0 && reference == 0)
                continue; // left out by a filter
            const double ratio = reference > 0 ? fps / reference : 0.0;
            held = held && ratio >= goal;
            std::printf("  threads %2d  %-8s %7.1f fps  libavcodec %7.1f fps  ratio %.3f  (goal >= %.2f%s)\n",
                        count, layout, fps, reference, ratio, goal, ratio >= goal ? "" : ", MISSED");
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return held ? 0 : 1;
}
