/*
 * Offers sites and favorites in a two-level tree and helps lists of chosen targets with column
 * widths and with moving rows. In the tree a root's item data is its type, while a child's is a
 * pointer to an id that _ids owns; targetsOf reads both back. The list helpers are built on each
 * other: moveSelected takes the selected rows, drops those that can't move and swaps the rest one
 * by one.
 */
#include "zezoz2/dialogs/sequences/SequencePicker.h"

#include <algorithm>

#include "appdata/FavoriteContainer.h"
#include "appdata/Sequence.h"
#include "appdata/SiteContainer.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/ScrollInfo.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
constexpr int32_t kListBorder = 1;

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}
} // namespace

void SequencePicker::fillTree(CTreeCtrl& tree) {
    const auto add = [&](HTREEITEM root, const UniqueID& id, const std::string& name) {
        // Each id has its own allocation, so the pointer stored in the tree stays valid when _ids
        // grows and moves its elements.
        _ids.push_back(std::make_unique<UniqueID>(id));
        tree.insertItem(wide(name), -1, -1, reinterpret_cast<uintptr_t>(_ids.back().get()), root, TVI_SORT);
    };
    const HTREEITEM sites = tree.insertItem(languageText("IDS_SITE"), -1, -1, kSequenceSite, TVI_ROOT, TVI_LAST);
    {
        SiteContainer& table = *SiteContainer::getInstance();
        MutexLock lock(table.mutex());
        for (const auto& [id, site] : table.records()) {
            add(sites, id, site->getName());
        }
    }
    const HTREEITEM favorites =
        tree.insertItem(languageText("IDS_FAVORITE"), -1, -1, kSequenceFavorite, TVI_ROOT, TVI_LAST);
    FavoriteContainer& table = *FavoriteContainer::getInstance();
    MutexLock lock(table.mutex());
    for (const auto& [id, favorite] : table.records()) {
        add(favorites, id, favorite->getName());
    }
}

void SequencePicker::clear(CTreeCtrl& tree) {
    // The items go first, because they point to the ids freed on the next line.
    tree.deleteAllItems();
    _ids.clear();
}

// A root stands for all its children except those `held` reports as present already; a child
// stands for itself and is returned without asking `held`. A null item gives an empty result.
std::vector<SequencePicker::Target> SequencePicker::targetsOf(
    const CTreeCtrl& tree, HTREEITEM item, const std::function<bool(int32_t type, const UniqueID& id)>& held) const {
    std::vector<Target> targets;
    if (!item) {
        return targets;
    }
    const HTREEITEM parent = tree.getParentItem(item);
    const auto targetOf = [&](HTREEITEM child, HTREEITEM root) {
        return Target{static_cast<int32_t>(tree.getItemData(root)),
                      *reinterpret_cast<const UniqueID*>(tree.getItemData(child)), tree.getItemText(child)};
    };
    if (!parent) {
        for (HTREEITEM child = tree.getChildItem(item); child; child = tree.getNextSiblingItem(child)) {
            Target target = targetOf(child, item);
            if (!held(target.type, target.id)) {
                targets.push_back(std::move(target));
            }
        }
    } else {
        targets.push_back(targetOf(item, parent));
    }
    return targets;
}

std::optional<std::wstring> SequencePicker::targetName(int32_t type, const UniqueID& id) {
    if (type == kSequenceSite) {
        SiteContainer& table = *SiteContainer::getInstance();
        MutexLock lock(table.mutex());
        const Site* site = table.find(id);
        // The name is copied into the result while the lock is still held, as the record belongs
        // to the table.
        return site ? wide(site->getName()) : languageText("IDS_NO_REMOTE_SITE");
    }
    if (type == kSequenceFavorite) {
        FavoriteContainer& table = *FavoriteContainer::getInstance();
        MutexLock lock(table.mutex());
        const Favorite* favorite = table.find(id);
        return favorite ? wide(favorite->getName()) : languageText("IDS_NO_REMOTE_SITE");
    }
    return std::nullopt;
}

void SequencePicker::setupList(CListCtrl& list) {
    list.insertColumn(0, L"", LVCFMT_LEFT,
                      std::max(list.getWindowRect().width() - 2 * kListBorder - systemScrollBarWidth() - 2, 0));
    list.setExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}

void SequencePicker::fitLastColumn(CListCtrl& list, int32_t rowsWithoutBar) {
    const int32_t last = list.getColumnCount() - 1;
    if (last < 0) {
        return;
    }
    // What the other columns leave over: a client width of 300 beside one column of 50 gives 250,
    // less the scroll bar's width when there are more rows than `rowsWithoutBar`. It never goes
    // below 0.
    int32_t width = list.getClientRect().width();
    for (int32_t column = 0; column < last; ++column) {
        width -= list.getColumnWidth(column);
    }
    if (list.getItemCount() > rowsWithoutBar) {
        width -= systemScrollBarWidth();
    }
    list.setColumnWidth(last, std::max(width, 0));
}

std::vector<int32_t> SequencePicker::selectedRows(const CListCtrl& list) {
    std::vector<int32_t> rows;
    for (int row = list.getNextItem(-1, LVNI_SELECTED); row >= 0; row = list.getNextItem(row, LVNI_SELECTED)) {
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// `bound` is the highest row the next selected one could not move up from. Rows 0, 1 and 3 give
// only 3: row 0 is at the top, row 1 is stuck behind it, and row 3 has the free row 2 above. The
// input must be ascending.
std::vector<int32_t> SequencePicker::rowsMovingUp(const std::vector<int32_t>& ascending) {
    std::vector<int32_t> moving;
    int32_t bound = 0;
    for (const int32_t row : ascending) {
        if (row > bound) {
            moving.push_back(row);
            bound = row;
        } else {
            bound = row + 1;
        }
    }
    return moving;
}

// The mirror image, working from the bottom and returning rows in descending order. Of 5 rows with
// 1, 3 and 4 selected, only 1 can move.
std::vector<int32_t> SequencePicker::rowsMovingDown(const std::vector<int32_t>& ascending, int32_t rowCount) {
    std::vector<int32_t> moving;
    int32_t bound = rowCount - 1;
    for (auto it = ascending.rbegin(); it != ascending.rend(); ++it) {
        if (*it < bound) {
            moving.push_back(*it);
            bound = *it;
        } else {
            bound = *it - 1;
        }
    }
    return moving;
}

bool SequencePicker::moveSelected(CListCtrl& list, bool up, const std::function<void(int32_t, int32_t)>& swapItems) {
    const std::vector<int32_t> selected = selectedRows(list);
    const std::vector<int32_t> moving = up ? rowsMovingUp(selected) : rowsMovingDown(selected, list.getItemCount());
    // The order of `moving` matters. For rows 2 and 3 going up, 2 swaps with 1 and then 3 with 2,
    // so the block stays together; the other way round, one item would travel twice.
    for (const int32_t row : moving) {
        const int32_t other = up ? row - 1 : row + 1;
        // The caller swaps its own data for the same two rows, which keeps it in step with the
        // list.
        swapItems(row, other);
        swapRows(list, row, other);
    }
    return !moving.empty();
}

void SequencePicker::swapRows(CListCtrl& list, int32_t first, int32_t second) {
    const std::wstring text = list.getItemText(first, 0);
    list.setItemText(first, 0, list.getItemText(second, 0));
    list.setItemText(second, 0, text);
    // Selection and focus travel with the text, so the same entries are still selected afterwards
    // and can be moved again.
    const uint32_t mask = LVIS_SELECTED | LVIS_FOCUSED;
    const uint32_t state = list.getItemState(first, mask);
    list.setItemState(first, list.getItemState(second, mask), mask);
    list.setItemState(second, state, mask);
}
