/*
 * Gives list views extras that work directly on the Qt table behind a CListCtrl: row height,
 * selection and insertion callbacks, and the geometry, text, painting and sort arrow of the
 * header. The functions reach the table through tableOf or headerOf, and without one they do
 * nothing or answer zero, false or an empty value. Questions about the header's place, items and
 * text treat a hidden header as absent, while its height, painter and sort arrow can be set even
 * when hidden. Callbacks are connected with the table as context, so they end with it.
 */
#include "platform/ui/ListViewSupport.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>
#include <set>

namespace platform::ui {
namespace {
QTableView* tableOf(const CListCtrl& list) {
    // Null when the control has no widget yet or its widget is not a table, as an icon view may
    // be.
    return qobject_cast<QTableView*>(list.widget());
}

QHeaderView* headerOf(const CListCtrl& list) {
    QTableView* table = tableOf(list);
    // isHidden is true only for a header hidden explicitly, so one in a window not yet shown still
    // counts.
    return table && !table->horizontalHeader()->isHidden() ? table->horizontalHeader() : nullptr;
}

// A selection lists cells; the set folds them into rows, so a row selected across three columns
// appears once, and rows come in ascending order.
std::set<int> rowsOf(const QItemSelection& selection) {
    std::set<int> rows;
    for (const QModelIndex& index : selection.indexes()) {
        rows.insert(index.row());
    }
    return rows;
}

// Paints the header in place of the style.
class HeaderPaintFilter : public QObject {
public:
    // The header owns the filter as its parent, so the stored pointer stays valid as long as the
    // filter lives.
    HeaderPaintFilter(QHeaderView* header, std::function<void(gfx::CDC&)> paint)
        : QObject(header), _header(header), _paint(std::move(paint)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A header paints on its viewport, so only that widget's paint events are taken; the rest
        // pass through.
        if (event->type() != QEvent::Paint || watched != _header->viewport()) {
            return false;
        }
        gfx::CDC dc(_header->viewport());
        _paint(dc);
        // Ends the event here, otherwise the header would paint over the result.
        return true;
    }

private:
    QHeaderView* _header;
    std::function<void(gfx::CDC&)> _paint;
};

// The style draws Qt's descending order as the arrow pointing up.
Qt::SortOrder orderShowing(uint32_t arrow) {
    return arrow == HDF_SORTUP ? Qt::DescendingOrder : Qt::AscendingOrder;
}
} // namespace

// Calls back once for each row in a selection change, first the rows that only lost cells, then
// those that gained some. Moving from row 2 to row 5 gives 2, then 5. The connection is to the
// selection model the table has now, so the table must have its model before this call.
void onListSelection(CListCtrl& list, std::function<void(int)> changed) {
    QTableView* table = tableOf(list);
    if (!table || !changed) {
        return;
    }
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, table,
                     [changed](const QItemSelection& selected, const QItemSelection& deselected) {
                         const std::set<int> now = rowsOf(selected);
                         for (const int row : rowsOf(deselected)) {
                             // A row with cells in both sets is left to the second loop, so it
                             // isn't told twice.
                             if (!now.count(row)) {
                                 changed(row);
                             }
                         }
                         for (const int row : now) {
                             changed(row);
                         }
                     });
}

// Calls back once per insertion signal, not per row: a batch put in by ListRows::insertRowsAt
// counts as one.
void onListRowsInserted(CListCtrl& list, std::function<void()> inserted) {
    QTableView* table = tableOf(list);
    if (!table || !inserted) {
        return;
    }
    QObject::connect(table->model(), &QAbstractItemModel::rowsInserted, table,
                     [inserted](const QModelIndex&, int, int) { inserted(); });
}

void setListRowHeight(CListCtrl& list, int32_t height) {
    if (QTableView* table = tableOf(list)) {
        // The minimum is the smallest section size the header allows, so it is lowered before a
        // small height is set.
        table->verticalHeader()->setMinimumSectionSize(1);
        table->verticalHeader()->setDefaultSectionSize(std::max(height, 1));
    }
}

int32_t getCountPerPage(const CListCtrl& list) {
    const QTableView* table = tableOf(list);
    if (!table) {
        return 0;
    }
    const int32_t row = std::max(table->verticalHeader()->defaultSectionSize(), 1);
    // Counts whole rows only: a viewport 205 high with rows of 20 gives 10. The height is the
    // default one, taken as the same for all rows, and is at least 1 to keep the division valid.
    return table->viewport()->height() / row;
}

bool hasHeader(const CListCtrl& list) {
    return headerOf(list) != nullptr;
}

CRect getHeaderRect(const CListCtrl& list) {
    const QHeaderView* header = headerOf(list);
    if (!header) {
        return CRect();
    }
    // The geometry is relative to the table widget, not to its viewport, which starts below the
    // header.
    const QRect area = header->geometry();
    return CRect(CPoint(area.x(), area.y()), CSize(area.width(), area.height()));
}

int32_t getHeaderItemCount(const CListCtrl& list) {
    const QHeaderView* header = headerOf(list);
    return header ? header->count() : 0;
}

CRect getHeaderItemRect(const CListCtrl& list, int32_t item) {
    const QHeaderView* header = headerOf(list);
    if (!header || item < 0 || item >= header->count()) {
        return CRect();
    }
    // Coordinates are those of the header's own viewport and follow horizontal scrolling, so the
    // left edge can be negative.
    return CRect(CPoint(header->sectionViewportPosition(item), 0),
                 CSize(header->sectionSize(item), header->viewport()->height()));
}

std::wstring getHeaderItemText(const CListCtrl& list, int32_t item) {
    const QHeaderView* header = headerOf(list);
    if (!header || !header->model()) {
        return std::wstring();
    }
    return header->model()
        ->headerData(item, Qt::Horizontal, Qt::DisplayRole)
        .toString()
        .left(255)
        .toStdWString();
}

void setHeaderHeight(CListCtrl& list, int32_t height) {
    QTableView* table = tableOf(list);
    if (!table) {
        return;
    }
    table->horizontalHeader()->setFixedHeight(height);
    // A fixed height alone leaves the table's viewport where it was; this protected slot,
    // reachable by name, lays the table out around the header again.
    QMetaObject::invokeMethod(table, "updateGeometries");
}

void setHeaderPaint(CListCtrl& list, std::function<void(gfx::CDC&)> paint) {
    if (QTableView* table = tableOf(list)) {
        QHeaderView* header = table->horizontalHeader();
        // Qt runs the filter installed last first, and it ends the paint event, so after several
        // calls the newest painter is the one that draws.
        header->viewport()->installEventFilter(new HeaderPaintFilter(header, std::move(paint)));
    }
}

void redrawHeader(CListCtrl& list) {
    if (QHeaderView* header = headerOf(list)) {
        // Paints at once rather than queueing an update.
        header->viewport()->repaint();
    }
}

// The header has a single arrow, so giving it to one item takes it from another. Any other value
// of arrow clears it, but only when this item holds it; clearing item 1 leaves an arrow on item 3.
void setHeaderSortArrow(CListCtrl& list, int32_t item, uint32_t arrow) {
    QTableView* table = tableOf(list);
    if (!table) {
        return;
    }
    QHeaderView* header = table->horizontalHeader();
    if (arrow == HDF_SORTUP || arrow == HDF_SORTDOWN) {
        header->setSortIndicatorShown(true);
        header->setSortIndicator(item, orderShowing(arrow));
    } else if (header->sortIndicatorSection() == item) {
        header->setSortIndicatorShown(false);
    }
}

uint32_t getHeaderSortArrow(const CListCtrl& list, int32_t item) {
    const QTableView* table = tableOf(list);
    if (!table) {
        return 0;
    }
    const QHeaderView* header = table->horizontalHeader();
    if (!header->isSortIndicatorShown() || header->sortIndicatorSection() != item) {
        return 0;
    }
    // Compares through orderShowing, so the swapped order is undone: HDF_SORTUP is stored as
    // descending and read back as HDF_SORTUP.
    return header->sortIndicatorOrder() == orderShowing(HDF_SORTUP) ? HDF_SORTUP : HDF_SORTDOWN;
}

void onColumnClick(CListCtrl& list, std::function<void(int32_t)> clicked) {
    QTableView* table = tableOf(list);
    if (!table || !clicked) {
        return;
    }
    // Qt sends this signal only while the header's sections are clickable.
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, table,
                     [clicked](int column) { clicked(column); });
}

} // namespace platform::ui
