// Live pictures of N = 1, 4, 16 and 64 1080p25 H.264 streams at 4 Mbit/s (made by the ffmpeg tool) through
// the whole live path: simulated recorders of 16 cameras, each in a process of its own, the live client,
// the control's media threads, decoding and drawing onto the tiles of a 64-tile 1920 x 1080 screen. Beside
// it in the same run, a plain libavcodec decode of the same units, one thread per stream. Reported per N:
// processor seconds per picture, real-time streams per core, pictures lost and memory; the ratio is plain
// decode's processor time per picture over ours (target 0.9).
//
//   live_bench [benchmark flags]
//
// The pictures drawn are counted from the control's own video statistics (its trace switch is on in the
// settings file beside the copy of the control that this program registers).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/com/ControlSite.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "support/DebugCapture.h"
#include "support/TempDir.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/TestStreams.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

using platform::com::ControlSite;
using platform::com::Variant;

namespace fs = std::filesystem;

namespace {
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRate = 25;
constexpr int kCamerasPerRecorder = 16;
constexpr int kRecorders = 4;
constexpr uint32_t kWarmUp = 3000;
constexpr uint32_t kMeasured = 10000;
constexpr int kPlainPictures = 250;  // ten seconds of a stream
constexpr int kLayout64 = 7;
constexpr DISPID kLayout = 0x7;
constexpr DISPID kInit = 0x100;
constexpr DISPID kCleanup = 0x101;
constexpr DISPID kInitLiveCamera = 0x120;
constexpr DISPID kSetLiveCamera = 0x121;
constexpr DISPID kConnectLive = 0x122;
constexpr DISPID kLiveConnected = 0x10;

std::vector<VideoAccessUnit> units;
std::vector<uint16_t> ports;
std::vector<pid_t> recorders;

struct Figures {
    double cpuPerPicture = 0;
    double pictures = 0;
    double expected = 0;
    double megabytes = 0;
};
std::map<std::string, Figures> figures;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Each recorder streams its 16 cameras from a process of its own until it is terminated.
void startRecorders() {
    for (int r = 0; r < kRecorders; ++r) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            RecorderSimulator recorder;
            LiveStreamer::Options options;
            options.units = &units;
            options.width = kWidth;
            options.height = kHeight;
            LiveStreamer streamer(recorder, options);
            const uint16_t port = recorder.port();
            if (::write(pipeFds[1], &port, sizeof port) != sizeof port) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(pipeFds[1]);
        uint16_t port = 0;
        if (::read(pipeFds[0], &port, sizeof port) == sizeof port) {
            ports.push_back(port);
            recorders.push_back(child);
        }
        ::close(pipeFds[0]);
    }
}

void stopRecorders() {
    for (pid_t child : recorders) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
    }
}

void pumpFor(uint32_t milliseconds, const std::function<bool()>& done = [] { return false; }) {
    const uint32_t start = platform::sys::getTickCount();
    while (!done() && platform::sys::ticksSince(start, platform::sys::getTickCount()) < milliseconds) {
        platform::ui::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The mean of the frame rates the control's statistics wrote ("..., %.1ffps, ...").
double meanFrameRate(const DebugCapture& capture) {
    double sum = 0;
    int count = 0;
    for (const std::string& write : capture.writes()) {
        const size_t end = write.find("fps, ");
        const size_t start = write.rfind(", ", end);
        if (end == std::string::npos || start == std::string::npos) continue;
        sum += std::stod(write.substr(start + 2, end - start - 2));
        ++count;
    }
    return count ? sum / count : 0;
}

// Our path: N tiles of the 64-tile layout bound to cameras of ceil(N / 16) recorders.
void livePath(benchmark::State& state, int streams) {
    for (auto _ : state) {
        platform::ui::CWnd host;
        host.create(L"", L"", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE,
                    platform::gfx::CRect(0, 0, kWidth, kHeight), nullptr, 0);
        ControlSite site;
        if (site.create(std::wstring(L"ZIROVEZO.ZirovezoCtrl.1")) != S_OK) {
            state.SkipWithError("the control is not registered");
            return;
        }
        site.put(kLayout, Variant::i4(kLayout64));
        site.createWindow(host.getSafeHwnd(), 1, 0, 0, kWidth, kHeight);
        int connected = 0;
        site.onEvent(kLiveConnected, [&connected](const ControlSite::EventArgs&) { ++connected; });
        site.advise();
        site.call(kInit, {Variant::i2(1)});
        site.call(kInitLiveCamera);
        for (int t = 0; t < streams; ++t) {
            const int r = t / kCamerasPerRecorder;
            site.call(kSetLiveCamera,
                      {Variant::i2(static_cast<int16_t>(t)), Variant::text(L"Recorder " + std::to_wstring(r)),
                       Variant::text(L"127.0.0.1"), Variant::i2(static_cast<int16_t>(ports[static_cast<size_t>(r)])),
                       Variant::text(L"admin"), Variant::text(L"1234"), Variant::i2(0),
                       Variant::i2(static_cast<int16_t>(t % kCamerasPerRecorder)), Variant::text(L""), Variant::ui4(0)});
        }
        site.call(kConnectLive);
        const int sessions = (streams + kCamerasPerRecorder - 1) / kCamerasPerRecorder;
        pumpFor(10000, [&] { return connected == sessions; });
        pumpFor(kWarmUp);
        Figures result;
        {
            DebugCapture capture;
            const double before = cpuSeconds();
            pumpFor(kMeasured);
            const double used = cpuSeconds() - before;
            result.pictures = meanFrameRate(capture) * kMeasured / 1000.0;
            result.expected = static_cast<double>(streams) * kRate * kMeasured / 1000.0;
            result.cpuPerPicture = result.pictures > 0 ? used / result.pictures : 0;
            result.megabytes = residentMegabytes();
        }
        state.SetIterationTime(kMeasured / 1000.0);
        site.call(kCleanup);
        site.release();
        figures["live/" + std::to_string(streams)] = result;
        state.counters["cpu_ms_per_picture"] = result.cpuPerPicture * 1000;
        state.counters["lost"] = result.expected - result.pictures;
        state.counters["rss_MB"] = result.megabytes;
    }
}

// The reference: each stream decoded by libavcodec on a thread of its own, one decoding thread each.
void plainDecode(benchmark::State& state, int streams) {
    for (auto _ : state) {
        const double before = cpuSeconds();
        std::atomic<int> decoded{0};
        std::vector<std::thread> threads;
        for (int s = 0; s < streams; ++s) {
            threads.emplace_back([&decoded] {
                const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
                AVCodecContext* context = avcodec_alloc_context3(codec);
                context->thread_count = 1;
                avcodec_open2(context, codec, nullptr);
                AVPacket* packet = av_packet_alloc();
                AVFrame* frame = av_frame_alloc();
                for (int n = 0; n < kPlainPictures; ++n) {
                    VideoAccessUnit& unit = units[static_cast<size_t>(n) % units.size()];
                    packet->data = unit.bytes.data();
                    packet->size = static_cast<int>(unit.bytes.size());
                    if (avcodec_send_packet(context, packet) < 0) continue;
                    while (avcodec_receive_frame(context, frame) == 0) ++decoded;
                }
                av_frame_free(&frame);
                av_packet_free(&packet);
                avcodec_free_context(&context);
            });
        }
        const double megabytes = residentMegabytes();
        for (auto& thread : threads) thread.join();
        const double used = cpuSeconds() - before;
        Figures result;
        result.pictures = decoded;
        result.expected = static_cast<double>(streams) * kPlainPictures;
        result.cpuPerPicture = decoded > 0 ? used / decoded : 0;
        result.megabytes = megabytes;
        figures["plain/" + std::to_string(streams)] = result;
        state.SetIterationTime(used);
        state.counters["cpu_ms_per_picture"] = result.cpuPerPicture * 1000;
        state.counters["rss_MB"] = megabytes;
    }
}

// A folder with the control library and its codec folder linked in, and the settings file that turns the
// control's trace on; registered under a private configuration folder.
bool registerTracingControl(const TempDir& folder) {
    const fs::path built = fs::path(DVR_BENCH_ZIROVEZO).parent_path();
    fs::create_symlink(fs::path(DVR_BENCH_ZIROVEZO), folder.file("libZirovezo.so"));
    if (fs::exists(built / "codec")) fs::create_directory_symlink(built / "codec", folder.file("codec"));
    std::ofstream(folder.file("app.ini")) << "[ZEZOZ2]\nTRACE=true\n";
    setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
    const std::string command = std::string(DVR_BENCH_REGSVR) + " /s " + folder.file("libZirovezo.so");
    return std::system(command.c_str()) == 0;
}
} // namespace

int main(int argc, char** argv) {
    units = teststreams::movingH264(kWidth, kHeight, 2 * kRate, kRate, 4000000);
    // The recorders' processes start before this one has any thread.
    startRecorders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS")) qputenv("ALSOFT_DRIVERS", QByteArray("null"));
    QApplication application(argc, argv);
    TempDir folder;
    if (ports.size() != kRecorders || !registerTracingControl(folder)) {
        std::fprintf(stderr, "the recorders or the control could not be set up\n");
        stopRecorders();
        return 1;
    }
    for (const int streams : {1, 4, 16, 64}) {
        benchmark::RegisterBenchmark(("live/" + std::to_string(streams)).c_str(),
                                     [=](benchmark::State& s) { livePath(s, streams); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("plain/" + std::to_string(streams)).c_str(),
                                     [=](benchmark::State& s) { plainDecode(s, streams); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    stopRecorders();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    for (const int streams : {1, 4, 16, 64}) {
        const Figures& ours = figures["live/" + std::to_string(streams)];
        const Figures& plain = figures["plain/" + std::to_string(streams)];
        const auto perCore = [](const Figures& f) { return f.cpuPerPicture > 0 ? 1.0 / f.cpuPerPicture / kRate : 0.0; };
        std::printf("N=%2d: live %.2f ms cpu/picture, %.1f real-time streams/core, %.0f of %.0f pictures lost, "
                    "%.0f MB; plain decode %.2f ms cpu/picture, %.1f streams/core, %.0f MB; ratio %.3f "
                    "(target 0.9), %d cores\n",
                    streams, ours.cpuPerPicture * 1000, perCore(ours), ours.expected - ours.pictures, ours.expected,
                    ours.megabytes, plain.cpuPerPicture * 1000, perCore(plain), plain.megabytes,
                    ours.cpuPerPicture > 0 ? plain.cpuPerPicture / ours.cpuPerPicture : 0.0, cores);
    }
    return 0;
}
