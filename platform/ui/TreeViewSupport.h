#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/TreeCtrl.h"

namespace platform::ui {

// Parts of a tree-view item a point can be on (TVM_HITTEST), with their Windows values.
constexpr uint32_t TVHT_NOWHERE = 0x0001;
constexpr uint32_t TVHT_ONITEMICON = 0x0002;
constexpr uint32_t TVHT_ONITEMLABEL = 0x0004;
constexpr uint32_t TVHT_ONITEMINDENT = 0x0008;
constexpr uint32_t TVHT_ONITEMRIGHT = 0x0020;
constexpr uint32_t TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL;

// The item under a point of the tree's client area (0 for none) and the part of it the point is on.
HTREEITEM treeHitTest(const CTreeCtrl& tree, CPoint point, uint32_t& flags);
// What the tree does with a double click on an item that has children: opens or closes it as the user
// would, telling the parent.
void toggleTreeItem(CTreeCtrl& tree, HTREEITEM item);
// Calls back after every expansion (TVE_EXPAND) or collapse (TVE_COLLAPSE) of an item.
void onTreeExpansion(CTreeCtrl& tree, std::function<void(HTREEITEM item, uint32_t action)> changed);
// Calls back after every change of the selected item.
void onTreeSelection(CTreeCtrl& tree, std::function<void()> changed);

} // namespace platform::ui
