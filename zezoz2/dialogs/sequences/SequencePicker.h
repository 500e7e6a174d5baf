#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basekit/UniqueID.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"

// What the sequence editor and the sequence page share: the tree of all sites and all favorites the
// entries are picked from, the target names, the list's column and the walk that moves selected rows.
class SequencePicker {
public:
    // What a tree item adds: the target's type (0 site, 1 favorite), its id and its shown text.
    struct Target {
        int32_t type;
        UniqueID id;
        std::wstring text;
    };

    // Fills the empty tree with the two roots, the sites' root first, each holding its targets by name.
    void fillTree(platform::ui::CTreeCtrl& tree);
    // What adding the item adds: for a root with children its targets in tree order that the sequence does
    // not hold yet (`held`), so that a branch added again adds nothing twice; for another item itself, held
    // or not (a sequence may show one target several times); for a childless root nothing.
    std::vector<Target> targetsOf(const platform::ui::CTreeCtrl& tree, platform::ui::HTREEITEM item,
                                  const std::function<bool(int32_t type, const UniqueID& id)>& held) const;
    void clear(platform::ui::CTreeCtrl& tree);

    // The target's name; the no-site text for a target that is gone; nothing for a type of neither kind.
    static std::optional<std::wstring> targetName(int32_t type, const UniqueID& id);
    // The list's one column, headed by nothing, and its look.
    static void setupList(platform::ui::CListCtrl& list);
    // The last column takes the header's width less the other columns' and, beyond the row count given,
    // the scroll bar's.
    static void fitLastColumn(platform::ui::CListCtrl& list, int32_t rowsWithoutBar);
    // The selected rows in ascending order.
    static std::vector<int32_t> selectedRows(const platform::ui::CListCtrl& list);
    // The rows that move one place up (down) for the selected rows, in the order they move: a selected
    // block at the top (bottom) stays, every other selected row or block moves by one.
    static std::vector<int32_t> rowsMovingUp(const std::vector<int32_t>& ascending);
    static std::vector<int32_t> rowsMovingDown(const std::vector<int32_t>& ascending, int32_t rowCount);
    // Moves the selected rows one place up or down by the walk above, each row's text and state with the
    // item it stands for (swapItems exchanges the items of two rows); false when nothing moved.
    static bool moveSelected(platform::ui::CListCtrl& list, bool up,
                             const std::function<void(int32_t, int32_t)>& swapItems);

private:
    static void swapRows(platform::ui::CListCtrl& list, int32_t first, int32_t second);

    // The id of every tree item below the roots; the items' data point at them.
    std::vector<std::unique_ptr<UniqueID>> _ids;
};
