/*
 * Answers Windows-style monitor queries from Qt's list of screens. A handle is the address of a
 * QScreen turned into a number, and it is only ever compared with the current screens, not turned
 * back into a pointer. Windows and points are both reduced to a rectangle, and one search picks
 * the screen for it, with the flags deciding when no screen is met.
 */
#include "platform/ui/Monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/ui/Wnd.h"

namespace platform::ui {
namespace {
// A null screen gives 0, the handle that names no monitor.
HMONITOR handleOf(const QScreen* screen) {
    return reinterpret_cast<HMONITOR>(screen);
}

QScreen* screenOf(HMONITOR monitor) {
    // The handle may outlive its screen, so it is matched against the screens present now; casting
    // it back could yield a dangling pointer.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (handleOf(screen) == monitor) {
            return screen;
        }
    }
    return nullptr;
}

gfx::CRect rectOf(const QRect& rect) {
    // QRect::right() is left + width - 1, so the conversions both ways go by corner and size
    // instead of by edges.
    return gfx::CRect(gfx::CPoint(rect.x(), rect.y()), gfx::CSize(rect.width(), rect.height()));
}

QRect qtRect(const gfx::CRect& rect) {
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

int64_t squaredDistance(const QRect& area, const QPoint& point) {
    // An axis on which the point lies within the area adds nothing. For an area of 1920 x 1080 at
    // the origin, the point (2019, 1129) is 100 past the right edge 1919 and 50 past the bottom
    // edge 1079, which gives 12500. Squares order the same way as distances, so no root is needed.
    const int64_t dx = point.x() < area.left()    ? area.left() - point.x()
                       : point.x() > area.right() ? point.x() - area.right()
                                                  : 0;
    const int64_t dy = point.y() < area.top()      ? area.top() - point.y()
                       : point.y() > area.bottom() ? point.y() - area.bottom()
                                                   : 0;
    return dx * dx + dy * dy;
}

// The monitor sharing the most area with the rectangle; by the flags when it meets none.
HMONITOR monitorOfArea(const QRect& area, uint32_t flags) {
    QScreen* best = nullptr;
    int64_t bestShare = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(area);
        const int64_t share = shared.isEmpty() ? 0 : int64_t(shared.width()) * shared.height();
        // The comparison is strict, so the screen listed first wins a tie, and one that shares
        // nothing is not taken. A window 600 high with 300 columns on one screen and 500 on the
        // next compares 180000 with 300000 and goes to the second.
        if (share > bestShare) {
            best = screen;
            bestShare = share;
        }
    }
    if (best) {
        return handleOf(best);
    }
    if (flags == MONITOR_DEFAULTTOPRIMARY) {
        return handleOf(QGuiApplication::primaryScreen());
    }
    if (flags == MONITOR_DEFAULTTONEAREST) {
        QScreen* nearest = nullptr;
        int64_t nearestDistance = 0;
        for (QScreen* screen : QGuiApplication::screens()) {
            // Distance runs from the centre of the area to the closest point of each screen, not
            // to the screen's centre.
            const int64_t distance = squaredDistance(screen->geometry(), area.center());
            if (!nearest || distance < nearestDistance) {
                nearest = screen;
                nearestDistance = distance;
            }
        }
        // With no screens at all, nearest is still null and the answer is 0.
        return handleOf(nearest);
    }
    return 0;
}
} // namespace

std::vector<HMONITOR> enumDisplayMonitors() {
    std::vector<HMONITOR> monitors;
    for (QScreen* screen : QGuiApplication::screens()) {
        monitors.push_back(handleOf(screen));
    }
    return monitors;
}

HMONITOR monitorFromWindow(HWND window, uint32_t flags) {
    CWnd* wnd = CWnd::fromHandle(window);
    if (!wnd || !wnd->widget()) {
        // Without a widget there is no rectangle to measure, so MONITOR_DEFAULTTONEAREST falls
        // back to the primary screen too.
        return flags == MONITOR_DEFAULTTONULL ? 0 : handleOf(QGuiApplication::primaryScreen());
    }
    return monitorOfArea(qtRect(wnd->getWindowRect()), flags);
}

HMONITOR monitorFromPoint(gfx::CPoint point, uint32_t flags) {
    // The point becomes a rectangle of one pixel, because an empty one would share no area with
    // any screen.
    return monitorOfArea(QRect(point.x, point.y, 1, 1), flags);
}

bool getMonitorInfo(HMONITOR monitor, MonitorInfo& info) {
    QScreen* screen = screenOf(monitor);
    // On failure info is left as the caller passed it.
    if (!screen) {
        return false;
    }
    info.monitor = rectOf(screen->geometry());
    info.work = rectOf(screen->availableGeometry());
    info.primary = screen == QGuiApplication::primaryScreen();
    return true;
}

} // namespace platform::ui
