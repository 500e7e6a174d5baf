/*
 * Holds the items of a tree as linked nodes and answers Qt's model queries from them. An index
 * carries the address of its node, so the model gets back to the node without a search, while the
 * row stored in each node gives the way from node to index. A node starts outside the tree, enters
 * it through insert, and leaves it by being taken, removed or cleared. Removed nodes are blanked
 * and wait in a free list for make to reuse. Changes to the part that hangs from the root are
 * announced to the view; changes to detached branches are silent.
 */
#include "platform/ui/TreeModel.h"

#include <QPixmap>

#include "platform/ui/TreeCtrl.h"

namespace platform::ui {
namespace {
// Restores the rule that a node's row equals its position among its parent's children. Insertion
// and removal shift only the nodes from the changed place on, so earlier ones are left alone.
void renumber(TreeNode& parent, size_t from) {
    for (size_t row = from; row < parent.children.size(); ++row) {
        parent.children[row]->row = static_cast<int32_t>(row);
    }
}

// A node counts as below itself, and a null node is below nothing. The walk follows parent links,
// so its cost is the depth of the node.
bool atOrBelow(const TreeNode* node, const TreeNode* top) {
    for (; node; node = node->parent) {
        if (node == top) {
            return true;
        }
    }
    return false;
}
} // namespace

// A handle is the node's address, so 0 becomes null. Only TVI_ROOT is translated; the other
// special places must be resolved before they get here.
TreeNode* TreeModel::nodeOf(HTREEITEM handle) {
    return handle == TVI_ROOT ? &_root : reinterpret_cast<TreeNode*>(handle);
}

bool TreeModel::inTree(const TreeNode* node) const {
    return atOrBelow(node, &_root);
}

// The root, a null node and a node outside the tree all give the invalid index, which lets callers
// pass them without a check of their own.
QModelIndex TreeModel::indexOf(const TreeNode* node) const {
    if (!node || node == &_root || !inTree(node)) {
        return QModelIndex();
    }
    return createIndex(node->row, 0, const_cast<TreeNode*>(node));
}

TreeNode* TreeModel::make(const QString& text, int32_t image, int32_t selectedImage, uintptr_t data, bool checkable) {
    TreeNode* node = nullptr;
    // A reused node was blanked by recycle, so its parent, row and children already have their
    // defaults. The deque keeps existing nodes at their addresses as it grows, which the handles
    // depend on.
    if (_free.empty()) {
        node = &_store.emplace_back();
    } else {
        node = _free.back();
        _free.pop_back();
    }
    ++_outside;
    node->text = text;
    node->data = data;
    node->image = image;
    node->selectedImage = selectedImage;
    node->check = checkable ? static_cast<int8_t>(Qt::Unchecked) : TreeNode::kNoCheck;
    return node;
}

void TreeModel::insert(TreeNode* parent, int32_t row, const std::vector<TreeNode*>& nodes) {
    if (nodes.empty()) {
        return;
    }
    if (parent == &_root && !_hasColumn) {
        beginInsertColumns(QModelIndex(), 0, 0);
        _hasColumn = true;
        endInsertColumns();
    }
    // Under a detached parent the nodes are linked silently; the view meets them when the branch's
    // top is inserted.
    const bool shown = inTree(parent);
    if (shown) {
        // Qt takes the last row inclusively: three nodes put at row 2 are announced as rows 2 to
        // 4.
        beginInsertRows(indexOf(parent), row, row + static_cast<int32_t>(nodes.size()) - 1);
    }
    parent->children.insert(parent->children.begin() + row, nodes.begin(), nodes.end());
    for (TreeNode* node : nodes) {
        node->parent = parent;
    }
    _outside -= nodes.size();
    // This must come before endInsertRows, because the view may then ask for indexes, and those
    // are built from the stored rows.
    renumber(*parent, static_cast<size_t>(row));
    if (shown) {
        endInsertRows();
    }
}

void TreeModel::unlink(TreeNode* node) {
    TreeNode* parent = node->parent;
    if (!parent) {
        return;
    }
    // Read while the link still exists, since the same answer must decide both the begin and the
    // end call.
    const bool shown = inTree(parent);
    if (shown) {
        beginRemoveRows(indexOf(parent), node->row, node->row);
    }
    parent->children.erase(parent->children.begin() + node->row);
    // The detached node keeps its old row, which is now the place of its next sibling. Taking out
    // row 1 of four turns rows 2 and 3 into 1 and 2.
    renumber(*parent, static_cast<size_t>(node->row));
    node->parent = nullptr;
    if (shown) {
        endRemoveRows();
    }
    // Works after the detachment because the links inside the branch are intact, so a walk up from
    // the current item still reaches this node.
    forgetBelow(node);
}

void TreeModel::forgetBelow(const TreeNode* node) {
    if (atOrBelow(_current, node)) {
        _current = nullptr;
    }
    if (atOrBelow(_dropTarget, node)) {
        _dropTarget = nullptr;
    }
}

void TreeModel::recycle(TreeNode* node) {
    std::vector<TreeNode*> pending{node};
    while (!pending.empty()) {
        TreeNode* done = pending.back();
        pending.pop_back();
        // The children are copied out before the node is blanked, or the branch below it would be
        // lost. An explicit list instead of recursion keeps deep trees off the call stack.
        pending.insert(pending.end(), done->children.begin(), done->children.end());
        *done = TreeNode();
        _free.push_back(done);
    }
}

void TreeModel::remove(TreeNode* node) {
    // Taken nodes and those held by a batch both lack a parent; membership in the taken set tells
    // them apart.
    if (untake(node)) {
        --_outside;
    } else if (!node->parent) {
        // Made by a batch that still holds it.
        return;
    }
    unlink(node);
    recycle(node);
}

void TreeModel::take(TreeNode* node) {
    unlink(node);
    _taken.insert(node);
    ++_outside;
}

bool TreeModel::untake(TreeNode* node) {
    // The count of outside nodes is left to the caller: deletion lowers it directly, while insert
    // lowers it when the node goes back.
    return _taken.erase(node) != 0;
}

void TreeModel::destroyTaken(TreeNode* node) {
    if (untake(node)) {
        --_outside;
        recycle(node);
    }
}

void TreeModel::clear() {
    beginResetModel();
    _current = nullptr;
    _dropTarget = nullptr;
    // Detached nodes live in the same store, so it can be emptied only when there are none. The
    // free list points into the store and has to go with it.
    if (_outside == 0) {
        // Nothing outside the tree: the whole store goes at once.
        _root.children.clear();
        _store.clear();
        _free.clear();
    } else {
        for (TreeNode* node : _root.children) {
            recycle(node);
        }
        _root.children.clear();
    }
    endResetModel();
}

void TreeModel::changed(TreeNode* node) {
    if (const QModelIndex index = indexOf(node); index.isValid()) {
        emit dataChanged(index, index);
    }
}

void TreeModel::setImages(const gfx::ImageList* images) {
    _images = images;
    _icons.clear();
    // Sends one change per group of siblings, from first to last child, rather than one per item.
    // For the root the parent index is invalid, which index() reads as the top level.
    std::vector<const TreeNode*> pending{&_root};
    while (!pending.empty()) {
        const TreeNode* parent = pending.back();
        pending.pop_back();
        if (parent->children.empty()) {
            continue;
        }
        const QModelIndex above = indexOf(parent);
        emit dataChanged(index(0, 0, above), index(static_cast<int>(parent->children.size()) - 1, 0, above),
                         {Qt::DecorationRole});
        pending.insert(pending.end(), parent->children.begin(), parent->children.end());
    }
}

void TreeModel::setCurrent(TreeNode* node) {
    TreeNode* previous = _current;
    _current = node;
    // Both items need redrawing because data() picks the selected image for the current one only.
    if (previous != node) {
        changed(previous);
        changed(node);
    }
}

void TreeModel::setDropTarget(TreeNode* node, const QBrush& background, const QBrush& text) {
    TreeNode* previous = _dropTarget;
    _dropTarget = node;
    _dropBackground = background;
    _dropText = text;
    // The old target is redrawn even when it stays the target, as the brushes may differ.
    changed(previous);
    if (node != previous) {
        changed(node);
    }
}

QIcon TreeModel::iconOf(int32_t image) const {
    if (!_images || image < 0 || image >= _images->getImageCount()) {
        return QIcon();
    }
    // Resizing comes before the reference is taken, since growth can move the icons. Each icon is
    // then made at its first use.
    if (_icons.size() < static_cast<size_t>(_images->getImageCount())) {
        _icons.resize(static_cast<size_t>(_images->getImageCount()));
    }
    QIcon& icon = _icons[static_cast<size_t>(image)];
    if (icon.isNull()) {
        icon = QIcon(QPixmap::fromImage(_images->getImage(image)));
    }
    return icon;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TreeNode* above = nodeAt(parent);
    if (column != 0 || row < 0 || static_cast<size_t>(row) >= above->children.size()) {
        return QModelIndex();
    }
    return createIndex(row, 0, above->children[static_cast<size_t>(row)]);
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    const TreeNode* above = child.isValid() ? nodeOf(child)->parent : nullptr;
    if (!above || above == &_root) {
        return QModelIndex();
    }
    return createIndex(above->row, 0, const_cast<TreeNode*>(above));
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children.
    return parent.column() > 0 ? 0 : static_cast<int>(nodeAt(parent)->children.size());
}

int TreeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || _hasColumn ? 1 : 0;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return QVariant();
    }
    const TreeNode* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return node->text;
    case Qt::DecorationRole: {
        // An item without an image shows none.
        const QIcon icon = iconOf(node == _current ? node->selectedImage : node->image);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::CheckStateRole: return node->check == TreeNode::kNoCheck ? QVariant() : QVariant(int(node->check));
    case Qt::BackgroundRole: return node == _dropTarget ? QVariant(_dropBackground) : QVariant();
    case Qt::ForegroundRole: return node == _dropTarget ? QVariant(_dropText) : QVariant();
    default: return QVariant();
    }
}

bool TreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TreeNode* node = index.isValid() ? nodeOf(index) : nullptr;
    if (!node || role != Qt::CheckStateRole || node->check == TreeNode::kNoCheck) {
        return false;
    }
    // A partial check is stored as unchecked; only Qt::Checked sets the box.
    node->check = static_cast<int8_t>(value.toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (nodeOf(index)->check != TreeNode::kNoCheck) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

} // namespace platform::ui
