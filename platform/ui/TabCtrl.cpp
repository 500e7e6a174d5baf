/*
 * Gives a window a row of tabs over a framed area that lets other windows show through, built on
 * Qt. The control's methods reach their TabWidget through tabsOf and answer a failing or empty
 * value without one. The widget places the TabBar and cuts its own mask by the bar's height, so a
 * change of tabs or texts has to end in layOut. A click runs from the bar's press through
 * TCN_SELCHANGING to TCN_SELCHANGE, while changes made through the control block the bar's
 * signals.
 */
#include "platform/ui/TabCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QWheelEvent>

#include "platform/ui/WndWidget.h"

namespace platform::ui {
namespace {
// The frame's width around the display area.
constexpr int kFrame = 2;

// The tabs; a press on another tab asks the parent first.
class TabBar : public QTabBar {
public:
    TabBar(QWidget* parent, CWnd& owner) : QTabBar(parent), _owner(owner) {
        // TabWidget paints the frame, so the bar draws no base line of its own.
        setDrawBase(false);
        setExpanding(false);
        // currentChanged also fires for changes made by code, so a method that must not tell the
        // parent has to block the bar's signals.
        connect(this, &QTabBar::currentChanged, this, [this] { _owner.notifyParent(TCN_SELCHANGE); });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const int tab = tabAt(event->position().toPoint());
        // The parent is asked before Qt sees the press. A non-zero answer swallows it, so the
        // current tab stays and currentChanged does not fire. A press on the current tab or beside
        // the tabs goes straight to Qt.
        if (event->button() == Qt::LeftButton && tab >= 0 && tab != currentIndex() &&
            _owner.notifyParent(TCN_SELCHANGING) != 0) {
            event->accept();
            return;
        }
        QTabBar::mousePressEvent(event);
    }

    // The wheel does not switch tabs.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    CWnd& _owner;
};

class TabWidget : public WndWidget<QWidget> {
public:
    explicit TabWidget(CWnd& owner) : WndWidget<QWidget>(owner), bar(new TabBar(this, owner)) {}

    QRect displayArea() const { return rect().adjusted(0, headerHeight(), 0, 0); }
    // The tabs take the height they need; a control without tabs has none.
    int headerHeight() const { return bar->count() > 0 ? bar->sizeHint().height() : 0; }

    // After a change of the tabs or of the size.
    void layOut() {
        // Bar and mask use the same header height and have to change together; a stale mask would
        // cut into the tabs or cover the pages.
        bar->setGeometry(0, 0, width(), headerHeight());
        updateMask();
        update();
    }

    TabBar* bar;

protected:
    void resizeEvent(QResizeEvent* event) override {
        WndWidget<QWidget>::resizeEvent(event);
        layOut();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        frame.rect = displayArea();
        frame.shape = QTabBar::RoundedNorth;
        frame.tabBarSize = QSize(bar->sizeHint().width(), headerHeight());
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
    }

private:
    // The tabs and the frame; what lies inside the frame shows through.
    void updateMask() {
        // The mask joins the strip of tabs with a ring of width kFrame. For a control of 200 x 100
        // with a header of 24 the area is 200 x 76 at y = 24, and the hole in it is 196 x 72 at
        // (2, 26). In the hole the widget neither paints nor takes the mouse.
        const QRect area = displayArea();
        QRegion visible(QRect(0, 0, width(), area.top()));
        visible += QRegion(area).subtracted(QRegion(area.adjusted(kFrame, kFrame, -kFrame, -kFrame)));
        setMask(visible);
    }
};

TabWidget* tabsOf(QWidget* widget) {
    return dynamic_cast<TabWidget*>(widget);
}
} // namespace

QWidget* CTabCtrl::makeWidget(CWnd& owner) {
    return new TabWidget(owner);
}

bool CTabCtrl::create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, L"", style, rect, parent, id);
}

int CTabCtrl::insertItem(int index, const std::wstring& text) {
    TabWidget* tabs = tabsOf(widget());
    if (!tabs || index < 0) {
        return -1;
    }
    // The first tab becomes the current one without a notification.
    const QSignalBlocker blocker(tabs->bar);
    // Qt appends when the index is past the end: with 3 tabs, index 10 answers 3.
    const int inserted = tabs->bar->insertTab(index, QString::fromStdWString(text));
    tabs->layOut();
    return inserted;
}

bool CTabCtrl::deleteItem(int index) {
    TabWidget* tabs = tabsOf(widget());
    if (!tabs || index < 0 || index >= tabs->bar->count()) {
        return false;
    }
    // Removing the current tab makes Qt choose another, which must not reach the parent as
    // TCN_SELCHANGE.
    const QSignalBlocker blocker(tabs->bar);
    tabs->bar->removeTab(index);
    tabs->layOut();
    return true;
}

bool CTabCtrl::deleteAllItems() {
    TabWidget* tabs = tabsOf(widget());
    if (!tabs) {
        return false;
    }
    const QSignalBlocker blocker(tabs->bar);
    while (tabs->bar->count() > 0) {
        tabs->bar->removeTab(0);
    }
    tabs->layOut();
    return true;
}

int CTabCtrl::getItemCount() const {
    TabWidget* tabs = tabsOf(widget());
    return tabs ? tabs->bar->count() : 0;
}

std::wstring CTabCtrl::getItemText(int index) const {
    TabWidget* tabs = tabsOf(widget());
    return tabs ? tabs->bar->tabText(index).toStdWString() : std::wstring();
}

bool CTabCtrl::setItemText(int index, const std::wstring& text) {
    TabWidget* tabs = tabsOf(widget());
    if (!tabs || index < 0 || index >= tabs->bar->count()) {
        return false;
    }
    tabs->bar->setTabText(index, QString::fromStdWString(text));
    // The new text can change the size the tabs ask for.
    tabs->layOut();
    return true;
}

int CTabCtrl::getCurSel() const {
    TabWidget* tabs = tabsOf(widget());
    return tabs ? tabs->bar->currentIndex() : -1;
}

int CTabCtrl::setCurSel(int index) {
    TabWidget* tabs = tabsOf(widget());
    if (!tabs || index < 0 || index >= tabs->bar->count()) {
        return -1;
    }
    const int previous = tabs->bar->currentIndex();
    const QSignalBlocker blocker(tabs->bar);
    tabs->bar->setCurrentIndex(index);
    return previous;
}

CRect CTabCtrl::getItemRect(int index) const {
    TabWidget* tabs = tabsOf(widget());
    if (!tabs || index < 0 || index >= tabs->bar->count()) {
        return CRect();
    }
    // tabRect counts from the bar's corner, so the bar's place in the control is added.
    const QRect tab = tabs->bar->tabRect(index).translated(tabs->bar->pos());
    return CRect(CPoint(tab.x(), tab.y()), CSize(tab.width(), tab.height()));
}

void CTabCtrl::adjustRect(bool larger, CRect& rect) const {
    TabWidget* tabs = tabsOf(widget());
    const int header = tabs ? tabs->headerHeight() : 0;
    // The two directions undo each other: with a header of 24, (0, 0, 200, 100) becomes (2, 26,
    // 198, 98), and larger turns that back. Without a widget only the frame counts.
    if (larger) {
        rect =
            CRect(rect.left - kFrame, rect.top - kFrame - header, rect.right + kFrame, rect.bottom + kFrame);
    } else {
        rect =
            CRect(rect.left + kFrame, rect.top + kFrame + header, rect.right - kFrame, rect.bottom - kFrame);
    }
}

} // namespace platform::ui
