#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/ImageList.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Wnd.h"

class QWidget;

namespace platform::ui {

// Places of a new item and the image-list kind of tree views, with their Windows values.
inline const HTREEITEM TVI_ROOT = static_cast<HTREEITEM>(-0x10000);
inline const HTREEITEM TVI_FIRST = static_cast<HTREEITEM>(-0x0FFFF);
inline const HTREEITEM TVI_LAST = static_cast<HTREEITEM>(-0x0FFFE);
inline const HTREEITEM TVI_SORT = static_cast<HTREEITEM>(-0x0FFFD);
constexpr int TVSIL_NORMAL = 0;

// The system tree view. Items are named by handles (0 names none). The parent is told with WM_NOTIFY:
// TVN_SELCHANGED (NMTREEVIEW with the old and the new item) whenever the selected item changes,
// TVN_ITEMEXPANDING and TVN_ITEMEXPANDED (NMTREEVIEW with TVE_EXPAND or TVE_COLLAPSE) when an item opens
// or closes, TVN_BEGINDRAG (NMTREEVIEW with the selected item and the drag point) when the mouse drags the
// selected item, and NM_CLICK, NM_DBLCLK and NM_RCLICK (NMHDR) for clicks. The selected item shows its
// selected image.
class CTreeCtrl : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"SysTreeView32";
    static QWidget* makeWidget(CWnd& owner);

    bool create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);

    // Under `parent` (TVI_ROOT for a top-level item), after `after` (TVI_FIRST, TVI_LAST, a sibling, or
    // TVI_SORT: before the first sibling whose text sorts after it, ignoring case).
    // Answers the new item, or 0.
    HTREEITEM insertItem(const std::wstring& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM insertItem(const std::wstring& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    // With the item's data given at once.
    HTREEITEM insertItem(const std::wstring& text, int image, int selectedImage, uintptr_t data, HTREEITEM parent,
                         HTREEITEM after);
    // Items put in the tree together: the view hears of the new items under one parent once, when the batch
    // ends, instead of once an item. Each item goes last under its parent (TVI_LAST) or at its sorted place
    // among the parent's children (TVI_SORT), as insertItem places it; the parent is an item of the tree
    // or one the batch made. Until the batch ends its items are not in the tree: they have no parent and
    // no children, and the tree's walks do not meet them.
    class ItemBatch {
    public:
        explicit ItemBatch(CTreeCtrl& tree) : _tree(tree) {}
        ItemBatch(const ItemBatch&) = delete;
        ItemBatch& operator=(const ItemBatch&) = delete;
        ~ItemBatch() { commit(); }

        // Answers the new item, or 0.
        HTREEITEM insertItem(const std::wstring& text, int image, int selectedImage, uintptr_t data,
                             HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
        // Puts back, last under the parent, an item taken out of the tree (takeItem).
        void putItem(HTREEITEM item, HTREEITEM parent = TVI_ROOT);
        // Puts the items made so far in the tree.
        void commit();

    private:
        void add(HTREEITEM item, HTREEITEM parent, bool sorted);

        struct Pending {
            HTREEITEM parent;
            bool sorted;
            std::vector<HTREEITEM> items;
        };
        CTreeCtrl& _tree;
        // In the order their parents came: a parent the batch made comes after the list that holds it.
        std::vector<Pending> _pending;
        std::unordered_map<HTREEITEM, size_t> _pendingOf[2];
    };

    // The item and everything below it; TVI_ROOT deletes all.
    bool deleteItem(HTREEITEM item);
    // Takes the item, with everything below it, out of the tree and keeps it: the tree's walks no longer
    // meet it until a batch puts it back; it keeps its text, images and data, and its children. Items
    // still taken go with the tree.
    bool takeItem(HTREEITEM item);
    // Deletes an item taken out of the tree, with everything below it.
    void destroyTakenItem(HTREEITEM item);
    bool deleteAllItems();
    int getCount() const;

    HTREEITEM getRootItem() const;
    HTREEITEM getChildItem(HTREEITEM item) const;
    HTREEITEM getNextSiblingItem(HTREEITEM item) const;
    HTREEITEM getPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM getParentItem(HTREEITEM item) const;
    bool itemHasChildren(HTREEITEM item) const;

    HTREEITEM getSelectedItem() const;
    bool selectItem(HTREEITEM item);
    // The item shown as the target of a drag (0 for none).
    bool selectDropTarget(HTREEITEM item);
    HTREEITEM getDropHilightItem() const;
    // TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE.
    bool expand(HTREEITEM item, uint32_t code);
    // TVIS_SELECTED and TVIS_EXPANDED.
    uint32_t getItemState(HTREEITEM item, uint32_t mask) const;
    bool ensureVisible(HTREEITEM item);

    std::wstring getItemText(HTREEITEM item) const;
    bool setItemText(HTREEITEM item, const std::wstring& text);
    uintptr_t getItemData(HTREEITEM item) const;
    bool setItemData(HTREEITEM item, uintptr_t data);
    bool getItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    bool setItemImage(HTREEITEM item, int image, int selectedImage);
    // Check boxes (TVS_CHECKBOXES).
    bool getCheck(HTREEITEM item) const;
    bool setCheck(HTREEITEM item, bool check = true);

    const gfx::ImageList* setImageList(const gfx::ImageList* images, int kind = TVSIL_NORMAL);
    // The item under a point of the client area, or 0.
    HTREEITEM hitTest(CPoint point) const;
    // The item's row in client coordinates; empty when the item is not shown.
    CRect getItemRect(HTREEITEM item) const;
};

} // namespace platform::ui
