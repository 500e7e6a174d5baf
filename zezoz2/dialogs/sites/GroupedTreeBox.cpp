/*
 * Keeps a tree of groups, their members and the members' cameras in step with the group table, and
 * turns mouse input into menu commands and drags. Each item inserted through insertNode carries a
 * pointer to a node owned by the tree, and searches, menus and drags work from that node. Table
 * changes arrive through the listeners set by listenTo and are applied under a TreeChange, which
 * holds the locks and delays the selection. Derived trees supply the member side: adding groups,
 * showing connections, running commands and moving a member. On WM_DESTROY the tree leaves the
 * tables before it drops its items and nodes.
 */
#include "zezoz2/dialogs/sites/GroupedTreeBox.h"

#include <QCursor>

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItem.h"
#include "appdata/Group.h"
#include "appdata/GroupContainer.h"
#include "appdata/RecordText.h"
#include "basekit/Buffer.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/DragSource.h"
#include "platform/ui/Menu.h"
#include "uikit/DialogSupport.h"
#include "uikit/ScrollBar.h"

using namespace platform::ui;

namespace {
constexpr int32_t kGroupImage = 0;
constexpr int32_t kConnectedStep = 2;
} // namespace

// A mode other than 0 and 1 needs no right to connect. With rights 0x101 in playback and no
// connection, the playback bit is missing, so Connect is greyed, while the setup bit keeps Edit
// and Remove enabled.
GroupedTreeBox::MenuState GroupedTreeBox::menuState(bool connected, uint32_t rights, int32_t mode) {
    const bool connectRight = mode == 0 ? (rights & kLiveRight) != 0 : mode == 1 ? (rights & kPlaybackRight) != 0 : true;
    return MenuState{connected || !connectRight, (rights & kSetupRight) == 0};
}

// Takes a freed node if there is one, else appends to the deque. Appending to a deque does not
// move its elements, so the pointers already stored as item data stay valid.
HTREEITEM GroupedTreeBox::insertNode(const std::wstring& text, int32_t image, HTREEITEM parent, HTREEITEM after,
                                     const SiteTreeNode& node, ItemBatch* batch) {
    SiteTreeNode* kept = nullptr;
    if (_freeNodes.empty()) {
        kept = &_nodes.emplace_back(node);
    } else {
        kept = _freeNodes.back();
        _freeNodes.pop_back();
        *kept = node;
    }
    const auto data = reinterpret_cast<uintptr_t>(kept);
    const HTREEITEM item = batch ? batch->insertItem(text, image, image, data, parent, after)
                                 : insertItem(text, image, image, data, parent, after);
    if (!item) {
        // Without an item nothing refers to the node, so it goes back for the next insertion.
        _freeNodes.push_back(kept);
    }
    return item;
}

// Must run before deleteItem, since the node is reached through the item's data. Clearing the data
// makes nodeOf return null afterwards and keeps a second call from listing the same node twice.
void GroupedTreeBox::freeNode(HTREEITEM item) {
    if (auto* node = reinterpret_cast<SiteTreeNode*>(item ? getItemData(item) : 0)) {
        _freeNodes.push_back(node);
        setItemData(item, 0);
    }
}

void GroupedTreeBox::clearItems() {
    // Items go first because their data points into _nodes; _freeNodes points there too and has to
    // be emptied with it.
    deleteAllItems();
    _nodes.clear();
    _freeNodes.clear();
}

void GroupedTreeBox::deleteChildren(HTREEITEM item) {
    // Fetches the first child anew each round, because the previous one has been deleted. The
    // recursion returns the nodes of deeper items before their parent goes.
    while (HTREEITEM child = getChildItem(item)) {
        deleteChildren(child);
        freeNode(child);
        deleteItem(child);
    }
}

const SiteTreeNode* GroupedTreeBox::nodeOf(HTREEITEM item) const {
    if (!item) {
        return nullptr;
    }
    return reinterpret_cast<const SiteTreeNode*>(getItemData(item));
}

bool GroupedTreeBox::isGroupItem(HTREEITEM item) const {
    const SiteTreeNode* node = nodeOf(item);
    return node && node->kind == SiteTreeNode::kGroup;
}

HTREEITEM GroupedTreeBox::findItem(int32_t kind, const UniqueID& id) const {
    // onGroupUpdated and onGroupRemoved get here with this lock already held by their TreeChange,
    // so the same thread must be able to take it again.
    MutexLock lock(_lock);
    // Groups sit at the top and members at most one level down; cameras are never looked for here.
    for (HTREEITEM item = getRootItem(); item; item = getNextSiblingItem(item)) {
        const SiteTreeNode* node = nodeOf(item);
        if (!node) {
            continue;
        }
        if (node->kind == kind && node->id == id) {
            return item;
        }
        if (node->kind == SiteTreeNode::kGroup) {
            for (HTREEITEM child = getChildItem(item); child; child = getNextSiblingItem(child)) {
                const SiteTreeNode* member = nodeOf(child);
                if (member && member->kind == kind && member->id == id) {
                    return child;
                }
            }
        }
    }
    return 0;
}

int32_t GroupedTreeBox::imageOf(HTREEITEM item) const {
    int image = 0, selected = 0;
    getItemImage(item, image, selected);
    return image;
}

bool GroupedTreeBox::isExpanded(HTREEITEM item) const {
    return getItemState(item, TVIS_EXPANDED) != 0;
}

// Does nothing for item 0 or a non-group, so callers can pass a member's parent without checking
// whether it has one.
void GroupedTreeBox::applyGroupImage(HTREEITEM group) {
    if (!isGroupItem(group)) {
        return;
    }
    bool connected = false;
    for (HTREEITEM child = getChildItem(group); child && !connected; child = getNextSiblingItem(child)) {
        connected = showsConnected(imageOf(child));
    }
    // Yields 0 collapsed, 1 expanded, 2 collapsed with a connected member and 3 expanded with one.
    const int32_t image = kGroupImage + (connected ? kConnectedStep : 0) + (isExpanded(group) ? 1 : 0);
    setItemImage(group, image, image);
}

std::unordered_map<std::string, HTREEITEM> GroupedTreeBox::insertGroupItems(int32_t groupKind) {
    std::unordered_map<std::string, HTREEITEM> groups;
    if (!hasGroups()) {
        return groups;
    }
    for (const auto& [id, group] : GroupContainer::getInstance(groupKind)->records()) {
        const HTREEITEM item = insertNode(platform::sys::ansiToWide(group->getName()), kGroupImage, TVI_ROOT,
                                          TVI_SORT, SiteTreeNode{SiteTreeNode::kGroup, id, -1});
        // The map lets the caller find the parent item for a member from its group's id. A failed
        // insertion is entered as item 0.
        groups.emplace(idText(id), item);
    }
    return groups;
}

void GroupedTreeBox::insertGroupItem(const Group& group, HTREEITEM after) {
    TreeChange change(*this);
    if (const HTREEITEM item = insertNode(platform::sys::ansiToWide(group.getName()), kGroupImage, TVI_ROOT, after,
                                          SiteTreeNode{SiteTreeNode::kGroup, group.getId(), -1})) {
        // Merely noted here; the selection happens when change goes out of scope, after the locks
        // are released.
        change.select(item);
    }
}

// Looks for the id among the group's children instead of comparing parents. For the top level, an
// item leaves its place exactly when it has a parent now.
bool GroupedTreeBox::joinsOtherGroup(HTREEITEM item, HTREEITEM group, const UniqueID& id) {
    if (!group) {
        return getParentItem(item) != 0;
    }
    for (HTREEITEM child = getChildItem(group); child; child = getNextSiblingItem(child)) {
        const SiteTreeNode* node = nodeOf(child);
        if (node && node->id == id) {
            return false;
        }
    }
    return true;
}

bool GroupedTreeBox::removeMemberItem(int32_t kind, const UniqueID& id) {
    const HTREEITEM item = findItem(kind, id);
    if (!item) {
        return false;
    }
    MutexLock lock(_lock);
    // Read before the item is deleted. The image is worked out afterwards, as the removed member
    // may have been the one that showed the group connected.
    const HTREEITEM parent = getParentItem(item);
    deleteChildren(item);
    freeNode(item);
    deleteItem(item);
    applyGroupImage(parent);
    return true;
}

void GroupedTreeBox::showContextMenu(CPoint screenPoint) {
    // Windows sends -1, -1 when the menu is asked for by keyboard.
    if (screenPoint.x == -1 && screenPoint.y == -1) {
        const QPoint cursor = QCursor::pos();
        screenPoint = CPoint(cursor.x(), cursor.y());
    }
    const HTREEITEM item = hitTest(screenToClient(screenPoint));
    const SiteTreeNode* node = nodeOf(item);
    if (!node) {
        return;
    }
    // Selected before the camera check, so a right click on a camera still selects it although it
    // has no menu.
    selectItem(item);
    if (node->kind == SiteTreeNode::kCamera) {
        return;
    }
    const bool member = node->kind == SiteTreeNode::kSite;
    const MenuState state = menuStateOf(member && showsConnected(imageOf(item)));
    CMenu menu;
    menu.createPopupMenu();
    if (member) {
        menu.appendMenu(MF_STRING | (state.connectGreyed ? MF_GRAYED : 0), kConnectCommand, languageText("IDS_CONNECT"));
        menu.appendMenu(MF_SEPARATOR);
    }
    const uint32_t editFlags = MF_STRING | (state.editGreyed ? MF_GRAYED : 0);
    menu.appendMenu(editFlags, kEditCommand, languageText("IDS_EDIT"));
    menu.appendMenu(editFlags, kRemoveCommand, languageText("IDS_REMOVE"));
    // With TPM_RETURNCMD the choice comes back as the result, 0 when the menu is dismissed, and
    // TPM_NONOTIFY keeps it from being sent as a message.
    const int command = menu.trackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, screenPoint.x,
                                            screenPoint.y, this);
    if (command > 0) {
        runMenuCommand(item, static_cast<uint32_t>(command));
    }
}

void GroupedTreeBox::beginDrag(CPoint point) {
    const HTREEITEM item = getSelectedItem();
    const SiteTreeNode* node = nodeOf(item);
    if (!node || node->kind == SiteTreeNode::kGroup) {
        return;
    }
    const std::vector<uint8_t> block = dragBlock(item);
    if (block.empty()) {
        return; // the member is gone
    }
    if (OemIdentifier::getInstance()->getOem()->isDragDroppable()) {
        doDragDrop(*this, ConnectionItem::kMimeType, block, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
        return;
    }
    // A camera cannot be moved inside the tree; it belongs to its member.
    if (hasGroups() && node->kind == SiteTreeNode::kSite) {
        startInternalDrag(item, point);
    }
}

void GroupedTreeBox::onGroupUpdated(const Group& group) {
    TreeChange change(*this);
    if (const HTREEITEM item = findGroupItem(group.getId())) {
        setItemText(item, platform::sys::ansiToWide(group.getName()));
        invalidate(false);
    }
}

void GroupedTreeBox::onGroupRemoved(const Group& group) {
    TreeChange change(*this);
    if (const HTREEITEM item = findGroupItem(group.getId())) {
        // The members' items go with the group's item, and their nodes are returned first; the
        // members' records are not touched here.
        deleteChildren(item);
        freeNode(item);
        deleteItem(item);
        invalidate(false);
    }
}

void GroupedTreeBox::startInternalDrag(HTREEITEM item, CPoint point) {
    _dragged = item;
    selectDropTarget(0);
    moveInternalDrag(point);
    // The capture brings mouse moves and the button release to windowProc even when the cursor has
    // left the tree.
    setCapture();
}

void GroupedTreeBox::moveInternalDrag(CPoint point) {
    const HTREEITEM under = hitTest(point);
    if (under != getDropHilightItem()) {
        selectDropTarget(under);
    }
}

bool GroupedTreeBox::insideTreeArea(CPoint point) const {
    // The scroll bars are windows of their own beside the client area, so visible ones are added:
    // with a client width of 200 and a bar of 16, a drop at x = 210 still counts as inside.
    CRect area = getClientRect();
    if (const VerticalScrollBar* bar = getVerticalBar(); bar && bar->isWindowVisible()) {
        area.right += bar->getClientRect().width();
    }
    if (const HorizontalScrollBar* bar = getHorizontalBar(); bar && bar->isWindowVisible()) {
        area.bottom += bar->getClientRect().height();
    }
    return area.contains(point);
}

void GroupedTreeBox::dropInternal(CPoint point) {
    releaseCapture();
    const HTREEITEM dragged = _dragged;
    HTREEITEM target = getDropHilightItem();
    // The drag ends before anything else happens, so mouse messages arriving during the move get
    // their normal handling.
    _dragged = 0;
    selectDropTarget(0);
    const SiteTreeNode* node = nodeOf(dragged);
    // A drop on the present parent changes nothing. This includes an ungrouped member dropped on
    // empty space, where both are 0.
    if (!node || target == getParentItem(dragged) || target == dragged || !insideTreeArea(point)) {
        return;
    }
    UniqueID group = UniqueID::valueOf("");
    if (const SiteTreeNode* targetNode = nodeOf(target)) {
        // A camera stands for its member, and a member for the group it sits in. If neither leads
        // to a group, the id keeps its initial value and the member ends up in no group.
        if (targetNode->kind == SiteTreeNode::kCamera) {
            target = getParentItem(target);
        }
        if (isGroupItem(target)) {
            group = nodeOf(target)->id;
        } else if (const HTREEITEM parent = getParentItem(target); isGroupItem(parent)) {
            group = nodeOf(parent)->id;
        }
    }
    // Copied because moveToGroup may delete the dragged item, and its node could then be reused
    // for another one.
    const SiteTreeNode member = *node;
    moveToGroup(member, group);
}

std::vector<uint8_t> GroupedTreeBox::dragBytes(const ConnectionItem& item) {
    std::vector<uint8_t> block(static_cast<size_t>(ConnectionItem::payloadSize(item)), 0);
    Buffer buffer(block.data(), static_cast<int32_t>(block.size()), 2);
    if (!ConnectionItem::writeTo(buffer, item)) {
        return {};
    }
    return block;
}

void GroupedTreeBox::onRightClick() {
    // NM_RCLICK carries no position, so the place of the last mouse message is used, already in
    // the screen coordinates WM_CONTEXTMENU expects.
    sendMessage(handle(), WM_CONTEXTMENU, handle(), makePointLParam(_lastMouse.x, _lastMouse.y));
}

LRESULT GroupedTreeBox::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The range leaves out the wheel messages, whose position is in screen coordinates and must
    // not be converted again.
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) {
        _lastMouse = clientToScreen(CPoint(pointX(lParam), pointY(lParam)));
    }
    switch (message) {
    case WM_CONTEXTMENU:
        showContextMenu(CPoint(pointX(lParam), pointY(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        if (_dragged) {
            moveInternalDrag(CPoint(pointX(lParam), pointY(lParam)));
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (_dragged) {
            dropInternal(CPoint(pointX(lParam), pointY(lParam)));
            return 0;
        }
        break;
    case WM_DESTROY: {
        // Takes its own copy of the member lock's pointer, so it can still unlock after
        // stopListening has reset the tree's. The block ends it before the base class handles the
        // message.
        TreeChange change(*this);
        stopListening();
        clearItems();
        break;
    }
    default: break;
    }
    return TreeBox::windowProc(message, wParam, lParam);
}

// Appends without clearing: a list of two ids and an item with three children give five ids and a
// result of 3.
int32_t GroupedTreeBox::collectChildIds(HTREEITEM item, std::vector<UniqueID>& ids) {
    MutexLock lock(_lock);
    int32_t count = 0;
    for (HTREEITEM child = item ? getChildItem(item) : 0; child; child = getNextSiblingItem(child)) {
        if (const SiteTreeNode* node = nodeOf(child)) {
            ids.push_back(node->id);
            ++count;
        }
    }
    return count;
}

bool GroupedTreeBox::selectedGroup(UniqueID& group) const {
    HTREEITEM item = getSelectedItem();
    const SiteTreeNode* node = nodeOf(item);
    // Climbs from camera to member and then from member to group, so the second step also serves a
    // selected camera. The output is left alone when the result is false.
    if (node && node->kind == SiteTreeNode::kCamera) {
        item = getParentItem(item);
        node = nodeOf(item);
    }
    if (node && node->kind == SiteTreeNode::kSite) {
        item = getParentItem(item);
        node = nodeOf(item);
    }
    if (node && node->kind == SiteTreeNode::kGroup) {
        group = node->id;
        return true;
    }
    return false;
}

GroupedTreeBox::~GroupedTreeBox() {
    // Covers a tree whose window got no WM_DESTROY; after one, this returns at once.
    stopListening();
}

void GroupedTreeBox::listenTo(AbstractDatabaseTable& members, Mutex& memberLock, IDatabaseListener& listener,
                              int32_t groupKind) {
    // A tree already registered keeps its tables; call stopListening first to change them.
    if (_members) {
        return;
    }
    _members = &members;
    _memberLock = &memberLock;
    _memberListener = &listener;
    _groups = GroupContainer::getInstance(groupKind);
    // Registered after the pointers are set, so a change reported from here on finds the member
    // lock for its TreeChange.
    _members->addListener(_memberListener);
    _groups->addListener(&_groupListener);
}

void GroupedTreeBox::stopListening() {
    if (!_members) {
        return;
    }
    _members->removeListener(_memberListener);
    _groups->removeListener(&_groupListener);
    // A null _members marks the tree as unregistered, which makes repeated calls harmless.
    _members = nullptr;
    _memberLock = nullptr;
    _memberListener = nullptr;
    _groups = nullptr;
}

void GroupedTreeBox::GroupListener::onTableChanged(int32_t change, const AbstractDatabaseRecord& record) {
    const auto* group = dynamic_cast<const Group*>(&record);
    if (!group) {
        return;
    }
    switch (change) {
    case kInserted: _tree.onGroupAdded(*group); break;
    case kUpdated: _tree.onGroupUpdated(*group); break;
    case kRemoved: _tree.onGroupRemoved(*group); break;
    default: break;
    }
}
