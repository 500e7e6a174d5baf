/*
 * Edits one sequence of targets, picked from a tree into an ordered list, together with its
 * duration. The page works on a copy: fillItemList() loads the table into _items, the buttons
 * change _items and the visible rows together, and saveSettings() writes the copy back only if
 * _changed is set. Entries without a name get no row, so _rowItems holds for each row the index of
 * its entry in _items. These indices rise from row to row, and every edit has to keep it so.
 */
#include "zezoz2/dialogs/setup/SequenceSetupPage.h"

#include <algorithm>

#include "appdata/AbstractSetup.h"
#include "appdata/SequenceContainer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/sequences/SequenceSetupDialog.h"

using namespace platform::ui;

namespace {
using P = SequenceSetupPage;
constexpr int32_t kRowsWithoutBar = 25;

DialogTemplate pageTemplate() {
    DialogTemplate page;
    page.rect = dialogUnits(0, 0, 360, 234);
    page.style = WS_CHILD;
    const uint32_t button = WS_TABSTOP;
    page.items = {
        {L"SysTreeView32", L"", P::kTree, dialogUnits(0, 0, 168, 218),
         TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L">", P::kAddButton, dialogUnits(172, 40, 16, 14), button},
        {L"BUTTON", L">>", P::kAddAllButton, dialogUnits(172, 55, 16, 14), button},
        {L"BUTTON", L"<", P::kRemoveButton, dialogUnits(172, 75, 16, 14), button},
        {L"BUTTON", L"<<", P::kRemoveAllButton, dialogUnits(172, 90, 16, 14), button},
        {L"BUTTON", L"", P::kUpButton, dialogUnits(172, 149, 16, 14), button},
        {L"BUTTON", L"", P::kDownButton, dialogUnits(172, 164, 16, 14), button},
        {L"SysListView32", L"", P::kList, dialogUnits(192, 0, 168, 218),
         LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"Sequence Duration", P::kDurationLabel, dialogUnits(83, 222, 105, 12), SS_RIGHT},
        {L"EDIT", L"", P::kDurationEdit, dialogUnits(192, 222, 50, 12), ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"sec", P::kSecondsLabel, dialogUnits(245, 221, 20, 12), SS_LEFT},
        {L"STATIC", L"(5 ~ 3600)", 0xFFFF, dialogUnits(261, 221, 94, 12), SS_LEFT},
    };
    return page;
}
} // namespace

SequenceSetupPage::SequenceSetupPage() {
    DialogTemplates::add(kTemplateId, pageTemplate());
    bindControl(kDurationEdit, _duration);
    bindControl(kTree, _tree);
    bindControl(kList, _list);
}

SequenceSetupPage::~SequenceSetupPage() = default;

bool SequenceSetupPage::onInitDialog() {
    AbstractTabPage::onInitDialog();
    loadSettings();
    setDlgItemText(kDurationLabel, languageText("IDS_SEQUENCE_DURATION"));
    setDlgItemText(kSecondsLabel, languageText("IDS_SEC"));
    setDlgItemText(kUpButton, L"\u25B2");
    setDlgItemText(kDownButton, L"\u25BC");
    // The list is still empty here, so both move buttons start out greyed.
    updateMoveButtons();
    _picker.fillTree(_tree);
    fillItemList();
    return true;
}

// Resets the duration only; the items and their order stay as they are.
void SequenceSetupPage::loadDefaults() {
    _duration.setWindowText(std::to_wstring(SequenceSetupDialog::kDefaultDuration));
}

void SequenceSetupPage::loadSettings() {
    _duration.setWindowText(std::to_wstring(
        Setup::getInstance()->getInt(kSetupSequenceDuration, SequenceSetupDialog::kDefaultDuration)));
}

void SequenceSetupPage::fillItemList() {
    SequencePicker::setupList(_list);
    SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
    SequenceContainer& table = *SequenceContainer::getInstance();
    {
        // The table's mutex covers just the copying and is released before _lock is taken.
        MutexLock lock(table.mutex());
        table.getAll(_items);
    }
    MutexLock lock(_lock);
    for (size_t index = 0; index < _items.size(); ++index) {
        if (const auto name = SequencePicker::targetName(_items[index].getType(), _items[index].getTarget())) {
            _list.insertItem(_list.getItemCount(), *name);
            // With entries A, B and C where B has no name, the rows are A and C and _rowItems is
            // {0, 2}. B stays in _items and is written back with the others.
            _rowItems.push_back(static_cast<int32_t>(index));
        }
    }
    SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
}

void SequenceSetupPage::addTreeItem(HTREEITEM item) {
    MutexLock lock(_lock);
    // Compares type and id together, so equal ids of different types count as different targets.
    const auto held = [this](int32_t type, const UniqueID& id) {
        return std::any_of(_items.begin(), _items.end(),
                           [&](const Sequence& each) { return each.getType() == type && each.getTarget() == id; });
    };
    for (const SequencePicker::Target& target : _picker.targetsOf(_tree, item, held)) {
        _items.emplace_back(target.type, target.id);
        // The new entry is the last of _items, so its index is above those of all earlier rows and
        // the order holds.
        _rowItems.push_back(static_cast<int32_t>(_items.size() - 1));
        _list.insertItem(_list.getItemCount(), target.text);
    }
}

void SequenceSetupPage::onRemove() {
    {
        MutexLock lock(_lock);
        // Searches from the top again after each deletion, because the rows below have moved up by
        // one.
        for (int row = _list.getNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.getNextItem(-1, LVNI_SELECTED)) {
            _changed = true;
            _items.erase(_items.begin() + _rowItems[static_cast<size_t>(row)]);
            _rowItems.erase(_rowItems.begin() + row);
            // Closes the gap left in _items: with {0, 2, 3}, removing row 0 leaves {2, 3}, which
            // becomes {1, 2}. Lowering just the later rows is enough because only they hold higher
            // indices.
            for (size_t later = static_cast<size_t>(row); later < _rowItems.size(); ++later) {
                --_rowItems[later];
            }
            _list.deleteItem(row);
        }
    }
    SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
    updateMoveButtons();
}

void SequenceSetupPage::onRemoveAll() {
    {
        MutexLock lock(_lock);
        _changed = true;
        // This also drops the entries without a row, which onRemove() cannot reach.
        _items.clear();
        _rowItems.clear();
        _list.deleteAllItems();
    }
    SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
    updateMoveButtons();
}

void SequenceSetupPage::updateMoveButtons() {
    const bool any = _list.getSelectedCount() > 0;
    getDlgItem(kUpButton)->enableWindow(any);
    getDlgItem(kDownButton)->enableWindow(any);
}

bool SequenceSetupPage::saveSettings() {
    // Checked before anything is written, so a rejected duration leaves both the table and the
    // settings untouched.
    const std::optional<int32_t> duration = SequenceSetupDialog::durationOf(_duration.getWindowText());
    if (!duration || *duration < SequenceSetupDialog::kMinDuration || *duration > SequenceSetupDialog::kMaxDuration) {
        messageBox(this,
                   withRange(languageText("IDS_WARNING_MIN_MAX"), SequenceSetupDialog::kMinDuration,
                             SequenceSetupDialog::kMaxDuration),
                   productName(), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (_changed) {
        bool stored = false;
        {
            SequenceContainer& table = *SequenceContainer::getInstance();
            // The table's mutex comes before _lock. Code that needs both must keep this order, or
            // two threads could wait for each other forever.
            MutexLock lock(table.mutex());
            MutexLock own(_lock);
            stored = table.replaceAll(_items);
        }
        // Both locks are released by now, so neither is held while the message box waits for the
        // user. The duration is not stored either in this case.
        if (!stored) {
            messageBox(this, languageText("IDS_CANNOT_SAVE"), productName(), MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    // Reached with an unchanged list too, so every successful save stores the duration.
    SetupBatch batch(*Setup::getInstance());
    batch.database().setInt(kSetupSequenceDuration, *duration);
    batch.commit(kSetupGroupSequence);
    return true;
}

LRESULT SequenceSetupPage::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && ((wParam >> 16) & 0xFFFF) == BN_CLICKED) {
        switch (wParam & 0xFFFF) {
        case kAddButton:
            if (const HTREEITEM item = _tree.getSelectedItem()) {
                // Set even if the node turns out to add nothing; the next save then rewrites the
                // table with the same entries.
                _changed = true;
                addTreeItem(item);
            }
            SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
            return 0;
        case kAddAllButton:
            // Each top-level node is added by its own call, so the check for held targets already
            // sees what the nodes before it added.
            for (HTREEITEM root = _tree.getRootItem(); root; root = _tree.getNextSiblingItem(root)) {
                _changed = true;
                addTreeItem(root);
            }
            SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
            return 0;
        case kRemoveButton: onRemove(); return 0;
        case kRemoveAllButton: onRemoveAll(); return 0;
        case kUpButton:
        case kDownButton: {
            MutexLock lock(_lock);
            const bool moved = SequencePicker::moveSelected(_list, (wParam & 0xFFFF) == kUpButton,
                                                            [this](int32_t row, int32_t other) {
                // Swaps the entries and leaves _rowItems alone, since its indices must keep
                // rising. With {0, 2}, exchanging rows 0 and 1 swaps entries 0 and 2, while the
                // entry at 1, which has no row, stays in place.
                std::swap(_items[static_cast<size_t>(_rowItems[static_cast<size_t>(row)])],
                          _items[static_cast<size_t>(_rowItems[static_cast<size_t>(other)])]);
            });
            // A move that changes nothing must not clear the mark of an earlier edit.
            _changed = _changed || moved;
            return 0;
        }
        default: break;
        }
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kList && header->code == LVN_ITEMCHANGED) {
            updateMoveButtons();
        }
    }
    if (message == WM_DESTROY) {
        // The tree control still exists at this point, as a window receives WM_DESTROY before its
        // children are destroyed.
        _picker.clear(_tree);
    }
    return AbstractTabPage::windowProc(message, wParam, lParam);
}
