#include "platform/ui/ListCtrl.h"

#include <QHeaderView>
#include <QListView>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <array>
#include <set>

#include "platform/ui/ItemViewWidget.h"
#include "platform/ui/NotifyParent.h"

namespace platform::ui {
namespace {
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
// The check state last told to the parent.
constexpr int kToldCheckRole = Qt::UserRole + 3;

// What a list view keeps whatever its kind.
class ListViewState {
public:
    virtual ~ListViewState() = default;
    virtual QAbstractItemView& view() = 0;

    QStandardItemModel* items = nullptr;
    uint32_t exStyle = 0;
    // Columns inserted so far; rows hold their text in column 0 even before the first column exists.
    int columns = 0;
    // LVSIL_NORMAL serves the icon kind, LVSIL_SMALL the others.
    int iconKind = LVSIL_SMALL;
    std::array<const gfx::ImageList*, 3> images{};
};

ListViewState* stateOf(QWidget* widget) {
    return dynamic_cast<ListViewState*>(widget);
}

void showImage(const ListViewState& state, QStandardItem& item) {
    const gfx::ImageList* images = state.images[static_cast<size_t>(state.iconKind)];
    const int index = item.data(kImageRole).toInt();
    if (images && index >= 0 && index < images->getImageCount()) {
        item.setIcon(QIcon(QPixmap::fromImage(images->getImage(index))));
    } else {
        item.setIcon(QIcon());
    }
}

LPARAM dataOf(const ListViewState& state, int row) {
    const QStandardItem* item = state.items->item(row, 0);
    return item ? static_cast<LPARAM>(item->data(kDataRole).toULongLong()) : 0;
}

void tellItemChanged(CWnd& owner, ListViewState& state, int row, uint32_t oldState, uint32_t newState) {
    NMLISTVIEW record{};
    record.iItem = row;
    record.uOldState = oldState;
    record.uNewState = newState;
    record.uChanged = LVIF_STATE;
    record.lParam = dataOf(state, row);
    notifyParentWith(owner, LVN_ITEMCHANGED, record);
}

void tellClick(CWnd* owner, ListViewState& state, int32_t code, const QPoint& viewportPoint) {
    if (!owner) {
        return;
    }
    const QModelIndex index = state.view().indexAt(viewportPoint);
    const QPoint client = state.view().viewport()->mapTo(owner->widget(), viewportPoint);
    NMITEMACTIVATE record{};
    record.iItem = index.isValid() ? index.row() : -1;
    record.iSubItem = index.isValid() ? index.column() : 0;
    record.ptAction = POINT{client.x(), client.y()};
    record.lParam = index.isValid() ? dataOf(state, index.row()) : 0;
    notifyParentWith(*owner, code, record);
}

std::set<int> rowsOf(const QItemSelection& selection) {
    std::set<int> rows;
    for (const QModelIndex& index : selection.indexes()) {
        rows.insert(index.row());
    }
    return rows;
}

// The notifications every kind of list view sends.
void connectNotifications(ListViewState& state, CWnd& owner) {
    QAbstractItemView& view = state.view();
    QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &view,
                     [&state, &owner](const QItemSelection& selected, const QItemSelection& deselected) {
                         const std::set<int> newRows = rowsOf(selected);
                         for (const int row : rowsOf(deselected)) {
                             if (!newRows.count(row)) {
                                 tellItemChanged(owner, state, row, LVIS_SELECTED, 0);
                             }
                         }
                         const int current = state.view().currentIndex().row();
                         for (const int row : newRows) {
                             tellItemChanged(owner, state, row, 0,
                                             LVIS_SELECTED | (row == current ? LVIS_FOCUSED : 0));
                         }
                     });
    QObject::connect(state.items, &QStandardItemModel::itemChanged, &view,
                     [&state, &owner](QStandardItem* item) {
                         if (item->column() != 0 || !item->isCheckable()) {
                             return;
                         }
                         const bool checked = item->checkState() == Qt::Checked;
                         const QVariant told = item->data(kToldCheckRole);
                         if (told.isValid() && told.toBool() == checked) {
                             return;
                         }
                         item->setData(checked, kToldCheckRole);
                         tellItemChanged(owner, state, item->row(), indexToStateImageMask(checked ? 1 : 2),
                                         indexToStateImageMask(checked ? 2 : 1));
                     });
}

void prepareView(QAbstractItemView& view, uint32_t style) {
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
}

class ReportView : public ItemViewWidget<QTableView>, public ListViewState {
public:
    explicit ReportView(CWnd& owner) : ItemViewWidget<QTableView>(owner) {
        items = new QStandardItemModel(this);
        setModel(items);
        const uint32_t style = owner.getStyle();
        prepareView(*this, style);
        setShowGrid(false);
        setWordWrap(false);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        horizontalHeader()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
        horizontalHeader()->setVisible(!(style & LVS_NOCOLUMNHEADER));
        // A drag from a row is told to the parent, which runs it.
        setDragEnabled(true);
        connectNotifications(*this, owner);
        connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this, &owner](int column) {
            NMLISTVIEW record{};
            record.iItem = -1;
            record.iSubItem = column;
            notifyParentWith(owner, LVN_COLUMNCLICK, record);
        });
    }
    QAbstractItemView& view() override { return *this; }

protected:
    void clicked(int32_t code, const QPoint& at) override { tellClick(owner(), *this, code, at); }
    void startDrag(Qt::DropActions) override {
        if (CWnd* window = owner(); window && currentIndex().isValid()) {
            NMLISTVIEW record{};
            record.iItem = currentIndex().row();
            record.lParam = dataOf(*this, record.iItem);
            notifyParentWith(*window, LVN_BEGINDRAG, record);
        }
    }
};

class IconView : public ItemViewWidget<QListView>, public ListViewState {
public:
    explicit IconView(CWnd& owner) : ItemViewWidget<QListView>(owner) {
        items = new QStandardItemModel(this);
        setModel(items);
        const uint32_t kind = owner.getStyle() & LVS_TYPEMASK;
        prepareView(*this, owner.getStyle());
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
        if (kind == LVS_ICON) {
            iconKind = LVSIL_NORMAL;
            setViewMode(QListView::IconMode);
        } else {
            setViewMode(QListView::ListMode);
            setFlow(kind == LVS_LIST ? QListView::TopToBottom : QListView::LeftToRight);
            setWrapping(true);
        }
        connectNotifications(*this, owner);
    }
    QAbstractItemView& view() override { return *this; }

protected:
    void clicked(int32_t code, const QPoint& at) override { tellClick(owner(), *this, code, at); }
};

Qt::Alignment alignmentOf(int format) {
    const Qt::Alignment horizontal = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                     : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter;
}

void setCheckable(QStandardItem& item, bool checkable) {
    item.setCheckable(checkable);
    if (checkable) {
        if (!item.data(Qt::CheckStateRole).isValid()) {
            item.setData(Qt::Unchecked, kToldCheckRole);
            item.setCheckState(Qt::Unchecked);
        }
    } else {
        item.setData(QVariant(), Qt::CheckStateRole);
        item.setData(QVariant(), kToldCheckRole);
    }
}
} // namespace

QWidget* CListCtrl::makeWidget(CWnd& owner) {
    if ((owner.getStyle() & LVS_TYPEMASK) == LVS_REPORT) {
        return new ReportView(owner);
    }
    return new IconView(owner);
}

bool CListCtrl::create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, L"", style, rect, parent, id);
}

uint32_t CListCtrl::getExtendedStyle() const {
    const ListViewState* state = stateOf(widget());
    return state ? state->exStyle : 0;
}

void CListCtrl::setExtendedStyle(uint32_t exStyle) {
    ListViewState* state = stateOf(widget());
    if (!state) {
        return;
    }
    state->exStyle = exStyle;
    const QSignalBlocker blocker(state->items);
    for (int row = 0; row < state->items->rowCount(); ++row) {
        setCheckable(*state->items->item(row, 0), (exStyle & LVS_EX_CHECKBOXES) != 0);
    }
    if (auto* table = qobject_cast<QTableView*>(widget())) {
        table->setShowGrid((exStyle & LVS_EX_GRIDLINES) != 0);
    }
    state->view().viewport()->update();
}

int CListCtrl::insertColumn(int column, const std::wstring& heading, int format, int width) {
    ListViewState* state = stateOf(widget());
    if (!state || column < 0) {
        return -1;
    }
    const int at = std::min(column, state->columns);
    // The first column takes over the rows' own text.
    if (!(state->columns == 0 && state->items->columnCount() > 0)) {
        state->items->insertColumn(at);
    }
    auto* header = new QStandardItem(QString::fromStdWString(heading));
    header->setData(static_cast<int>(alignmentOf(format)), Qt::TextAlignmentRole);
    state->items->setHorizontalHeaderItem(at, header);
    ++state->columns;
    if (width >= 0) {
        setColumnWidth(at, width);
    }
    return at;
}

bool CListCtrl::setColumnHeading(int column, const std::wstring& heading) {
    ListViewState* state = stateOf(widget());
    if (!state || column < 0 || column >= state->columns) {
        return false;
    }
    QStandardItem* header = state->items->horizontalHeaderItem(column);
    if (!header) {
        return false;
    }
    header->setText(QString::fromStdWString(heading));
    return true;
}

bool CListCtrl::deleteColumn(int column) {
    ListViewState* state = stateOf(widget());
    if (!state || column < 0 || column >= state->columns) {
        return false;
    }
    state->items->removeColumn(column);
    --state->columns;
    return true;
}

int CListCtrl::getColumnCount() const {
    const ListViewState* state = stateOf(widget());
    return state ? state->columns : 0;
}

bool CListCtrl::setColumnWidth(int column, int width) {
    auto* table = qobject_cast<QTableView*>(widget());
    if (!table || column < 0 || column >= getColumnCount()) {
        return false;
    }
    table->setColumnWidth(column, width);
    return true;
}

int CListCtrl::getColumnWidth(int column) const {
    auto* table = qobject_cast<QTableView*>(widget());
    return table && column >= 0 && column < getColumnCount() ? table->columnWidth(column) : 0;
}

int CListCtrl::insertItem(int index, const std::wstring& text, int image) {
    return insertRow(index, {text}, image);
}

int CListCtrl::insertRow(int index, const std::vector<std::wstring>& texts, int image) {
    ListViewState* state = stateOf(widget());
    if (!state || index < 0) {
        return -1;
    }
    QStandardItemModel& model = *state->items;
    const int at = std::min(index, model.rowCount());
    auto* item = new QStandardItem(texts.empty() ? QString() : QString::fromStdWString(texts.front()));
    item->setEditable(false);
    item->setData(QVariant::fromValue<qulonglong>(0), kDataRole);
    item->setData(image, kImageRole);
    if (state->exStyle & LVS_EX_CHECKBOXES) {
        setCheckable(*item, true);
    }
    showImage(*state, *item);
    QList<QStandardItem*> cells{item};
    // A cell of a column that is not left-aligned takes the column's alignment, as setItemText gives it.
    const auto align = [&model](QStandardItem& cell, int column) {
        const QStandardItem* header = model.horizontalHeaderItem(column);
        const QVariant alignment = header ? header->data(Qt::TextAlignmentRole) : QVariant();
        if (alignment.isValid() && alignment.toInt() != static_cast<int>(alignmentOf(LVCFMT_LEFT))) {
            cell.setData(alignment, Qt::TextAlignmentRole);
        }
    };
    for (int column = 1; column < model.columnCount(); ++column) {
        auto* cell = new QStandardItem();
        if (static_cast<size_t>(column) < texts.size()) {
            cell->setText(QString::fromStdWString(texts[static_cast<size_t>(column)]));
            align(*cell, column);
        }
        cells << cell;
    }
    if (texts.size() > 1) {
        align(*item, 0);
    }
    // The cells are filled before the row joins the model, so the view is told once.
    model.insertRow(at, cells);
    return at;
}

bool CListCtrl::deleteItem(int index) {
    ListViewState* state = stateOf(widget());
    return state && index >= 0 && index < state->items->rowCount() && state->items->removeRow(index);
}

bool CListCtrl::deleteAllItems() {
    ListViewState* state = stateOf(widget());
    if (!state) {
        return false;
    }
    state->items->removeRows(0, state->items->rowCount());
    return true;
}

int CListCtrl::getItemCount() const {
    const ListViewState* state = stateOf(widget());
    return state ? state->items->rowCount() : 0;
}

bool CListCtrl::setItemText(int item, int subItem, const std::wstring& text) {
    ListViewState* state = stateOf(widget());
    if (!state || item < 0 || item >= state->items->rowCount() || subItem < 0 ||
        subItem >= std::max(state->columns, 1)) {
        return false;
    }
    QStandardItem* cell = state->items->item(item, subItem);
    if (!cell) {
        cell = new QStandardItem();
        cell->setEditable(false);
        state->items->setItem(item, subItem, cell);
    }
    cell->setText(QString::fromStdWString(text));
    if (const QStandardItem* header = state->items->horizontalHeaderItem(subItem)) {
        cell->setData(header->data(Qt::TextAlignmentRole), Qt::TextAlignmentRole);
    }
    return true;
}

std::wstring CListCtrl::getItemText(int item, int subItem) const {
    const ListViewState* state = stateOf(widget());
    const QStandardItem* cell = state ? state->items->item(item, subItem) : nullptr;
    return cell ? cell->text().toStdWString() : std::wstring();
}

bool CListCtrl::setItemData(int item, uintptr_t data) {
    ListViewState* state = stateOf(widget());
    QStandardItem* cell = state ? state->items->item(item, 0) : nullptr;
    if (!cell) {
        return false;
    }
    cell->setData(QVariant::fromValue<qulonglong>(data), kDataRole);
    return true;
}

uintptr_t CListCtrl::getItemData(int item) const {
    const ListViewState* state = stateOf(widget());
    return state ? static_cast<uintptr_t>(dataOf(*state, item)) : 0;
}

bool CListCtrl::setItemImage(int item, int image) {
    ListViewState* state = stateOf(widget());
    QStandardItem* cell = state ? state->items->item(item, 0) : nullptr;
    if (!cell) {
        return false;
    }
    cell->setData(image, kImageRole);
    showImage(*state, *cell);
    return true;
}

int CListCtrl::getItemImage(int item) const {
    const ListViewState* state = stateOf(widget());
    const QStandardItem* cell = state ? state->items->item(item, 0) : nullptr;
    return cell ? cell->data(kImageRole).toInt() : -1;
}

bool CListCtrl::setItemState(int item, uint32_t state, uint32_t mask) {
    ListViewState* list = stateOf(widget());
    if (!list || item < 0 || item >= list->items->rowCount()) {
        return false;
    }
    const QModelIndex index = list->items->index(item, 0);
    QItemSelectionModel& selection = *list->view().selectionModel();
    if (mask & LVIS_FOCUSED) {
        selection.setCurrentIndex(state & LVIS_FOCUSED ? index : QModelIndex(),
                                  QItemSelectionModel::NoUpdate);
    }
    if (mask & LVIS_SELECTED) {
        // A list of single selection lets go of the row selected before.
        const bool single = list->view().selectionMode() == QAbstractItemView::SingleSelection;
        const QItemSelectionModel::SelectionFlags select =
            single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select;
        selection.select(index, (state & LVIS_SELECTED ? select : QItemSelectionModel::Deselect) |
                                    QItemSelectionModel::Rows);
    }
    if (mask & LVIS_STATEIMAGEMASK) {
        QStandardItem& cell = *list->items->item(item, 0);
        cell.setCheckable(true);
        cell.setCheckState((state & LVIS_STATEIMAGEMASK) == indexToStateImageMask(2) ? Qt::Checked
                                                                                     : Qt::Unchecked);
    }
    return true;
}

uint32_t CListCtrl::getItemState(int item, uint32_t mask) const {
    ListViewState* list = stateOf(widget());
    if (!list || item < 0 || item >= list->items->rowCount()) {
        return 0;
    }
    uint32_t state = 0;
    if (list->view().selectionModel()->isRowSelected(item, QModelIndex())) {
        state |= LVIS_SELECTED;
    }
    if (list->view().currentIndex().row() == item) {
        state |= LVIS_FOCUSED;
    }
    const QStandardItem& cell = *list->items->item(item, 0);
    if (cell.isCheckable()) {
        state |= indexToStateImageMask(cell.checkState() == Qt::Checked ? 2 : 1);
    }
    return state & mask;
}

int CListCtrl::getNextItem(int start, uint32_t flags) const {
    const int count = getItemCount();
    for (int item = std::max(start + 1, 0); item < count; ++item) {
        const uint32_t wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
        const uint32_t state = getItemState(item, LVIS_SELECTED | LVIS_FOCUSED);
        const uint32_t has =
            ((state & LVIS_SELECTED) ? LVNI_SELECTED : 0) | ((state & LVIS_FOCUSED) ? LVNI_FOCUSED : 0);
        if ((has & wanted) == wanted) {
            return item;
        }
    }
    return -1;
}

int CListCtrl::getSelectedCount() const {
    ListViewState* state = stateOf(widget());
    return state ? static_cast<int>(state->view().selectionModel()->selectedRows().size()) : 0;
}

bool CListCtrl::setCheck(int item, bool check) {
    return setItemState(item, indexToStateImageMask(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool CListCtrl::getCheck(int item) const {
    return getItemState(item, LVIS_STATEIMAGEMASK) == indexToStateImageMask(2);
}

bool CListCtrl::ensureVisible(int item, bool partialOk) {
    ListViewState* state = stateOf(widget());
    if (!state || item < 0 || item >= state->items->rowCount()) {
        return false;
    }
    // A row partly in view stays where it is when that is enough.
    if (partialOk &&
        state->view().viewport()->rect().intersects(state->view().visualRect(state->items->index(item, 0)))) {
        return true;
    }
    state->view().scrollTo(state->items->index(item, 0), QAbstractItemView::EnsureVisible);
    return true;
}

const gfx::ImageList* CListCtrl::setImageList(const gfx::ImageList* images, int kind) {
    ListViewState* state = stateOf(widget());
    if (!state || kind < LVSIL_NORMAL || kind > LVSIL_STATE) {
        return nullptr;
    }
    const gfx::ImageList* previous = state->images[static_cast<size_t>(kind)];
    state->images[static_cast<size_t>(kind)] = images;
    if (kind == state->iconKind) {
        if (images) {
            state->view().setIconSize(QSize(images->getImageSize().cx, images->getImageSize().cy));
            // A report's rows are as tall as their small images when those are taller than the text.
            if (auto* table = qobject_cast<QTableView*>(widget()); table && kind == LVSIL_SMALL) {
                QHeaderView* rows = table->verticalHeader();
                rows->setDefaultSectionSize(
                    std::max(table->fontMetrics().height() + 4, static_cast<int>(images->getImageSize().cy)));
            }
        }
        for (int row = 0; row < state->items->rowCount(); ++row) {
            showImage(*state, *state->items->item(row, 0));
        }
    }
    return previous;
}

const gfx::ImageList* CListCtrl::getImageList(int kind) const {
    const ListViewState* state = stateOf(widget());
    return state && kind >= LVSIL_NORMAL && kind <= LVSIL_STATE ? state->images[static_cast<size_t>(kind)]
                                                                : nullptr;
}

int CListCtrl::hitTest(CPoint point) const {
    ListViewState* state = stateOf(widget());
    if (!state) {
        return -1;
    }
    const QPoint at = state->view().viewport()->mapFrom(widget(), QPoint(point.x, point.y));
    const QModelIndex index = state->view().indexAt(at);
    return index.isValid() ? index.row() : -1;
}

CRect CListCtrl::getItemRect(int item) const {
    ListViewState* state = stateOf(widget());
    if (!state || item < 0 || item >= state->items->rowCount()) {
        return CRect();
    }
    QAbstractItemView& view = state->view();
    QRect row = view.visualRect(state->items->index(item, 0));
    for (int column = 1; column < state->items->columnCount(); ++column) {
        row = row.united(view.visualRect(state->items->index(item, column)));
    }
    const QPoint origin = view.viewport()->mapTo(widget(), row.topLeft());
    return CRect(CPoint(origin.x(), origin.y()), CSize(row.width(), row.height()));
}

int CListCtrl::subItemHitTest(CPoint point, int& subItem) const {
    subItem = 0;
    ListViewState* state = stateOf(widget());
    if (!state) {
        return -1;
    }
    const QPoint at = state->view().viewport()->mapFrom(widget(), QPoint(point.x, point.y));
    const QModelIndex index = state->view().indexAt(at);
    if (!index.isValid()) {
        return -1;
    }
    subItem = index.column();
    return index.row();
}

CRect CListCtrl::getSubItemRect(int item, int subItem) const {
    ListViewState* state = stateOf(widget());
    if (!state || item < 0 || item >= state->items->rowCount() || subItem < 0 ||
        subItem >= state->items->columnCount()) {
        return CRect();
    }
    const QRect cell = state->view().visualRect(state->items->index(item, subItem));
    const QPoint origin = state->view().viewport()->mapTo(widget(), cell.topLeft());
    return CRect(CPoint(origin.x(), origin.y()), CSize(cell.width(), cell.height()));
}

} // namespace platform::ui
