// Pictures drawn per second into a 1920 x 1080 screen in the 16- and 64-tile layouts, on one thread:
// decoded 1080p YV12 pictures held by an owner as the live road's decoder hands them out, every tile with a
// title and a time that changes each second (25 pictures a second per camera), through the screen and each
// drawing back-end into a shown window, which paints once per round of the tiles (25 times a second of
// the cameras' time). Side by side in the same run, a plain
// libswscale scale of the same pictures into the same tile rects of a 32-bit picture with the same flags
// (the two-tap fast filter, at the even width its fast paths take), one cached context per size. Each side
// runs five times, interleaved; the ratios compare the medians, and the median of the rounds' ratios, whose
// target the program fails when missed.
//
//   screen_bench [benchmark flags]
//
// The pictures are the ffmpeg tool's moving test pattern, decoded to raw YV12; without the tool they are
// made here.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "bench/support/LoadAverage.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "zirovezo/screen/Screen.h"

extern "C" {
#include <libswscale/swscale.h>
}

extern char** environ;

namespace fs = std::filesystem;

namespace {
constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int Pictures = 8;
constexpr int PicturesPerSecond = 25;
// The DirectDraw kind's median round ratio to the plain scale.
constexpr double kTarget = 0.8;
constexpr size_t PictureBytes = size_t(Width) * Height * 3 / 2;

std::vector<std::shared_ptr<const std::vector<uint8_t>>> pictures;
std::map<std::string, std::vector<double>> rounds;

bool runProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void makePictures() {
    const fs::path file = fs::temp_directory_path() / ("screen_bench_" + std::to_string(getpid()) + ".yuv");
    const bool made = runProgram({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc2=size=1920x1080:rate=25", "-frames:v", std::to_string(Pictures), "-pix_fmt",
                                  "yuv420p", "-f", "rawvideo", file.string()});
    std::ifstream in(file, std::ios::binary);
    for (int i = 0; i < Pictures; ++i) {
        std::vector<uint8_t> picture(PictureBytes);
        if (!made || !in.read(reinterpret_cast<char*>(picture.data()), std::streamsize(PictureBytes))) {
            for (size_t p = 0; p < PictureBytes; ++p) {
                picture[p] = static_cast<uint8_t>((p * 7 + size_t(i) * 13) >> 4);
            }
        }
        pictures.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(picture)));
    }
    std::error_code ignored;
    fs::remove(file, ignored);
}

const uint8_t* plane(const std::vector<uint8_t>& picture, int index) {
    const size_t luma = size_t(Width) * Height;
    return picture.data() + (index == 0 ? 0 : index == 1 ? luma : luma + luma / 4);
}

// Our path: the screen with the given back-end kind and layout.
void throughScreen(benchmark::State& state, int32_t kind, int32_t layout) {
    const int32_t n = Screen::tilesPerSide(layout);
    const int32_t tiles = n * n;
    platform::ui::CWnd window;
    window.create(L"", L"", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE, platform::gfx::CRect(0, 0, Width, Height),
                  nullptr, 0);
    platform::gfx::Font font(L"Segoe UI", 12.0f, platform::gfx::FontStyleRegular, platform::gfx::FontUnit::Pixel);
    ThemeMaps maps;
    const uint32_t colours[] = {0xFF202020, 0xFF400040, 0xFF000060, 0xFFFFFFFF, 0xFF00FF00, 0xFFFFFF00, 0xFF00FFFF};
    for (int32_t key = 0; key < 7; ++key) {
        maps.setColor(key, colours[key]);
    }
    maps.setFont(Screen::OsdFont, &font);
    Screen screen({Width, Height}, window.handle(), maps, tiles, 0, layout, kind);
    for (int32_t t = 0; t < tiles; ++t) {
        screen.setVideoStatus(2, t);
        screen.setConnectionState(3, t);
        screen.setTitle(L"Camera " + std::to_wstring(t + 1), t);
    }
    int64_t drawn = 0;
    const DateTime start(2025, 6, 1, 12, 0, 0, 0);
    for (auto _ : state) {
        const int32_t tile = static_cast<int32_t>(drawn % tiles);
        const auto& picture = pictures[size_t(drawn / tiles) % pictures.size()];
        screen.setDateTime(tile, start.addSeconds(drawn / (int64_t(tiles) * PicturesPerSecond)));
        screen.drawYV12(tile, plane(*picture, 0), plane(*picture, 1), plane(*picture, 2), Width, Height, 16, 9,
                        DrawingContext::PlaneRows{Width, Width / 2, picture});
        ++drawn;
        if (drawn % tiles == 0) {
            platform::ui::pumpMessages();
        }
    }
    state.SetItemsProcessed(drawn);
}

// The reference: libswscale alone, into the same rects of a 32-bit picture.
void plainScale(benchmark::State& state, int32_t layout) {
    const int32_t n = Screen::tilesPerSide(layout);
    const int32_t tiles = n * n;
    // A column more than the screen: an odd tile is scaled a column wider, over its neighbour's first one.
    std::vector<uint8_t> screen(size_t(Width) * Height * 4 + 4);
    const int32_t w = Width / n, h = Height / n;
    std::map<std::pair<int, int>, SwsContext*> contexts;
    int64_t drawn = 0;
    for (auto _ : state) {
        const int32_t tile = static_cast<int32_t>(drawn % tiles);
        const int32_t k = tile % n, j = tile / n;
        const int32_t tw = k == n - 1 ? Width % n + w - 1 : w;
        const int32_t th = j == n - 1 ? Height % n + h - 1 : h;
        SwsContext*& context = contexts[{tw, th}];
        if (!context) {
            context = sws_getContext(Width, Height, AV_PIX_FMT_YUV420P, tw + (tw & 1), th, AV_PIX_FMT_BGRA,
                                     SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        }
        const auto& picture = *pictures[size_t(drawn / tiles) % pictures.size()];
        const uint8_t* const source[3] = {plane(picture, 0), plane(picture, 1), plane(picture, 2)};
        const int strides[3] = {Width, Width / 2, Width / 2};
        uint8_t* const dest[1] = {screen.data() + (size_t(j) * h * Width + size_t(k) * w) * 4};
        const int destStrides[1] = {Width * 4};
        sws_scale(context, source, strides, 0, Height, dest, destStrides);
        ++drawn;
    }
    state.SetItemsProcessed(drawn);
    for (auto& entry : contexts) {
        sws_freeContext(entry.second);
    }
}

// Keeps the pictures per second of each side, round by round.
class RoundReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto found = run.counters.find("items_per_second");
            if (found != run.counters.end()) {
                std::string name = run.benchmark_name();
                name = name.substr(0, name.find("/min_time"));
                rounds[name].push_back(double(found->second));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    QApplication application(argc, argv);
    makePictures();
    for (int round = 0; round < 5; ++round) {
        for (const int32_t layout : {3, 7}) {
            const std::string tiles = std::to_string(Screen::tilesPerSide(layout) * Screen::tilesPerSide(layout));
            benchmark::RegisterBenchmark(("DirectDraw/" + tiles).c_str(),
                                         [=](benchmark::State& s) { throughScreen(s, 1, layout); })
                ->MinTime(1.0);
            benchmark::RegisterBenchmark(("Gdi/" + tiles).c_str(),
                                         [=](benchmark::State& s) { throughScreen(s, 2, layout); })
                ->MinTime(1.0);
            benchmark::RegisterBenchmark(("Swscale/" + tiles).c_str(),
                                         [=](benchmark::State& s) { plainScale(s, layout); })
                ->MinTime(1.0);
        }
    }
    benchmark::Initialize(&argc, argv);
    RoundReporter reporter;
    const std::string before = benchsupport::loadAverage();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string after = benchsupport::loadAverage();
    auto medianOf = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    // The ratio of neighbouring runs, round by round, is less disturbed by load that comes and goes.
    auto medianRatio = [](const std::vector<double>& ours, const std::vector<double>& reference) {
        std::vector<double> ratios;
        for (size_t i = 0; i < ours.size() && i < reference.size(); ++i) {
            ratios.push_back(reference[i] > 0 ? ours[i] / reference[i] : 0.0);
        }
        std::sort(ratios.begin(), ratios.end());
        return ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    };
    std::printf("\n");
    bool met = true;
    for (const char* tiles : {"16", "64"}) {
        const auto& reference = rounds[std::string("Swscale/") + tiles];
        const auto& dd = rounds[std::string("DirectDraw/") + tiles];
        const auto& gdi = rounds[std::string("Gdi/") + tiles];
        const double plain = medianOf(reference);
        std::printf("%s tiles, medians: swscale %.1f pictures/s; DirectDraw kind %.1f, ratio %.3f, median round ratio "
                    "%.3f (target >= %.1f); GDI kind %.1f, ratio %.3f, median round ratio %.3f\n",
                    tiles, plain, medianOf(dd), plain > 0 ? medianOf(dd) / plain : 0.0, medianRatio(dd, reference), kTarget,
                    medianOf(gdi), plain > 0 ? medianOf(gdi) / plain : 0.0, medianRatio(gdi, reference));
        met = medianRatio(dd, reference) >= kTarget && met;
    }
    std::printf("load average before %s, after %s: %s\n", before.c_str(), after.c_str(),
                met ? "target met" : "target MISSED");
    return met ? 0 : 1;
}
