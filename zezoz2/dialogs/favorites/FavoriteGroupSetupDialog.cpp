/*
 * Lets the operator give a favorite a group and fill its numbered slots with cameras picked from a
 * tree of sites. The tree items point to records in _treeItems, and _slots mirrors the rows of the
 * slot list, so a change to a row has to update both. Adding, removing and moving work on _slots
 * and the list alone. The favorite is written only in onOK, so a cancelled dialog leaves it as it
 * was. The site table is locked while its records are read, and ids, not pointers, are kept
 * afterwards.
 */
#include "zezoz2/dialogs/favorites/FavoriteGroupSetupDialog.h"

#include <QString>

#include <algorithm>

#include "appdata/Favorite.h"
#include "appdata/Group.h"
#include "appdata/GroupContainer.h"
#include "appdata/SiteContainer.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/PickerLayout.h"
#include "zezoz2/dialogs/favorites/FavoriteEditing.h"
#include "zezoz2/dialogs/sites/GroupSetupDialog.h"

using namespace platform::ui;

namespace {
using D = FavoriteGroupSetupDialog;
using Slot = FavoriteGroupSetupDialog::SlotItem;

// Column widths of the slot list, in pixels.
constexpr int32_t kNumberWidth = 30;
constexpr int32_t kSiteWidth = 80;
constexpr int32_t kListBorder = 1;

// The list controls and their buttons come from PickerLayout and are appended last, so they follow
// the name, layout and group controls in the item order.
DialogTemplate favoriteTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 341, 300);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"Name", D::kNameLabel, dialogUnits(14, 13, 91, 13), SS_LEFT},
        {L"EDIT", L"", D::kNameEdit, dialogUnits(112, 13, 187, 13), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"Description", D::kDescriptionLabel, dialogUnits(14, 29, 91, 13), SS_LEFT},
        {L"EDIT", L"", D::kDescriptionEdit, dialogUnits(112, 29, 187, 27),
         ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"Layout", D::kLayoutLabel, dialogUnits(14, 59, 91, 13), SS_LEFT},
        {L"COMBOBOX", L"", D::kLayoutList, dialogUnits(112, 59, 187, 131), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        // In line with the labels above it.
        {L"STATIC", L"Group", D::kGroupLabel, dialogUnits(14, 75, 91, 13), SS_LEFT},
        {L"COMBOBOX", L"", D::kGroupList, dialogUnits(111, 75, 138, 131), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {L"BUTTON", L"New ...", D::kNewGroup, dialogUnits(251, 74, 49, 15), WS_TABSTOP},
    };
    const auto picker =
        PickerLayout::items(D::kSiteTree, D::kSlotList, LVS_NOSORTHEADER, {97, 175, 183, 132, 214, 110, 278});
    dialog.items.insert(dialog.items.end(), picker.begin(), picker.end());
    return dialog;
}

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}
} // namespace

// The template is registered here because it has to exist under kTemplateId before doModal creates
// the window. The slot vector gets its full size at once, so a row number below kSlots is a valid
// index from the start.
FavoriteGroupSetupDialog::FavoriteGroupSetupDialog(Favorite& favorite, bool adding, CWnd* parent)
    : FavoriteEditorDialog(kTemplateId, favorite, adding, parent), _slots(kSlots) {
    DialogTemplates::add(kTemplateId, favoriteTemplate());
    bindControl(kGroupList, _group);
    bindControl(kSiteTree, _tree);
    bindControl(kSlotList, _list);
}

FavoriteGroupSetupDialog::~FavoriteGroupSetupDialog() = default;

// The base class goes first to set up the shared fields. The move buttons come last because their
// state is read from _slots, which fillSlotList fills.
bool FavoriteGroupSetupDialog::onInitDialog() {
    FavoriteEditorDialog::onInitDialog();
    setDlgItemText(kGroupLabel, languageText("IDS_SITE_GROUP"));
    setDlgItemText(kNewGroup, languageText("IDS_SITE_GROUP_CREATE"));
    setDlgItemText(kUpButton, L"\u25B2");
    setDlgItemText(kDownButton, L"\u25BC");
    fillGroups();
    fillSiteTree();
    fillSlotList();
    updateMoveButtons();
    return true;
}

// An entry's item data is its index in _groupIds, where index 0 is a placeholder for the "not
// available" entry. The second group, for example, is added when the vector holds two ids and so
// gets 2. A favorite whose group is not in the table shows entry 0.
void FavoriteGroupSetupDialog::fillGroups() {
    _groupIds.assign(1, UniqueID::valueOf(""));
    _group.setItemData(_group.addString(languageText("IDS_NA")), 0);
    int selected = 0;
    GroupContainer& table = *GroupContainer::getInstance(Group::kFavoriteGroup);
    MutexLock lock(table.mutex());
    for (const auto& [id, group] : table.records()) {
        const int entry = _group.addString(wide(group->getName()));
        _group.setItemData(entry, _groupIds.size());
        _groupIds.push_back(id);
        if (id == _favorite.getGroupId()) {
            selected = entry;
        }
    }
    _group.setCurSel(selected);
}

// The lock is held to the end because the sorted list keeps plain pointers to the table's sites.
void FavoriteGroupSetupDialog::fillSiteTree() {
    SiteContainer& sites = *SiteContainer::getInstance();
    MutexLock lock(sites.mutex());
    // The item data is the address of the stored record, so the records in _treeItems must not
    // move or go away while the tree has items.
    const auto record = [this](const Slot& item) {
        _treeItems.push_back(item);
        return reinterpret_cast<uintptr_t>(&_treeItems.back());
    };
    // Sorted once by name, as the tree's own sorted insert would place them.
    std::vector<std::pair<QString, const Site*>> ordered;
    ordered.reserve(sites.records().size());
    for (const auto& [id, site] : sites.records()) {
        ordered.emplace_back(QString::fromStdWString(wide(site->getName())), site.get());
    }
    // Sites whose names differ only in case count as equal and keep their table order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    CTreeCtrl::ItemBatch batch(_tree);
    for (const auto& [name, site] : ordered) {
        const HTREEITEM item = batch.insertItem(name.toStdWString(), -1, -1,
                                                record(Slot{Slot::kSite, site->getId(), -1}), TVI_ROOT, TVI_LAST);
        const int32_t count = std::clamp(site->getCameraCount(), 0, Site::kCameras);
        // Without a site item there is no parent to hang the cameras on, so they are skipped.
        for (int32_t channel = 0; item && channel < count; ++channel) {
            batch.insertItem(wide(site->getCameraTitle(channel)), -1, -1,
                             record(Slot{Slot::kCamera, site->getId(), channel}), item, TVI_LAST);
        }
    }
}

// Sets up the columns and one row per slot, then shows what the favorite has stored. Rows are
// numbered from 1 on screen but from 0 in the code.
void FavoriteGroupSetupDialog::fillSlotList() {
    _list.insertColumn(0, L"  ", LVCFMT_LEFT, kNumberWidth);
    _list.insertColumn(1, languageText("IDS_SITE"), LVCFMT_LEFT, kSiteWidth);
    // The camera column takes the width left beside the scroll bar. A list 300 wide with a scroll
    // bar of 17 gives 300 - 2 - 17 - 112 = 169; a list too narrow gives 0.
    const int32_t rest = _list.getWindowRect().width() - 2 * kListBorder - systemScrollBarWidth() -
                         (kNumberWidth + kSiteWidth + 2);
    _list.insertColumn(2, languageText("IDS_CAMERA"), LVCFMT_LEFT, std::max(rest, 0));
    _list.setExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    SiteContainer& sites = *SiteContainer::getInstance();
    for (int32_t row = 0; row < kSlots; ++row) {
        _list.insertItem(row, std::to_wstring(row + 1));
        MutexLock lock(sites.mutex());
        const Site* site = sites.find(_favorite.getSlotSite(row));
        // A slot whose site is no longer in the table is shown as empty, and onOK then clears its
        // site in the favorite.
        if (!site) {
            showSlot(row, Slot{Slot::kEmpty, UniqueID(), 0}, languageText("IDS_NA"), L"");
            continue;
        }
        const int32_t channel = FavoriteEditing::shownChannel(*site, _favorite.getSlotCamera(row));
        showSlot(row, Slot{Slot::kCamera, site->getId(), channel}, wide(site->getName()),
                 wide(site->getCameraTitle(channel)));
    }
}

// Writes the record and the two texts together, which keeps _slots and the list in step.
void FavoriteGroupSetupDialog::showSlot(int32_t row, const Slot& item, const std::wstring& site,
                                        const std::wstring& camera) {
    _slots[static_cast<size_t>(row)] = item;
    _list.setItemText(row, 1, site);
    _list.setItemText(row, 2, camera);
}

// Setting the kind is enough: the search for a free row, the move buttons and onOK all go by it.
void FavoriteGroupSetupDialog::emptySlot(int32_t row) {
    // The site and channel stay but no longer count.
    _slots[static_cast<size_t>(row)].kind = Slot::kEmpty;
    _list.setItemText(row, 1, languageText("IDS_NA"));
    _list.setItemText(row, 2, L"");
}

// The search goes down the list, so the last row it finds is the highest number; -1 means nothing
// is selected.
int32_t FavoriteGroupSetupDialog::highestSelectedRow() const {
    int32_t highest = -1;
    for (int row = _list.getNextItem(-1, LVNI_SELECTED); row >= 0; row = _list.getNextItem(row, LVNI_SELECTED)) {
        highest = row;
    }
    return highest;
}

// Unselecting comes first, so that the row stays selected when both arguments name the same one. A
// negative row to unselect is skipped, since a list view takes -1 as all its items.
void FavoriteGroupSetupDialog::selectRow(int32_t unselect, int32_t select) {
    if (unselect >= 0) {
        _list.setItemState(unselect, 0, LVIS_SELECTED);
    }
    _list.setItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    _list.setFocus();
    _list.ensureVisible(select, true);
}

// Places a camera, or all cameras of a site, in empty slots from the highest selected row
// downward. Filled slots are passed over, not replaced, and rows above the start are not tried, so
// kFull can come back while upper slots are still empty.
FavoriteGroupSetupDialog::Placed FavoriteGroupSetupDialog::addTreeItem(HTREEITEM item) {
    const auto* record = item ? reinterpret_cast<const Slot*>(_tree.getItemData(item)) : nullptr;
    if (!record) {
        return Placed::kNothing;
    }
    Site site;
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        const Site* found = sites.find(record->site);
        // A site that left the table since the tree was filled places nothing.
        if (!found) {
            return Placed::kNothing;
        }
        // The copy lets the lock go before the controls are updated, and the names are still at
        // hand.
        site = *found;
    }
    std::vector<int32_t> channels;
    if (record->kind == Slot::kSite) {
        // A site's channels are taken from its child items, so what is placed matches what the
        // tree shows.
        for (HTREEITEM child = _tree.getChildItem(item); child; child = _tree.getNextSiblingItem(child)) {
            channels.push_back(reinterpret_cast<const Slot*>(_tree.getItemData(child))->channel);
        }
    } else {
        channels.push_back(record->channel);
    }
    const int32_t start = std::max(highestSelectedRow(), 0);
    Placed result = Placed::kPlaced;
    int32_t last = 0;
    for (const int32_t channel : channels) {
        // Each channel searches from the same start, and the rows just filled are passed over.
        // With row 2 selected and only row 3 filled, three cameras land in rows 2, 4 and 5.
        int32_t row = start;
        while (row < kSlots && _slots[static_cast<size_t>(row)].kind != Slot::kEmpty) {
            ++row;
        }
        // Cameras placed before the slots ran out stay; the rest are dropped.
        if (row == kSlots) {
            result = Placed::kFull;
            break;
        }
        showSlot(row, Slot{Slot::kCamera, site.getId(), channel}, wide(site.getName()),
                 wide(site.getCameraTitle(channel)));
        last = row;
    }
    // Selecting the last row filled makes the next addition go on from there.
    selectRow(_list.getNextItem(-1, LVNI_SELECTED), last);
    updateMoveButtons();
    return result;
}

// An item that places nothing gives no message; only a lack of empty slots does.
void FavoriteGroupSetupDialog::onAdd() {
    if (addTreeItem(_tree.getSelectedItem()) == Placed::kFull) {
        messageBox(this, languageText("IDS_MAX_FAVORITE_COUNT"), productName(), MB_OK | MB_ICONWARNING);
    }
}

// Goes through the sites at the top level, each starting from the row where the one before ended.
// It stops at the first that does not fit, so the operator gets one message, not one per site.
void FavoriteGroupSetupDialog::onAddAll() {
    for (HTREEITEM item = _tree.getRootItem(); item; item = _tree.getNextSiblingItem(item)) {
        if (addTreeItem(item) == Placed::kFull) {
            messageBox(this, languageText("IDS_MAX_FAVORITE_COUNT"), productName(), MB_OK | MB_ICONWARNING);
            return;
        }
    }
}

// Empties the first selected row only. The rows below do not move up, so each camera keeps its
// slot number.
void FavoriteGroupSetupDialog::onRemove() {
    const int row = _list.getNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        return;
    }
    emptySlot(row);
    updateMoveButtons();
}

void FavoriteGroupSetupDialog::onRemoveAll() {
    for (int32_t row = 0; row < kSlots; ++row) {
        emptySlot(row);
    }
    updateMoveButtons();
}

// Swaps the selected slot with its neighbour, which may be empty, and lets the selection follow
// it. The move buttons need no update, since the number of filled slots stays the same.
void FavoriteGroupSetupDialog::moveSlot(int32_t step) {
    const int32_t row = highestSelectedRow();
    const int32_t other = row + step;
    // The test of the row itself is needed: with no selection, row is -1 and a step of 1 would
    // give 0, a valid neighbour.
    if (row < 0 || other < 0 || other >= kSlots) {
        return;
    }
    std::swap(_slots[static_cast<size_t>(row)], _slots[static_cast<size_t>(other)]);
    // Column 0 is left out because the slot numbers stay where they are.
    for (int column = 1; column <= 2; ++column) {
        const std::wstring text = _list.getItemText(row, column);
        _list.setItemText(row, column, _list.getItemText(other, column));
        _list.setItemText(other, column, text);
    }
    selectRow(row, other);
}

// The buttons depend on whether a slot is filled, not on the selection; moveSlot ignores a click
// without one.
void FavoriteGroupSetupDialog::updateMoveButtons() {
    const bool any = std::any_of(_slots.begin(), _slots.end(), [](const Slot& item) { return item.kind != Slot::kEmpty; });
    getDlgItem(kUpButton)->enableWindow(any);
    getDlgItem(kDownButton)->enableWindow(any);
}

// The ids go along with the box because its item data are indexes into them.
void FavoriteGroupSetupDialog::onNewGroup() {
    GroupSetupDialog::addNewGroup(true, this, _group, _groupIds);
}

// The shared fields are stored first: if the name is refused, the dialog stays open and neither
// group nor slots are written.
void FavoriteGroupSetupDialog::onOK() {
    if (!storeFields()) {
        return;
    }
    const int entry = _group.getCurSel();
    // Entry 0 and a missing selection (-1) both lead to index 0, which stands for no group.
    const size_t index = entry > 0 ? static_cast<size_t>(_group.getItemData(entry)) : 0;
    // No group: an id that names none.
    _favorite.setGroupId(index > 0 && index < _groupIds.size() ? _groupIds[index] : UniqueID());
    for (int32_t row = 0; row < kSlots; ++row) {
        const Slot& item = _slots[static_cast<size_t>(row)];
        if (item.kind == Slot::kCamera) {
            _favorite.setSlotSite(row, item.site);
            _favorite.setSlotCamera(row, item.channel);
        } else {
            // Only the site is cleared; the favorite's camera number for the slot is left as it
            // is.
            _favorite.setSlotSite(row, UniqueID());
        }
    }
    endDialog(IDOK);
}

// Handles this dialog's own buttons and passes other messages on, among them the name's change
// notice, which the base class uses to enable OK.
LRESULT FavoriteGroupSetupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        const uint32_t id = wParam & 0xFFFF;
        const uint32_t code = (wParam >> 16) & 0xFFFF;
        if (code == BN_CLICKED) {
            switch (id) {
            case kAddButton: onAdd(); return 0;
            case kAddAllButton: onAddAll(); return 0;
            case kRemoveButton: onRemove(); return 0;
            case kRemoveAllButton: onRemoveAll(); return 0;
            case kUpButton: moveSlot(-1); return 0;
            case kDownButton: moveSlot(1); return 0;
            case kNewGroup: onNewGroup(); return 0;
            default: break;
            }
        }
    }
    // The items go before the records their data points to. The message then still reaches the
    // base class.
    if (message == WM_DESTROY) {
        _tree.deleteAllItems();
        _list.deleteAllItems();
        _treeItems.clear();
    }
    return FavoriteEditorDialog::windowProc(message, wParam, lParam);
}
