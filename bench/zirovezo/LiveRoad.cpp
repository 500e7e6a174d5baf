#include "LiveRoad.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <mutex>
#include <sched.h>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "codec/VemoH264Decoder.h"
#include "platform/com/ControlSite.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPicture.h"
#include "platform/ui/Wnd.h"
#include "support/TempDir.h"
#include "support/recorder/LiveStreamer.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/TestStreams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

using platform::com::ControlSite;
using platform::com::Variant;

namespace fs = std::filesystem;

namespace liveroad {
namespace {
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCamerasPerRecorder = 16;
constexpr int kWarmUpMs = 3000;
constexpr int kSettleMs = 2000;
constexpr int kPlainPictures = 250; // ten seconds of a stream
constexpr int kLayout64 = 7;
constexpr int kTilesPerSide = 8;
// Tiles of a sixteenth of the screen or less are decoded without the loop filter, by the road and so by
// its reference.
constexpr bool kLoopFilterSkipped = kTilesPerSide * kTilesPerSide >= 16;
constexpr DISPID kLayout = 0x7;
constexpr DISPID kInit = 0x100;
constexpr DISPID kCleanup = 0x101;
constexpr DISPID kInitLiveCamera = 0x120;
constexpr DISPID kSetLiveCamera = 0x121;
constexpr DISPID kConnectLive = 0x122;
constexpr DISPID kLiveConnected = 0x10;
constexpr const char* kChildSwitch = "--live-road=";

std::vector<VideoAccessUnit> clipUnits() {
    return teststreams::movingH264(kWidth, kHeight, 2 * kRate, kRate, 4000000);
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double wallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The resident megabytes and the threads of this process.
void readStatus(Figures& figures) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) figures.megabytes = std::stod(line.substr(6)) / 1024.0;
        if (line.rfind("Threads:", 0) == 0) figures.threads = std::stoi(line.substr(8));
    }
}

int allowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// The pictures that reach the control's window, tile by tile (each drawn picture presents its tile once).
// A tile's window runs from its first picture after the measured window opens to its first one after it
// closes: the pictures after the first are counted, and the window's length in 1/25 s is what the tile was
// sent, so that the count is exact whatever the streams' phases.
class PictureCount {
public:
    void open() { phase(Open); }
    void close() { phase(Closing); }
    // Every tile that showed a picture in the window has shown one since it closed.
    bool settled(int streams) {
        std::lock_guard<std::mutex> guard(_mutex);
        for (int t = 0; t < streams; ++t) {
            if (_tiles[static_cast<size_t>(t)].first >= 0 && !_tiles[static_cast<size_t>(t)].closed) return false;
        }
        return true;
    }
    // The pictures shown, sent and missing over the tiles' windows; a tile that showed none was sent the
    // measured window's worth.
    void totals(int streams, double windowSeconds, Figures& figures) {
        std::lock_guard<std::mutex> guard(_mutex);
        for (int t = 0; t < streams; ++t) {
            const Tile& tile = _tiles[static_cast<size_t>(t)];
            const double span = tile.first < 0 ? windowSeconds : (tile.closed ? tile.last : _closedAt) - tile.first;
            const double sent = std::round(span * kRate);
            figures.pictures += static_cast<double>(tile.pictures);
            figures.expected += sent;
            figures.lost += std::max(0.0, sent - static_cast<double>(tile.pictures));
        }
    }
    static void observe(platform::ui::HWND, const platform::gfx::CRect& rect) {
        constexpr int w = kWidth / kTilesPerSide;
        constexpr int h = kHeight / kTilesPerSide;
        if (rect.width() > w || rect.height() > h) return;
        instance().present(rect.top / h * kTilesPerSide + rect.left / w, wallSeconds());
    }
    static PictureCount& instance() {
        static PictureCount count;
        return count;
    }

private:
    enum Phase { Before, Open, Closing };
    struct Tile {
        double first = -1;
        double last = -1;
        int64_t pictures = 0;
        bool closed = false;
    };
    void phase(Phase phase) {
        std::lock_guard<std::mutex> guard(_mutex);
        _phase = phase;
        if (phase == Closing) _closedAt = wallSeconds();
    }
    void present(int index, double now) {
        std::lock_guard<std::mutex> guard(_mutex);
        if (_phase == Before || index < 0 || index >= static_cast<int>(_tiles.size())) return;
        Tile& tile = _tiles[static_cast<size_t>(index)];
        if (tile.closed) return;
        if (tile.first < 0) {
            // Shown first after the window closed: the tile showed nothing in it.
            if (_phase == Open) tile.first = now;
            return;
        }
        ++tile.pictures;
        if (_phase == Closing) {
            tile.last = now;
            tile.closed = true;
        }
    }

    std::mutex _mutex;
    Phase _phase = Before;
    double _closedAt = 0;
    std::array<Tile, kTilesPerSide * kTilesPerSide> _tiles;
};

// Pins the calling process to a core list such as "8-14" or "0,2,4"; an empty list leaves it.
bool pin(const std::string& cores) {
    if (cores.empty()) return true;
    cpu_set_t set;
    CPU_ZERO(&set);
    std::stringstream list(cores);
    std::string part;
    while (std::getline(list, part, ',')) {
        const size_t dash = part.find('-');
        const int first = std::stoi(part.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        for (int core = first; core <= last; ++core) CPU_SET(core, &set);
    }
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// Recorders of 16 cameras, each streaming from a process of its own until it is terminated.
class Recorders {
public:
    Recorders(const std::vector<VideoAccessUnit>& units, int count, const std::string& cores) {
        for (int r = 0; r < count; ++r) {
            int pipeFds[2];
            if (::pipe(pipeFds) != 0) return;
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(pipeFds[0]);
                // A recorder never outlives the measurement that started it.
                ::prctl(PR_SET_PDEATHSIG, SIGTERM);
                pin(cores);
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
                _ports.push_back(port);
                _children.push_back(child);
            }
            ::close(pipeFds[0]);
        }
    }
    ~Recorders() {
        for (pid_t child : _children) {
            ::kill(child, SIGTERM);
            ::waitpid(child, nullptr, 0);
        }
    }
    const std::vector<uint16_t>& ports() const { return _ports; }

private:
    std::vector<uint16_t> _ports;
    std::vector<pid_t> _children;
};

// Serves the window messages until done answers true or the time is up, waiting on the event loop between
// them (a sent message, a posted one and the deadline all wake it).
void pumpFor(int milliseconds, const std::function<bool()>& done = [] { return false; }) {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(milliseconds);
    while (!done() && deadline.isActive()) {
        platform::ui::serveSentMessages();
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// A folder with the control library and its codec folder linked in, registered under a private
// configuration folder.
bool registerControl(const TempDir& folder) {
    const fs::path built = fs::path(DVR_BENCH_ZIROVEZO).parent_path();
    fs::create_symlink(fs::path(DVR_BENCH_ZIROVEZO), folder.file("libZirovezo.so"));
    if (fs::exists(built / "codec")) fs::create_directory_symlink(built / "codec", folder.file("codec"));
    setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
    const std::string command = std::string(DVR_BENCH_REGSVR) + " /s " + folder.file("libZirovezo.so");
    return std::system(command.c_str()) == 0;
}

// N tiles of the 64-tile layout bound to cameras of ceil(N / 16) recorders.
Figures livePath(int argc, char** argv, const Run& run) {
    const std::vector<VideoAccessUnit> units = clipUnits();
    // The recorders' processes start before this one has any thread.
    Recorders recorders(units, (run.streams + kCamerasPerRecorder - 1) / kCamerasPerRecorder, run.recorderCores);
    pin(run.cores);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS")) qputenv("ALSOFT_DRIVERS", QByteArray("null"));
    QApplication application(argc, argv);
    TempDir folder;
    Figures result;
    if (!registerControl(folder)) return result;
    platform::ui::CWnd host;
    host.create(L"", L"", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE,
                platform::gfx::CRect(0, 0, kWidth, kHeight), nullptr, 0);
    ControlSite site;
    if (site.create(std::wstring(L"ZIROVEZO.ZirovezoCtrl.1")) != S_OK) return result;
    site.put(kLayout, Variant::i4(kLayout64));
    site.createWindow(host.getSafeHwnd(), 1, 0, 0, kWidth, kHeight);
    int connected = 0;
    site.onEvent(kLiveConnected, [&connected](const ControlSite::EventArgs&) { ++connected; });
    site.advise();
    site.call(kInit, {Variant::i2(1)});
    site.call(kInitLiveCamera);
    for (int t = 0; t < run.streams; ++t) {
        const size_t r = static_cast<size_t>(t / kCamerasPerRecorder);
        if (r >= recorders.ports().size()) return result;
        site.call(kSetLiveCamera,
                  {Variant::i2(static_cast<int16_t>(t)), Variant::text(L"Recorder " + std::to_wstring(r)),
                   Variant::text(L"127.0.0.1"), Variant::i2(static_cast<int16_t>(recorders.ports()[r])),
                   Variant::text(L"admin"), Variant::text(L"1234"), Variant::i2(0),
                   Variant::i2(static_cast<int16_t>(t % kCamerasPerRecorder)), Variant::text(L""), Variant::ui4(0)});
    }
    site.call(kConnectLive);
    const int sessions = static_cast<int>(recorders.ports().size());
    pumpFor(10000, [&] { return connected == sessions; });
    pumpFor(kWarmUpMs);
    PictureCount& count = PictureCount::instance();
    platform::ui::WindowPicture::setPresentObserver(&PictureCount::observe);
    const double startWall = wallSeconds();
    const double startCpu = cpuSeconds();
    count.open();
    pumpFor(run.measuredMs);
    count.close();
    result.cpuSeconds = cpuSeconds() - startCpu;
    result.wallSeconds = wallSeconds() - startWall;
    // Each tile's window ends with its next picture.
    pumpFor(kSettleMs, [&] { return count.settled(run.streams); });
    platform::ui::WindowPicture::setPresentObserver(nullptr);
    result.streamSeconds = result.wallSeconds;
    count.totals(run.streams, result.wallSeconds, result);
    result.cores = allowedCores();
    readStatus(result);
    site.call(kCleanup);
    site.release();
    result.ok = connected == sessions;
    return result;
}

// A picture scaled once into a 32-bit buffer of a tile's size, with the screen's filter at the even width
// its fast paths take.
class TileScale {
public:
    TileScale() : _pixels(static_cast<size_t>(kTileWidth) * kTileHeight) {}
    TileScale(const TileScale&) = delete;
    TileScale& operator=(const TileScale&) = delete;
    ~TileScale() { sws_freeContext(_context); }
    void scale(const AVFrame& frame) {
        _context = sws_getCachedContext(_context, frame.width, frame.height, AV_PIX_FMT_YUV420P, kTileWidth,
                                        kTileHeight, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* const dest[1] = {reinterpret_cast<uint8_t*>(_pixels.data())};
        const int destStrides[1] = {kTileWidth * 4};
        if (_context) sws_scale(_context, frame.data, frame.linesize, 0, frame.height, dest, destStrides);
    }

private:
    static constexpr int kTileWidth = kWidth / kTilesPerSide;
    static constexpr int kTileHeight = kHeight / kTilesPerSide;
    SwsContext* _context = nullptr;
    std::vector<uint32_t> _pixels;
};

// The references: each stream decoded by libavcodec from memory on a thread of its own, with the road's
// decoder options, as fast as it goes; with scaled, each picture then scaled into a buffer of its tile's
// size; paced, each unit sent to the decoder at its time, the streams' phases spread over a picture's time.
Figures plainDecode(const Run& run) {
    const std::vector<VideoAccessUnit> units = clipUnits();
    pin(run.cores);
    Figures result;
    result.side = run.side;
    const bool scaled = run.side != Side::Plain;
    const bool paced = run.side == Side::PacedScaled;
    const auto start = std::chrono::steady_clock::now();
    constexpr std::chrono::microseconds kPictureTime(1000000 / kRate);
    const double before = cpuSeconds();
    const double startWall = wallSeconds();
    std::atomic<int> decoded{0};
    // Memory is read once every decoder is done and before any lets its pictures go.
    std::latch done(run.streams);
    std::latch measured(1);
    std::vector<std::thread> threads;
    for (int s = 0; s < run.streams; ++s) {
        threads.emplace_back([&, s] {
            const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
            AVCodecContext* context = avcodec_alloc_context3(codec);
            VemoH264Decoder::setOptions(*context, kLoopFilterSkipped);
            avcodec_open2(context, codec, nullptr);
            AVPacket* packet = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            TileScale tile;
            const auto phase = kPictureTime * s / run.streams;
            for (int n = 0; n < kPlainPictures; ++n) {
                if (paced) std::this_thread::sleep_until(start + phase + kPictureTime * n);
                const VideoAccessUnit& unit = units[static_cast<size_t>(n) % units.size()];
                packet->data = const_cast<uint8_t*>(unit.bytes.data());
                packet->size = static_cast<int>(unit.bytes.size());
                if (avcodec_send_packet(context, packet) < 0) continue;
                while (avcodec_receive_frame(context, frame) == 0) {
                    if (scaled) tile.scale(*frame);
                    ++decoded;
                }
            }
            done.arrive_and_wait();
            if (s == 0) {
                result.wallSeconds = wallSeconds() - startWall;
                readStatus(result);
                measured.count_down();
            }
            measured.wait();
            av_frame_free(&frame);
            av_packet_free(&packet);
            avcodec_free_context(&context);
        });
    }
    for (auto& thread : threads) thread.join();
    result.cpuSeconds = cpuSeconds() - before;
    result.pictures = decoded;
    result.expected = static_cast<double>(run.streams) * kPlainPictures;
    result.lost = result.expected - result.pictures;
    result.streamSeconds = static_cast<double>(kPlainPictures) / kRate;
    result.cores = allowedCores();
    result.ok = true;
    return result;
}

std::string childArgument(const Run& run) {
    const char* side = run.side == Side::Live          ? "live"
                       : run.side == Side::Plain       ? "plain"
                       : run.side == Side::PlainScaled ? "scaled"
                                                       : "paced";
    return std::string(kChildSwitch) + side + "," +
           std::to_string(run.streams) + "," + std::to_string(run.measuredMs) + "," + run.cores + "," +
           run.recorderCores;
}
} // namespace

Figures measure(const char* program, const Run& run) {
    Figures figures;
    const std::string argument = childArgument(run);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return figures;
    const pid_t child = ::fork();
    if (child == 0) {
        // The control's trace would fill the console.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl("/proc/self/exe", program, argument.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    int ok = 0;
    const size_t at = output.rfind("figures ");
    if (at != std::string::npos &&
        std::sscanf(output.c_str() + at, "figures %lf %lf %lf %lf %lf %lf %lf %d %d %d", &figures.cpuSeconds,
                    &figures.wallSeconds, &figures.streamSeconds, &figures.pictures, &figures.expected,
                    &figures.lost, &figures.megabytes, &figures.threads, &figures.cores, &ok) == 10) {
        figures.ok = ok != 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    figures.side = run.side;
    return figures;
}

bool runChild(int argc, char** argv) {
    if (argc < 2 || std::strncmp(argv[1], kChildSwitch, std::strlen(kChildSwitch)) != 0) return false;
    std::stringstream fields(argv[1] + std::strlen(kChildSwitch));
    std::vector<std::string> parts;
    std::string part;
    while (std::getline(fields, part, ',')) parts.push_back(part);
    parts.resize(5);
    Run run;
    run.side = parts[0] == "plain"    ? Side::Plain
               : parts[0] == "scaled" ? Side::PlainScaled
               : parts[0] == "paced"  ? Side::PacedScaled
                                      : Side::Live;
    run.streams = std::stoi(parts[1]);
    run.measuredMs = std::stoi(parts[2]);
    run.cores = parts[3];
    run.recorderCores = parts[4];
    int childArgc = 1;
    const Figures figures = run.side == Side::Live ? livePath(childArgc, argv, run) : plainDecode(run);
    std::printf("figures %.6f %.6f %.6f %.0f %.0f %.0f %.1f %d %d %d\n", figures.cpuSeconds, figures.wallSeconds,
                figures.streamSeconds, figures.pictures, figures.expected, figures.lost, figures.megabytes,
                figures.threads, figures.cores, figures.ok ? 1 : 0);
    std::fflush(stdout);
    return true;
}

std::string writeClip(const std::string& folder, int seconds) {
    const std::string path = folder + "/clip.h264";
    std::ofstream file(path, std::ios::binary);
    const std::vector<VideoAccessUnit> units = clipUnits();
    for (size_t n = 0; n < static_cast<size_t>(seconds * kRate); ++n) {
        const VideoAccessUnit& unit = units[n % units.size()];
        file.write(reinterpret_cast<const char*>(unit.bytes.data()), static_cast<std::streamsize>(unit.bytes.size()));
    }
    return path;
}

} // namespace liveroad
