/*
 * Drives a QListWidget through the operations and return codes of the system list box. CListBox
 * keeps no items of its own: its operations look the widget up again and work on its rows,
 * answering LB_ERR or an empty value where there is no list. User input goes the other way, as the
 * widget's selection signal and double clicks become commands to the parent under LBS_NOTIFY.
 * Operations that change rows or selection block the list's signals first, so that the parent is
 * not told of them.
 */
#include "platform/ui/ListBox.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "platform/ui/ItemViewWidget.h"
#include "platform/ui/StringLists.h"

namespace platform::ui {
namespace {
class ListWidget : public ItemViewWidget<QListWidget> {
public:
    explicit ListWidget(CWnd& owner) : ItemViewWidget<QListWidget>(owner) {}

protected:
    void clicked(int32_t code, const QPoint& at) override {
        CWnd* window = owner();
        // A double click below the last item hits no item and is not told.
        if (code == NM_DBLCLK && window && (window->getStyle() & LBS_NOTIFY) && itemAt(at)) {
            window->notifyParentCommand(LBN_DBLCLK);
        }
    }
};

QListWidget* listOf(QWidget* widget) {
    return qobject_cast<QListWidget*>(widget);
}
bool inRange(const QListWidget* list, int index) {
    return list && index >= 0 && index < list->count();
}
} // namespace

QWidget* CListBox::makeWidget(CWnd& owner) {
    auto* list = new ListWidget(owner);
    const uint32_t style = owner.getStyle();
    // LBS_EXTENDEDSEL wins when both styles are set.
    list->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
    // The style is read at each change, not once here, so a later change of LBS_NOTIFY takes
    // effect. The owner is held by reference and must outlive the connection.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [&owner] {
        if (owner.getStyle() & LBS_NOTIFY) {
            owner.notifyParentCommand(LBN_SELCHANGE);
        }
    });
    return list;
}

bool CListBox::create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, L"", style, rect, parent, id);
}

int CListBox::addString(const std::wstring& text) {
    QListWidget* list = listOf(widget());
    if (!list) {
        return LB_ERR;
    }
    const QString value = QString::fromStdWString(text);
    const int index =
        (getStyle() & LBS_SORT)
            ? sortedPosition(list->count(), value, [list](int i) { return list->item(i)->text(); })
            : list->count();
    return insertString(index, text);
}

int CListBox::insertString(int index, const std::wstring& text) {
    QListWidget* list = listOf(widget());
    if (!list || index > list->count()) {
        return LB_ERR;
    }
    // A negative index appends. With three items, -1 and 3 both insert at 3, while 4 has been
    // refused above.
    const int at = index < 0 ? list->count() : index;
    // Only the list's own signals are held back; its model still tells the view of the new row.
    const QSignalBlocker blocker(list);
    list->insertItem(at, QString::fromStdWString(text));
    return at;
}

int CListBox::deleteString(int index) {
    QListWidget* list = listOf(widget());
    if (!inRange(list, index)) {
        return LB_ERR;
    }
    const QSignalBlocker blocker(list);
    // takeItem gives up the list's ownership of the item, so it has to be deleted here.
    delete list->takeItem(index);
    return list->count();
}

void CListBox::resetContent() {
    if (QListWidget* list = listOf(widget())) {
        const QSignalBlocker blocker(list);
        list->clear();
    }
}

int CListBox::getCount() const {
    QListWidget* list = listOf(widget());
    return list ? list->count() : LB_ERR;
}

int CListBox::getCurSel() const {
    QListWidget* list = listOf(widget());
    if (!list) {
        return LB_ERR;
    }
    // The selection decides, not the current row: a row that has the focus but is not selected
    // gives LB_ERR.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? LB_ERR : list->row(selected.front());
}

int CListBox::setCurSel(int index) {
    QListWidget* list = listOf(widget());
    if (!list) {
        return LB_ERR;
    }
    const QSignalBlocker blocker(list);
    // This comes before the range check so that an index of -1 clears the selection, although the
    // answer is then LB_ERR.
    list->clearSelection();
    if (!inRange(list, index)) {
        return LB_ERR;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

bool CListBox::getSel(int index) const {
    QListWidget* list = listOf(widget());
    return inRange(list, index) && list->item(index)->isSelected();
}

int CListBox::setSel(int index, bool select) {
    QListWidget* list = listOf(widget());
    if (!list) {
        return LB_ERR;
    }
    const QSignalBlocker blocker(list);
    // Index -1 stands for the whole list.
    if (index == -1) {
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setSelected(select);
        }
        return 0;
    }
    if (!inRange(list, index)) {
        return LB_ERR;
    }
    list->item(index)->setSelected(select);
    return 0;
}

int CListBox::getSelCount() const {
    QListWidget* list = listOf(widget());
    return list ? static_cast<int>(list->selectedItems().size()) : LB_ERR;
}

std::wstring CListBox::getText(int index) const {
    QListWidget* list = listOf(widget());
    return inRange(list, index) ? list->item(index)->text().toStdWString() : std::wstring();
}

uintptr_t CListBox::getItemData(int index) const {
    QListWidget* list = listOf(widget());
    // 0 means a missing row as well as an item whose data was never set.
    return inRange(list, index) ? static_cast<uintptr_t>(list->item(index)->data(Qt::UserRole).toULongLong())
                                : 0;
}

int CListBox::setItemData(int index, uintptr_t data) {
    QListWidget* list = listOf(widget());
    if (!inRange(list, index)) {
        return LB_ERR;
    }
    list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

int CListBox::findStringExact(int start, const std::wstring& text) const {
    QListWidget* list = listOf(widget());
    if (!list) {
        return LB_ERR;
    }
    return findExact(list->count(), start, QString::fromStdWString(text),
                     [list](int i) { return list->item(i)->text(); });
}

} // namespace platform::ui
