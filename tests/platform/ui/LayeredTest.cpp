#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include "QtApp.h"
#include "platform/ui/Layered.h"

using namespace platform::ui;
using platform::gfx::rgb;

namespace {
// Magenta everywhere but a blue square in the middle.
class KeyedWindow : public CWnd {
public:
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            auto dc = beginPaint(*this);
            dc->fillSolidRect(getClientRect(), rgb(255, 0, 255));
            dc->fillSolidRect(CRect(20, 20, 40, 40), rgb(0, 0, 255));
            return 0;
        }
        return CWnd::windowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(LayeredTest, OnlyLayeredWindowsTakeAlphaAndColourKey) {
    qtApp();
    KeyedWindow window;
    ASSERT_TRUE(window.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 60), nullptr, 0));
    EXPECT_FALSE(isLayered(window));
    EXPECT_FALSE(setLayeredWindowAttributes(window, 0, 128, LWA_ALPHA));

    setLayered(window, true);
    EXPECT_TRUE(isLayered(window));
    ASSERT_TRUE(setLayeredWindowAttributes(window, rgb(255, 0, 255), 204, LWA_ALPHA | LWA_COLORKEY));
    EXPECT_NEAR(window.widget()->windowOpacity(), 204 / 255.0, 0.01);
    // The key colour is cut out: what stays is the blue square.
    const QRegion mask = window.widget()->windowHandle()->mask();
    EXPECT_TRUE(mask.contains(QPoint(30, 30)));
    EXPECT_FALSE(mask.contains(QPoint(5, 5)));
    EXPECT_EQ(mask.boundingRect(), QRect(20, 20, 20, 20));
    // The window's shape cuts, not a mask of the widget's: the widget paints everywhere (Qt paints a masked
    // widget only inside its mask), so that what shows when the cut-out moves is what it painted last.
    EXPECT_TRUE(window.widget()->mask().isEmpty());
    LayeredAttributes attributes;
    ASSERT_TRUE(getLayeredWindowAttributes(window, attributes));
    EXPECT_EQ(attributes.key, rgb(255, 0, 255));
    EXPECT_EQ(attributes.alpha, 204);
    EXPECT_EQ(attributes.flags, LWA_ALPHA | LWA_COLORKEY);

    // Alpha only: the whole window again.
    ASSERT_TRUE(setLayeredWindowAttributes(window, 0, 128, LWA_ALPHA));
    EXPECT_TRUE(window.widget()->windowHandle()->mask().isEmpty());
    EXPECT_NEAR(window.widget()->windowOpacity(), 128 / 255.0, 0.01);

    setLayered(window, false);
    EXPECT_FALSE(isLayered(window));
    EXPECT_DOUBLE_EQ(window.widget()->windowOpacity(), 1.0);
    EXPECT_FALSE(getLayeredWindowAttributes(window, attributes));
}

namespace {
// Magenta with a blue square where it is told.
class MovingSquareWindow : public CWnd {
public:
    CRect square{20, 20, 40, 40};
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            auto dc = beginPaint(*this);
            dc->fillSolidRect(getClientRect(), rgb(255, 0, 255));
            dc->fillSolidRect(square, rgb(0, 0, 255));
            return 0;
        }
        return CWnd::windowProc(message, wParam, lParam);
    }
};

// Repaints the window and lets the queued work after its paint run until the mask is the one expected.
bool repaintedTo(MovingSquareWindow& window, const QRect& bounds) {
    window.widget()->repaint();
    const QWindow* shown = window.widget()->windowHandle();
    for (int i = 0; i < 10 && shown->mask().boundingRect() != bounds; ++i) {
        QCoreApplication::processEvents();
    }
    return shown->mask().boundingRect() == bounds;
}
} // namespace

TEST(LayeredTest, TheColourKeyFollowsWhatTheWindowPaintsLater) {
    qtApp();
    MovingSquareWindow window;
    ASSERT_TRUE(window.create(L"", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 60), nullptr, 0));
    setLayered(window, true);
    ASSERT_TRUE(setLayeredWindowAttributes(window, rgb(255, 0, 255), 128, LWA_ALPHA | LWA_COLORKEY));
    EXPECT_EQ(window.widget()->windowHandle()->mask().boundingRect(), QRect(20, 20, 20, 20));
    // A square painted after the key was set shows; the key colour where the old one was is cut out.
    window.square = CRect(0, 0, 10, 50);
    EXPECT_TRUE(repaintedTo(window, QRect(0, 0, 10, 50)));
    EXPECT_NEAR(window.widget()->windowOpacity(), 128 / 255.0, 0.01);
    // Nothing but the key colour: nothing shows, on any desktop. The mask lies outside the window (an empty
    // one would be none), since an opacity of 0 hides nothing without a compositor; a square again: it shows
    // at the window's opacity.
    window.square = CRect();
    EXPECT_TRUE(repaintedTo(window, QRect(-1, -1, 1, 1)));
    EXPECT_FALSE(window.widget()->windowHandle()->mask().intersects(window.widget()->rect()));
    EXPECT_NEAR(window.widget()->windowOpacity(), 128 / 255.0, 0.01);
    window.square = CRect(5, 5, 15, 15);
    EXPECT_TRUE(repaintedTo(window, QRect(5, 5, 10, 10)));
    EXPECT_NEAR(window.widget()->windowOpacity(), 128 / 255.0, 0.01);
}
