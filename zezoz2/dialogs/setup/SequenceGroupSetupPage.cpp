#include "zezoz2/dialogs/setup/SequenceGroupSetupPage.h"

#include <algorithm>

#include "appdata/SequenceGroup.h"
#include "appdata/SequencesContainer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/dialogs/sequences/SequencePicker.h"
#include "zezoz2/dialogs/sequences/SequenceSetupDialog.h"

using namespace platform::ui;

namespace {
using P = SequenceGroupSetupPage;
// From this many rows on the sequence list shows its scroll bar.
constexpr int32_t kRowsWithBar = 24;

DialogTemplate pageTemplate() {
    DialogTemplate page;
    page.rect = dialogUnits(0, 0, 360, 235);
    page.style = WS_CHILD;
    page.items = {
        {L"SysListView32", L"", P::kSequenceList, dialogUnits(0, 0, 154, 218),
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"Add...", P::kAddButton, dialogUnits(0, 221, 50, 13), WS_TABSTOP},
        {L"BUTTON", L"Edit...", P::kEditButton, dialogUnits(52, 221, 50, 13), WS_TABSTOP},
        {L"BUTTON", L"Remove", P::kRemoveButton, dialogUnits(104, 221, 50, 13), WS_TABSTOP},
        {L"SysListView32", L"", P::kItemList, dialogUnits(192, 0, 168, 218),
         LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
    };
    return page;
}

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}
} // namespace

SequenceGroupSetupPage::SequenceGroupSetupPage() {
    DialogTemplates::add(kTemplateId, pageTemplate());
    bindControl(kSequenceList, _sequences);
    bindControl(kItemList, _items);
}

SequenceGroupSetupPage::~SequenceGroupSetupPage() = default;

bool SequenceGroupSetupPage::onInitDialog() {
    AbstractTabPage::onInitDialog();
    setDlgItemText(kAddButton, languageText("IDS_ADD") + L"...");
    setDlgItemText(kEditButton, languageText("IDS_EDIT") + L"...");
    setDlgItemText(kRemoveButton, languageText("IDS_REMOVE"));
    for (CListCtrl* list : {static_cast<CListCtrl*>(&_sequences), &_items}) {
        list->setExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        list->insertColumn(0, languageText("IDS_SEQUENCE"), LVCFMT_LEFT,
                           std::max(list->getWindowRect().width() - 2 - systemScrollBarWidth() - 2, 0));
    }
    {
        SequencesContainer& table = *SequencesContainer::getInstance();
        MutexLock lock(table.mutex());
        for (const auto& [id, group] : table.records()) {
            appendRow(wide(group->getName()), id);
        }
    }
    fitColumns();
    _sequences.sortByColumn(0, true);
    return true;
}

void SequenceGroupSetupPage::appendRow(const std::wstring& name, const UniqueID& id) {
    MutexLock lock(_lock);
    _ids.push_back(std::make_unique<UniqueID>(id));
    const int row = _sequences.insertItem(_sequences.getItemCount(), name);
    _sequences.setItemData(row, reinterpret_cast<uintptr_t>(_ids.back().get()));
}

const UniqueID* SequenceGroupSetupPage::idOf(int32_t row) const {
    return row >= 0 ? reinterpret_cast<const UniqueID*>(_sequences.getItemData(row)) : nullptr;
}

void SequenceGroupSetupPage::fitColumns() {
    for (CListCtrl* list : {static_cast<CListCtrl*>(&_sequences), &_items}) {
        int32_t width = list->getClientRect().width();
        if (list->getItemCount() >= kRowsWithBar) {
            width -= systemScrollBarWidth();
        }
        list->setColumnWidth(0, std::max(width, 0));
    }
}

void SequenceGroupSetupPage::showItems(int32_t row) {
    const UniqueID* id = idOf(row);
    if (!id) {
        return;
    }
    _items.deleteAllItems();
    std::vector<SequenceEntry> entries;
    {
        SequencesContainer& table = *SequencesContainer::getInstance();
        MutexLock lock(table.mutex());
        const SequenceGroup* group = table.find(*id);
        if (!group) {
            return;
        }
        entries = group->getEntries();
    }
    for (const SequenceEntry& entry : entries) {
        if (const auto name = SequencePicker::targetName(entry.type, entry.target)) {
            _items.insertItem(_items.getItemCount(), *name);
        }
    }
}

void SequenceGroupSetupPage::showError() {
    messageBox(this, languageText("IDS_CANNOT_SAVE"), productName(), MB_OK | MB_ICONWARNING);
}

void SequenceGroupSetupPage::onAdd() {
    auto group = std::make_unique<SequenceGroup>();
    SequenceSetupDialog dialog(*group, true, this);
    if (dialog.doModal() == IDOK) {
        const UniqueID id = group->getId();
        const std::wstring name = wide(group->getName());
        bool added = false;
        {
            SequencesContainer& table = *SequencesContainer::getInstance();
            MutexLock lock(table.mutex());
            added = table.add(group);
        }
        if (added) {
            appendRow(name, id);
            _sequences.ensureVisible(_sequences.getItemCount() - 1, false);
            showItems(_sequences.getNextItem(-1, LVNI_SELECTED));
        } else {
            showError();
        }
    }
    if (_sequences.getItemCount() >= kRowsWithBar) {
        fitColumns();
    }
}

void SequenceGroupSetupPage::onEdit() {
    const int row = _sequences.getNextItem(-1, LVNI_SELECTED);
    const UniqueID* id = idOf(row);
    if (!id) {
        return;
    }
    SequenceGroup copy;
    {
        SequencesContainer& table = *SequencesContainer::getInstance();
        MutexLock lock(table.mutex());
        const SequenceGroup* group = table.find(*id);
        if (!group) {
            return;
        }
        copy = *group;
    }
    SequenceSetupDialog dialog(copy, false, this);
    if (dialog.doModal() != IDOK) {
        return;
    }
    bool updated = false;
    {
        SequencesContainer& table = *SequencesContainer::getInstance();
        MutexLock lock(table.mutex());
        updated = table.update(copy);
    }
    if (!updated) {
        showError();
        return;
    }
    {
        MutexLock lock(_lock);
        _sequences.setItemText(row, 0, wide(copy.getName()));
    }
    showItems(row);
}

void SequenceGroupSetupPage::onRemove() {
    const int row = _sequences.getNextItem(-1, LVNI_SELECTED);
    const UniqueID* id = idOf(row);
    if (!id) {
        return;
    }
    SequenceGroup copy;
    {
        SequencesContainer& table = *SequencesContainer::getInstance();
        MutexLock lock(table.mutex());
        const SequenceGroup* group = table.find(*id);
        if (!group) {
            return;
        }
        copy = *group;
    }
    const std::wstring question =
        MainWindowUtilities::withArgument(languageText("IDS_CONFIRM_REMOVE_WITH_ARG0"), wide(copy.getName()));
    if (messageBox(this, question, productName(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        bool removed = false;
        {
            SequencesContainer& table = *SequencesContainer::getInstance();
            MutexLock lock(table.mutex());
            removed = table.remove(copy);
        }
        if (removed) {
            MutexLock lock(_lock);
            _sequences.deleteItem(row);
            _ids.erase(std::find_if(_ids.begin(), _ids.end(),
                                    [id](const std::unique_ptr<UniqueID>& owned) { return owned.get() == id; }));
        } else {
            showError();
        }
    }
    if (_sequences.getItemCount() < kRowsWithBar) {
        fitColumns();
    }
    _items.deleteAllItems();
}

bool SequenceGroupSetupPage::saveSettings() {
    Setup::getInstance()->notifyListeners(kSetupGroupSequence);
    return true;
}

LRESULT SequenceGroupSetupPage::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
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
        if (header && header->idFrom == kSequenceList) {
            if (header->code == LVN_ITEMCHANGED) {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
                if (((change->uNewState | change->uOldState) & LVIS_SELECTED) != 0) {
                    showItems(_sequences.getNextItem(-1, LVNI_SELECTED));
                }
            } else if (header->code == NM_DBLCLK && _sequences.getNextItem(-1, LVNI_SELECTED) >= 0) {
                postMessage(handle(), WM_COMMAND, makeWParam(kEditButton, BN_CLICKED), 0);
            }
        }
    }
    if (message == WM_DESTROY) {
        _sequences.deleteAllItems();
        _ids.clear();
    }
    return AbstractTabPage::windowProc(message, wParam, lParam);
}
