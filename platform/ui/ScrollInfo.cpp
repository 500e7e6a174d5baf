/*
 * Gives windows a Windows-style scroll state from one of two sources: the Qt bars of a scroll
 * area, or four numbers kept in a dynamic property of any other widget. getScrollInfo reads
 * whichever applies; setScrollInfo lays the masked parts over that, normalises the result and
 * writes it back. The two conventions differ at the upper end: Qt's maximum is the last position,
 * while nMax also counts the rest of the last page. The remaining functions that take a view
 * drive, watch or hide the Qt bars and leave other windows alone.
 */
#include "platform/ui/ScrollInfo.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVariant>
#include <algorithm>

namespace platform::ui {
namespace {
// Indexed by SB_HORZ (0) and SB_VERT (1), so a direction must pass validBar before it is used
// here.
const char* const kInfoProperty[2] = {"dvrScrollInfoHorz", "dvrScrollInfoVert"};

QScrollBar* viewBar(const CWnd& window, int bar) {
    // A window without a widget also ends up with null here, as the cast of a null pointer is
    // null.
    auto* area = qobject_cast<QAbstractScrollArea*>(window.widget());
    if (!area) {
        return nullptr;
    }
    return bar == SB_VERT ? area->verticalScrollBar() : area->horizontalScrollBar();
}

bool validBar(int bar) {
    return bar == SB_HORZ || bar == SB_VERT;
}

SCROLLINFO storedInfo(const QWidget& widget, int bar) {
    SCROLLINFO info;
    const QVariantList stored = widget.property(kInfoProperty[bar]).toList();
    // A property never set gives an empty list, which leaves the zero defaults in place.
    if (stored.size() == 4) {
        info.nMin = stored[0].toInt();
        info.nMax = stored[1].toInt();
        info.nPage = stored[2].toUInt();
        info.nPos = stored[3].toInt();
    }
    info.nTrackPos = info.nPos;
    return info;
}

// The system keeps the page within the range and the position within what range and page allow.
SCROLLINFO normalised(SCROLLINFO info) {
    info.nMax = std::max(info.nMax, info.nMin);
    // Counted in 64 bits, because the span of a full int32_t range does not fit in 32.
    const int64_t span = static_cast<int64_t>(info.nMax) - info.nMin + 1;
    info.nPage = static_cast<uint32_t>(std::min<int64_t>(info.nPage, span));
    // With nMin 0, nMax 99 and nPage 10 the last position is 99 - 10 + 1 = 90. A page of 0 counts
    // as 1 and gives 99; a page as large as the range leaves only nMin.
    const int64_t last =
        std::max<int64_t>(info.nMin, static_cast<int64_t>(info.nMax) - std::max<int64_t>(info.nPage, 1) + 1);
    info.nPos = static_cast<int32_t>(std::clamp<int64_t>(info.nPos, info.nMin, last));
    return info;
}
} // namespace

bool getScrollInfo(const CWnd& window, int bar, SCROLLINFO& info) {
    if (!window.widget() || !validBar(bar)) {
        return false;
    }
    if (const QScrollBar* scroll = viewBar(window, bar)) {
        info.nMin = scroll->minimum();
        info.nPage = static_cast<uint32_t>(std::max(scroll->pageStep(), 0));
        // The page is added back to Qt's last position: maximum 90 with a page of 10 gives nMax
        // 99.
        info.nMax = scroll->maximum() + static_cast<int32_t>(info.nPage) - 1;
        info.nPos = scroll->value();
        info.nTrackPos = scroll->sliderPosition();
        return true;
    }
    // storedInfo answers a fresh state, so the caller's mask is carried across. The mask does not
    // limit which parts are filled in.
    const uint32_t mask = info.fMask;
    info = storedInfo(*window.widget(), bar);
    info.fMask = mask;
    return true;
}

int32_t setScrollInfo(CWnd& window, int bar, const SCROLLINFO& info) {
    if (!window.widget() || !validBar(bar)) {
        return 0;
    }
    SCROLLINFO next;
    // Starting from the current state lets the parts that fMask leaves out keep their values.
    getScrollInfo(window, bar, next);
    if (info.fMask & SIF_RANGE) {
        next.nMin = info.nMin;
        next.nMax = info.nMax;
    }
    if (info.fMask & SIF_PAGE) {
        next.nPage = info.nPage;
    }
    if (info.fMask & SIF_POS) {
        next.nPos = info.nPos;
    }
    // Needed even when only the range or page changed, since a smaller range can leave the old
    // position outside it.
    next = normalised(next);
    if (QScrollBar* scroll = viewBar(window, bar)) {
        // A view keeps its own range; only its position follows.
        scroll->setValue(next.nPos);
        // Read back because the bar clamps the value to its own range.
        return scroll->value();
    }
    // storedInfo reads the four values back by index, so their order must match there.
    window.widget()->setProperty(kInfoProperty[bar],
                                 QVariantList{next.nMin, next.nMax, next.nPage, next.nPos});
    return next.nPos;
}

int32_t getScrollPos(const CWnd& window, int bar) {
    SCROLLINFO info;
    return getScrollInfo(window, bar, info) ? info.nPos : 0;
}

int32_t setScrollPos(CWnd& window, int bar, int32_t position) {
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = position;
    return setScrollInfo(window, bar, info);
}

bool scrollView(CWnd& view, uint32_t message, WPARAM wParam) {
    QScrollBar* scroll = viewBar(view, message == WM_VSCROLL ? SB_VERT : SB_HORZ);
    if (!scroll || (message != WM_VSCROLL && message != WM_HSCROLL)) {
        return false;
    }
    // The left and right codes have the same values as the up and down ones, so these cases serve
    // both directions.
    switch (loWord(wParam)) {
    case SB_LINEUP:
        scroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case SB_LINEDOWN:
        scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case SB_PAGEUP:
        scroll->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case SB_PAGEDOWN:
        scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        scroll->setValue(hiWord(wParam));
        break;
    case SB_TOP:
        scroll->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case SB_BOTTOM:
        scroll->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    // SB_ENDSCROLL and unknown codes move nothing but still count as handled.
    default:
        break;
    }
    return true;
}

bool scrollViewBy(CWnd& view, int32_t dx, int32_t dy) {
    auto* area = qobject_cast<QAbstractScrollArea*>(view.widget());
    if (!area) {
        return false;
    }
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + dx);
    // A view that scrolls by pixels uses dy as it is. For one that scrolls by rows, half a row is
    // added away from zero before the division: with rows 20 high, 30 gives 40 / 20 = 2 rows, 9
    // gives 19 / 20 = 0 and -30 gives -2.
    int32_t rows = dy;
    if (auto* items = qobject_cast<QAbstractItemView*>(area);
        items && items->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        auto* table = qobject_cast<QTableView*>(area);
        int32_t rowHeight = table ? table->verticalHeader()->defaultSectionSize() : items->sizeHintForRow(0);
        // The height hint is -1 for a view without rows; the floor of 1 keeps the division valid.
        rowHeight = std::max(rowHeight, 1);
        // Rounded to whole rows.
        rows = (dy >= 0 ? dy + rowHeight / 2 : dy - rowHeight / 2) / rowHeight;
    }
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + rows);
    return true;
}

void onScrollChanged(CWnd& view, int bar, std::function<void()> changed) {
    QScrollBar* scroll = viewBar(view, bar);
    if (!scroll || !changed) {
        return;
    }
    // The bar is also the context object, so the connections end with it. Whatever the function
    // captures must live as long.
    QObject::connect(scroll, &QScrollBar::valueChanged, scroll, [changed](int) { changed(); });
    // A range change calls the function twice: at once from here, and again from the event loop
    // through the queued connection.
    QObject::connect(scroll, &QScrollBar::rangeChanged, scroll, [changed](int, int) { changed(); });
    // Views set the page after the range; the page is seen once the change is complete.
    QObject::connect(
        scroll, &QScrollBar::rangeChanged, scroll, [changed](int, int) { changed(); }, Qt::QueuedConnection);
}

void hideSystemScrollBars(CWnd& view) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view.widget())) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

int32_t systemScrollBarWidth() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int32_t systemScrollBarHeight() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

} // namespace platform::ui
