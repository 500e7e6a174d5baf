/*
 * Gives the pages a common list and carries messages between that list, the dialog and the main
 * window. List notifications become state notices to the dialog, and a double click becomes the
 * dialog's IDOK command. The dialog answers IDOK with WM_CONNECT_SELECTED, which lands in the
 * derived page's onConnect. Hooks such as onShown and onItemChanged run after the notice.
 */
#include "zezoz2/dialogs/connect/ConnectPage.h"

#include <algorithm>

#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WindowPos.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;

namespace {
constexpr int32_t kListBorder = 1;
} // namespace

ConnectPage::ConnectPage(uint32_t notice, int32_t barRows) : _notice(notice), _barRows(barRows) {
    bindControl(kList, _list);
}

ConnectPage::~ConnectPage() = default;

DialogTemplate ConnectPage::pageTemplate(std::vector<DialogItem> above) {
    DialogTemplate page;
    page.rect = dialogUnits(0, 0, 382, 255);
    page.style = WS_CHILD;
    // Must be read before the move below empties the vector. A list that is alone takes the full
    // 255 units of height, otherwise it starts 16 units down and leaves a strip for the items
    // above it.
    const bool alone = above.empty();
    page.items = std::move(above);
    page.items.push_back({L"SysListView32", L"", kList,
                          alone ? dialogUnits(0, 0, 382, 255) : dialogUnits(0, 16, 382, 238),
                          LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP});
    return page;
}

bool ConnectPage::onInitDialog() {
    AbstractTabPage::onInitDialog();
    _list.setExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    return true;
}

void ConnectPage::insertColumns(const std::vector<Column>& columns) {
    int32_t others = 0;
    // Writing index + 1 < size() keeps an empty column set from wrapping size() - 1 to a huge
    // number.
    for (size_t index = 0; index + 1 < columns.size(); ++index) {
        others += columns[index].width;
    }
    for (size_t index = 0; index < columns.size(); ++index) {
        const bool last = index + 1 == columns.size();
        // The last column gets what the others leave, with the scroll bar's width held back. For a
        // 600 pixel list, a 17 pixel bar and two columns of 200, it gets 600 - 2 - 17 - 400 - 2 =
        // 179. A list too narrow for the others gives 0 instead of a negative width.
        const int32_t width =
            last ? _list.getWindowRect().width() - 2 * kListBorder - systemScrollBarWidth() - others - 2
                 : columns[index].width;
        _list.insertColumn(static_cast<int>(index), languageText(columns[index].key), columns[index].format,
                           std::max(width, 0));
    }
}

void ConnectPage::fitLastColumn() {
    _list.fitLastColumn(_barRows);
}

int32_t ConnectPage::selectedRow() const {
    return _list.getNextItem(-1, LVNI_SELECTED);
}

void ConnectPage::sendNotice() {
    if (CWnd* dialog = getParent()) {
        sendMessage(dialog->handle(), _notice, static_cast<WPARAM>(_list.getItemCount()),
                    static_cast<LPARAM>(selectedRow()));
    }
}

void ConnectPage::hideDialog() {
    if (CWnd* dialog = getParent()) {
        // The flags make the zero coordinates and sizes count for nothing. The window is hidden
        // but still exists, so the request that follows can still reach its owner through
        // getParent().
        setWindowPos(*dialog, 0, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
    }
}

LRESULT ConnectPage::sendToMainWindow(uint32_t message, WPARAM wParam, LPARAM lParam) {
    CWnd* dialog = getParent();
    CWnd* owner = dialog && dialog->getParent() ? dialog->getParent() : ProgramState::mainWindow();
    return owner ? sendMessage(owner->handle(), message, wParam, lParam) : 0;
}

LRESULT ConnectPage::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CONNECT_SELECTED:
        onConnect(static_cast<int32_t>(wParam));
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            sendNotice();
            onShown();
        }
        break;
    case WM_DESTROY:
        // WM_DESTROY arrives before the child windows are gone, so the hook can still read the
        // list's item data.
        onDestroy();
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != kList) {
            break;
        }
        if (header->code == LVN_ITEMCHANGED) {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(*header);
            // Gaining and losing the selection both count, so the dialog also hears when no row is
            // left selected.
            const bool selection = ((change.uOldState | change.uNewState) & LVIS_SELECTED) != 0;
            if (selection) {
                sendNotice();
            }
            onItemChanged(selection);
            return 0;
        }
        if (header->code == NM_DBLCLK) {
            if (selectedRow() >= 0 && getParent()) {
                // Posted, so this list notification returns before the dialog connects and closes.
                postMessage(getParent()->handle(), WM_COMMAND, IDOK, 0);
            }
            return 0;
        }
        break;
    }
    default: break;
    }
    return AbstractTabPage::windowProc(message, wParam, lParam);
}
