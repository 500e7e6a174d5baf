#include "platform/ui/TreeCtrl.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <unordered_set>

#include "platform/ui/ItemViewWidget.h"
#include "platform/ui/NotifyParent.h"

namespace platform::ui {
namespace {
// Parts of an item that notifications fill in.
constexpr uint32_t kItemMask = 0x0004 | 0x0008 | 0x0010; // TVIF_PARAM | TVIF_STATE | TVIF_HANDLE

// Wide text as UTF-16: text of the basic plane is copied unit by unit; text with characters past it or
// with stray surrogates goes through the full conversion.
QString textOf(const std::wstring& text) {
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

HTREEITEM handleOf(QStandardItem* item) {
    return reinterpret_cast<HTREEITEM>(item);
}

// A tree item: its text and shown image in the model's item, its data and images beside them.
class TreeItem : public QStandardItem {
public:
    // An item without an image keeps no icon.
    TreeItem(const QIcon& icon, const QString& text, uintptr_t data, int image, int selectedImage)
        : QStandardItem(text), data(data), image(image), selectedImage(selectedImage) {
        if (!icon.isNull()) {
            setIcon(icon);
        }
    }

    uintptr_t data;
    int image;
    int selectedImage;
};

// Every item of a tree's model is a TreeItem (the invisible root aside, which has no handle).
TreeItem* treeItem(QStandardItem* item) {
    return static_cast<TreeItem*>(item);
}

// Items are never edited in place.
class TreeModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QStandardItemModel::flags(index) & ~Qt::ItemIsEditable;
    }
};

class TreeView : public ItemViewWidget<QTreeView> {
public:
    ~TreeView() override { qDeleteAll(taken); }

    explicit TreeView(CWnd& owner) : ItemViewWidget<QTreeView>(owner), model(new TreeModel(this)) {
        setModel(model);
        setHeaderHidden(true);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setRootIsDecorated((owner.getStyle() & (TVS_LINESATROOT | TVS_HASBUTTONS)) != 0);
        setUniformRowHeights(true);
        // A drag of the selected item is told to the parent, which runs it.
        setDragEnabled(true);
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current, const QModelIndex& previous) {
                    QStandardItem* now = model->itemFromIndex(current);
                    QStandardItem* before = model->itemFromIndex(previous);
                    showImage(before, false);
                    showImage(now, true);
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

    QStandardItem* itemOf(HTREEITEM handle) const {
        if (handle == TVI_ROOT) {
            return model->invisibleRootItem();
        }
        return reinterpret_cast<QStandardItem*>(handle);
    }

    void showImage(QStandardItem* item, bool selected) {
        if (item) {
            item->setIcon(iconOf(selected ? treeItem(item)->selectedImage : treeItem(item)->image));
        }
    }

    // The image list's image as an icon, made once per image (the list only grows).
    QIcon iconOf(int index) {
        if (!images || index < 0 || index >= images->getImageCount()) {
            return QIcon();
        }
        if (icons.size() < static_cast<size_t>(images->getImageCount())) {
            icons.resize(static_cast<size_t>(images->getImageCount()));
        }
        QIcon& icon = icons[static_cast<size_t>(index)];
        if (icon.isNull()) {
            icon = QIcon(QPixmap::fromImage(images->getImage(index)));
        }
        return icon;
    }

    QStandardItem* makeItem(const std::wstring& text, int image, int selectedImage, uintptr_t data, bool checkable) {
        auto* item = new TreeItem(iconOf(image), textOf(text), data, image, selectedImage);
        if (checkable) {
            item->setCheckable(true);
            item->setCheckState(Qt::Unchecked);
        }
        return item;
    }

    // The row a new item takes under `above` when placed `after` (see CTreeCtrl::insertItem).
    int rowFor(QStandardItem* above, const QString& text, HTREEITEM after) const {
        if (after == TVI_FIRST) {
            return 0;
        }
        if (after == TVI_SORT) {
            int row = 0;
            while (row < above->rowCount() && QString::compare(above->child(row)->text(), text, Qt::CaseInsensitive) <= 0) {
                ++row;
            }
            return row;
        }
        if (after != TVI_LAST && after != 0) {
            QStandardItem* sibling = itemOf(after);
            if (sibling->parent() == (above == model->invisibleRootItem() ? nullptr : above)) {
                return sibling->row() + 1;
            }
        }
        return above->rowCount();
    }

    bool isSelected(QStandardItem* item) const {
        return item && model->indexFromItem(item) == currentIndex();
    }

    TVITEM describe(QStandardItem* item) const {
        TVITEM described{};
        if (!item) {
            return described;
        }
        const QModelIndex index = model->indexFromItem(item);
        described.mask = kItemMask;
        described.hItem = handleOf(item);
        described.state = (isSelected(item) ? TVIS_SELECTED : 0) | (isExpanded(index) ? TVIS_EXPANDED : 0);
        described.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
        described.iImage = treeItem(item)->image;
        described.iSelectedImage = treeItem(item)->selectedImage;
        described.cChildren = item->hasChildren() ? 1 : 0;
        described.lParam = static_cast<LPARAM>(treeItem(item)->data);
        return described;
    }

    void showDropTarget(QStandardItem* item) {
        if (QStandardItem* previous = model->itemFromIndex(dropTarget)) {
            previous->setData(QVariant(), Qt::BackgroundRole);
            previous->setData(QVariant(), Qt::ForegroundRole);
        }
        dropTarget = item ? QPersistentModelIndex(model->indexFromItem(item)) : QPersistentModelIndex();
        if (item) {
            item->setData(palette().highlight(), Qt::BackgroundRole);
            item->setData(palette().highlightedText(), Qt::ForegroundRole);
        }
    }

    QStandardItemModel* model;
    const gfx::ImageList* images = nullptr;
    std::vector<QIcon> icons;
    QPersistentModelIndex dropTarget;
    // Items taken out of the model, owned here until they go back or are deleted.
    std::unordered_set<QStandardItem*> taken;
    // Programmatic expansion is not told, as the system does not tell it.
    bool silent = false;

protected:
    void clicked(int32_t code, const QPoint&) override {
        if (CWnd* window = owner()) {
            window->notifyParent(code);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        action = TVC_BYMOUSE;
        QTreeView::mousePressEvent(event);
        action = TVC_UNKNOWN;
    }
    void keyPressEvent(QKeyEvent* event) override {
        action = TVC_BYKEYBOARD;
        QTreeView::keyPressEvent(event);
        action = TVC_UNKNOWN;
    }
    void startDrag(Qt::DropActions) override {
        QStandardItem* item = model->itemFromIndex(currentIndex());
        if (!item) {
            return;
        }
        const QPoint at = viewport()->mapTo(this, viewport()->mapFromGlobal(QCursor::pos()));
        NMTREEVIEW record{};
        record.action = TVC_BYMOUSE;
        record.itemNew = describe(item);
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
        NMTREEVIEW record{};
        record.action = code;
        record.itemNew = describe(model->itemFromIndex(index));
        tell(TVN_ITEMEXPANDING, record);
        record.itemNew = describe(model->itemFromIndex(index));
        tell(TVN_ITEMEXPANDED, record);
    }

    uint32_t action = TVC_UNKNOWN;
};

TreeView* treeOf(QWidget* widget) {
    return dynamic_cast<TreeView*>(widget);
}

int countBelow(const QStandardItem* item) {
    const int rows = item->rowCount();
    int count = rows;
    for (int row = 0; row < rows; ++row) {
        if (const QStandardItem* child = item->child(row); child->hasChildren()) {
            count += countBelow(child);
        }
    }
    return count;
}

// Runs a change of the expansion without telling the parent.
template <class Change> void silently(TreeView& tree, Change change) {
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

HTREEITEM CTreeCtrl::insertItem(const std::wstring& text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
    return insertItem(text, image, selectedImage, 0, parent, after);
}

HTREEITEM CTreeCtrl::insertItem(const std::wstring& text, int image, int selectedImage, uintptr_t data,
                                HTREEITEM parent, HTREEITEM after) {
    TreeView* tree = treeOf(widget());
    QStandardItem* above = tree ? tree->itemOf(parent ? parent : TVI_ROOT) : nullptr;
    if (!above) {
        return 0;
    }
    QStandardItem* item = tree->makeItem(text, image, selectedImage, data, (getStyle() & TVS_CHECKBOXES) != 0);
    above->insertRow(tree->rowFor(above, item->text(), after), item);
    return handleOf(item);
}

HTREEITEM CTreeCtrl::ItemBatch::insertItem(const std::wstring& text, int image, int selectedImage, uintptr_t data,
                                           HTREEITEM parent, HTREEITEM after) {
    TreeView* tree = treeOf(_tree.widget());
    QStandardItem* above = tree ? tree->itemOf(parent ? parent : TVI_ROOT) : nullptr;
    if (!above) {
        return 0;
    }
    QStandardItem* item =
        tree->makeItem(text, image, selectedImage, data, (_tree.getStyle() & TVS_CHECKBOXES) != 0);
    add(handleOf(item), handleOf(above), after == TVI_SORT);
    return handleOf(item);
}

void CTreeCtrl::ItemBatch::putItem(HTREEITEM item, HTREEITEM parent) {
    TreeView* tree = treeOf(_tree.widget());
    QStandardItem* above = tree ? tree->itemOf(parent ? parent : TVI_ROOT) : nullptr;
    if (above && tree->taken.erase(tree->itemOf(item)) != 0) {
        add(item, handleOf(above), false);
    }
}

void CTreeCtrl::ItemBatch::add(HTREEITEM item, HTREEITEM parent, bool sorted) {
    std::unordered_map<HTREEITEM, size_t>& pendingOf = _pendingOf[sorted ? 1 : 0];
    size_t slot = _pending.size();
    if (!_pending.empty() && _pending.back().parent == parent && _pending.back().sorted == sorted) {
        slot = _pending.size() - 1;
    } else if (const auto found = pendingOf.find(parent); found != pendingOf.end()) {
        slot = found->second;
    } else {
        pendingOf.emplace(parent, slot);
        _pending.push_back(Pending{parent, sorted, {}});
    }
    _pending[slot].items.push_back(item);
}

void CTreeCtrl::ItemBatch::commit() {
    TreeView* tree = treeOf(_tree.widget());
    // The deepest lists first: an item the batch made has all its children when it goes in.
    for (auto pending = _pending.rbegin(); pending != _pending.rend(); ++pending) {
        QList<QStandardItem*> items;
        items.reserve(static_cast<qsizetype>(pending->items.size()));
        for (HTREEITEM handle : pending->items) {
            items.append(reinterpret_cast<QStandardItem*>(handle));
        }
        if (!tree) {
            qDeleteAll(items);
            continue;
        }
        QStandardItem* above = tree->itemOf(pending->parent);
        if (!pending->sorted) {
            above->appendRows(items);
            continue;
        }
        // Each item before the first sibling that sorts after it, as one-by-one sorted inserts place them:
        // the new items in their order, each run that lands between the same two siblings in one call.
        std::stable_sort(items.begin(), items.end(), [](const QStandardItem* a, const QStandardItem* b) {
            return QString::compare(a->text(), b->text(), Qt::CaseInsensitive) < 0;
        });
        std::vector<QString> siblings;
        siblings.reserve(static_cast<size_t>(above->rowCount()));
        for (int row = 0; row < above->rowCount(); ++row) {
            siblings.push_back(above->child(row)->text());
        }
        size_t place = 0;
        int inserted = 0;
        QList<QStandardItem*> run;
        size_t runPlace = 0;
        const auto flush = [&] {
            if (!run.isEmpty()) {
                above->insertRows(static_cast<int>(runPlace) + inserted, run);
                inserted += static_cast<int>(run.size());
                run.clear();
            }
        };
        for (QStandardItem* item : items) {
            while (place < siblings.size() && QString::compare(siblings[place], item->text(), Qt::CaseInsensitive) <= 0) {
                ++place;
            }
            if (place != runPlace) {
                flush();
                runPlace = place;
            }
            run.append(item);
        }
        flush();
    }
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
        return deleteAllItems();
    }
    QStandardItem* target = tree->itemOf(item);
    QStandardItem* above = target->parent() ? target->parent() : tree->model->invisibleRootItem();
    above->removeRow(target->row());
    return true;
}

bool CTreeCtrl::takeItem(HTREEITEM item) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT || tree->taken.count(tree->itemOf(item)) != 0) {
        return false;
    }
    QStandardItem* target = tree->itemOf(item);
    QStandardItem* above = target->parent() ? target->parent() : tree->model->invisibleRootItem();
    above->takeRow(target->row());
    tree->taken.insert(target);
    return true;
}

void CTreeCtrl::destroyTakenItem(HTREEITEM item) {
    TreeView* tree = treeOf(widget());
    if (tree && tree->taken.erase(tree->itemOf(item)) != 0) {
        delete tree->itemOf(item);
    }
}

bool CTreeCtrl::deleteAllItems() {
    TreeView* tree = treeOf(widget());
    if (!tree) {
        return false;
    }
    tree->model->removeRows(0, tree->model->rowCount());
    return true;
}

int CTreeCtrl::getCount() const {
    TreeView* tree = treeOf(widget());
    return tree ? countBelow(tree->model->invisibleRootItem()) : 0;
}

HTREEITEM CTreeCtrl::getRootItem() const {
    TreeView* tree = treeOf(widget());
    return tree ? handleOf(tree->model->item(0)) : 0;
}

HTREEITEM CTreeCtrl::getChildItem(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    QStandardItem* above = tree && item ? tree->itemOf(item) : nullptr;
    return above ? handleOf(above->child(0)) : 0;
}

HTREEITEM CTreeCtrl::getNextSiblingItem(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return 0;
    }
    QStandardItem* self = tree->itemOf(item);
    QStandardItem* above = self->parent() ? self->parent() : tree->model->invisibleRootItem();
    return handleOf(above->child(self->row() + 1));
}

HTREEITEM CTreeCtrl::getPrevSiblingItem(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return 0;
    }
    QStandardItem* self = tree->itemOf(item);
    QStandardItem* above = self->parent() ? self->parent() : tree->model->invisibleRootItem();
    return self->row() > 0 ? handleOf(above->child(self->row() - 1)) : 0;
}

HTREEITEM CTreeCtrl::getParentItem(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    return tree && item && item != TVI_ROOT ? handleOf(tree->itemOf(item)->parent()) : 0;
}

bool CTreeCtrl::itemHasChildren(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    return tree && item && tree->itemOf(item)->hasChildren();
}

HTREEITEM CTreeCtrl::getSelectedItem() const {
    TreeView* tree = treeOf(widget());
    return tree ? handleOf(tree->model->itemFromIndex(tree->currentIndex())) : 0;
}

bool CTreeCtrl::selectItem(HTREEITEM item) {
    TreeView* tree = treeOf(widget());
    if (!tree) {
        return false;
    }
    if (!item) {
        tree->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return true;
    }
    tree->selectionModel()->setCurrentIndex(tree->model->indexFromItem(tree->itemOf(item)),
                                            QItemSelectionModel::ClearAndSelect);
    return true;
}

bool CTreeCtrl::selectDropTarget(HTREEITEM item) {
    TreeView* tree = treeOf(widget());
    if (!tree || item == TVI_ROOT) {
        return false;
    }
    tree->showDropTarget(item ? tree->itemOf(item) : nullptr);
    return true;
}

HTREEITEM CTreeCtrl::getDropHilightItem() const {
    TreeView* tree = treeOf(widget());
    return tree ? handleOf(tree->model->itemFromIndex(tree->dropTarget)) : 0;
}

bool CTreeCtrl::expand(HTREEITEM item, uint32_t code) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    const QModelIndex index = tree->model->indexFromItem(tree->itemOf(item));
    const bool open = code == TVE_TOGGLE ? !tree->isExpanded(index) : code == TVE_EXPAND;
    silently(*tree, [&] { tree->setExpanded(index, open); });
    return true;
}

uint32_t CTreeCtrl::getItemState(HTREEITEM item, uint32_t mask) const {
    TreeView* tree = treeOf(widget());
    return tree && item && item != TVI_ROOT ? tree->describe(tree->itemOf(item)).state & mask : 0;
}

bool CTreeCtrl::ensureVisible(HTREEITEM item) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    const QModelIndex index = tree->model->indexFromItem(tree->itemOf(item));
    silently(*tree, [&] {
        for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
            tree->setExpanded(above, true);
        }
    });
    tree->scrollTo(index);
    return true;
}

std::wstring CTreeCtrl::getItemText(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    return tree && item && item != TVI_ROOT ? tree->itemOf(item)->text().toStdWString() : std::wstring();
}

bool CTreeCtrl::setItemText(HTREEITEM item, const std::wstring& text) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    tree->itemOf(item)->setText(QString::fromStdWString(text));
    return true;
}

uintptr_t CTreeCtrl::getItemData(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    return tree && item && item != TVI_ROOT ? treeItem(tree->itemOf(item))->data : 0;
}

bool CTreeCtrl::setItemData(HTREEITEM item, uintptr_t data) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    treeItem(tree->itemOf(item))->data = data;
    return true;
}

bool CTreeCtrl::getItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    image = treeItem(tree->itemOf(item))->image;
    selectedImage = treeItem(tree->itemOf(item))->selectedImage;
    return true;
}

bool CTreeCtrl::setItemImage(HTREEITEM item, int image, int selectedImage) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    TreeItem* target = treeItem(tree->itemOf(item));
    target->image = image;
    target->selectedImage = selectedImage;
    tree->showImage(target, tree->isSelected(target));
    return true;
}

bool CTreeCtrl::getCheck(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    return tree && item && item != TVI_ROOT && tree->itemOf(item)->checkState() == Qt::Checked;
}

bool CTreeCtrl::setCheck(HTREEITEM item, bool check) {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return false;
    }
    QStandardItem* target = tree->itemOf(item);
    target->setCheckable(true);
    target->setCheckState(check ? Qt::Checked : Qt::Unchecked);
    return true;
}

const gfx::ImageList* CTreeCtrl::setImageList(const gfx::ImageList* images, int kind) {
    TreeView* tree = treeOf(widget());
    if (!tree || kind != TVSIL_NORMAL) {
        return nullptr;
    }
    const gfx::ImageList* previous = tree->images;
    tree->images = images;
    tree->icons.clear();
    if (images) {
        tree->setIconSize(QSize(images->getImageSize().cx, images->getImageSize().cy));
    }
    std::vector<QStandardItem*> pending{tree->model->invisibleRootItem()};
    while (!pending.empty()) {
        QStandardItem* item = pending.back();
        pending.pop_back();
        for (int row = 0; row < item->rowCount(); ++row) {
            tree->showImage(item->child(row), tree->isSelected(item->child(row)));
            pending.push_back(item->child(row));
        }
    }
    return previous;
}

HTREEITEM CTreeCtrl::hitTest(CPoint point) const {
    TreeView* tree = treeOf(widget());
    if (!tree) {
        return 0;
    }
    const QPoint at = tree->viewport()->mapFrom(tree, QPoint(point.x, point.y));
    return handleOf(tree->model->itemFromIndex(tree->indexAt(at)));
}

CRect CTreeCtrl::getItemRect(HTREEITEM item) const {
    TreeView* tree = treeOf(widget());
    if (!tree || !item || item == TVI_ROOT) {
        return CRect();
    }
    const QRect row = tree->visualRect(tree->model->indexFromItem(tree->itemOf(item)));
    if (row.isEmpty()) {
        return CRect();
    }
    const QPoint origin = tree->viewport()->mapTo(tree, row.topLeft());
    return CRect(CPoint(origin.x(), origin.y()), CSize(row.width(), row.height()));
}

} // namespace platform::ui
