// The time table fed a day of 16 cameras with a slice per camera per minute from two overlapping sections
// (46,080 slices), then painted once at zoom 4 scrolled to noon; and painted again without new data. The
// reference scans each camera's spans once, keeps the visible ones and fills them into an image of the
// table's size with a QPainter. Prints the median rates, the ratios (ours over the reference) and the
// machine's load; fails below 0.1 for a paint after new data or 0.5 for a repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "lnf/FontFactory.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/gfx/DC.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "bench/support/LoadAverage.h"
#include "support/MedianRates.h"
#include "zezoz2/panels/search/TimeTable.h"

namespace {
constexpr int kCameras = 16;
constexpr int kWidth = 480;
constexpr int kHeight = 268;
const Date kDay(2024, 3, 5);

// Theme, fonts, window and slices are built once and shared by the three benchmarks, which differ
// in what they do per round, not in their data.
struct Bench {
    Bench() {
        OemFactory factory;
        const std::wstring theme = platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lnf/zezoz2");
        OemIdentifier::getInstance()->init(factory, theme);
        FontFactory::getInstance()->initialize(theme);
        parent.create(L"", L"", platform::ui::WS_POPUP, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        table.create(0, 0, kWidth, kHeight, &parent, 4097, nullptr);
        const DateTime midnight(kDay, Time(0, 0, 0, 0));
        for (uint32_t section = 1; section <= 2; ++section) {
            // The second section starts half a minute later: minute 1 gives 60 to 119 in the first
            // and 90 to 149 in the second, so the two overlap.
            const int shift = section == 1 ? 0 : 30;
            for (int camera = 0; camera < kCameras; ++camera) {
                for (int minute = 0; minute < 1440; ++minute) {
                    const int begin = std::min(minute * 60 + shift, 86399);
                    // Ends are inclusive seconds of the day. The last minute of the shifted
                    // section starts at 86370 and would end at 86429, so it is cut to 86399.
                    const int end = std::min(begin + 59, 86399);
                    slices.emplace_back(section, Interval(midnight.addSeconds(begin), midnight.addSeconds(end)),
                                        BitMask32(1u << camera));
                    // The same spans as plain seconds, for Reference. Section 2 is appended after
                    // the whole of section 1, so a camera's list is not sorted by time.
                    seconds[camera].push_back({begin, end});
                }
            }
        }
    }

    platform::ui::CWnd parent;
    TimeTable table;
    std::vector<TimeSlice> slices;
    std::vector<std::pair<int, int>> seconds[kCameras];
};

Bench& bench() {
    static Bench instance;
    return instance;
}

void Ours(benchmark::State& state) {
    Bench& b = bench();
    // The zoom is set before the scroll because the position counts columns at that zoom: 720 to
    // the hour, 5 seconds each, so 12 * 720 is noon.
    b.table.setZoom(4);
    platform::ui::sendMessage(b.table.handle(), platform::ui::WM_HSCROLL,
                              platform::ui::makeWParam(platform::ui::SB_THUMBTRACK, 12 * 720), 0);
    for (auto _ : state) {
        // Handing over the slices inside the loop makes their processing part of the time; Repaint
        // does it once before its loop.
        b.table.setTimeSlices(b.slices);
        platform::gfx::MemoryDC dc(kWidth, kHeight);
        b.table.paint(&dc);
        benchmark::DoNotOptimize(dc.image().constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

void Repaint(benchmark::State& state) {
    Bench& b = bench();
    b.table.setZoom(4);
    platform::ui::sendMessage(b.table.handle(), platform::ui::WM_HSCROLL,
                              platform::ui::makeWParam(platform::ui::SB_THUMBTRACK, 12 * 720), 0);
    b.table.setTimeSlices(b.slices);
    for (auto _ : state) {
        platform::gfx::MemoryDC dc(kWidth, kHeight);
        b.table.paint(&dc);
        benchmark::DoNotOptimize(dc.image().constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

// The plain painter: each row's spans scanned once, the columns of the visible ones marked, and each run of
// marked columns filled.
void Reference(benchmark::State& state) {
    Bench& b = bench();
    const int left = 12 * 3600;
    // 480 columns of 5 seconds are 2400 seconds, so the view runs from second 43200 up to, but not
    // including, 45600.
    const int right = left + kWidth * 5;
    for (auto _ : state) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        for (int camera = 0; camera < kCameras; ++camera) {
            bool covered[kWidth] = {};
            for (const auto& [from, to] : b.seconds[camera]) {
                if (to < left || from >= right) continue;
                // A span from 43170 to 43229 starts before the view: its first column is raised
                // from -6 to 0 and its last is 29 / 5 = 5. At the other end, right - 1 keeps the
                // last column at 479.
                const int x1 = (std::min(to, right - 1) - left) / 5;
                for (int x = std::max(0, (from - left) / 5); x <= x1; ++x) covered[x] = true;
            }
            // The slices leave no gap in the view, so here a row becomes one fill 480 columns
            // wide.
            for (int x = 0; x < kWidth;) {
                if (!covered[x]) {
                    ++x;
                    continue;
                }
                const int x0 = x;
                while (x < kWidth && covered[x]) ++x;
                // Rows are 13 pixels apart, with bars 9 high; camera 15's bar covers y 242 to 250,
                // inside the image.
                painter.fillRect(x0, 44 + 13 * camera + 3, x - x0, 9, QColor(70, 160, 90));
            }
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Ours)->Repetitions(9);
BENCHMARK(Repaint)->Repetitions(9);
BENCHMARK(Reference)->Repetitions(9);
} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchsupport::initializeInterleaved(argc, argv);
    benchsupport::MedianRateReporter reporter;
    // Built after QApplication and before the run, so that the set-up is not timed with the first
    // benchmark.
    bench();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.rates["Ours"];
    const double repaint = reporter.rates["Repaint"];
    const double reference = reporter.rates["Reference"];
    // An item is one painted day, so the rates divide directly: a ratio of 0.1 allows ten times
    // the reference's time. A reference rate of zero gives 0, which misses both targets.
    const double newData = reference > 0 ? ours / reference : 0.0;
    const double again = reference > 0 ? repaint / reference : 0.0;
    std::printf("time table: after new data %.1f days/s (%.3f ms), repaint %.1f days/s (%.3f ms), plain painter "
                "%.1f days/s (%.3f ms); ratios %.3f after new data (target >= 0.1), %.3f repaint (target >= 0.5); "
                "load %s\n",
                ours, ours > 0 ? 1000.0 / ours : 0.0, repaint, repaint > 0 ? 1000.0 / repaint : 0.0, reference,
                reference > 0 ? 1000.0 / reference : 0.0, newData, again, benchsupport::loadAverage().c_str());
    return newData >= 0.1 && again >= 0.5 ? 0 : 1;
}
