/*
 * Checks how pictures reach a window: by repaint requests, by presents into a WindowPicture, and
 * by a composer that draws on demand. Worker threads make the changes, and painting happens only
 * when the test thread pumps, so joining a worker before pumping makes its requests wait together.
 * Results are read from grabs, snapshots, the backing store and the paint events themselves. The
 * last tests compare composed pixels with exact values, alpha included.
 */
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui/RepaintRequest.h"
#include "platform/ui/WindowPicture.h"
#include "platform/ui/Wnd.h"
#include "support/ui/PumpUntil.h"

using namespace platform::ui;

namespace {
// Counts its paints; its paint handler may present into a picture.
class PaintCounter : public CWnd {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            // Counted before onPaint runs, so a handler that caused further paints would show up
            // as a count that keeps growing.
            ++paints;
            if (onPaint) {
                onPaint();
            }
        }
        return CWnd::windowProc(message, wParam, lParam);
    }
    std::atomic<int> paints{0};
    std::function<void()> onPaint;
};

QImage solid(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
} // namespace

TEST(RepaintRequestTest, RequestsFromAnotherThreadRepaintOnTheWindowsThread) {
    PaintCounter window;
    ASSERT_TRUE(window.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 60), nullptr, 0));
    ASSERT_TRUE(pumpUntil([&] { return window.paints > 0; }));
    // Drains what creating the window left queued, so that the count taken next is a steady
    // baseline.
    pumpMessages();
    const int before = window.paints;
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(requestRepaint(window.handle(), CRect(i, 0, i + 4, 4)));
        }
    });
    // Joined before any pumping, so all 20 requests are waiting when the window's thread gets to
    // them. Their rects overlap and together cover x 0 to 22.
    worker.join();
    EXPECT_TRUE(pumpUntil([&] { return window.paints > before; }));
    // Requests waiting together become one repaint.
    EXPECT_LE(window.paints - before, 2);
    // A handle that belongs to no window is reported as a failure.
    EXPECT_FALSE(requestRepaint(987654, CRect(0, 0, 4, 4)));
}

TEST(WindowPictureTest, ShowsWhatIsPresentedAndAPresentInsidePaintAsksForNoOtherPaint) {
    PaintCounter window;
    ASSERT_TRUE(window.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 60), nullptr, 0));
    WindowPicture picture;
    picture.attach(window.handle());
    picture.resize({80, 60});
    const QImage red = solid(80, 60, qRgb(255, 0, 0));
    std::thread worker([&] { picture.present(red, CRect(10, 10, 30, 20)); });
    worker.join();
    QImage shown;
    // The present came from another thread, so its effect is polled for by grabbing the window
    // until a pixel inside the rect turns red.
    ASSERT_TRUE(pumpUntil([&] {
        shown = window.widget()->grab().toImage();
        return shown.pixel(15, 15) == qRgb(255, 0, 0);
    }));
    EXPECT_EQ(shown.pixel(5, 5), qRgb(0, 0, 0)) << "outside the presented rect";
    EXPECT_EQ(shown.pixel(30, 15), qRgb(0, 0, 0)) << "right edge excluded";

    // A present from the window's own paint handler shows in that paint and schedules none.
    const QImage blue = solid(80, 60, qRgb(0, 0, 255));
    // If a present made during a paint asked for another paint, each paint would lead to the next
    // and the count below would never settle.
    window.onPaint = [&] { picture.present(blue, CRect(0, 0, 80, 60)); };
    window.invalidate();
    ASSERT_TRUE(pumpUntil([&] { return picture.snapshot().pixel(0, 0) == qRgb(0, 0, 255); }));
    // Lets paints that are already queued finish before the count is taken; the longer loop after
    // it then has to see no new one.
    for (int i = 0; i < 20; ++i) {
        pumpMessages();
    }
    const int settled = window.paints;
    for (int i = 0; i < 50; ++i) {
        pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(window.paints, settled);
    EXPECT_EQ(window.widget()->grab().toImage().pixel(40, 40), qRgb(0, 0, 255));
    // The handler refers to picture and blue, which are destroyed before window because they are
    // declared after it.
    window.onPaint = nullptr;
}

namespace {
// The regions of the paints a widget gets, seen before the window picture's own filter.
class PaintRegions : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        // Returning false lets the event go on to the other filters and to the widget, so watching
        // does not change the painting.
        return false;
    }
    std::vector<QRegion> regions;
};

// The rectangles of a QRegion do not overlap, so adding their areas counts each pixel once. The
// width is widened before multiplying to keep the product in 64 bits.
int64_t area(const QRegion& region) {
    int64_t total = 0;
    for (const QRect& part : region) {
        total += int64_t(part.width()) * part.height();
    }
    return total;
}
} // namespace

TEST(WindowPictureTest, PresentsFarApartRepaintOnlyTheirOwnRectsAndShowTogether) {
    PaintCounter window;
    ASSERT_TRUE(window.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    WindowPicture picture;
    picture.attach(window.handle());
    picture.resize({200, 100});
    ASSERT_TRUE(pumpUntil([&] { return window.paints > 0; }));
    pumpMessages();
    PaintRegions seen;
    // Qt calls the filter installed last first, so this has to come after attach. The paints from
    // creating the window are already drained, so the first region recorded belongs to the
    // presents.
    window.widget()->installEventFilter(&seen);
    const QImage red = solid(200, 100, qRgb(255, 0, 0));
    // Both presents wait together for the window's thread, which pumps only after them.
    std::thread worker([&] {
        picture.present(red, CRect(0, 0, 10, 10));
        picture.present(red, CRect(190, 90, 200, 100));
    });
    worker.join();
    ASSERT_TRUE(pumpUntil([&] { return !seen.regions.empty(); }));
    window.widget()->removeEventFilter(&seen);
    const QRegion painted = seen.regions.front();
    EXPECT_TRUE(painted.contains(QRect(0, 0, 10, 10)));
    EXPECT_TRUE(painted.contains(QRect(190, 90, 10, 10)));
    // Two rects of 10 by 10 make 200, while their bounding box would be the whole window, 20000.
    EXPECT_EQ(area(painted), 200) << "the two rects, not the window between them";
    const QImage shown = window.widget()->grab().toImage();
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(195, 95), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(100, 50), qRgb(0, 0, 0));
}

namespace {
// At file scope because the observer is a plain function and cannot capture a test's locals.
std::vector<std::pair<HWND, CRect>> observed;
void observe(HWND window, const CRect& rect) { observed.emplace_back(window, rect); }
} // namespace

TEST(WindowPictureTest, ThePresentObserverIsToldOfEveryPresentThatLandsAndOfNoOther) {
    PaintCounter window;
    ASSERT_TRUE(window.create(L"", L"", WS_POPUP, CRect(0, 0, 40, 30), nullptr, 0));
    WindowPicture picture;
    picture.attach(window.handle());
    picture.resize({40, 30});
    const QImage green = solid(40, 30, qRgb(0, 255, 0));
    // The vector outlives a single test run, so it starts empty here.
    observed.clear();
    WindowPicture::setPresentObserver(&observe);
    picture.present(green, CRect(0, 0, 10, 10));
    picture.present(green, CRect(50, 50, 60, 60)); // outside the picture: nothing lands
    picture.present(green, CRect(5, 5, 5, 9));     // empty
    picture.present(green, CRect(20, 10, 40, 30));
    // The observer is static and not tied to one picture, so it is removed before the test ends.
    // The present that follows must go unrecorded, which keeps the count at 2.
    WindowPicture::setPresentObserver(nullptr);
    picture.present(green, CRect(0, 0, 40, 30));
    ASSERT_EQ(observed.size(), 2u);
    EXPECT_EQ(observed[0].first, window.handle());
    EXPECT_EQ(observed[0].second, CRect(0, 0, 10, 10));
    EXPECT_EQ(observed[1].second, CRect(20, 10, 40, 30));
}

TEST(WindowPictureTest, RectsInvalidatedBetweenPaintsAreComposedOnceStraightIntoWhatTheWindowShows) {
    PaintCounter window;
    ASSERT_TRUE(window.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 60), nullptr, 0));
    WindowPicture picture;
    picture.attach(window.handle());
    picture.resize({80, 60});
    ASSERT_TRUE(pumpUntil([&] { return window.paints > 0; }));
    pumpMessages();
    std::atomic<int> composes{0};
    std::atomic<QRgb> colour{qRgb(0, 0, 255)};
    QRegion composed;
    const uchar* composedInto = nullptr;
    // The lambda refers to locals declared after picture, which die before it, so the composer is
    // taken off again at the end of the test.
    picture.setComposer([&](QImage& target, const QRegion& parts) {
        ++composes;
        composed += parts;
        // constBits gives the address of the pixels without detaching the image, so it can be
        // compared with the backing store's address later.
        composedInto = target.constBits();
        for (const QRect& part : parts) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                // QRect's right and bottom are the last pixels inside, hence <= here, unlike
                // CRect, whose right and bottom are excluded.
                for (int x = part.left(); x <= part.right(); ++x) target.setPixel(x, y, colour);
            }
        }
    });
    // Many changes of two tiles from another thread before the window's thread paints.
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i) {
            picture.invalidate(CRect(0, 0, 10, 10));
            picture.invalidate(CRect(20, 20, 30, 30));
        }
    });
    // All 20 invalidations are waiting before the window's thread pumps, so they have to merge
    // into a single call of the composer.
    worker.join();
    ASSERT_TRUE(pumpUntil([&] { return composes > 0; }));
    pumpMessages();
    EXPECT_EQ(composes, 1);
    // QRegion takes a width and height where CRect takes the far corner: CRect(20, 20, 30, 30) is
    // QRegion(20, 20, 10, 10).
    EXPECT_EQ(composed, QRegion(0, 0, 10, 10) + QRegion(20, 20, 10, 10));
    // Written into the window's backing store, with no picture in between.
    const auto* shown = dynamic_cast<QImage*>(window.widget()->backingStore()->paintDevice());
    // The cast gives null when the backing store does not paint into a QImage, and the address
    // comparison would then mean nothing.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(composedInto, shown->constBits());
    EXPECT_EQ(shown->pixel(25, 25), qRgb(0, 0, 255));
    EXPECT_EQ(shown->pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(shown->pixel(15, 15), qRgb(0, 0, 0)) << "between the rects";

    // A grab and a snapshot show all of the picture as the composer writes it then.
    colour = qRgb(255, 0, 0);
    // The composer now writes red, and (15, 15) lies outside both tiles, so a red pixel there
    // shows that the grab composed the whole picture afresh.
    EXPECT_EQ(window.widget()->grab().toImage().pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(picture.snapshot().pixel(55, 55), qRgb(255, 0, 0));
    // Without a composer nothing is composed: the picture is black until something is presented.
    picture.setComposer(nullptr);
    EXPECT_EQ(picture.snapshot().pixel(40, 40), qRgb(0, 0, 0));
}

TEST(WindowPictureTest, APaintIntoAPremultipliedPictureComposesStraightIntoItAndLeavesItOpaque) {
    PaintCounter window;
    ASSERT_TRUE(window.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 60), nullptr, 0));
    WindowPicture picture;
    picture.attach(window.handle());
    picture.resize({80, 60});
    // A source whose pixels carry no alpha, as the screen's surfaces may.
    QImage source(80, 60, QImage::Format_RGB32);
    // The top byte is 0, so the 0xFF alpha expected below can only come from composing.
    std::fill_n(reinterpret_cast<uint32_t*>(source.bits()), 80 * 60, 0x00336699u);
    const uchar* composedInto = nullptr;
    picture.setComposer([&](QImage& target, const QRegion& parts) {
        composedInto = target.constBits();
        for (const QRect& part : parts) {
            // The + 1 turns QRect's inclusive far edges into the exclusive ones of CRect.
            WindowPicture::composeInto(target, source, CRect(part.left(), part.top(), part.right() + 1, part.bottom() + 1),
                                       nullptr, 0, nullptr);
        }
    });
    // The X11 platform's backing stores are of this format.
    QImage shown(100, 80, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so a pixel that nothing wrote to still reads as 0.
    shown.fill(Qt::transparent);
    window.widget()->render(&shown, QPoint(10, 20));
    // The window is rendered at (10, 20) and a pixel takes 4 bytes, so the target has to begin 40
    // bytes into row 20 of shown itself: a view of it, not a copy.
    EXPECT_EQ(composedInto, shown.constScanLine(20) + 10 * 4);
    EXPECT_EQ(shown.pixel(10, 20), 0xFF336699u);
    // The last pixel of the 80 by 60 window: 10 + 79 and 20 + 59.
    EXPECT_EQ(shown.pixel(89, 79), 0xFF336699u);
    EXPECT_EQ(shown.pixel(9, 20), 0u) << "left of the window";
    picture.setComposer(nullptr);
}

TEST(WindowPictureTest, AnOverlayCoversTheSourceOnlyInsideItsPartsAndWhereItIsNotTheKey) {
    constexpr uint32_t kKey = 0x00FF00FFu;
    QImage source(64, 40, QImage::Format_RGB32);
    QImage overlay(64, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 64; ++x) {
            // No alpha in the source's pixels; the overlay holds its key on every third diagonal.
            reinterpret_cast<uint32_t*>(source.scanLine(y))[x] = uint32_t(x * 4) << 16 | uint32_t(y * 6) << 8 | 7u;
            // x is below 64 and changes only the low six bits, so these values never equal the key
            // by accident. The key recurs at every third pixel of a row, so covered and uncovered
            // pixels alternate in short runs.
            reinterpret_cast<uint32_t*>(overlay.scanLine(y))[x] = (x + y) % 3 == 0 ? kKey : 0x00A0B0C0u ^ uint32_t(x);
        }
    }
    // Two parts in one band, one beside the area's left edge, one across its right edge, one outside it.
    const QRegion parts = QRegion(2, 3, 10, 5) + QRegion(20, 3, 6, 5) + QRegion(0, 10, 50, 2) + QRegion(60, 30, 10, 10) +
                          QRegion(0, 0, 64, 1);
    // Leaves a frame one pixel wide around the target, which has to keep its fill colour.
    const CRect area(1, 1, 63, 39);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage target(64, 40, format);
        target.fill(0xFF010203u);
        WindowPicture::composeInto(target, source, area, &overlay, kKey, &parts);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint32_t over = reinterpret_cast<const uint32_t*>(overlay.constScanLine(y))[x];
                const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                const bool covered = inside && parts.contains(QPoint(x, y)) && over != kKey;
                // For example, (3, 3) lies in the first part but holds the key, so the source
                // shows: 0xFF0C1207. Its neighbour (4, 3) holds overlay ink and gives 0xFFA0B0C4.
                // (0, 10) lies in a part but outside the area, so it stays 0xFF010203.
                const uint32_t expected = !inside ? 0xFF010203u
                                          : 0xFF000000u | (covered ? over : source.pixel(x, y));
                // An ASSERT, so the first wrong pixel ends the test instead of reporting up to
                // 2560 of them for each format.
                ASSERT_EQ(target.pixel(x, y), expected) << format << " at " << x << "," << y;
            }
        }
    }
}
