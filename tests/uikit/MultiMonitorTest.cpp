/*
 * Compares the monitor helper with what Qt reports about the screens, so the tests hold on
 * displays of different sizes. Both tests use the one shared instance, look up the primary
 * monitor's handle and pass it on to the calls that measure or centre.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "uikit/MultiMonitor.h"

using namespace platform::ui;

// Expectations come from the screens of the test's display.
TEST(MultiMonitorTest, ListsTheMonitorsAndFindsThePrimary) {
    MultiMonitor& monitors = *MultiMonitor::getInstance();
    ASSERT_EQ(monitors.getMonitorCount(), static_cast<int32_t>(QGuiApplication::screens().size()));
    // Indexes run from 0 to the count less 1; the first one beyond them gives the null handle 0.
    EXPECT_EQ(monitors.getMonitor(monitors.getMonitorCount()), 0u);
    const HMONITOR primary = monitors.getPrimaryMonitor();
    ASSERT_NE(primary, 0u);
    int32_t left, top, width, height;
    monitors.getMonitorRect(primary, left, top, width, height);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(CRect(CPoint(left, top), CSize(width, height)), CRect(0, 0, screen.width(), screen.height()));
    monitors.getWorkArea(primary, left, top, width, height);
    // The work area may be as wide as the screen or narrower, so only limits are checked.
    EXPECT_LE(width, screen.width());
    EXPECT_GT(width, 0);
}

TEST(MultiMonitorTest, CentresRectanglesAndWindowsOnTheWholeMonitor) {
    MultiMonitor& monitors = *MultiMonitor::getInstance();
    const HMONITOR primary = monitors.getPrimaryMonitor();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    int32_t left = -1, top = -1;
    // On a 1920 by 1080 screen at the origin this gives left (1920 - 1024) / 2 = 448 and top (1080
    // - 620) / 2 = 230.
    monitors.centerRect(primary, left, top, 1024, 620);
    EXPECT_EQ(left, screen.x() + (screen.width() - 1024) / 2);
    EXPECT_EQ(top, screen.y() + (screen.height() - 620) / 2);

    CWnd window;
    ASSERT_TRUE(window.create(L"", L"", WS_POPUP, CRect(3, 4, 203, 104), nullptr, 0));
    EXPECT_EQ(monitors.findMonitor(&window), primary);
    // Without a window the search falls back to the primary monitor.
    EXPECT_EQ(monitors.findMonitor(nullptr), primary);
    monitors.centerWindow(window, primary);
    const CRect placed = window.getWindowRect();
    // Centring moves the window and must keep its size of 200 by 100.
    EXPECT_EQ(placed.size(), CSize(200, 100));
    EXPECT_EQ(placed.left, screen.x() + (screen.width() - 200) / 2);
    EXPECT_EQ(placed.top, screen.y() + (screen.height() - 100) / 2);
}
