/*
 * Runs the dialog that edits a SequenceGroup held by reference. onInitDialog fills the tree and
 * the list, and windowProc turns button clicks into adding, removing and moving, which change the
 * group's entries at once, under _lock. _rowEntries ties list and group together: it holds the
 * entry index of each row, and since an entry whose type has no name gets no row, row and index
 * can differ. Name and duration stay in their edit fields until onOK has checked both.
 */
#include "zezoz2/dialogs/sequences/SequenceSetupDialog.h"

#include <algorithm>
#include <cwctype>
#include <limits>

#include "appdata/SequenceGroup.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/PickerLayout.h"

using namespace platform::ui;

namespace {
using D = SequenceSetupDialog;
// Beyond this many rows the list shows its scroll bar.
constexpr int32_t kRowsWithoutBar = 25;

DialogTemplate sequenceTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 347, 292);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"Name", D::kNameLabel, dialogUnits(66, 13, 82, 13), SS_RIGHT},
        {L"EDIT", L"", D::kNameEdit, dialogUnits(155, 13, 149, 13), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"Sequence Duration", D::kDurationLabel, dialogUnits(52, 29, 100, 13), SS_RIGHT},
        {L"EDIT", L"", D::kDurationEdit, dialogUnits(156, 29, 59, 13), ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"sec", D::kSecondsLabel, dialogUnits(218, 28, 23, 13), SS_LEFT},
        {L"STATIC", L"(5 ~ 3600)", 0xFFFF, dialogUnits(237, 28, 76, 13), SS_LEFT},
    };
    // Appended after the fields, so the tab order, which follows the items, passes name and
    // duration first.
    const auto picker = PickerLayout::items(D::kTree, D::kList, LVS_NOCOLUMNHEADER, {50, 218, 184, 93, 210, 104, 277});
    dialog.items.insert(dialog.items.end(), picker.begin(), picker.end());
    return dialog;
}
} // namespace

SequenceSetupDialog::SequenceSetupDialog(SequenceGroup& group, bool adding, CWnd* parent)
    : AbstractSetupDialog(kTemplateId, IDOK, parent), _group(group), _adding(adding) {
    DialogTemplates::add(kTemplateId, sequenceTemplate());
    bindControl(kNameEdit, _name);
    bindControl(kDurationEdit, _duration);
    bindControl(kTree, _tree);
    bindControl(kList, _list);
}

SequenceSetupDialog::~SequenceSetupDialog() = default;

// Checks the value after each digit, so the 64-bit number cannot overflow: it is at most
// 2147483647 when the next digit comes. "3600" grows 3, 36, 360, 3600; "2147483648" passes the
// limit at its last digit and gives nothing, as does a sign, a space or a decimal point.
std::optional<int32_t> SequenceSetupDialog::durationOf(const std::wstring& text) {
    int64_t value = 0;
    for (const wchar_t c : text) {
        if (!std::iswdigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - L'0');
        if (value > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<int32_t>(value);
}

bool SequenceSetupDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText(_adding ? "IDS_ADD_SEQUENCE" : "IDS_EDIT_SEQUENCE"));
    for (const auto& [id, key] : {std::pair{kNameLabel, "IDS_NAME"}, std::pair{kDurationLabel, "IDS_SEQUENCE_DURATION"},
                                  std::pair{kSecondsLabel, "IDS_SEC"}, std::pair{uint32_t(IDOK), "IDS_OK"},
                                  std::pair{uint32_t(IDCANCEL), "IDS_CANCEL"}}) {
        setDlgItemText(id, languageText(key));
    }
    setDlgItemText(kUpButton, L"\u25B2");
    setDlgItemText(kDownButton, L"\u25BC");
    _name.limitText(kNameLength);
    _picker.fillTree(_tree);
    SequencePicker::setupList(_list);
    SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
    showEntries();
    // The freshly filled list has no selection, so the arrow buttons start disabled.
    updateMoveButtons();
    _duration.setWindowText(std::to_wstring(_adding ? kDefaultDuration : _group.getTime()));
    _name.setWindowText(platform::sys::ansiToWide(_group.getName()));
    return true;
}

// Rebuilds the list and _rowEntries together, so both end with the same length. With entries of
// the types 0, 7 and 1 the second is skipped and _rowEntries becomes {0, 2}.
void SequenceSetupDialog::showEntries() {
    MutexLock lock(_lock);
    _list.deleteAllItems();
    _rowEntries.clear();
    const std::vector<SequenceEntry>& entries = _group.getEntries();
    for (size_t index = 0; index < entries.size(); ++index) {
        if (const auto name = SequencePicker::targetName(entries[index].type, entries[index].target)) {
            _list.insertItem(_list.getItemCount(), *name);
            _rowEntries.push_back(static_cast<int32_t>(index));
        }
    }
}

// Returns false when the list is already full or the group refuses an entry; targets accepted
// before the refusal stay in the group and are shown. The row count leaves out entries without a
// row, so the result of addEntry is checked as well.
bool SequenceSetupDialog::addTreeItem(HTREEITEM item) {
    if (_list.getItemCount() >= SequenceGroup::kMaxEntries) {
        return false;
    }
    bool added = false;
    bool full = false;
    {
        MutexLock lock(_lock);
        const auto held = [this](int32_t type, const UniqueID& id) {
            const std::vector<SequenceEntry>& entries = _group.getEntries();
            return std::any_of(entries.begin(), entries.end(),
                               [&](const SequenceEntry& entry) { return entry.type == type && entry.target == id; });
        };
        // targetsOf returns its whole result before the first entry is added, so held sees the
        // entries as they were before this call.
        for (const SequencePicker::Target& target : _picker.targetsOf(_tree, item, held)) {
            if (!_group.addEntry(SequenceEntry{target.type, target.id})) {
                full = true;
                break;
            }
            added = true;
        }
    }
    if (added) {
        // showEntries takes _lock itself, so it runs after the scope above has released it.
        showEntries();
    }
    return !full && _list.getItemCount() <= SequenceGroup::kMaxEntries;
}

void SequenceSetupDialog::onAdd() {
    if (!addTreeItem(_tree.getSelectedItem())) {
        messageBox(this, languageText("IDS_MAX_SEQUENCE_COUNT"), productName(), MB_OK | MB_ICONWARNING);
    }
    SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
}

void SequenceSetupDialog::onAddAll() {
    // Stops at the first root that fails, so the warning appears once.
    for (HTREEITEM root = _tree.getRootItem(); root; root = _tree.getNextSiblingItem(root)) {
        if (!addTreeItem(root)) {
            messageBox(this, languageText("IDS_MAX_SEQUENCE_COUNT"), productName(), MB_OK | MB_ICONWARNING);
            break;
        }
    }
    SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
}

void SequenceSetupDialog::onRemove() {
    {
        MutexLock lock(_lock);
        // Deleting a row shifts the rows below it, so each search for a selected row starts again
        // from the top.
        for (int row = _list.getNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.getNextItem(-1, LVNI_SELECTED)) {
            // The row's own entry goes; the entries behind it move up.
            const int32_t index = _rowEntries[static_cast<size_t>(row)];
            _group.removeEntry(index, _group.getEntries()[static_cast<size_t>(index)].target);
            _list.deleteItem(row);
            _rowEntries.erase(_rowEntries.begin() + row);
            // With _rowEntries {0, 2, 3}, removing row 1 deletes entry 2 and leaves {0, 3}; the
            // former entry 3 is now entry 2, so the result is {0, 2}.
            for (size_t later = static_cast<size_t>(row); later < _rowEntries.size(); ++later) {
                --_rowEntries[later];
            }
        }
    }
    SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
    updateMoveButtons();
}

void SequenceSetupDialog::onRemoveAll() {
    {
        MutexLock lock(_lock);
        // This also drops the entries without a row, which onRemove cannot reach.
        _group.clearEntries();
        _list.deleteAllItems();
        _rowEntries.clear();
    }
    SequencePicker::fitLastColumn(_list, kRowsWithoutBar);
    updateMoveButtons();
}

void SequenceSetupDialog::move(bool up) {
    MutexLock lock(_lock);
    SequencePicker::moveSelected(_list, up, [this](int32_t row, int32_t other) {
        // _rowEntries stays as it is, because the entries trade places and not their indexes. With
        // {0, 2}, moving row 1 up swaps the entries 2 and 0 and leaves entry 1, which has no row,
        // where it is.
        _group.swapEntries(_rowEntries[static_cast<size_t>(row)], _rowEntries[static_cast<size_t>(other)]);
    });
}

void SequenceSetupDialog::updateMoveButtons() {
    const bool any = _list.getSelectedCount() > 0;
    getDlgItem(kUpButton)->enableWindow(any);
    getDlgItem(kDownButton)->enableWindow(any);
}

// Both fields are checked before either is written, so refused input leaves the dialog open and
// the group's name and time unchanged. The entries are in the group already.
void SequenceSetupDialog::onOK() {
    const std::wstring name = _name.getWindowText();
    if (name.empty()) {
        messageBox(this, languageText("IDS_ENTER_SEQUENCE_NAME"), productName(), MB_OK | MB_ICONWARNING);
        return;
    }
    const std::optional<int32_t> duration = durationOf(_duration.getWindowText());
    if (!duration || *duration < kMinDuration || *duration > kMaxDuration) {
        messageBox(this, withRange(languageText("IDS_WARNING_MIN_MAX"), kMinDuration, kMaxDuration), productName(),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    _group.setName(platform::sys::wideToAnsi(name));
    _group.setTime(*duration);
    endDialog(IDOK);
}

LRESULT SequenceSetupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && ((wParam >> 16) & 0xFFFF) == BN_CLICKED) {
        switch (wParam & 0xFFFF) {
        case kAddButton: onAdd(); return 0;
        case kAddAllButton: onAddAll(); return 0;
        case kRemoveButton: onRemove(); return 0;
        case kRemoveAllButton: onRemoveAll(); return 0;
        case kUpButton: move(true); return 0;
        case kDownButton: move(false); return 0;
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
        // The tree items' data point at ids that _picker owns, so the tree is emptied here, while
        // the control still exists.
        _picker.clear(_tree);
        _list.deleteAllItems();
    }
    return AbstractSetupDialog::windowProc(message, wParam, lParam);
}
