#pragma once

#include <QAbstractItemModel>
#include <QBrush>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

#include "platform/gfx/ImageList.h"
#include "platform/ui/ControlNotify.h"

namespace platform::ui {

// One item of a tree control; its address is the item's handle.
struct TreeNode {
    static constexpr int8_t kNoCheck = -1;

    QString text;
    uintptr_t data = 0;
    int32_t image = -1;
    int32_t selectedImage = -1;
    // kNoCheck, or a Qt::CheckState.
    int8_t check = kNoCheck;
    // Null while the node is not in the tree (made by a batch not yet committed, or taken).
    TreeNode* parent = nullptr;
    int32_t row = 0;
    std::vector<TreeNode*> children;
};

// The tree control's items as a single-column model: the text, the image list's icon (the selected image
// for the current item), the check box and the drop-target highlight. Nodes live in one store; the view
// hears of each insertion once per run of rows.
class TreeModel : public QAbstractItemModel {
public:
    explicit TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

    TreeNode* root() { return &_root; }
    static TreeNode* nodeOf(const QModelIndex& index) { return static_cast<TreeNode*>(index.internalPointer()); }
    static HTREEITEM handleOf(const TreeNode* node) { return reinterpret_cast<HTREEITEM>(node); }
    // The root for TVI_ROOT.
    TreeNode* nodeOf(HTREEITEM handle);
    QModelIndex indexOf(const TreeNode* node) const;
    // Whether the node hangs from the root.
    bool inTree(const TreeNode* node) const;

    // A node out of the tree.
    TreeNode* make(const QString& text, int32_t image, int32_t selectedImage, uintptr_t data, bool checkable);
    // Puts nodes out of the tree under the parent from the row on, in their order.
    void insert(TreeNode* parent, int32_t row, const std::vector<TreeNode*>& nodes);
    // Deletes the node with everything below it; nothing for a node a batch still holds.
    void remove(TreeNode* node);
    // Takes the node out of the tree and keeps it, with everything below it.
    void take(TreeNode* node);
    // Whether the node was taken; it no longer counts as taken.
    bool untake(TreeNode* node);
    // Deletes a taken node with everything below it.
    void destroyTaken(TreeNode* node);
    // Deletes every node in the tree; taken ones and those of a batch not yet committed stay.
    void clear();
    // Tells the view that the node's text, images or check changed.
    void changed(TreeNode* node);

    void setImages(const gfx::ImageList* images);
    const gfx::ImageList* images() const { return _images; }
    void setCurrent(TreeNode* node);
    void setDropTarget(TreeNode* node, const QBrush& background, const QBrush& text);
    TreeNode* dropTarget() const { return _dropTarget; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const TreeNode* nodeAt(const QModelIndex& index) const { return index.isValid() ? nodeOf(index) : &_root; }
    QIcon iconOf(int32_t image) const;
    // Clears the node and those below it and keeps them for reuse.
    void recycle(TreeNode* node);
    // Detaches the node from its parent, telling the view when it was in the tree.
    void unlink(TreeNode* node);
    // Forgets the current item and the drop target when they are at or below the node.
    void forgetBelow(const TreeNode* node);

    TreeNode _root;
    // The column comes with the first top-level item and stays: the view lays it out at the size it has then.
    bool _hasColumn = false;
    std::deque<TreeNode> _store;
    std::vector<TreeNode*> _free;
    std::unordered_set<TreeNode*> _taken;
    // Nodes out of the tree that a clear keeps: the taken ones and those a batch holds (each with what
    // is below it).
    size_t _outside = 0;
    const gfx::ImageList* _images = nullptr;
    // Made once per image (the list only grows).
    mutable std::vector<QIcon> _icons;
    TreeNode* _current = nullptr;
    TreeNode* _dropTarget = nullptr;
    QBrush _dropBackground;
    QBrush _dropText;
};

} // namespace platform::ui
