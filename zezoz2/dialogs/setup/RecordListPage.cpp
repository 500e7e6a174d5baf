/*
 * Gives settings tabs that edit named records their shared list, buttons and message handling.
 * Each row carries a pointer to an id owned by _ids, which ties it to its record wherever the row
 * stands in the list. windowProc() turns button clicks, double clicks and selection changes into
 * calls of onAdd(), onEdit(), onRemove() and showRow(), which a derived page supplies.
 * prepareControls() creates the list's column, so it has to run before appendRow().
 */
#include "zezoz2/dialogs/setup/RecordListPage.h"

#include <algorithm>

#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/MainWindowUtilities.h"

using namespace platform::ui;

namespace {
constexpr int32_t kListBorder = 1;
} // namespace

RecordListPage::RecordListPage(uint32_t listId, const char* headingKey) : _listId(listId), _headingKey(headingKey) {
    bindControl(listId, _list);
}

RecordListPage::~RecordListPage() = default;

// The English button texts stand only until prepareControls() replaces them with those of the
// chosen language.
DialogTemplate RecordListPage::pageTemplate(uint32_t listId, DialogItem details) {
    DialogTemplate page;
    page.rect = dialogUnits(0, 0, 360, 235);
    page.style = WS_CHILD;
    page.items = {
        {L"SysListView32", L"", listId, dialogUnits(0, 0, 154, 218),
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"Add...", kAddButton, dialogUnits(0, 221, 50, 13), WS_TABSTOP},
        {L"BUTTON", L"Edit...", kEditButton, dialogUnits(52, 221, 50, 13), WS_TABSTOP},
        {L"BUTTON", L"Remove", kRemoveButton, dialogUnits(104, 221, 50, 13), WS_TABSTOP},
        std::move(details),
    };
    return page;
}

void RecordListPage::prepareList(CListCtrl& list, const char* headingKey) {
    list.setExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // A list 270 pixels wide with a scroll bar of 17 gets a column of 270 - 2 - 17 - 2 = 249
    // pixels; one narrower than the deductions gets 0.
    list.insertColumn(0, languageText(headingKey), LVCFMT_LEFT,
                      std::max(list.getWindowRect().width() - 2 * kListBorder - systemScrollBarWidth() - 2, 0));
}

void RecordListPage::prepareControls() {
    setDlgItemText(kAddButton, languageText("IDS_ADD") + L"...");
    setDlgItemText(kEditButton, languageText("IDS_EDIT") + L"...");
    setDlgItemText(kRemoveButton, languageText("IDS_REMOVE"));
    prepareList(_list, _headingKey);
}

void RecordListPage::appendRow(const std::wstring& name, const UniqueID& id) {
    MutexLock lock(_list.getLock());
    // Each id has its own heap block, so the address kept in the row stays valid when the vector
    // grows.
    _ids.push_back(std::make_unique<UniqueID>(id));
    const int row = _list.insertItem(_list.getItemCount(), name);
    _list.setItemData(row, reinterpret_cast<uintptr_t>(_ids.back().get()));
}

// The pointer belongs to _ids and dangles once eraseRow() or WM_DESTROY has dropped the id; copy
// the id to keep it longer.
const UniqueID* RecordListPage::idOf(int32_t row) const {
    return row >= 0 ? reinterpret_cast<const UniqueID*>(_list.getItemData(row)) : nullptr;
}

int32_t RecordListPage::selectedRow() const {
    return _list.getNextItem(-1, LVNI_SELECTED);
}

void RecordListPage::eraseRow(int32_t row) {
    // Fetched before deleteItem(), which takes the row's data with it. The row must exist, as the
    // erase below relies on finding its id.
    const UniqueID* id = idOf(row);
    MutexLock lock(_list.getLock());
    _list.deleteItem(row);
    _ids.erase(std::find_if(_ids.begin(), _ids.end(),
                            [id](const std::unique_ptr<UniqueID>& owned) { return owned.get() == id; }));
}

void RecordListPage::renameRow(int32_t row, const std::wstring& name) {
    MutexLock lock(_list.getLock());
    _list.setItemText(row, 0, name);
}

void RecordListPage::showWriteFailure() {
    messageBox(this, languageText("IDS_CANNOT_SAVE"), productName(), MB_OK | MB_ICONWARNING);
}

bool RecordListPage::confirmRemoval(const std::wstring& name) {
    const std::wstring question =
        MainWindowUtilities::withArgument(languageText("IDS_CONFIRM_REMOVE_WITH_ARG0"), name);
    return messageBox(this, question, productName(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

LRESULT RecordListPage::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && ((wParam >> 16) & 0xFFFF) == BN_CLICKED) {
        switch (wParam & 0xFFFF) {
        case kAddButton: onAdd(); return 0;
        case kEditButton: onEdit(); return 0;
        case kRemoveButton: onRemove(); return 0;
        default: break;
        }
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == _listId) {
            if (header->code == LVN_ITEMCHANGED) {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
                // Looks at both states so that a lost selection reaches showRow() too, with -1
                // when nothing is selected.
                if (((change->uNewState | change->uOldState) & LVIS_SELECTED) != 0) {
                    showRow(selectedRow());
                }
            } else if (header->code == NM_DBLCLK && selectedRow() >= 0) {
                // Posted rather than called, so editing starts after the list has finished
                // handling the double click.
                postMessage(handle(), WM_COMMAND, makeWParam(kEditButton, BN_CLICKED), 0);
            }
        }
    }
    if (message == WM_DESTROY) {
        // The rows go first because their data point at the ids.
        _list.deleteAllItems();
        _ids.clear();
    }
    return AbstractTabPage::windowProc(message, wParam, lParam);
}
