/*
 * Checks the listing of monitors and the choice of a monitor for a window or point, against a
 * fixed layout of two screens. The expected handles are taken from the listing itself, with the
 * primary screen first.
 */
#include <gtest/gtest.h>

#include "QtApp.h"
#include "platform/ui/Monitors.h"
#include "platform/ui/Wnd.h"

using namespace platform::ui;

// The test program runs on two screens side by side (screens.json): 1920 x 1080 and 1280 x 1024.
TEST(MonitorsTest, MonitorsAreListedWithTheirAreas) {
    qtApp();
    const std::vector<HMONITOR> monitors = enumDisplayMonitors();
    ASSERT_EQ(monitors.size(), 2u);
    MonitorInfo main;
    MonitorInfo side;
    ASSERT_TRUE(getMonitorInfo(monitors[0], main));
    ASSERT_TRUE(getMonitorInfo(monitors[1], side));
    EXPECT_TRUE(main.primary);
    EXPECT_FALSE(side.primary);
    EXPECT_EQ(main.monitor, CRect(0, 0, 1920, 1080));
    // The side screen starts where the main one ends, so its right edge is 1920 + 1280 = 3200.
    EXPECT_EQ(side.monitor, CRect(1920, 0, 3200, 1024));
    EXPECT_FALSE(side.work.isEmpty());
    MonitorInfo none;
    EXPECT_FALSE(getMonitorInfo(0, none));
    // Neither zero nor a number that is no monitor's handle is accepted.
    EXPECT_FALSE(getMonitorInfo(12345, none));
}

TEST(MonitorsTest, AWindowBelongsToTheMonitorWithMostOfIt) {
    qtApp();
    const std::vector<HMONITOR> monitors = enumDisplayMonitors();
    ASSERT_EQ(monitors.size(), 2u);
    // The second window spans x 1800 to 2200: 120 pixels on the main screen and 280 on the side
    // one, so the side one wins. Those at 5000 and -900 touch no screen, and there the flag
    // decides: none, the primary, or the nearest.
    const struct {
        CRect rect;
        uint32_t flags;
        HMONITOR expected;
    } cases[] = {
        {CRect(100, 100, 300, 300), MONITOR_DEFAULTTONULL, monitors[0]},
        {CRect(1800, 100, 2200, 300), MONITOR_DEFAULTTONULL, monitors[1]},
        {CRect(5000, 100, 5100, 200), MONITOR_DEFAULTTONULL, 0},
        {CRect(5000, 100, 5100, 200), MONITOR_DEFAULTTOPRIMARY, monitors[0]},
        {CRect(5000, 100, 5100, 200), MONITOR_DEFAULTTONEAREST, monitors[1]},
        {CRect(-900, 100, -800, 200), MONITOR_DEFAULTTONEAREST, monitors[0]},
    };
    for (const auto& c : cases) {
        CWnd window;
        ASSERT_TRUE(window.create(L"", L"", WS_POPUP, c.rect, nullptr, 0));
        EXPECT_EQ(monitorFromWindow(window.handle(), c.flags), c.expected) << c.rect.left << " " << c.flags;
    }
    EXPECT_EQ(monitorFromPoint(CPoint(2000, 10), MONITOR_DEFAULTTONULL), monitors[1]);
    // No window counts as one off all screens, so again the flag alone decides.
    EXPECT_EQ(monitorFromWindow(0, MONITOR_DEFAULTTONULL), 0u);
    EXPECT_EQ(monitorFromWindow(0, MONITOR_DEFAULTTOPRIMARY), monitors[0]);
}
