/*
 * Keeps a list of monitor handles and answers questions about their areas from it. The list is
 * read in the constructor and again only when getPrimaryMonitor finds no primary in it. Areas are
 * not cached: each query asks the system anew. Rectangles and windows are centred on the whole
 * monitor, not on its work area.
 */
#include "uikit/MultiMonitor.h"

#include <algorithm>

#include "platform/ui/WindowPos.h"

using namespace platform::ui;

namespace {
void areaOf(const platform::gfx::CRect& rect, int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    left = rect.left;
    top = rect.top;
    width = rect.width();
    height = rect.height();
}
} // namespace

MultiMonitor* MultiMonitor::getInstance() {
    return singletonInstance<MultiMonitor>();
}

MultiMonitor::MultiMonitor() : _monitors(enumDisplayMonitors()) {}

MultiMonitor::HMONITOR MultiMonitor::getMonitor(int32_t index) const {
    return index >= 0 && index < getMonitorCount() ? _monitors[static_cast<size_t>(index)] : 0;
}

MultiMonitor::HMONITOR MultiMonitor::getPrimaryMonitor() {
    auto primaryOf = [this]() -> HMONITOR {
        for (const HMONITOR monitor : _monitors) {
            MonitorInfo info;
            if (getMonitorInfo(monitor, info) && info.primary) {
                return monitor;
            }
        }
        return 0;
    };
    if (const HMONITOR primary = primaryOf()) {
        return primary;
    }
    // The new list replaces the old one, so an index used with getMonitor before may now mean
    // another monitor.
    _monitors = enumDisplayMonitors();
    return primaryOf();
}

MultiMonitor::HMONITOR MultiMonitor::findMonitor(CWnd* window) {
    const HMONITOR monitor = monitorFromWindow(window ? window->handle() : 0, MONITOR_DEFAULTTONEAREST);
    // A monitor attached after the list was read is not found here, and the primary one is
    // returned instead.
    if (std::find(_monitors.begin(), _monitors.end(), monitor) != _monitors.end()) {
        return monitor;
    }
    return getPrimaryMonitor();
}

void MultiMonitor::getMonitorRect(HMONITOR monitor, int32_t& left, int32_t& top, int32_t& width,
                                  int32_t& height) const {
    MonitorInfo info;
    getMonitorInfo(monitor, info);
    areaOf(info.monitor, left, top, width, height);
}

void MultiMonitor::getWorkArea(HMONITOR monitor, int32_t& left, int32_t& top, int32_t& width,
                               int32_t& height) const {
    MonitorInfo info;
    getMonitorInfo(monitor, info);
    areaOf(info.work, left, top, width, height);
}

void MultiMonitor::centerRect(HMONITOR monitor, int32_t& left, int32_t& top, int32_t width,
                              int32_t height) const {
    int32_t monitorLeft = 0;
    int32_t monitorTop = 0;
    int32_t monitorWidth = 0;
    int32_t monitorHeight = 0;
    getMonitorRect(monitor, monitorLeft, monitorTop, monitorWidth, monitorHeight);
    // On a monitor starting at 1920 and 1920 wide, a width of 800 gives left 2480. A rectangle
    // larger than the monitor sticks out on both sides.
    left = monitorLeft + (monitorWidth - width) / 2;
    top = monitorTop + (monitorHeight - height) / 2;
}

void MultiMonitor::centerWindow(CWnd& window, HMONITOR monitor) const {
    const platform::gfx::CRect rect = window.getWindowRect();
    int32_t left = rect.left;
    int32_t top = rect.top;
    centerRect(monitor, left, top, rect.width(), rect.height());
    // The flags make the call ignore HWND_TOP and the zero size; only the position counts.
    setWindowPos(window, HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
