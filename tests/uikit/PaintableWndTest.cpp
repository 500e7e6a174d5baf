/*
 * Checks how a paintable window draws, both straight to the screen and through a buffer. Canvas
 * counts its own paints and draws a Square inside itself, so one rendered image shows the parent's
 * drawing, the child's place and the untouched background. Window classes are registered once for
 * the whole run, so the tests either register them first or, in one case, depend on their absence.
 * The last test compares two off-screen drawings of the same text instead of looking at single
 * pixels.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "uikit/ColorButton.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageCheckButton.h"
#include "uikit/LevelBar.h"
#include "uikit/PaintableWnd.h"
#include "uikit/ScrollBar.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
// Paints its left half green, straight or through a buffer, with a child of the family painted in.
class Canvas : public PaintableWnd {
public:
    explicit Canvas(bool buffered) : _buffered(buffered) {}
    void paint(CDC* dc) override {
        const CRect client = getClientRect();
        dc->fillRect(CRect(0, 0, client.width() / 2, client.height()), 0xFF00FF00u);
        ++paints;
        if (child) {
            paintChild(*dc, child);
        }
    }
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        // The buffered variant answers WM_PAINT itself through onBufferedPaint; other messages,
        // and WM_PAINT in the plain variant, go on to the base class.
        if (message == WM_PAINT && _buffered) {
            onBufferedPaint();
            return 0;
        }
        return PaintableWnd::windowProc(message, wParam, lParam);
    }
    PaintableWnd* child = nullptr;
    int paints = 0;

private:
    bool _buffered;
};

// Paints only into the DC it is given: a red square at its origin.
class Square : public PaintableWnd {
public:
    void paint(CDC* dc) override { dc->fillRect(CRect(0, 0, 10, 10), 0xFFFF0000u); }
};
} // namespace

TEST(PaintableWndTest, AControlBeforeItsClassIsRegisteredHasNoWindow) {
    // Registration lasts for the whole process, so the state before it can be seen only if no
    // earlier test has registered the classes. Otherwise the test is skipped, not failed.
    if (WindowClasses::isRegistered(ImageButton::kClassName)) {
        GTEST_SKIP() << "an earlier test of this run registered the classes";
    }
    Theme theme;
    Parent parent;
    LnfAttributes attributes;
    attributes.stateImages[0] = theme.image(20, 20, Qt::red);
    ImageButton early;
    early.create(0, 0, &parent, 1, attributes);
    // create reports nothing here; the missing window shows only as a zero handle.
    EXPECT_EQ(early.getSafeHwnd(), 0u);
    registerClasses();
    EXPECT_TRUE(ImageCheckButton::registerWindowClass()) << "registering again succeeds";
    ImageButton late;
    late.create(0, 0, &parent, 1, attributes);
    EXPECT_NE(late.getSafeHwnd(), 0u);
    // The scroll bar's class is registered as "DizuviScrollbar" and created as "DizuviScrollBar".
    EXPECT_TRUE(WindowClasses::isRegistered(ScrollBar::kClassName));
    EXPECT_TRUE(WindowClasses::isRegistered(LevelBar::kClassName));
    EXPECT_TRUE(WindowClasses::isRegistered(ColorButton::kClassName));
}

TEST(PaintableWndTest, EraseNeverPaintsAndPaintDrawsEverything) {
    registerClasses();
    Parent parent;
    for (const bool buffered : {false, true}) {
        Canvas canvas(buffered);
        ASSERT_TRUE(canvas.create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &parent, 5));
        Square square;
        ASSERT_TRUE(square.create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(70, 20, 80, 30), &canvas, 6));
        canvas.child = &square;
        // Creation and showing may already have painted, so the erase is judged against this count
        // and not against zero.
        const int before = canvas.paints;
        EXPECT_EQ(sendMessage(canvas.handle(), WM_ERASEBKGND, 0, 0), 0);
        EXPECT_EQ(canvas.paints, before) << "erasing paints nothing";
        const QImage image = render(canvas, buffered ? "paintable_buffered" : "paintable_plain");
        EXPECT_TRUE(near(image.pixelColor(10, 10), QColor(0, 255, 0)));
        // The square covers x 70 to 80 and y 20 to 30, so (75, 25) is its middle. The green stops
        // at x 50, so red here can come only from the child.
        EXPECT_TRUE(near(image.pixelColor(75, 25), QColor(255, 0, 0)));
        if (buffered) {
            EXPECT_TRUE(near(image.pixelColor(90, 40), QColor(0, 0, 0))) << "nothing but what paint draws";
        }
        // The child is painted into the parent's own drawing, at its place.
        platform::gfx::MemoryDC memory(100, 50);
        canvas.paint(&memory);
        EXPECT_TRUE(near(memory.image().pixelColor(75, 25), QColor(255, 0, 0)));
        // x 69 is one pixel left of the child, which catches a child painted at a shifted origin.
        EXPECT_TRUE(near(memory.image().pixelColor(69, 25), QColor(0, 0, 0)));
    }
}

TEST(PaintableWndTest, MissingFontAndColourFallBack) {
    Parent parent;
    Canvas canvas(true);
    ASSERT_TRUE(canvas.create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 30), &parent, 5));
    platform::gfx::MemoryDC fallback(120, 30);
    fallback.fillRect(CRect(0, 0, 120, 30), 0xFFFFFFFFu);
    drawControlText(fallback, L"Recorder", CRect(0, 0, 120, 30), LnfAttributes().getColor(1), nullptr, 0, 1);
    platform::gfx::MemoryDC segoe(120, 30);
    segoe.fillRect(CRect(0, 0, 120, 30), 0xFFFFFFFFu);
    const Font nine(L"Segoe UI", 9.0f);
    drawControlText(segoe, L"Recorder", CRect(0, 0, 120, 30), 0xFF000000u, &nine, 0, 1);
    // Whole images are compared, so a different typeface, size, colour or text position would each
    // break the equality.
    EXPECT_EQ(fallback.image(), segoe.image()) << "no font: Segoe UI of 9 points; no colour: opaque black";
}
