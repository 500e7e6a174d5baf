// 720x576 MPEG-4 Visual decoding, 250 frames, I/P and I/B/P clips: the plug-in's own core (codec
// byte 'F', packed YUYV) beside FFmpeg's mpeg4 decoder alone (libavcodec, one thread, no conversion)
// and beside codec byte 'U' through `decode` in layout 2 (FFmpeg plus the conversion to YUYV).
//
//   framewell_mpeg4_bench [benchmark flags]
//
// Each side runs five times, interleaved; the ratios compare the best runs.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace fs = std::filesystem;

namespace {

// The frame count is only what ffmpeg is asked for; the decoding loops run over the packets
// actually read back.
constexpr int kWidth = 720, kHeight = 576, kFrames = 250, kPrefix = 32;
constexpr int kYuyv = 2;

// Filled in main before the benchmarks run; they call through its pointers without checking them.
Plugin plugin;
struct Clip {
    std::string name;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<std::vector<uint8_t>> prefixed; // behind the 32-byte prefix of 'F' frames
};
// A std::map keeps its elements in place, so main can hand out pointers to these clips; they must
// stay unchanged while benchmarks run.
std::map<std::string, Clip> clips;
std::map<std::string, double> framesPerSecond; // best run by "<side>/<clip>"

// bFrames goes straight to ffmpeg's -bf: "0" gives the I/P clip, "2" allows two B pictures in a
// row. A failed ffmpeg run throws out of here and ends in main's catch.
void makeClip(const fs::path& file, const char* bFrames) {
    std::printf("making %s ...\n", file.c_str());
    std::fflush(stdout);
    run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
         "testsrc2=size=720x576:rate=25,noise=alls=6:allf=t", "-frames:v", std::to_string(kFrames), "-c:v",
         "mpeg4", "-q:v", "3", "-g", "12", "-bf", bFrames, "-f", "m4v", file.string()});
}

// Runs once per repetition, so the map keeps the highest rate: 250 frames in 0.5 s give 500 fps,
// and a later repetition at 480 leaves 500 in place. Zero seconds count as 0 fps instead of
// dividing by zero.
void record(benchmark::State& state, const std::string& side, double seconds, int64_t frames) {
    state.SetItemsProcessed(frames);
    double fps = seconds > 0 ? double(frames) / seconds : 0;
    state.counters["fps"] = fps;
    double& best = framesPerSecond[side];
    best = std::max(best, fps);
}

void pluginDecode(benchmark::State& state, const Clip& clip, int codecType, const std::string& side) {
    plugin.threadCount(1);
    const auto& frames = codecType == 'F' ? clip.prefixed : clip.packets;
    // Packed YUYV takes two bytes a pixel: 720 * 576 * 2 = 829440 bytes, reused for every picture.
    std::vector<uint8_t> picture(std::size_t(kWidth) * kHeight * 2);
    double seconds = 0;
    int64_t count = 0;
    for (auto _ : state) {
        // Each iteration starts with a fresh decoder, so no reference pictures carry over from the
        // end of the clip to its start. Opening and closing lie outside the clocked span: they
        // count in Google Benchmark's own real time but not in the fps.
        CDecoder* decoder = plugin.open("", codecType, kWidth, kHeight, 0);
        auto start = std::chrono::steady_clock::now();
        for (const auto& frame : frames) {
            int width = kWidth, height = kHeight;
            int answer = plugin.decode(decoder, picture.data(), int(picture.size()), frame.data(), int(frame.size()),
                                       &width, &height, kYuyv, 0, nullptr, nullptr);
            if (answer != 0 && answer != 7) {
                state.SkipWithError(("decode answered " + std::to_string(answer)).c_str());
                break;
            }
            benchmark::DoNotOptimize(picture.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        count += int64_t(frames.size());
        plugin.close(decoder);
    }
    record(state, side + "/" + clip.name, seconds, count);
}

void libavcodecAlone(benchmark::State& state, const Clip& clip) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double seconds = 0;
    int64_t count = 0;
    for (auto _ : state) {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        // Has to be set before avcodec_open2, which sets up the threading.
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        auto start = std::chrono::steady_clock::now();
        for (const auto& data : clip.packets) {
            // The packet only borrows the clip's bytes, hence the const_cast. As it carries no
            // reference-counted buffer, libavcodec copies the data when it is sent.
            packet->data = const_cast<uint8_t*>(data.data());
            packet->size = int(data.size());
            avcodec_send_packet(context, packet);
            // A packet need not yield exactly one picture, as B pictures are reordered, so the
            // decoder is drained until it asks for more input.
            while (avcodec_receive_frame(context, frame) == 0)
                benchmark::DoNotOptimize(frame->data[0]);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Counts packets sent, not pictures received, the same measure as in pluginDecode, so the
        // ratios rest on equal frame counts.
        count += int64_t(clip.packets.size());
        avcodec_free_context(&context);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    record(state, "libavcodec/" + clip.name, seconds, count);
}

} // namespace

int main(int argc, char** argv) {
    initializeBenchmark(std::vector<char*>(argv, argv + argc));

    // The process id keeps the folders of simultaneous runs apart.
    fs::path folder = fs::temp_directory_path() / ("framewell-mpeg4-bench-" + std::to_string(getpid()));
    try {
        fs::create_directories(folder);
        for (auto [name, bFrames] : {std::pair{"IP", "0"}, std::pair{"IBP", "2"}}) {
            fs::path file = folder / (std::string(name) + ".m4v");
            makeClip(file, bFrames);
            Clip& clip = clips[name];
            clip.name = name;
            clip.packets = readPackets(file, "m4v");
            for (const auto& packet : clip.packets) {
                // The whole buffer starts as zeros and the packet is copied in after the first 32
                // bytes, so a 1000-byte packet becomes 1032 bytes. Doing it here keeps the copy
                // out of the timed loops.
                std::vector<uint8_t> frame(kPrefix + packet.size(), 0);
                std::copy(packet.begin(), packet.end(), frame.begin() + kPrefix);
                clip.prefixed.push_back(std::move(frame));
            }
            std::printf("clip %s: %zu frames\n", name, clip.packets.size());
        }
        plugin = loadPlugin(FRAMEWELL_LIBRARY_PATH);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    for (const auto& [name, clip] : clips) {
        // The lambdas run later, inside RunSpecifiedBenchmarks, so they copy this pointer to the
        // map's element instead of referring to the loop's variables.
        const Clip* c = &clip;
        benchmark::RegisterBenchmark(("Framewell/F/" + name).c_str(),
                                     [c](benchmark::State& state) { pluginDecode(state, *c, 'F', "F"); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Framewell/U/" + name).c_str(),
                                     [c](benchmark::State& state) { pluginDecode(state, *c, 'U', "U"); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("libavcodec/mpeg4/" + name).c_str(),
                                     [c](benchmark::State& state) { libavcodecAlone(state, *c); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nBest throughput of the own core ('F', YUYV):\n");
    for (const auto& [name, clip] : clips) {
        // A side left out by a benchmark filter has no entry; operator[] then gives 0, and the
        // divisions below are guarded so that the ratio prints as 0.
        double own = framesPerSecond["F/" + name], alone = framesPerSecond["libavcodec/" + name],
               viaU = framesPerSecond["U/" + name];
        std::printf("  %-4s F %7.1f fps  libavcodec alone %7.1f fps  ratio %.3f (target >= 0.5)\n", name.c_str(),
                    own, alone, alone > 0 ? own / alone : 0.0);
        std::printf("  %-4s F %7.1f fps  'U' layout 2     %7.1f fps  ratio %.3f (aim >= 0.8)\n", name.c_str(), own,
                    viaU, viaU > 0 ? own / viaU : 0.0);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    // The ratios are only reported: missing a target does not change the exit code.
    return 0;
}
