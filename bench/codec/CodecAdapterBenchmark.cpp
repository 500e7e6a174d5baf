// Decoding 16 simultaneous 720p H.264 streams, one thread each, through the codec adapter (the decoder the
// DM816x codes choose, handing out its own pictures as the live road takes them) and, side by side in the same run, directly with libavcodec
// (send/receive on a context per stream). Both sides decode with one thread per context, as the shared
// decoder does. Each side runs several times, interleaved; the ratios compare the medians: of frames per
// second of wall time, and of frames per second of processor time summed over the stream threads (which
// other load on the machine disturbs less).
//
//   codec_bench [--clip=<file.h264>] [--streams=<n>] [benchmark flags]
//
// Without --clip a 720p clip of the moving test pattern is made with the ffmpeg tool.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "codec/CodecAdapter.h"
#include "codec/CodecCodes.h"
#include "codec/IVideoDecoder.h"
#include "codec/MediaFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int FramesPerClip = 200;
// Serves both as the encoder's key picture interval and as the length of the sequence count given
// to the adapter. A clip passed with --clip therefore needs a key picture every 50 frames for the
// two to line up.
constexpr int GroupOfPictures = 50;

int streams = 16;
// Filled by main before any stream thread starts and only read afterwards, so the threads share it
// without a lock.
std::vector<std::vector<uint8_t>> packets;
// The throughput of each side in each repetition.
std::map<std::string, std::vector<double>> framesPerSecond;
std::map<std::string, std::vector<double>> framesPerCpuSecond;

// Sorts its own copy, leaving the caller's list in order. 3, 1, 2 gives 2; 1, 2, 3, 4 gives the
// mean of the middle two, 2.5; an empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The clock counts the calling thread's processor time only, so both readings of an interval must
// be taken on the thread being measured.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void runProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    // The wait is reached only when the spawn succeeded. A failed start, a death by signal and a
    // non-zero exit status all throw, so no caller goes on with a clip that was not made.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("failed: " + arguments[0]);
    }
}

fs::path makeClip() {
    const fs::path clip = fs::temp_directory_path() / "codec_bench_720p.h264";
    runProgram({"ffmpeg",
                "-nostdin",
                "-v",
                "error",
                "-y",
                "-f",
                "lavfi",
                "-i",
                "testsrc2=size=1280x720:rate=25",
                "-frames:v",
                std::to_string(FramesPerClip),
                "-c:v",
                "libx264",
                "-preset",
                "veryfast",
                "-bf",
                "0",
                "-g",
                std::to_string(GroupOfPictures),
                "-b:v",
                "2M",
                "-pix_fmt",
                "yuv420p",
                "-f",
                "h264",
                clip.string()});
    return clip;
}

void readPackets(const fs::path& clip) {
    AVFormatContext* context = nullptr;
    // The format is named outright, so opening does not depend on the file's name or on probing
    // its content.
    if (avformat_open_input(&context, clip.c_str(), av_find_input_format("h264"), nullptr) != 0) {
        throw std::runtime_error("cannot open " + clip.string());
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        // The bytes are copied because the packet's own buffer is released on the next line,
        // before the following read.
        packets.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
}

// One stream through a codec adapter, as a camera tile decodes it.
int decodeThroughAdapter() {
    // Each call has an adapter of its own, so the stream threads do not share one.
    CodecAdapter adapter;
    const CodecInfo codes(CodecCodes::VendorTI, CodecCodes::Model816x, CodecCodes::CodecH264, 0, 0);
    int pictures = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
        MediaFrame frame;
        // Counts 0 to 49 and starts again: packet 49 gets 49 and packet 50 gets 0, where the
        // generated clip has its next key picture.
        frame.setSequence(uint16_t(i % GroupOfPictures));
        frame.setWidth(Width);
        frame.setHeight(Height);
        frame.setPayloadLength(uint32_t(packets[i].size()));
        frame.setData(packets[i].data());
        // Asked for again at every frame, so the cost of choosing the decoder is part of what is
        // measured.
        IVideoDecoder* decoder = adapter.videoDecoder(codes);
        SharedPicture picture;
        if (decoder->decodeSharedPicture(frame, picture)) {
            ++pictures;
        }
    }
    return pictures;
}

// The same stream straight through libavcodec.
int decodeDirectly() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // Has to be set before avcodec_open2, which sets up the context's threading.
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    int pictures = 0;
    // The decoder is not drained with a null packet at the end, so the count reaches the number of
    // packets only if no picture is held back. The generated clip has no B pictures, which would
    // need such a delay.
    for (const std::vector<uint8_t>& data : packets) {
        // The packet merely borrows the shared bytes: it has no buffer reference, so
        // av_packet_free leaves them alone.
        packet->data = const_cast<uint8_t*>(data.data());
        packet->size = int(data.size());
        if (avcodec_send_packet(context, packet) == 0) {
            while (avcodec_receive_frame(context, picture) == 0) {
                ++pictures;
            }
        }
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return pictures;
}

// Runs Decode on one thread per stream and files the results under side, the key main later uses
// for the medians. Each thread writes only its own element of the two vectors, so they need no
// lock.
template <int (*Decode)()> void simultaneousStreams(benchmark::State& state, const char* side) {
    for (auto _ : state) {
        std::vector<int> pictures(size_t(streams), 0);
        std::vector<double> cpuSeconds(size_t(streams), 0);
        const auto start = std::chrono::steady_clock::now();
        {
            // A jthread joins when destroyed, so the end of this block waits for all streams, and
            // the clock below is read after the last has finished.
            std::vector<std::jthread> threads;
            for (int s = 0; s < streams; ++s) {
                threads.emplace_back([&pictures, &cpuSeconds, s] {
                    const double begin = threadCpuSeconds();
                    pictures[size_t(s)] = Decode();
                    cpuSeconds[size_t(s)] = threadCpuSeconds() - begin;
                });
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        int total = 0;
        double cpu = 0;
        for (int s = 0; s < streams; ++s) {
            total += pictures[size_t(s)];
            cpu += cpuSeconds[size_t(s)];
        }
        // A rate is recorded only when each packet gave a picture; otherwise a side that dropped
        // pictures would look faster than it is.
        if (total != streams * int(packets.size())) {
            state.SkipWithError("a stream lost pictures");
            return;
        }
        // With 16 streams of 200 frames, 3200 pictures in 2 s are 1600 frames per second; if the
        // threads used 8 s of processor time in total, that is 400 per processor second.
        const double fps = total / seconds;
        state.counters["fps"] = fps;
        state.counters["fps_per_cpu"] = total / cpu;
        framesPerSecond[side].push_back(fps);
        framesPerCpuSecond[side].push_back(total / cpu);
    }
}

} // namespace

int main(int argc, char** argv) {
    fs::path clip;
    // The program's name stays first, as the benchmark library expects, followed by the arguments
    // not recognised here.
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--clip=", 7) == 0) {
            clip = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--streams=", 10) == 0) {
            // The 10 skips the prefix. atoi gives 0 for text that is no number, and the lower
            // bound turns that, like a zero or negative count, into one stream.
            streams = std::max(1, std::atoi(argv[i] + 10));
        } else {
            rest.push_back(argv[i]);
        }
    }
    readPackets(clip.empty() ? makeClip() : clip);
    std::printf("%d streams of %zu frames, %d processors\n", streams, packets.size(),
                int(std::thread::hardware_concurrency()));
    // Interleaved: adapter, direct, adapter, direct, ...
    constexpr int Rounds = 7;
    // Benchmarks run in the order of registration, so registering the pair seven times alternates
    // the sides and spreads a slow spell of the machine over both. Each run adds one value per
    // side, making the median the fourth of seven.
    for (int round = 0; round < Rounds; ++round) {
        benchmark::RegisterBenchmark("CodecAdapter/16x720p", simultaneousStreams<decodeThroughAdapter>,
                                     "adapter")
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Libavcodec/16x720p", simultaneousStreams<decodeDirectly>, "direct")
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double adapter = median(framesPerSecond["adapter"]);
    const double direct = median(framesPerSecond["direct"]);
    const double adapterCpu = median(framesPerCpuSecond["adapter"]);
    const double directCpu = median(framesPerCpuSecond["direct"]);
    // A side left out by a benchmark filter has no values and a median of 0; the ratio is then
    // printed as 0 instead of dividing by zero.
    std::printf("medians: codec adapter %.1f fps, libavcodec %.1f fps, ratio %.3f (target >= 0.98)\n", adapter,
                direct, direct > 0 ? adapter / direct : 0.0);
    std::printf("per processor second: codec adapter %.1f, libavcodec %.1f, ratio %.3f\n", adapterCpu,
                directCpu, directCpu > 0 ? adapterCpu / directCpu : 0.0);
    return 0;
}
