#include "platform/ui/WindowPos.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace platform::ui {

void setMinimumTrackSize(CWnd& window, CSize size) {
    if (QWidget* widget = window.widget()) {
        widget->setMinimumSize(std::max(size.cx, 0), std::max(size.cy, 0));
    }
}

int32_t titleBarWidth(const std::wstring& caption) {
    // An icon and three buttons with their gaps, as the window managers draw them.
    constexpr int32_t kTitleBarExtra = 140;
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(QString::fromStdWString(caption)) + kTitleBarExtra;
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
    if (!(flags & SWP_NOZORDER)) {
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
        if (sibling && sibling->widget() == widget) {
            order.push_back(sibling);
        }
    }
    return order;
}

} // namespace platform::ui
