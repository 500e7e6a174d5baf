#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "basekit/UniqueID.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "zezoz2/dialogs/PickerLayout.h"
#include "zezoz2/dialogs/favorites/FavoriteEditorDialog.h"

// Adds or edits one favorite: name, description, layout, its favorite group and its 64 camera slots, filled
// from a tree of the stored sites and their cameras. It edits the caller's favorite and writes only the
// favorite-group table, when a group is made with "New ...".
class FavoriteGroupSetupDialog : public FavoriteEditorDialog, public PickerLayout {
public:
    static constexpr uint32_t kTemplateId = 236;
    static constexpr uint32_t kGroupLabel = 1716;
    static constexpr uint32_t kGroupList = 1717;
    static constexpr uint32_t kNewGroup = 1017;
    static constexpr uint32_t kSiteTree = 1021;
    static constexpr uint32_t kSlotList = 1800;
    static constexpr int32_t kSlots = 64;

    // What a tree item or a slot row stands for.
    struct SlotItem {
        static constexpr int32_t kEmpty = 0;
        static constexpr int32_t kSite = 1;
        static constexpr int32_t kCamera = 2;
        int32_t kind = kEmpty;
        UniqueID site = UniqueID::valueOf("");
        int32_t channel = -1;
    };
    // What placing a tree item's cameras came to.
    enum class Placed { kPlaced = 0, kNothing = 1, kFull = 2 };

    FavoriteGroupSetupDialog(Favorite& favorite, bool adding, platform::ui::CWnd* parent = nullptr);
    ~FavoriteGroupSetupDialog() override;

    // The record of slot row i.
    const SlotItem& slot(int32_t row) const { return _slots.at(static_cast<size_t>(row)); }
    platform::ui::CTreeCtrl& siteTree() { return _tree; }
    platform::ui::CListCtrl& slotList() { return _list; }
    // Places the item's cameras into the empty slots from the start row on.
    Placed addTreeItem(platform::ui::HTREEITEM item);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    void fillGroups();
    void fillSiteTree();
    void fillSlotList();
    void showSlot(int32_t row, const SlotItem& item, const std::wstring& site, const std::wstring& camera);
    void emptySlot(int32_t row);
    void selectRow(int32_t unselect, int32_t select);
    int32_t highestSelectedRow() const;
    void updateMoveButtons();
    void moveSlot(int32_t step);
    void onAdd();
    void onAddAll();
    void onRemove();
    void onRemoveAll();
    void onNewGroup();

    platform::ui::CComboBox _group;
    platform::ui::CTreeCtrl _tree;
    platform::ui::CListCtrl _list;
    // The group of each entry of the group box; entry 0 names none.
    std::vector<UniqueID> _groupIds;
    // The records of the tree's items, each item's data pointing at its own (they stay where they are).
    std::deque<SlotItem> _treeItems;
    // The records of the 64 rows.
    std::vector<SlotItem> _slots;
};
