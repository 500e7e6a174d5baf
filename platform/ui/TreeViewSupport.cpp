/*
 * Connects a tree control to the QTreeView behind it: it finds what lies under a point, toggles
 * items, and passes the view's expansion and selection signals on to callbacks. Indexes are turned
 * into item handles on the way out and back on the way in. When the control's widget is not a
 * QTreeView, the functions do nothing and a hit test finds no item.
 */
#include "platform/ui/TreeViewSupport.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include "platform/ui/TreeModel.h"

namespace platform::ui {
namespace {
QTreeView* viewOf(const CTreeCtrl& tree) {
    return qobject_cast<QTreeView*>(tree.widget());
}

// The tree's item handles are its model's nodes.
HTREEITEM handleOf(const QModelIndex& index) {
    return index.isValid() ? TreeModel::handleOf(TreeModel::nodeOf(index)) : 0;
}

QModelIndex indexOf(const QTreeView& view, HTREEITEM item) {
    // TreeModel declares no Q_OBJECT, so the cast relies on C++ type information. Another kind of
    // model, or handle 0, gives the invalid index.
    auto* model = dynamic_cast<TreeModel*>(view.model());
    return model && item ? model->indexOf(model->nodeOf(item)) : QModelIndex();
}

// Where the item's icon and text are drawn, in viewport coordinates.
QRect partRect(const QTreeView& view, const QModelIndex& index, QStyle::SubElement part) {
    // The style works out the parts from the option's font, text and icon, so these are filled in
    // from the item itself.
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(index);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.text = index.data(Qt::DisplayRole).toString();
    option.icon = index.data(Qt::DecorationRole).value<QIcon>();
    option.decorationSize = view.iconSize().isValid()
                                ? view.iconSize()
                                : QSize(view.style()->pixelMetric(QStyle::PM_SmallIconSize),
                                        view.style()->pixelMetric(QStyle::PM_SmallIconSize));
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.features = QStyleOptionViewItem::HasDisplay;
    // Room for an icon is asked for only where the item has one.
    if (!option.icon.isNull()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
    }
    return view.style()->subElementRect(part, &option, &view);
}
} // namespace

HTREEITEM treeHitTest(const CTreeCtrl& tree, CPoint point, uint32_t& flags) {
    flags = TVHT_NOWHERE;
    const QTreeView* view = viewOf(tree);
    if (!view) {
        return 0;
    }
    // The point is relative to the whole view, but indexAt and visualRect use the viewport. With a
    // viewport offset of (1, 1), point (10, 10) becomes (9, 9).
    const QPoint at = view->viewport()->mapFrom(view, QPoint(point.x, point.y));
    const QModelIndex index = view->indexAt(at);
    if (!index.isValid()) {
        return 0;
    }
    const QRect row = view->visualRect(index);
    // The row's rectangle starts after the indentation: if it starts at 40, a point at 25 on that
    // row is in the indent, yet the item is still returned.
    if (at.x() < row.left()) {
        flags = TVHT_ONITEMINDENT;
    } else if (partRect(*view, index, QStyle::SE_ItemViewItemDecoration).contains(at)) {
        flags = TVHT_ONITEMICON;
    } else if (partRect(*view, index, QStyle::SE_ItemViewItemText).contains(at)) {
        flags = TVHT_ONITEMLABEL;
    } else {
        flags = TVHT_ONITEMRIGHT;
    }
    return handleOf(index);
}

void toggleTreeItem(CTreeCtrl& tree, HTREEITEM item) {
    QTreeView* view = viewOf(tree);
    const QModelIndex index = view ? indexOf(*view, item) : QModelIndex();
    // The index is valid only if a view was found, so this test also guards the pointer.
    if (index.isValid() && view->model()->hasChildren(index)) {
        view->setExpanded(index, !view->isExpanded(index));
    }
}

void onTreeExpansion(CTreeCtrl& tree, std::function<void(HTREEITEM, uint32_t)> changed) {
    QTreeView* view = viewOf(tree);
    if (!view || !changed) {
        return;
    }
    // Expansion made by code emits the signal too, so toggleTreeItem also reaches the callback.
    // Naming the view as context ends the connection with it, and each call adds a further pair.
    QObject::connect(view, &QTreeView::expanded, view, [changed](const QModelIndex& index) {
        changed(handleOf(index), TVE_EXPAND);
    });
    QObject::connect(view, &QTreeView::collapsed, view, [changed](const QModelIndex& index) {
        changed(handleOf(index), TVE_COLLAPSE);
    });
}

void onTreeSelection(CTreeCtrl& tree, std::function<void()> changed) {
    QTreeView* view = viewOf(tree);
    if (!view || !changed) {
        return;
    }
    // This binds to the selection model the view has now. Setting a model on the view installs a
    // new one, so the model must be in place first.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [changed](const QModelIndex&, const QModelIndex&) { changed(); });
}

} // namespace platform::ui
