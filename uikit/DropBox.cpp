/*
 * A choice box made of a field, a drop button and a pop-up dialog that holds the list. A press on
 * the field or a click of the button opens the pop-up; a choice there comes back to the field as
 * WM_NOTIFY with kChangeCode, and the field reads the selected row, takes it over in select and
 * tells its own parent. Index, text and data of the choice are copies held by the field, so
 * painting does not ask the list. Rows can be added only after create has made the list, and
 * WM_DESTROY takes the parts down.
 */
#include "uikit/DropBox.h"

#include "platform/ui/Activation.h"
#include "platform/ui/ListViewSupport.h"

using namespace platform::ui;

namespace {
// The top-level window a window belongs to.
CWnd* topLevelOf(CWnd* window) {
    // Climbs only through child windows; a window without the child style or without a parent ends
    // the climb.
    while (window && window->getParent() && (window->getStyle() & WS_CHILD)) {
        window = window->getParent();
    }
    return window;
}
} // namespace

DropBox::DropList::DropList(CWnd* owner) : _owner(owner) {}

void DropBox::DropList::showAt(ListBox* list, DropList* dropList, int32_t x, int32_t y, int32_t width) {
    // Kept so that notifyChoice can name the list as the sender.
    _notifySource = list->handle();
    CWnd* top = topLevelOf(dropList->getParent());
    const int32_t bottom = top ? top->getWindowRect().bottom : y;
    // At least 1, because the row height is a divisor below.
    const int32_t row = std::max(list->rowHeight(), 1);
    int32_t height = row * list->getItemCount();
    if (y + height > bottom) {
        // Cuts the list to whole rows. With rows of 20, five rows, y 500 and bottom 570, the 100
        // pixels do not fit, and 70 / 20 * 20 leaves 60, three rows. A y below the bottom gives
        // height 0.
        height = std::max(bottom - y, 0) / row * row;
    }
    list->moveWindow(CRect(0, 0, width, height), false);
    dropList->moveWindow(CRect(CPoint(x, y), CSize(width, height + 1)), false);
    dropList->showWindow(SW_SHOW);
    dropList->bringWindowToTop();
    // The pop-up hides when it loses activation, so it has to become the active window first;
    // otherwise a click elsewhere would not close it.
    setActiveWindow(*dropList);
    list->setFocus();
}

void DropBox::DropList::notifyChoice() {
    if (!_owner) {
        return;
    }
    // The header lives on the stack, which is enough because sendMessage returns only after the
    // owner has handled it.
    NMHDR header{_notifySource, kListId, kChangeCode};
    sendMessage(_owner->handle(), WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&header));
}

void DropBox::DropList::onOK() {
    notifyChoice();
    CDialog::onOK();
}

LRESULT DropBox::DropList::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kListId && header->code == NM_CLICK) {
            notifyChoice();
            showWindow(SW_HIDE);
            return 0;
        }
        return CDialog::windowProc(message, wParam, lParam);
    }
    case WM_ACTIVATE:
        defWindowProc(message, wParam, lParam);
        if (loWord(wParam) == WA_INACTIVE) {
            showWindow(SW_HIDE);
        }
        return 0;
    case WM_ERASEBKGND:
        return 0;
    default:
        return CDialog::windowProc(message, wParam, lParam);
    }
}

DropBox::DropBox() = default;

DropBox::~DropBox() {
    // Done here and not left to a base destructor, because WM_DESTROY must still reach this
    // class's windowProc to take the parts down.
    destroyWindow();
}

void DropBox::create(int32_t x, int32_t y, int32_t width, CWnd* parent, uint32_t id,
                     uint32_t dropListTemplate, const LnfAttributes& attributes,
                     const LnfAttributes& listAttributes, const LnfAttributes& listBarAttributes) {
    _attributes = attributes;
    const Bitmap* normal = _attributes.getImage(3);
    const int32_t height = normal ? normal->getHeight() : 0;
    if (!CWnd::create(L"", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                      CRect(CPoint(x, y), CSize(width, height)), parent, id)) {
        return;
    }
    LnfAttributes button;
    // Box images 3 to 6 become button images 0 to 3. Missing ones are left out, so the button's
    // own fallback to its image 0 applies.
    for (int32_t key = 0; key < 4; ++key) {
        if (const Bitmap* image = _attributes.getImage(3 + key)) {
            button.stateImages[key] = image;
        }
    }
    _button = std::make_unique<ImageButton>();
    _button->create(normal ? width - normal->getWidth() : 0, 0, this, kButtonId, button);

    _dropList = std::make_unique<DropList>(this);
    // When the pop-up cannot be made, _list stays null; addItem, select and openList test for
    // that, and the box then shows but never opens.
    if (!_dropList->create(dropListTemplate, this)) {
        return;
    }
    deliverActivation(*_dropList);
    _list = std::make_unique<ListBox>();
    // The size is zero for now; showAt sets it at each opening from the number of rows.
    _list->create(0, 0, 0, 0, _dropList.get(), kListId, false, listAttributes, nullptr, &listBarAttributes,
                  nullptr);
    const Bitmap* track = listBarAttributes.getImage(0);
    _list->insertColumn(0, L"", LVCFMT_LEFT, width - (track ? track->getWidth() : 0));
}

int32_t DropBox::addItem(int32_t index, const std::wstring& text, uintptr_t data) {
    if (!_list) {
        return -1;
    }
    const int32_t row = _list->insertItem(index, text, -1);
    if (row >= 0) {
        _list->setItemData(row, data);
    }
    return row;
}

void DropBox::markCurrent(int32_t row) {
    // One row is selected at a time, as in a single-selection list.
    for (int32_t other = _list->getNextItem(-1, LVNI_SELECTED); other >= 0;
         other = _list->getNextItem(other, LVNI_SELECTED)) {
        if (other != row) {
            _list->setItemState(other, 0, LVIS_SELECTED);
        }
    }
    _list->setItemState(row, LVIS_SELECTED | LVIS_FOCUSED, 0x83);
    _list->ensureVisible(row, false);
}

int32_t DropBox::select(int32_t row) {
    if (!_list) {
        return -1;
    }
    // The row is marked in the list, then copied into the fields, and the parent is told last, so
    // its handler reads the new choice from the getters. Selecting the row that is already current
    // tells the parent again.
    markCurrent(row);
    _currentIndex = row;
    _currentText = _list->getItemText(row, 0);
    _currentData = _list->getItemData(row);
    invalidate(true);
    notifyParent(kChangeCode);
    return row;
}

void DropBox::clearCurrent() {
    _currentIndex = -1;
    _currentText.clear();
    _currentData = 0;
    invalidate(true);
}

void DropBox::openList() {
    if (!_list || !_dropList || _list->getItemCount() == 0) {
        return;
    }
    // Puts the list's selection back on the current row, as it may have been moved in an earlier
    // opening that ended without a choice.
    if (_currentIndex >= 0) {
        markCurrent(_currentIndex);
    }
    const CRect box = getWindowRect();
    // Starting at bottom - 1 lays the first pixel row of the list over the box's lower border.
    _dropList->showAt(_list.get(), _dropList.get(), box.left, box.bottom - 1, box.width());
}

void DropBox::paint(CDC* dc) {
    const CRect client = getClientRect();
    dc->fillRect(client, _attributes.getColor(0));
    drawOutline(*dc, 0, 0, client.width() - 1, client.height() - 1, _attributes.getColor(2));
    if (!_currentText.empty()) {
        drawControlText(*dc, _currentText, CRect(CPoint(4, 0), client.size()), _attributes.getColor(1),
                        _attributes.getFont(7), 0, 1);
    }
    paintChild(*dc, _button.get());
}

void DropBox::destroyParts() {
    // The windows go before the objects, and the list before the pop-up that is its parent.
    // Afterwards the pointers are null, so a second call does nothing.
    if (_button) {
        _button->destroyWindow();
    }
    if (_list) {
        _list->destroyWindow();
    }
    if (_dropList) {
        _dropList->destroyWindow();
    }
    _button.reset();
    _list.reset();
    _dropList.reset();
}

LRESULT DropBox::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        onBufferedPaint();
        return 0;
    case WM_LBUTTONDOWN:
        openList();
        return 0;
    case WM_COMMAND:
        if (loWord(wParam) == kButtonId) {
            openList();
        }
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kListId && header->code == kChangeCode && _list) {
            // The notification carries no row, so it is read back from the list; with nothing
            // selected the current choice stays.
            const int32_t row = _list->getSelectedIndex();
            if (row >= 0) {
                select(row);
            }
        }
        return 0;
    }
    case WM_DESTROY:
        // WM_DESTROY arrives while the child windows still exist, so the parts can destroy their
        // own windows in order.
        destroyParts();
        return defWindowProc(message, wParam, lParam);
    default:
        return PaintableWnd::windowProc(message, wParam, lParam);
    }
}
