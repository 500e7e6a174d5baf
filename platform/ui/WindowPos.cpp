/*
 * Carries out window placement calls on the Qt widget behind a CWnd. setWindowPos works in a fixed
 * order: geometry first, then stacking, then visibility, then the repaint. titleBarWidth,
 * fitFrameToWorkArea and zOrderOfSiblings only compute from the current state of Qt and the
 * monitors and change nothing.
 */
#include "platform/ui/WindowPos.h"

#include <algorithm>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/Monitors.h"
#include "platform/ui/ScreenPlace.h"

namespace platform::ui {

void setMinimumTrackSize(CWnd& window, CSize size) {
    if (QWidget* widget = window.widget()) {
        widget->setMinimumSize(std::max(size.cx, 0), std::max(size.cy, 0));
    }
}

int32_t titleBarWidth(const std::wstring& caption) {
    // An icon and three buttons with their gaps, as the window managers draw them.
    constexpr int32_t kTitleBarExtra = 140;
    const QString text = QString::fromStdWString(caption);
    // The manager draws the title in the desktop's face, which may be wider than the program's own.
    int32_t widest = 0;
    // The wider of the two bold faces counts: advances of 210 and 230 give 230 + 140 = 370.
    for (QFont font : {QApplication::font(), QFontDatabase::systemFont(QFontDatabase::TitleFont)}) {
        font.setBold(true);
        widest = std::max(widest, static_cast<int32_t>(QFontMetrics(font).horizontalAdvance(text)));
    }
    return widest + kTitleBarExtra;
}

gfx::CRect fitFrameToWorkArea(const CWnd& window, const gfx::CRect& rect) {
    const QWidget* widget = window.widget();
    MonitorInfo monitor;
    if (!widget || !getMonitorInfo(monitorFromPoint(rect.centerPoint(), MONITOR_DEFAULTTONEAREST), monitor)) {
        return rect;
    }
    // The frame's margins, known once the window manager has framed the window.
    const QRect client = widget->geometry();
    const QRect frame = widget->frameGeometry();
    // QRect's right() and bottom() lie one pixel inside the true edge, but the difference of two
    // such values cancels that. Before the window is framed, the margins come out as 0.
    const int32_t left = client.left() - frame.left();
    const int32_t top = client.top() - frame.top();
    const int32_t right = frame.right() - client.right();
    const int32_t bottom = frame.bottom() - client.bottom();
    const gfx::CRect& work = monitor.work;
    gfx::CPoint place = rect.topLeft();
    // With a work area from 0 to 1920, side margins of 4 and a width of 800, x 1500 becomes
    // min(1500, 1116) = 1116. The max is applied last, so that the left and top edges win when the
    // frame does not fit.
    place.x = std::max(std::min(place.x, work.right - right - rect.width()), work.left + left);
    place.y = std::max(std::min(place.y, work.bottom - bottom - rect.height()), work.top + top);
    return gfx::CRect(place, rect.size());
}

void setWindowIcon(CWnd& window, const gfx::Bitmap& icon) {
    if (QWidget* widget = window.widget(); widget && !icon.image().isNull()) {
        widget->setWindowIcon(QIcon(QPixmap::fromImage(icon.image())));
    }
}

bool setWindowPos(CWnd& window, HWND insertAfter, int x, int y, int cx, int cy, uint32_t flags) {
    QWidget* widget = window.widget();
    if (!widget) {
        return false;
    }
    if (!(flags & SWP_NOMOVE)) {
        widget->move(x, y);
    }
    if (!(flags & SWP_NOSIZE)) {
        widget->resize(std::max(cx, 0), std::max(cy, 0));
    }
    // Runs once after both steps, so that the widget already has its final position and size;
    // skipped when neither was asked for.
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        syncNativeGeometry(*widget);
    }
    if (!(flags & SWP_NOZORDER)) {
        // The special places are compared first, because they are reserved numbers and not handles
        // to look up.
        if (insertAfter == HWND_TOP) {
            widget->raise();
        } else if (insertAfter == HWND_BOTTOM) {
            widget->lower();
        } else if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            window.setTopMost(insertAfter == HWND_TOPMOST);
        } else if (CWnd* above = CWnd::fromHandle(insertAfter);
                   above && above->widget() && above->widget()->parentWidget() == widget->parentWidget()) {
            widget->stackUnder(above->widget());
        }
    }
    // When both flags are set, showing wins.
    if (flags & SWP_SHOWWINDOW) {
        widget->show();
    } else if (flags & SWP_HIDEWINDOW) {
        widget->hide();
    }
    if (!(flags & SWP_NOREDRAW)) {
        widget->update();
    }
    return true;
}

// The window itself is in the list too. A top-level window, or one without a parent, gives an
// empty list.
std::vector<CWnd*> zOrderOfSiblings(const CWnd& window) {
    std::vector<CWnd*> order;
    QWidget* parent = window.widget() ? window.widget()->parentWidget() : nullptr;
    if (!parent || window.widget()->isWindow()) {
        return order;
    }
    // Qt paints its children in list order, the last on top.
    const QObjectList children = parent->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* widget = qobject_cast<QWidget*>(*it);
        CWnd* sibling = widget ? CWnd::fromWidget(widget) : nullptr;
        // fromWidget climbs to the parents, so a plain Qt child would come back as an ancestor's
        // CWnd; this test leaves such children out.
        if (sibling && sibling->widget() == widget) {
            order.push_back(sibling);
        }
    }
    return order;
}

} // namespace platform::ui
