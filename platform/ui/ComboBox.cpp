/*
 * Puts the system's combo box interface over a QComboBox. makeWidget sets up the box by its style
 * and turns Qt's signals into notifications to the parent, while ComboWidget adds those for the
 * dropped list and the focus. The CComboBox methods fetch the widget anew on each call and cope
 * with a missing one. Those that change the list or the selection block the box's signals
 * meanwhile, so they send no CBN_SELCHANGE and a parent may refill the box inside its own handler
 * without being called again.
 */
#include "platform/ui/ComboBox.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/ui/ControlNotify.h"
#include "platform/ui/StringLists.h"
#include "platform/ui/WndWidget.h"

namespace platform::ui {
namespace {
class ComboWidget : public WndWidget<QComboBox> {
public:
    explicit ComboWidget(CWnd& owner) : WndWidget<QComboBox>(owner) {}

    void showPopup() override {
        // Sent before the list opens, so the parent can still fill it in its handler.
        notify(CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        // Closes first, so the parent hears CBN_CLOSEUP after the list has been hidden.
        QComboBox::hidePopup();
        notify(CBN_CLOSEUP);
    }

protected:
    // Its own dropped list taking the focus is no loss of it.
    void focusOutEvent(QFocusEvent* event) override {
        WndWidget<QComboBox>::focusOutEvent(event);
        if (event->reason() != Qt::PopupFocusReason) {
            notify(CBN_KILLFOCUS);
        }
    }

private:
    void notify(uint16_t code) {
        if (CWnd* window = owner()) {
            window->notifyParentCommand(code);
        }
    }
};

// A null combo counts as out of range, so callers need no separate check before using the index.
bool inRange(const QComboBox* combo, int index) {
    return combo && index >= 0 && index < combo->count();
}
} // namespace

QWidget* CComboBox::makeWidget(CWnd& owner) {
    auto* combo = new ComboWidget(owner);
    const uint32_t kind = owner.getStyle() & 0x3;
    // Making the box editable creates its line edit, which the completer and CBN_EDITCHANGE steps
    // below depend on.
    combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Otherwise Return would add the typed text to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (combo->isEditable()) {
        // As the system's: a typed text stays as typed, with no completion from the list (which would also
        // change its letter case).
        combo->setCompleter(nullptr);
    }
    combo->setCurrentIndex(-1);
    // As the system's: the rect's height includes the dropped list, the closed box keeps its own height.
    combo->setMaximumHeight(combo->sizeHint().height());
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [&owner] { owner.notifyParentCommand(CBN_SELCHANGE); });
    if (QLineEdit* edit = combo->lineEdit()) {
        // textEdited is emitted for typing but not for text set by the program, so setEditText
        // stays silent.
        QObject::connect(edit, &QLineEdit::textEdited, combo,
                         [&owner] { owner.notifyParentCommand(CBN_EDITCHANGE); });
    }
    return combo;
}

bool CComboBox::create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, L"", style, rect, parent, id);
}

int CComboBox::addString(const std::wstring& text) {
    auto* combo = qobject_cast<QComboBox*>(widget());
    if (!combo) {
        return CB_ERR;
    }
    const QString value = QString::fromStdWString(text);
    // Only a CBS_SORT box looks for a sorted place; otherwise the text goes to the end.
    const int index = (getStyle() & CBS_SORT) ? sortedPosition(combo->count(), value,
                                                               [combo](int i) { return combo->itemText(i); })
                                              : combo->count();
    return insertString(index, text);
}

int CComboBox::insertString(int index, const std::wstring& text) {
    auto* combo = qobject_cast<QComboBox*>(widget());
    if (!combo || index > combo->count()) {
        return CB_ERR;
    }
    // A negative index appends: with three items -1 becomes 3, while 4 was refused above. The
    // order of a CBS_SORT box is not enforced here.
    const int at = index < 0 ? combo->count() : index;
    const QSignalBlocker blocker(combo);
    // Qt selects the first string put into an empty box; the system leaves it without a selection.
    const int selected = combo->currentIndex();
    // Saved before the insertion, since both Qt's automatic selection and the reset to -1
    // overwrite the typed text.
    const QString editText = combo->isEditable() ? combo->currentText() : QString();
    combo->insertItem(at, QString::fromStdWString(text));
    if (selected < 0) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) {
            combo->setEditText(editText);
        }
    }
    return at;
}

int CComboBox::deleteString(int index) {
    auto* combo = qobject_cast<QComboBox*>(widget());
    if (!inRange(combo, index)) {
        return CB_ERR;
    }
    const QSignalBlocker blocker(combo);
    combo->removeItem(index);
    // The number of items left, so deleting one of three returns 2.
    return combo->count();
}

void CComboBox::resetContent() {
    if (auto* combo = qobject_cast<QComboBox*>(widget())) {
        const QSignalBlocker blocker(combo);
        combo->clear();
    }
}

int CComboBox::getCount() const {
    auto* combo = qobject_cast<QComboBox*>(widget());
    return combo ? combo->count() : CB_ERR;
}

int CComboBox::getCurSel() const {
    auto* combo = qobject_cast<QComboBox*>(widget());
    return combo ? combo->currentIndex() : CB_ERR;
}

int CComboBox::setCurSel(int index) {
    auto* combo = qobject_cast<QComboBox*>(widget());
    if (!combo) {
        return CB_ERR;
    }
    const QSignalBlocker blocker(combo);
    // An index outside the list, -1 included, clears the selection and still returns CB_ERR, so
    // that answer need not mean failure.
    if (!inRange(combo, index)) {
        combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

std::wstring CComboBox::getLBText(int index) const {
    auto* combo = qobject_cast<QComboBox*>(widget());
    return inRange(combo, index) ? combo->itemText(index).toStdWString() : std::wstring();
}

uintptr_t CComboBox::getItemData(int index) const {
    auto* combo = qobject_cast<QComboBox*>(widget());
    // An item without data also answers 0, as an empty QVariant converts to 0.
    return inRange(combo, index) ? static_cast<uintptr_t>(combo->itemData(index).toULongLong()) : 0;
}

int CComboBox::setItemData(int index, uintptr_t data) {
    auto* combo = qobject_cast<QComboBox*>(widget());
    if (!inRange(combo, index)) {
        return CB_ERR;
    }
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

int CComboBox::findStringExact(int start, const std::wstring& text) const {
    auto* combo = qobject_cast<QComboBox*>(widget());
    if (!combo) {
        return CB_ERR;
    }
    return findExact(combo->count(), start, QString::fromStdWString(text),
                     [combo](int i) { return combo->itemText(i); });
}

int CComboBox::selectString(int start, const std::wstring& text) {
    auto* combo = qobject_cast<QComboBox*>(widget());
    if (!combo) {
        return CB_ERR;
    }
    const int index = findPrefix(combo->count(), start, QString::fromStdWString(text),
                                 [combo](int i) { return combo->itemText(i); });
    // No match leaves the current selection as it was, unlike setCurSel with a bad index.
    if (index < 0) {
        return CB_ERR;
    }
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
    return index;
}

void CComboBox::limitText(int32_t count) {
    auto* combo = qobject_cast<QComboBox*>(widget());
    // A list-only box has no line edit, so the limit does nothing there.
    if (combo && combo->lineEdit()) {
        combo->lineEdit()->setMaxLength(count);
    }
}

void CComboBox::showDropDown(bool show) {
    if (auto* combo = qobject_cast<QComboBox*>(widget())) {
        if (show) {
            // A virtual call that reaches ComboWidget, so opening the list by program also sends
            // CBN_DROPDOWN.
            combo->showPopup();
        } else {
            combo->hidePopup();
        }
    }
}

} // namespace platform::ui
