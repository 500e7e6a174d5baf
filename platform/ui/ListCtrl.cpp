/*
 * Gives Qt's table and list views the behaviour of the system list view. The style picks the
 * widget at creation: a table for the report kind, a list for the others; both carry a
 * ListViewState, through which CListCtrl reaches the row model, the image lists and the extended
 * style. Operations change the model or the selection model, and the signals of these come back as
 * notifications to the parent, so changes made by the program are told as well as the user's.
 * Points and rectangles are converted between the viewport and the window's client area on the
 * way.
 */
#include "platform/ui/ListCtrl.h"

#include <QHeaderView>
#include <QListView>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>
#include <array>
#include <set>

#include "platform/ui/ItemViewWidget.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/NotifyParent.h"

namespace platform::ui {
namespace {
// What a list view keeps whatever its kind.
class ListViewState {
public:
    // The class needs a virtual member for the dynamic_cast in stateOf, which crosses from the
    // widget to this unrelated base.
    virtual ~ListViewState() = default;
    virtual QAbstractItemView& view() = 0;

    // Set by connectNotifications, which must run before anything else uses the state. The model
    // is a child of the view and goes with it.
    ListRows* items = nullptr;
    uint32_t exStyle = 0;
    // LVSIL_NORMAL serves the icon kind, LVSIL_SMALL the others.
    int iconKind = LVSIL_SMALL;
    // Indexed by the LVSIL_ kind. The lists are borrowed: they are never deleted here, so they
    // must live as long as they are set.
    std::array<const gfx::ImageList*, 3> images{};
};

// Null for a window without a widget or with a widget of another sort; callers take that as "no
// list" and answer with their failure value.
ListViewState* stateOf(QWidget* widget) {
    return dynamic_cast<ListViewState*>(widget);
}

LPARAM dataOf(const ListViewState& state, int row) {
    return state.items->hasRow(row) ? static_cast<LPARAM>(state.items->row(row).data) : 0;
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

// A click on no item is told too, with row -1 and data 0. The hit is looked up in viewport
// coordinates, but the parent gets client coordinates: under a header 20 pixels high, viewport y 5
// is told as 25.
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

// A range spans columns as well as rows; going by its top and bottom alone, and collecting in a
// set, gives a row once however many of its cells changed.
std::set<int> rowsOf(const QItemSelection& selection) {
    std::set<int> rows;
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.insert(row);
        }
    }
    return rows;
}

// The model of every kind of list view, and the notifications they all send.
void connectNotifications(ListViewState& state, CWnd& owner) {
    QAbstractItemView& view = state.view();
    state.items = new ListRows(&view);
    // The model has to be set before the connection below, because setModel gives the view a new
    // selection model and a connection to an earlier one would hear nothing.
    view.setModel(state.items);
    QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &view,
                     [&state, &owner](const QItemSelection& selected, const QItemSelection& deselected) {
                         // Deselected rows are told first, then selected ones. A row found in both
                         // sets stays selected, so only its selection is told. When the selection
                         // moves from row 2 to row 5, the parent hears of 2 losing LVIS_SELECTED
                         // and then of 5 gaining it.
                         const std::set<int> newRows = rowsOf(selected);
                         for (const int row : rowsOf(deselected)) {
                             if (!newRows.count(row)) {
                                 tellItemChanged(owner, state, row, LVIS_SELECTED, 0);
                             }
                         }
                         // LVIS_FOCUSED is added only for the row that is current at this moment,
                         // so code that moves both focus and selection must move the focus first,
                         // as setItemState does.
                         const int current = state.view().currentIndex().row();
                         for (const int row : newRows) {
                             tellItemChanged(owner, state, row, 0,
                                             LVIS_SELECTED | (row == current ? LVIS_FOCUSED : 0));
                         }
                     });
    // State images change in the model, not in the selection, so they need this second path to the
    // same notification.
    state.items->stateImageChanged = [&state, &owner](int row, uint8_t before, uint8_t now) {
        tellItemChanged(owner, state, row, indexToStateImageMask(before), indexToStateImageMask(now));
    };
}

void prepareView(QAbstractItemView& view, uint32_t style) {
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An item is a whole row, and the selection queries below count a row only when all its cells
    // are selected.
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
}

class ReportView : public ItemViewWidget<QTableView>, public ListViewState {
public:
    explicit ReportView(CWnd& owner) : ItemViewWidget<QTableView>(owner) {
        connectNotifications(*this, owner);
        // The style is read once: later changes to the selection or header bits do not reach the
        // widget.
        const uint32_t style = owner.getStyle();
        prepareView(*this, style);
        setShowGrid(false);
        setWordWrap(false);
        // Sideways by pixels, as a report list scrolls: a column wider than the list scrolls too.
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // The text height plus 4 pixels; setImageList uses the same sum as its lower limit, so the
        // two must be changed together.
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        horizontalHeader()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
        horizontalHeader()->setVisible(!(style & LVS_NOCOLUMNHEADER));
        // A drag from a row is told to the parent, which runs it.
        setDragEnabled(true);
        // A header click belongs to no row, hence item -1; the column travels in iSubItem.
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
        // The base class is not called, so Qt starts no drag of its own. Without a current row
        // there is nothing to drag and nothing is told.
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
        connectNotifications(*this, owner);
        const uint32_t kind = owner.getStyle() & LVS_TYPEMASK;
        prepareView(*this, owner.getStyle());
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
        // The icon kind shows the LVSIL_NORMAL images, so iconKind must be changed here for
        // setImageList to pass that list on to the rows.
        if (kind == LVS_ICON) {
            iconKind = LVSIL_NORMAL;
            setViewMode(QListView::IconMode);
        } else {
            setViewMode(QListView::ListMode);
            // LVS_LIST fills a column downwards before starting the next; the remaining kind fills
            // a row from left to right. Wrapping is what starts the next column or row.
            setFlow(kind == LVS_LIST ? QListView::TopToBottom : QListView::LeftToRight);
            setWrapping(true);
        }
    }
    QAbstractItemView& view() override { return *this; }

    // The first placed item turns the flowing kinds into free placement, keeping their look.
    void place(int row, const QPoint& at) {
        if (!_placed) {
            _placed = true;
            // This must be noted before the next line, after which the view mode no longer tells
            // which look the view had.
            _smallLook = viewMode() == QListView::ListMode;
            setViewMode(QListView::IconMode);
            setMovement(QListView::Free);
            setResizeMode(QListView::Fixed);
            setDragEnabled(false);
            setWordWrap(false);
        }
        setPositionForIndex(at, items->index(row, 0));
        // Free placement only ever grows the contents; they are made what the items cover, so that items
        // placed within the view need no scroll bar.
        QRect covered;
        // All items are measured again at each placement, so placing many items costs time that
        // grows with the square of their number.
        for (int other = 0; other < items->rowCount(); ++other) {
            covered |= rectForIndex(items->index(other, 0));
        }
        // QRect's right and bottom are the last pixels inside it, hence the 1: an item at x 10
        // that is 50 wide ends at 59 and needs contents 60 wide.
        resizeContents(covered.right() + 1, covered.bottom() + 1);
        updateGeometries();
    }
    // The place is in contents coordinates, as place() takes it, so scrolling does not change it.
    QPoint placeOf(int row) const { return rectForIndex(items->index(row, 0)).topLeft(); }

protected:
    void clicked(int32_t code, const QPoint& at) override { tellClick(owner(), *this, code, at); }
    void initViewItemOption(QStyleOptionViewItem* option) const override {
        QListView::initViewItemOption(option);
        // Icon mode would put the picture above a centred text; this restores picture left and
        // text beside it for views that had that look before their first placement.
        if (_smallLook) {
            option->decorationPosition = QStyleOptionViewItem::Left;
            option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
    }

private:
    bool _placed = false;
    bool _smallLook = false;
};

// The format is compared as a whole, so a value that is neither exactly LVCFMT_RIGHT nor
// LVCFMT_CENTER aligns left.
Qt::Alignment alignmentOf(int format) {
    const Qt::Alignment horizontal = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                     : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter;
}

// The index of the first new row, or -1.
int insertLines(ListViewState* state, int index, std::vector<ListRow> lines) {
    if (!state || index < 0) {
        return -1;
    }
    // An index past the end appends: with 4 rows, index 10 inserts at 4, and 4 is the answer.
    const int at = std::min(index, state->items->rowCount());
    state->items->insertRowsAt(at, std::move(lines));
    return at;
}

// The text in UTF-16. Texts of the basic plane, nearly all, are copied as they are; others take Qt's
// general conversion.
QString qtText(const std::wstring& text) {
    // One UTF-16 unit for each wide character, which holds only while no character needs two; the
    // loop gives up on the first that might.
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (const wchar_t c : text) {
        // Surrogates (0xD800 to 0xDFFF) and values above 0xFFFF leave the fast path, and the part
        // copied so far is dropped. 0xE9 and 0xE000 are copied, while 0x1F600 sends the whole text
        // through Qt's conversion. The cast makes a negative wchar_t count as large.
        if (static_cast<uint32_t>(c) >= 0xD800 && !(c >= 0xE000 && c <= 0xFFFF)) {
            return QString::fromStdWString(text);
        }
        *to++ = static_cast<char16_t>(c);
    }
    return out;
}

ListRow rowOf(const std::vector<std::wstring>& texts, int image, bool checkBox) {
    ListRow row;
    row.texts.reserve(texts.size());
    for (const std::wstring& text : texts) {
        row.texts.push_back(qtText(text));
    }
    row.image = image;
    // State image 1 is the empty check box and 2 the ticked one; 0 is a row without a box.
    row.stateImage = checkBox ? 1 : 0;
    return row;
}
} // namespace

// The kind is fixed here for the life of the widget. The masked style is compared because the type
// is a field of several bits, not a flag.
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
    // The given value replaces the whole extended style, so bits to be kept must be passed again.
    state->exStyle = exStyle;
    state->items->setCheckBoxes((exStyle & LVS_EX_CHECKBOXES) != 0);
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
    // A column past the end is appended, as rows are.
    const int at = std::min(column, state->items->headingCount());
    state->items->insertHeading(at, QString::fromStdWString(heading), alignmentOf(format));
    // The heading must be in the model first, as setColumnWidth checks the column against the
    // count. A negative width leaves the table's default, and in the list kinds, which have no
    // column widths, the refusal is ignored.
    if (width >= 0) {
        setColumnWidth(at, width);
    }
    return at;
}

bool CListCtrl::setColumnHeading(int column, const std::wstring& heading) {
    ListViewState* state = stateOf(widget());
    return state && state->items->setHeading(column, QString::fromStdWString(heading));
}

bool CListCtrl::deleteColumn(int column) {
    ListViewState* state = stateOf(widget());
    if (!state || column < 0 || column >= state->items->headingCount()) {
        return false;
    }
    state->items->removeHeading(column);
    return true;
}

int CListCtrl::getColumnCount() const {
    const ListViewState* state = stateOf(widget());
    return state ? state->items->headingCount() : 0;
}

bool CListCtrl::setColumnWidth(int column, int width) {
    // Only the report kind is a table; for the others the cast gives null and the call fails.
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
    std::vector<ListRow> lines;
    if (state) {
        lines.push_back(rowOf(texts, image, (state->exStyle & LVS_EX_CHECKBOXES) != 0));
    }
    return insertLines(state, index, std::move(lines));
}

int CListCtrl::insertRows(int index, size_t count,
                          const std::function<void(size_t row, std::vector<std::wstring>& texts)>& fill) {
    ListViewState* state = stateOf(widget());
    std::vector<ListRow> lines;
    // With no list or a negative index the fill function is never called.
    if (state && index >= 0) {
        lines.reserve(count);
        const bool checkBoxes = (state->exStyle & LVS_EX_CHECKBOXES) != 0;
        // The vector is reused and not cleared between rows: fill receives the texts of the row
        // before and must set both its size and every text it wants changed.
        std::vector<std::wstring> texts;
        std::vector<std::wstring> above;
        for (size_t row = 0; row < count; ++row) {
            fill(row, texts);
            ListRow line;
            line.stateImage = checkBoxes ? 1 : 0;
            line.texts.reserve(texts.size());
            for (size_t column = 0; column < texts.size(); ++column) {
                // A text the row above has too is shared with it.
                const bool same = column < above.size() && texts[column] == above[column];
                // Copying a QString shares its characters, so equal neighbours cost one
                // conversion: after {"A", "x"}, the row {"A", "y"} converts only "y". On the first
                // row "above" is empty, so lines.back() is not reached while there is no line.
                line.texts.push_back(same ? lines.back().texts[column] : qtText(texts[column]));
            }
            // This must stay in step with the push below, since "above" has to describe the row
            // that lines.back() then returns.
            above = texts;
            lines.push_back(std::move(line));
        }
    }
    // The rows enter the model in one insertion, after all of them have been built.
    return insertLines(state, index, std::move(lines));
}

bool CListCtrl::deleteItem(int index) {
    ListViewState* state = stateOf(widget());
    if (!state || !state->items->hasRow(index)) {
        return false;
    }
    state->items->removeRowsAt(index, 1);
    return true;
}

bool CListCtrl::deleteAllItems() {
    ListViewState* state = stateOf(widget());
    if (!state) {
        return false;
    }
    state->items->removeRowsAt(0, state->items->rowCount());
    return true;
}

int CListCtrl::getItemCount() const {
    const ListViewState* state = stateOf(widget());
    return state ? state->items->rowCount() : 0;
}

bool CListCtrl::setItemText(int item, int subItem, const std::wstring& text) {
    ListViewState* state = stateOf(widget());
    if (!state || !state->items->hasRow(item) || subItem < 0 || subItem >= state->items->columnCount()) {
        return false;
    }
    state->items->setText(item, subItem, qtText(text));
    return true;
}

std::wstring CListCtrl::getItemText(int item, int subItem) const {
    const ListViewState* state = stateOf(widget());
    return state ? state->items->text(item, subItem).toStdWString() : std::wstring();
}

bool CListCtrl::setItemData(int item, uintptr_t data) {
    ListViewState* state = stateOf(widget());
    if (!state || !state->items->hasRow(item)) {
        return false;
    }
    state->items->setItemData(item, data);
    return true;
}

uintptr_t CListCtrl::getItemData(int item) const {
    const ListViewState* state = stateOf(widget());
    return state ? static_cast<uintptr_t>(dataOf(*state, item)) : 0;
}

bool CListCtrl::setItemImage(int item, int image) {
    ListViewState* state = stateOf(widget());
    if (!state || !state->items->hasRow(item)) {
        return false;
    }
    state->items->setImage(item, image);
    return true;
}

int CListCtrl::getItemImage(int item) const {
    const ListViewState* state = stateOf(widget());
    return state && state->items->hasRow(item) ? state->items->row(item).image : -1;
}

bool CListCtrl::setItemState(int item, uint32_t state, uint32_t mask) {
    ListViewState* list = stateOf(widget());
    if (!list || !list->items->hasRow(item)) {
        return false;
    }
    const QModelIndex index = list->items->index(item, 0);
    QItemSelectionModel& selection = *list->view().selectionModel();
    // The focus is moved before the selection so that the selection's notification finds the row
    // current and reports LVIS_FOCUSED with LVIS_SELECTED. NoUpdate keeps the selection as it is
    // when only the focus is asked for.
    if (mask & LVIS_FOCUSED) {
        selection.setCurrentIndex(state & LVIS_FOCUSED ? index : QModelIndex(),
                                  QItemSelectionModel::NoUpdate);
    }
    if (mask & LVIS_SELECTED) {
        // A list of single selection lets go of the row selected before.
        const bool single = list->view().selectionMode() == QAbstractItemView::SingleSelection;
        const QItemSelectionModel::SelectionFlags select =
            single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select;
        // Rows widens the one index to all cells of the row; with only the first cell selected,
        // isRowSelected and selectedRows would not count the row in a list of several columns.
        selection.select(index, (state & LVIS_SELECTED ? select : QItemSelectionModel::Deselect) |
                                    QItemSelectionModel::Rows);
    }
    if (mask & LVIS_STATEIMAGEMASK) {
        // Only two state images can be set: a state holding image 2 ticks the row, and whatever
        // else it holds, 0 included, gives image 1.
        list->items->setStateImage(item, (state & LVIS_STATEIMAGEMASK) == indexToStateImageMask(2) ? 2 : 1);
    }
    return true;
}

uint32_t CListCtrl::getItemState(int item, uint32_t mask) const {
    ListViewState* list = stateOf(widget());
    if (!list || !list->items->hasRow(item)) {
        return 0;
    }
    uint32_t state = 0;
    // The full state is gathered first and cut to the mask at the end: a selected and ticked row
    // asked with LVIS_SELECTED alone answers just that bit.
    if (list->view().selectionModel()->isRowSelected(item, QModelIndex())) {
        state |= LVIS_SELECTED;
    }
    if (list->view().currentIndex().row() == item) {
        state |= LVIS_FOCUSED;
    }
    state |= indexToStateImageMask(list->items->row(item).stateImage);
    return state & mask;
}

int CListCtrl::getNextItem(int start, uint32_t flags) const {
    const int count = getItemCount();
    // The search begins after start, so -1 begins at row 0 and passing the last answer walks on.
    // With rows 2 and 5 selected, LVNI_SELECTED gives 2, then 5, then -1.
    for (int item = std::max(start + 1, 0); item < count; ++item) {
        const uint32_t wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
        const uint32_t state = getItemState(item, LVIS_SELECTED | LVIS_FOCUSED);
        const uint32_t has =
            ((state & LVIS_SELECTED) ? LVNI_SELECTED : 0) | ((state & LVIS_FOCUSED) ? LVNI_FOCUSED : 0);
        // With both flags a row must have both states; with neither, the next row is the answer
        // whatever its state.
        if ((has & wanted) == wanted) {
            return item;
        }
    }
    return -1;
}

int CListCtrl::getSelectedCount() const {
    ListViewState* state = stateOf(widget());
    // Whole rows are counted, not selected cells.
    return state ? static_cast<int>(state->view().selectionModel()->selectedRows().size()) : 0;
}

bool CListCtrl::setCheck(int item, bool check) {
    // The mask limits the change to the state image, so selection and focus stay. Ticking goes
    // through the model and is told to the parent from there.
    return setItemState(item, indexToStateImageMask(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool CListCtrl::getCheck(int item) const {
    // A missing row has state 0, which is not image 2, so it reads as not ticked.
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
    // EnsureVisible scrolls no further than needed and leaves a row that is fully in view where it
    // is.
    state->view().scrollTo(state->items->index(item, 0), QAbstractItemView::EnsureVisible);
    return true;
}

const gfx::ImageList* CListCtrl::setImageList(const gfx::ImageList* images, int kind) {
    ListViewState* state = stateOf(widget());
    if (!state || kind < LVSIL_NORMAL || kind > LVSIL_STATE) {
        return nullptr;
    }
    // The earlier list is handed back, as the caller still owns it and may want to restore or free
    // it.
    const gfx::ImageList* previous = state->images[static_cast<size_t>(kind)];
    state->images[static_cast<size_t>(kind)] = images;
    // Only the kind this view draws reaches the rows; a list of another kind is just remembered
    // for getImageList. A null list takes the images from the rows but leaves the icon size, and a
    // report's row height, as they were.
    if (kind == state->iconKind) {
        if (images) {
            state->view().setIconSize(QSize(images->getImageSize().cx, images->getImageSize().cy));
            // A report's rows are as tall as their small images when those are taller than the text.
            if (auto* table = qobject_cast<QTableView*>(widget()); table && kind == LVSIL_SMALL) {
                QHeaderView* rows = table->verticalHeader();
                // With text 16 pixels high the limit is 20: images 16 high leave rows at 20, and
                // images 32 high make them 32.
                rows->setDefaultSectionSize(
                    std::max(table->fontMetrics().height() + 4, static_cast<int>(images->getImageSize().cy)));
            }
        }
        state->items->setImages(images);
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
    // The point comes in client coordinates, while indexAt wants the viewport's: below a header 20
    // pixels high, client y 25 is viewport y 5.
    const QPoint at = state->view().viewport()->mapFrom(widget(), QPoint(point.x, point.y));
    const QModelIndex index = state->view().indexAt(at);
    return index.isValid() ? index.row() : -1;
}

bool CListCtrl::setItemPosition(int item, CPoint point) {
    auto* view = dynamic_cast<IconView*>(widget());
    if (!view || !view->items->hasRow(item)) {
        return false;
    }
    // The first call also switches the whole view to free placement, and nothing switches it back.
    // A report has no free positions and was refused above.
    view->place(item, QPoint(point.x, point.y));
    return true;
}

CPoint CListCtrl::getItemPosition(int item) const {
    auto* view = dynamic_cast<IconView*>(widget());
    if (!view || !view->items->hasRow(item)) {
        return CPoint();
    }
    const QPoint at = view->placeOf(item);
    return CPoint(at.x(), at.y());
}

CRect CListCtrl::getItemRect(int item) const {
    ListViewState* state = stateOf(widget());
    if (!state || item < 0 || item >= state->items->rowCount()) {
        return CRect();
    }
    QAbstractItemView& view = state->view();
    // The row's rectangle is joined from its cells: columns 100 and 60 wide in a row 20 high give
    // 160 by 20. visualRect follows scrolling, so the answer may lie partly or wholly outside the
    // visible area.
    QRect row = view.visualRect(state->items->index(item, 0));
    for (int column = 1; column < state->items->columnCount(); ++column) {
        row = row.united(view.visualRect(state->items->index(item, column)));
    }
    const QPoint origin = view.viewport()->mapTo(widget(), row.topLeft());
    return CRect(CPoint(origin.x(), origin.y()), CSize(row.width(), row.height()));
}

int CListCtrl::subItemHitTest(CPoint point, int& subItem) const {
    // Set before the first return, so the caller finds 0 rather than an old value when nothing is
    // hit.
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
    // A single cell: subitem 0 gives the first column alone, not the whole row as getItemRect
    // does.
    const QRect cell = state->view().visualRect(state->items->index(item, subItem));
    const QPoint origin = state->view().viewport()->mapTo(widget(), cell.topLeft());
    return CRect(CPoint(origin.x(), origin.y()), CSize(cell.width(), cell.height()));
}

} // namespace platform::ui
