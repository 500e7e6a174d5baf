/*
 * Runs a tree control as a QTreeView over a TreeModel of TreeNodes, addressed from outside by
 * HTREEITEM handles. The methods of CTreeCtrl find their TreeView with treeOf, turn the handle
 * into a node, and work on the node, the model or the view; without a widget they answer a failing
 * value. Selection, expansion and drags by the user come back from Qt's signals and events as
 * NMTREEVIEW records for the parent. ItemBatch gathers items per parent and puts them into the
 * model in runs at commit.
 */
#include "platform/ui/TreeCtrl.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>
#include <algorithm>

#include "platform/ui/ItemViewWidget.h"
#include "platform/ui/NotifyParent.h"
#include "platform/ui/TreeModel.h"

namespace platform::ui {
namespace {
// Parts of an item that notifications fill in.
constexpr uint32_t kItemMask = 0x0004 | 0x0008 | 0x0010; // TVIF_PARAM | TVIF_STATE | TVIF_HANDLE

// Wide text as UTF-16: text of the basic plane is copied unit by unit; text with characters past it or
// with stray surrogates goes through the full conversion.
QString textOf(const std::wstring& text) {
    // One UTF-16 unit is reserved per wchar_t, which holds only while no character needs two.
    // U+00E9 is copied as it is, while U+1F600 is above 0xFFFF and drops this buffer for the full
    // conversion.
    QString converted(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(converted.data());
    for (const wchar_t c : text) {
        const auto unit = static_cast<uint32_t>(c);
        if (unit > 0xFFFF || (unit >= 0xD800 && unit < 0xE000)) {
            return QString::fromStdWString(text);
        }
        *out++ = static_cast<char16_t>(c);
    }
    return converted;
}

HTREEITEM handleOf(const TreeNode* node) {
    return TreeModel::handleOf(node);
}

class TreeView : public ItemViewWidget<QTreeView> {
public:
    explicit TreeView(CWnd& owner) : ItemViewWidget<QTreeView>(owner), model(new TreeModel(this)) {
        // The model has to be set before the connections below, because setModel gives the view a
        // new selection model.
        setModel(model);
        setHeaderHidden(true);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // The style is read once, here; a later change of the style bits does not reach the view.
        setRootIsDecorated((owner.getStyle() & (TVS_LINESATROOT | TVS_HASBUTTONS)) != 0);
        // Qt then measures one row and takes its height for the rest, which spares a large tree
        // the measuring but needs rows of equal height.
        setUniformRowHeights(true);
        // A drag of the selected item is told to the parent, which runs it.
        setDragEnabled(true);
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current, const QModelIndex& previous) {
                    // The view's current index has already moved when this signal comes, so
                    // describe marks the new item as selected and the old one not. Either node may
                    // be null, when nothing was or is selected, and then gives an empty record.
                    TreeNode* now = nodeAt(current);
                    TreeNode* before = nodeAt(previous);
                    model->setCurrent(now);
                    NMTREEVIEW record{};
                    record.action = action;
                    record.itemOld = describe(before);
                    record.itemNew = describe(now);
                    tell(TVN_SELCHANGED, record);
                });
        connect(this, &QTreeView::expanded, this,
                [this](const QModelIndex& index) { tellExpansion(index, TVE_EXPAND); });
        connect(this, &QTreeView::collapsed, this,
                [this](const QModelIndex& index) { tellExpansion(index, TVE_COLLAPSE); });
    }

    static TreeNode* nodeAt(const QModelIndex& index) {
        return index.isValid() ? TreeModel::nodeOf(index) : nullptr;
    }

    TreeNode* nodeOf(HTREEITEM handle) const { return model->nodeOf(handle); }

    // The row a new item takes under `above` when placed `after` (see CTreeCtrl::insertItem).
    static int32_t rowFor(const TreeNode* above, const QString& text, HTREEITEM after) {
        // The answer is an index into the parent's children, from 0 to their number, where the
        // latter means at the end.
        const auto rows = static_cast<int32_t>(above->children.size());
        if (after == TVI_FIRST) {
            return 0;
        }
        if (after == TVI_SORT) {
            // The scan stops at the first sibling that sorts after the text, so it relies on
            // siblings in order. Equal texts are passed over: with "Apple" and "Pear" in place, a
            // new "apple" gets row 1.
            int32_t row = 0;
            while (row < rows &&
                   QString::compare(above->children[static_cast<size_t>(row)]->text, text, Qt::CaseInsensitive) <= 0) {
                ++row;
            }
            return row;
        }
        if (after != TVI_LAST && after != 0) {
            // Here the handle is the address of a node and is read at once, so it has to belong to
            // a living item. A sibling from under another parent is no anchor, and the item goes
            // to the end.
            const auto* sibling = reinterpret_cast<const TreeNode*>(after);
            if (sibling->parent == above) {
                return sibling->row + 1;
            }
        }
        return rows;
    }

    bool isSelected(const TreeNode* node) const {
        // With single selection the current item stands for the selected one.
        return node && node == nodeAt(currentIndex());
    }

    TVITEM describe(const TreeNode* node) const {
        // All fields start at zero; without a node the mask stays 0 and tells the receiver that
        // nothing is filled in.
        TVITEM described{};
        if (!node) {
            return described;
        }
        described.mask = kItemMask;
        described.hItem = handleOf(node);
        described.state =
            (isSelected(node) ? TVIS_SELECTED : 0) | (isExpanded(model->indexOf(node)) ? TVIS_EXPANDED : 0);
        described.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
        described.iImage = node->image;
        described.iSelectedImage = node->selectedImage;
        // Only whether there are children is told, not how many: three children also give 1.
        described.cChildren = node->children.empty() ? 0 : 1;
        described.lParam = static_cast<LPARAM>(node->data);
        return described;
    }

    void showDropTarget(TreeNode* node) {
        model->setDropTarget(node, palette().highlight(), palette().highlightedText());
    }

    // The model is a child object of the view, which destroys it.
    TreeModel* model;
    // Programmatic expansion is not told, as the system does not tell it.
    bool silent = false;

protected:
    void clicked(int32_t code, const QPoint&) override {
        if (CWnd* window = owner()) {
            window->notifyParent(code);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The base class changes the current item inside this call, and the currentChanged handler
        // copies action into its record. Resetting it afterwards lets a later selection by code be
        // told as TVC_UNKNOWN.
        action = TVC_BYMOUSE;
        QTreeView::mousePressEvent(event);
        action = TVC_UNKNOWN;
    }
    void keyPressEvent(QKeyEvent* event) override {
        // The same bracket as for the mouse: the arrow keys change the current item inside the
        // base call.
        action = TVC_BYKEYBOARD;
        QTreeView::keyPressEvent(event);
        action = TVC_UNKNOWN;
    }
    void startDrag(Qt::DropActions) override {
        // The base class is not called, so Qt starts no drag of its own; the parent gets the item
        // and the point and does the rest.
        const TreeNode* node = nodeAt(currentIndex());
        if (!node) {
            return;
        }
        // The pointer goes from screen to viewport and from there to the control, so ptDrag
        // includes the offset of the frame around the viewport.
        const QPoint at = viewport()->mapTo(this, viewport()->mapFromGlobal(QCursor::pos()));
        NMTREEVIEW record{};
        record.action = TVC_BYMOUSE;
        record.itemNew = describe(node);
        record.ptDrag = POINT{at.x(), at.y()};
        tell(TVN_BEGINDRAG, record);
    }

private:
    void tell(int32_t code, NMTREEVIEW& record) {
        if (CWnd* window = owner()) {
            notifyParentWith(*window, code, record);
        }
    }
    void tellExpansion(const QModelIndex& index, uint32_t code) {
        if (silent) {
            return;
        }
        // Qt signals after the change, so both notifications go out one after the other with the
        // item already open or closed. The item is described again for the second, as the parent
        // may have changed it while handling the first, for example by adding children.
        NMTREEVIEW record{};
        record.action = code;
        record.itemNew = describe(nodeAt(index));
        tell(TVN_ITEMEXPANDING, record);
        record.itemNew = describe(nodeAt(index));
        tell(TVN_ITEMEXPANDED, record);
    }

    uint32_t action = TVC_UNKNOWN;
};

TreeView* treeOf(QWidget* widget) {
    return dynamic_cast<TreeView*>(widget);
}

int countBelow(const TreeNode& node) {
    // Direct children are counted first, then what lies below each of them: two children, one of
    // them with three of its own, give 2 + 3 = 5. The node itself is not counted.
    int count = static_cast<int>(node.children.size());
    for (const TreeNode* child : node.children) {
        if (!child->children.empty()) {
            count += countBelow(*child);
        }
    }
    return count;
}

// Runs a change of the expansion without telling the parent.
template <class Change> void silently(TreeView& tree, Change change) {
    // Qt emits expanded and collapsed inside the call that changes the view, so the flag need only
    // stand while change runs.
    tree.silent = true;
    change();
    tree.silent = false;
}
} // namespace

QWidget* CTreeCtrl::makeWidget(CWnd& owner) {
    return new TreeView(owner);
}

bool CTreeCtrl::create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, L"", style, rect, parent, id);
}

// Without a data value the item starts with 0.
HTREEITEM CTreeCtrl::insertItem(const std::wstring& text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
    return insertItem(text, image, selectedImage, 0, parent, after);
}

HTREEITEM CTreeCtrl::insertItem(const std::wstring& text, int image, int selectedImage, uintptr_t data,
                                HTREEITEM parent, HTREEITEM after) {
    TreeView* tree = treeOf(widget());
    // A null parent means the top level, the same as TVI_ROOT.
    TreeNode* above = tree ? tree->nodeOf(parent ? parent : TVI_ROOT) : nullptr;
    if (!above) {
        return 0;
    }
    // The node is made before its row is sought, as rowFor compares the converted text. Check
    // boxes follow the style at this moment.
    TreeNode* node =
        tree->model->make(textOf(text), image, selectedImage, data, (getStyle() & TVS_CHECKBOXES) != 0);
    tree->model->insert(above, TreeView::rowFor(above, node->text, after), {node});
    return handleOf(node);
}

HTREEITEM CTreeCtrl::ItemBatch::insertItem(const std::wstring& text, int image, int selectedImage, uintptr_t data,
                                           HTREEITEM parent, HTREEITEM after) {
    TreeView* tree = treeOf(_tree.widget());
    TreeNode* above = tree ? tree->nodeOf(parent ? parent : TVI_ROOT) : nullptr;
    if (!above) {
        return 0;
    }
    // The node exists from here on but joins the tree only at commit. Its handle can already serve
    // as the parent of further items in the same batch.
    TreeNode* node = tree->model->make(textOf(text), image, selectedImage, data,
                                       (_tree.getStyle() & TVS_CHECKBOXES) != 0);
    // Of the placements only TVI_SORT is kept apart; any other value puts the item at the end of
    // its parent's list.
    add(handleOf(node), handleOf(above), after == TVI_SORT);
    return handleOf(node);
}

void CTreeCtrl::ItemBatch::putItem(HTREEITEM item, HTREEITEM parent) {
    TreeView* tree = treeOf(_tree.widget());
    TreeNode* above = tree ? tree->nodeOf(parent ? parent : TVI_ROOT) : nullptr;
    // The item joins the batch only if the model gives it back from its taken ones. It is placed
    // at the end, not sorted.
    if (above && tree->model->untake(tree->nodeOf(item))) {
        add(item, handleOf(above), false);
    }
}

void CTreeCtrl::ItemBatch::add(HTREEITEM item, HTREEITEM parent, bool sorted) {
    // Sorted and unsorted items of one parent are kept in separate lists, each with its own map
    // from parent to slot in _pending.
    std::unordered_map<HTREEITEM, size_t>& pendingOf = _pendingOf[sorted ? 1 : 0];
    size_t slot = _pending.size();
    // Items mostly come parent by parent, so the last list is tried before the map. Items for A,
    // A, B, A end in two lists: three under A and one under B.
    if (!_pending.empty() && _pending.back().parent == parent && _pending.back().sorted == sorted) {
        slot = _pending.size() - 1;
    } else if (const auto found = pendingOf.find(parent); found != pendingOf.end()) {
        slot = found->second;
    } else {
        // Lists stand in the order of their first use. A node made by the batch exists before it
        // can be a parent, so the list of its children comes after the list that holds the node
        // itself; commit relies on this when it walks backwards.
        pendingOf.emplace(parent, slot);
        _pending.push_back(Pending{parent, sorted, {}});
    }
    _pending[slot].items.push_back(item);
}

// Empties the batch into the tree. With R added at the top and C under R, C goes under R first,
// and then R enters the tree with its child already there.
void CTreeCtrl::ItemBatch::commit() {
    // Without its widget the tree's nodes are gone with it.
    if (TreeView* tree = treeOf(_tree.widget())) {
        // The deepest lists first: an item the batch made has all its children when it goes in.
        for (auto pending = _pending.rbegin(); pending != _pending.rend(); ++pending) {
            std::vector<TreeNode*> nodes;
            nodes.reserve(pending->items.size());
            for (HTREEITEM handle : pending->items) {
                nodes.push_back(tree->nodeOf(handle));
            }
            TreeNode* above = tree->nodeOf(pending->parent);
            if (!pending->sorted) {
                // The row is read only now, since another list of the same parent may have been
                // put in just before.
                tree->model->insert(above, static_cast<int32_t>(above->children.size()), nodes);
                continue;
            }
            // Each item before the first sibling that sorts after it, as one-by-one sorted inserts place
            // them: the new items in their order, each run that lands between the same two siblings at once.
            std::stable_sort(nodes.begin(), nodes.end(), [](const TreeNode* a, const TreeNode* b) {
                // A stable sort keeps items of equal text in the order they were added.
                return QString::compare(a->text, b->text, Qt::CaseInsensitive) < 0;
            });
            // A copy, because each insert changes above->children. place and runPlace count in
            // this old list, and inserted turns them into current rows. With siblings b, d and new
            // items a, c, e: a goes to row 0, c to 1 + 1 = 2 and e to 2 + 2 = 4, which gives a, b,
            // c, d, e.
            const std::vector<TreeNode*> siblings = above->children;
            size_t place = 0;
            int32_t inserted = 0;
            std::vector<TreeNode*> run;
            size_t runPlace = 0;
            const auto flush = [&] {
                // An empty run is passed over, which happens when the first new item does not
                // belong at the front.
                if (!run.empty()) {
                    tree->model->insert(above, static_cast<int32_t>(runPlace) + inserted, run);
                    inserted += static_cast<int32_t>(run.size());
                    run.clear();
                }
            };
            for (TreeNode* node : nodes) {
                // place only moves forward, as the new items are sorted too; the siblings are
                // walked once for the whole list. Equal siblings are passed, so new items come
                // after them, as in rowFor.
                while (place < siblings.size() &&
                       QString::compare(siblings[place]->text, node->text, Qt::CaseInsensitive) <= 0) {
                    ++place;
                }
                if (place != runPlace) {
                    // The gathered run belongs to the old place and has to go in before the place
                    // is changed.
                    flush();
                    runPlace = place;
                }
                run.push_back(node);
            }
            // The last run has no following item to push it out.
            flush();
        }
    }
    // The maps hold slots of _pending, so the three are cleared together; a slot left behind would
    // point past the end when the batch is used again.
    _pending.clear();
    _pendingOf[0].clear();
    _pendingOf[1].clear();
}

HTREEITEM CTreeCtrl::insertItem(const std::wstring& text, HTREEITEM parent, HTREEITEM after) {
    return insertItem(text, 0, 0, parent, after);
}

bool CTreeCtrl::deleteItem(HTREEITEM item) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item) {
        return false;
    }
    if (item == TVI_ROOT) {
        // The root stands for the whole tree and is not a node that can be removed.
        return deleteAllItems();
    }
    tree->model->remove(tree->nodeOf(item));
    return true;
}

bool CTreeCtrl::takeItem(HTREEITEM item) {
    TreeView* tree = treeOf(widget());
    // An item that is not in the tree, such as one taken before, is refused.
    if (!tree || !item || item == TVI_ROOT || !tree->model->inTree(tree->nodeOf(item))) {
        return false;
    }
    tree->model->take(tree->nodeOf(item));
    return true;
}

void CTreeCtrl::destroyTakenItem(HTREEITEM item) {
    // Meant for items out of takeItem that are not put back; null and the root are passed over.
    if (TreeView* tree = treeOf(widget()); tree && item && item != TVI_ROOT) {
        tree->model->destroyTaken(tree->nodeOf(item));
    }
}

bool CTreeCtrl::deleteAllItems() {
    TreeView* tree = treeOf(widget());
    if (!tree) {
        return false;
    }
    // The selection goes first, told as the removal of the selected item tells it.
    if (tree->currentIndex().isValid()) {
        // The change of the current item sends TVN_SELCHANGED with the old item described and an
        // empty new one. This needs the old node alive, so it comes before clear.
        tree->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
    tree->model->clear();
    return true;
}

int CTreeCtrl::getCount() const {
    TreeView* tree = treeOf(widget());
    // The tree is walked anew on each call, so a loop should not ask for the count on every turn.
    return tree ? countBelow(*tree->model->root()) : 0;
}

HTREEITEM CTreeCtrl::getRootItem() const {
    TreeView* tree = treeOf(widget());
    // The model's own root is hidden; the first item of the top level is answered.
    return tree && !tree->model->root()->children.empty() ? handleOf(tree->model->root()->children.front()) : 0;
}

HTREEITEM CTreeCtrl::getChildItem(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    // TVI_ROOT is let through here, unlike in the sibling methods, and answers the first item of
    // the top level.
    const TreeNode* above = tree && item ? tree->nodeOf(item) : nullptr;
    return above && !above->children.empty() ? handleOf(above->children.front()) : 0;
}

HTREEITEM CTreeCtrl::getNextSiblingItem(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return 0;
    }
    const TreeNode* self = tree->nodeOf(item);
    const TreeNode* above = self->parent;
    // The node knows its row, so no search is needed. With three siblings, row 1 leads to index 2,
    // and row 2 leads to 3, which is past the end and answers 0.
    const auto next = static_cast<size_t>(self->row) + 1;
    return above && next < above->children.size() ? handleOf(above->children[next]) : 0;
}

HTREEITEM CTreeCtrl::getPrevSiblingItem(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return 0;
    }
    const TreeNode* self = tree->nodeOf(item);
    // A node without a parent, such as one still waiting in a batch, has no siblings either.
    return self->parent && self->row > 0 ? handleOf(self->parent->children[static_cast<size_t>(self->row) - 1]) : 0;
}

HTREEITEM CTreeCtrl::getParentItem(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return 0;
    }
    const TreeNode* above = tree->nodeOf(item)->parent;
    // A top-level item answers 0, not the handle of the hidden root.
    return above && above != tree->model->root() ? handleOf(above) : 0;
}

bool CTreeCtrl::itemHasChildren(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    return tree && item && !tree->nodeOf(item)->children.empty();
}

HTREEITEM CTreeCtrl::getSelectedItem() const {
    TreeView* tree = treeOf(widget());
    return tree ? handleOf(TreeView::nodeAt(tree->currentIndex())) : 0;
}

bool CTreeCtrl::selectItem(HTREEITEM item) {
    TreeView* tree = treeOf(widget());
    if (!tree) {
        return false;
    }
    if (!item) {
        // A null item clears the selection. If there was one, the parent is told with an empty new
        // item.
        tree->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return true;
    }
    // The parent hears of this through the same currentChanged handler as for a click, and only if
    // the item was not current already.
    tree->selectionModel()->setCurrentIndex(tree->model->indexOf(tree->nodeOf(item)),
                                            QItemSelectionModel::ClearAndSelect);
    return true;
}

bool CTreeCtrl::selectDropTarget(HTREEITEM item) {
    TreeView* tree = treeOf(widget());
    if (!tree || item == TVI_ROOT) {
        return false;
    }
    // The mark is separate from the selection; a null item takes it away.
    tree->showDropTarget(item ? tree->nodeOf(item) : nullptr);
    return true;
}

HTREEITEM CTreeCtrl::getDropHilightItem() const {
    TreeView* tree = treeOf(widget());
    return tree ? handleOf(tree->model->dropTarget()) : 0;
}

bool CTreeCtrl::expand(HTREEITEM item, uint32_t code) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    const QModelIndex index = tree->model->indexOf(tree->nodeOf(item));
    // TVE_TOGGLE turns the present state round; of the other codes TVE_EXPAND opens and the rest
    // close.
    const bool open = code == TVE_TOGGLE ? !tree->isExpanded(index) : code == TVE_EXPAND;
    silently(*tree, [&] { tree->setExpanded(index, open); });
    return true;
}

uint32_t CTreeCtrl::getItemState(HTREEITEM item, uint32_t mask) const {
    TreeView* tree = treeOf(widget());
    // The state comes from describe, so only TVIS_SELECTED and TVIS_EXPANDED can be set in the
    // answer, whatever else the mask asks for.
    return tree && item && item != TVI_ROOT ? tree->describe(tree->nodeOf(item)).state & mask : 0;
}

bool CTreeCtrl::ensureVisible(HTREEITEM item) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    const QModelIndex index = tree->model->indexOf(tree->nodeOf(item));
    silently(*tree, [&] {
        // The parents are opened from the nearest up to the top level; the item itself stays as it
        // is. Qt's scrollTo would open closed parents too, but then outside silently, and the
        // parent window would be told.
        for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
            tree->setExpanded(above, true);
        }
    });
    tree->scrollTo(index);
    return true;
}

std::wstring CTreeCtrl::getItemText(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    return tree && item && item != TVI_ROOT ? tree->nodeOf(item)->text.toStdWString() : std::wstring();
}

bool CTreeCtrl::setItemText(HTREEITEM item, const std::wstring& text) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    TreeNode* node = tree->nodeOf(item);
    node->text = textOf(text);
    // The node is written directly, so the model has to be told or the view would go on showing
    // the old text.
    tree->model->changed(node);
    return true;
}

uintptr_t CTreeCtrl::getItemData(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    return tree && item && item != TVI_ROOT ? tree->nodeOf(item)->data : 0;
}

bool CTreeCtrl::setItemData(HTREEITEM item, uintptr_t data) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    // The data is not shown, so the model need not be told.
    tree->nodeOf(item)->data = data;
    return true;
}

bool CTreeCtrl::getItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    image = tree->nodeOf(item)->image;
    selectedImage = tree->nodeOf(item)->selectedImage;
    return true;
}

bool CTreeCtrl::setItemImage(HTREEITEM item, int image, int selectedImage) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    TreeNode* node = tree->nodeOf(item);
    node->image = image;
    node->selectedImage = selectedImage;
    // One call after both images are set, so the row is not refreshed with only one of them new.
    tree->model->changed(node);
    return true;
}

bool CTreeCtrl::getCheck(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    return tree && item && item != TVI_ROOT && tree->nodeOf(item)->check == Qt::Checked;
}

bool CTreeCtrl::setCheck(HTREEITEM item, bool check) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    TreeNode* node = tree->nodeOf(item);
    // The node keeps Qt's check state in a small integer; getCheck compares it with Qt::Checked.
    node->check = static_cast<int8_t>(check ? Qt::Checked : Qt::Unchecked);
    tree->model->changed(node);
    return true;
}

const gfx::ImageList* CTreeCtrl::setImageList(const gfx::ImageList* images, int kind) {
    TreeView* tree = treeOf(widget());
    // Only the normal list is supported; another kind changes nothing and answers null, the same
    // as when there was no list before.
    if (!tree || kind != TVSIL_NORMAL) {
        return nullptr;
    }
    const gfx::ImageList* previous = tree->model->images();
    if (images) {
        // The icon size follows the list. Taking the list away with null leaves the last size in
        // place.
        tree->setIconSize(QSize(images->getImageSize().cx, images->getImageSize().cy));
    }
    tree->model->setImages(images);
    return previous;
}

HTREEITEM CTreeCtrl::hitTest(CPoint point) const {
    TreeView* tree = treeOf(widget());
    if (!tree) {
        return 0;
    }
    // The point counts from the control's corner, while indexAt counts from the viewport's. A
    // point on no row gives an invalid index, which nodeAt turns into null.
    const QPoint at = tree->viewport()->mapFrom(tree, QPoint(point.x, point.y));
    return handleOf(TreeView::nodeAt(tree->indexAt(at)));
}

CRect CTreeCtrl::getItemRect(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return CRect();
    }
    const QRect row = tree->visualRect(tree->model->indexOf(tree->nodeOf(item)));
    // Qt answers an empty rectangle for an item under a closed parent, and the caller gets an
    // empty one too.
    if (row.isEmpty()) {
        return CRect();
    }
    // The opposite way to hitTest: from the viewport back to the control's coordinates, so a
    // corner answered here can be passed to hitTest.
    const QPoint origin = tree->viewport()->mapTo(tree, row.topLeft());
    return CRect(CPoint(origin.x(), origin.y()), CSize(row.width(), row.height()));
}

} // namespace platform::ui
