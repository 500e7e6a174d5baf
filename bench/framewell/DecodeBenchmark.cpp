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
// The two sides decode in lockstep, a picture each in turn (the one going first changing every picture),
// so that a change of the machine's load meets both alike. Each pass over the clip is repeated five times;
// the ratios compare the medians, and the program fails when one misses its goal (0.97 for planar 4:2:0,
// 0.9 for BGR24).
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
#include <functional>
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

// The plug-in's side: one decoder handle, each picture into the caller's buffer.
class PluginSide {
public:
    PluginSide(int threads, int layout, std::size_t bytesPerPicture)
        : _layout(layout), _picture(bytesPerPicture) {
        plugin.threadCount(threads);
        _decoder = plugin.open("", 'Y', kWidth, kHeight, 0);
    }
    ~PluginSide() { plugin.close(_decoder); }
    // The decode's answer.
    int decode(const std::vector<uint8_t>& packet) {
        int width = kWidth, height = kHeight;
        const int answer = plugin.decode(_decoder, _picture.data(), int(_picture.size()), packet.data(),
                                         int(packet.size()), &width, &height, _layout, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(_picture.data());
        return answer;
    }

private:
    CDecoder* _decoder = nullptr;
    const int _layout;
    std::vector<uint8_t> _picture;
};

// The reference: libavcodec on the same packets in memory, each picture copied into one tightly packed
// planar buffer, or with bgr24 converted into one BGR24 buffer by libswscale. It opens after the plug-in
// has decoded, whose codec forced the CPU flags for the whole process: both sides take the same SIMD paths.
class ReferenceSide {
public:
    ReferenceSide(int threads, bool bgr24) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        _context = avcodec_alloc_context3(codec);
        _context->thread_count = threads;
        if (threads > 1)
            _context->thread_type = FF_THREAD_SLICE;
        // The decoder's work as the plug-in sets it: the fast flag, no loop filter on pictures never referred
        // to.
        _context->flags2 |= AV_CODEC_FLAG2_FAST;
        _context->skip_loop_filter = AVDISCARD_NONREF;
        _opened = avcodec_open2(_context, codec, nullptr) >= 0;
        _packet = av_packet_alloc();
        _frame = av_frame_alloc();
        const std::size_t pixels = std::size_t(kWidth) * kHeight;
        _picture.resize(bgr24 ? pixels * 3 : pixels * 3 / 2);
        if (bgr24)
            _converter = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight,
                                        AV_PIX_FMT_BGR24, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    }
    ~ReferenceSide() {
        sws_freeContext(_converter);
        av_frame_free(&_frame);
        av_packet_free(&_packet);
        avcodec_free_context(&_context);
    }
    bool opened() const { return _opened; }
    // The pictures it gave.
    int decode(const std::vector<uint8_t>& unit) {
        _packet->data = const_cast<uint8_t*>(unit.data());
        _packet->size = int(unit.size());
        if (avcodec_send_packet(_context, _packet) < 0)
            return 0;
        int pictures = 0;
        while (avcodec_receive_frame(_context, _frame) == 0) {
            if (_converter) {
                uint8_t* const out[1] = {_picture.data()};
                const int outStrides[1] = {kWidth * 3};
                sws_scale(_converter, _frame->data, _frame->linesize, 0, kHeight, out, outStrides);
            } else {
                av_image_copy_to_buffer(_picture.data(), int(_picture.size()), _frame->data, _frame->linesize,
                                        AV_PIX_FMT_YUV420P, kWidth, kHeight, 1);
            }
            benchmark::DoNotOptimize(_picture.data());
            ++pictures;
        }
        return pictures;
    }
    void restart() { avcodec_flush_buffers(_context); }

private:
    AVCodecContext* _context = nullptr;
    AVPacket* _packet = nullptr;
    AVFrame* _frame = nullptr;
    SwsContext* _converter = nullptr;
    std::vector<uint8_t> _picture;
    bool _opened = false;
};

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both sides over the clip in lockstep; the iteration's time is the plug-in's.
void lockstep(benchmark::State& state, int layout, std::size_t bytesPerPicture, bool bgr24,
              const char* name) {
    const int threads = int(state.range(0));
    PluginSide ours(threads, layout, bytesPerPicture);
    if (ours.decode(packets.front()) != 0) {
        state.SkipWithError("the plug-in gave no first picture");
        return;
    }
    ReferenceSide reference(threads, bgr24);
    if (!reference.opened()) {
        state.SkipWithError("no H.264 decoder");
        return;
    }
    double ourSeconds = 0, referenceSeconds = 0;
    int64_t ourPictures = 0, referencePictures = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        for (const auto& packet : packets) {
            int answer = 0;
            const auto ourTurn = [&] { seconds += secondsOf([&] { answer = ours.decode(packet); }); };
            const auto referenceTurn = [&] {
                referenceSeconds += secondsOf([&] { referencePictures += reference.decode(packet); });
            };
            if (oursFirst) {
                ourTurn();
                referenceTurn();
            } else {
                referenceTurn();
                ourTurn();
            }
            oursFirst = !oursFirst;
            if (answer != 0) {
                state.SkipWithError(("decode answered " + std::to_string(answer)).c_str());
                return;
            }
            ++ourPictures;
        }
        reference.restart();
        ourSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(ourPictures);
    const double fps = ourSeconds > 0 ? double(ourPictures) / ourSeconds : 0;
    const double referenceFps = referenceSeconds > 0 ? double(referencePictures) / referenceSeconds : 0;
    state.counters["fps"] = fps;
    state.counters["libavcodec_fps"] = referenceFps;
    framesPerSecond[key(name, threads)].push_back(fps);
    framesPerSecond[key((std::string("libavcodec/") + name).c_str(), threads)].push_back(referenceFps);
}

void BM_Yuv420(benchmark::State& state) {
    lockstep(state, 5, std::size_t(kWidth) * kHeight * 3 / 2, false, "yuv420p");
}

void BM_Bgr24(benchmark::State& state) {
    lockstep(state, 12, std::size_t(kWidth) * kHeight * 3, true, "bgr24");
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
        benchmark::RegisterBenchmark("Framewell_beside_libavcodec/decode/yuv420p", BM_Yuv420)
            ->Arg(count)
            ->ArgName("threads")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark("Framewell_beside_libavcodec/decode/bgr24", BM_Bgr24)
            ->Arg(count)
            ->ArgName("threads")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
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
