// The timeline bar (1200 x 160) repainted as a drag moves it a pixel at a time, at zoom 0 (a minute a
// pixel) and zoom 4 (a second a pixel), over 16 cameras with 2000 intervals a day for 31 days. The
// reference fills the same visible interval rectangles straight with a QPainter, those that touch as one:
// the intervals of the visible day found by binary search, no day, row or interval outside the view looked
// at. It draws less than the bar (no ruler, labels, frames, summary strip or red line). Prints the ratio
// of the median repaint rates (ours over the reference).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/gfx/DC.h"
#include "reelwick/TimelineBar.h"
#include "support/MedianRates.h"

namespace {
constexpr int kCameras = 16;
constexpr int kDays = 31;
// The last interval of a day still ends before midnight: for camera 15 it begins at 1999 * 43 + 15
// = 85972 s and ends at 86002 s, short of 86400, so no interval spans two days.
constexpr int kIntervalsPerDay = 2000;
constexpr int kWidth = 1200;
constexpr int kHeight = 160;
// 2000 intervals of 30 s, one every 43 s.
constexpr int kStep = 43;
// Shorter than the step, so a camera's neighbouring intervals leave a 13 s gap: visible at a
// second a pixel, lost at a minute a pixel.
constexpr int kLength = 30;

class NoListener : public ITimelineBarListener {
public:
    void chooseSection(int32_t, int32_t, const std::vector<uint32_t>&, int32_t&) override {}
    void timeSelected(const DateTime&) override {}
    void dateSelected(const Date&) override {}
};

// Holds the same intervals twice, as day lists inside the bar and as plain rows of seconds for the
// reference; both must be built from the same offsets or the two sides would draw different work.
struct Bench {
    Bench() {
        image.image().fill(QColor(0, 200, 0));
        look.stateImages[0] = &image;
        look.stateImages[1] = &image;
        look.stateImages[2] = &image;
        parent.create(L"", L"", platform::ui::WS_POPUP, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        bar.create(0, 0, kWidth, kHeight, &parent, 4096, look);
        for (int day = 0; day < kDays; ++day) {
            // March has 31 days, so day + 1 stays a valid date up to kDays.
            const Date date(2024, 3, day + 1);
            DayList list;
            // Begins ascend through the whole list, because the camera offset (at most 15 s) is
            // smaller than the step.
            for (int i = 0; i < kIntervalsPerDay; ++i) {
                const DateTime begin(date, Time(0, 0, 0, 0));
                for (int camera = 0; camera < kCameras; ++camera) {
                    const int offset = i * kStep + camera;
                    list.push_back({static_cast<uint32_t>(day + 1),
                                    Interval(begin.addSeconds(offset), begin.addSeconds(offset + kLength)),
                                    BitMask32(1u << camera)});
                }
            }
            bar.addDayList(date, list);
            // The reference's rows: per day the begin and end seconds of each camera's intervals.
            for (int camera = 0; camera < kCameras; ++camera) {
                std::vector<std::pair<int64_t, int64_t>> row;
                for (int i = 0; i < kIntervalsPerDay; ++i) {
                    // Seconds count from the start of 1 March. Begins and ends both ascend within
                    // a row, which the reference's binary search relies on.
                    const int64_t begin = int64_t{day} * 86400 + i * kStep + camera;
                    row.push_back({begin, begin + kLength});
                }
                rows[day][camera] = std::move(row);
            }
        }
    }

    platform::gfx::Bitmap image{1, 8};
    LnfAttributes look;
    platform::ui::CWnd parent;
    NoListener listener;
    // Declared after the image, parent and listener it is given pointers to, so it is destroyed
    // before them.
    TimelineBar bar{&listener};
    std::vector<std::pair<int64_t, int64_t>> rows[kDays][kCameras];
};

// Built on the first call and shared by all benchmarks; main makes that call ahead of the runs,
// which keeps the building out of the timings.
Bench& bench() {
    static Bench instance;
    return instance;
}

const DateTime kStart(2024, 3, 15, 12, 0, 0, 0);

// Zoom is changed through wheel messages, repeated until the bar reports the wanted level.
void setZoom(TimelineBar& bar, int zoom) {
    while (bar.zoom() < zoom) platform::ui::sendMessage(bar.handle(), platform::ui::WM_MOUSEWHEEL, platform::ui::makeWParam(0, 120), 0);
    // The wheel delta travels in an unsigned high word, so -120 is passed as 65416.
    while (bar.zoom() > zoom) {
        platform::ui::sendMessage(bar.handle(), platform::ui::WM_MOUSEWHEEL,
                                  platform::ui::makeWParam(0, static_cast<uint16_t>(-120)), 0);
    }
}

void ours(benchmark::State& state, int zoom) {
    Bench& b = bench();
    setZoom(b.bar, zoom);
    const int seconds = TimelineScale::secondsPerPixel(zoom);
    DateTime time = kStart;
    for (auto _ : state) {
        time = time.addSeconds(seconds);
        b.bar.setCurrentTime(time);
        // A new surface for each repaint, as the reference makes a new image for each of its own.
        platform::gfx::MemoryDC dc(kWidth, kHeight);
        b.bar.draw(dc);
        benchmark::DoNotOptimize(dc.image().constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

void reference(benchmark::State& state, int zoom) {
    Bench& b = bench();
    const int seconds = TimelineScale::secondsPerPixel(zoom);
    const int plot = kWidth - 40;
    // (160 - 55) / 4 = 26 pixels a row; the bars are 18 high with tops at 62, 88, 114 and 140, so
    // the last ends at 158, inside the image.
    const int rowHeight = (kHeight - 55) / 4;
    // Noon of 15 March in the rows' seconds, the same moment as kStart.
    int64_t current = 14 * 86400 + 12 * 3600;
    for (auto _ : state) {
        current += seconds;
        const int64_t left = current - int64_t{seconds} * (plot / 2);
        const int64_t right = current + int64_t{seconds} * (plot / 2);
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.fillRect(0, 0, kWidth, kHeight, QColor(0x25, 0x25, 0x25));
        // The position grows with every iteration, so the day is also bounded by kDays to keep the
        // index inside the rows.
        for (int64_t day = left / 86400; day <= right / 86400 && day < kDays; ++day) {
            for (int row = 0; row < 4; ++row) {
                const auto& intervals = b.rows[day][row];
                // Finds the first interval that ends at or after the left edge, so one already
                // running there is kept and clipped below.
                auto it = std::lower_bound(intervals.begin(), intervals.end(), left,
                                           [](const auto& interval, int64_t t) { return interval.second < t; });
                // Rectangles that touch are filled as one.
                const int top = 58 + row * rowHeight + 4;
                // An empty run: the first x is at least 40, so it opens a run without filling
                // anything.
                int x0 = 0;
                int x1 = -1;
                for (; it != intervals.end() && it->first <= right; ++it) {
                    const int64_t from = std::max(it->first, left);
                    const int64_t to = std::min(it->second, right);
                    const int x = static_cast<int>(40 + (from - left) / seconds);
                    // One past the last pixel, so even an interval shorter than a pixel gets a
                    // width of one.
                    const int end = static_cast<int>(40 + (to - left) / seconds + 1);
                    // An x equal to x1 touches the open run and extends it. With 60 s a pixel and
                    // the left edge at 0 s, intervals at 0, 43, 86 and 129 s give 40-41, 40-42,
                    // 41-42 and 42-43, one run; with 1 s a pixel, 40-71 and 83-114 stay apart.
                    if (x > x1) {
                        if (x1 > x0) painter.fillRect(x0, top, x1 - x0, rowHeight - 8, QColor(0, 200, 0));
                        x0 = x;
                    }
                    x1 = std::max(x1, end);
                }
                // The loop fills a run only when the next one opens, so the last is filled here; a
                // row with nothing in view is skipped.
                if (x1 > x0) painter.fillRect(x0, top, x1 - x0, rowHeight - 8, QColor(0, 200, 0));
            }
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

void OursZoom0(benchmark::State& state) { ours(state, 0); }
void OursZoom4(benchmark::State& state) { ours(state, 4); }
void ReferenceZoom0(benchmark::State& state) { reference(state, 0); }
void ReferenceZoom4(benchmark::State& state) { reference(state, 4); }
// The function names are also the keys main looks the rates up by, so renaming one means changing
// the strings there.
BENCHMARK(OursZoom0)->Repetitions(9);
BENCHMARK(ReferenceZoom0)->Repetitions(9);
BENCHMARK(OursZoom4)->Repetitions(9);
BENCHMARK(ReferenceZoom4)->Repetitions(9);
} // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform when constructed; a value already
    // set in the environment is kept.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchsupport::initializeInterleaved(argc, argv);
    benchsupport::MedianRateReporter reporter;
    bench();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* zoom : {"0", "4"}) {
        const double ours = reporter.rates["OursZoom" + std::string(zoom)];
        const double reference = reporter.rates["ReferenceZoom" + std::string(zoom)];
        std::printf("zoom %s: ours %.0f repaints/s, reference %.0f repaints/s, ratio %.2f\n", zoom, ours, reference,
                    reference > 0 ? ours / reference : 0.0);
    }
    return 0;
}
