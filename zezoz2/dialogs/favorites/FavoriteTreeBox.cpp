#include "zezoz2/dialogs/favorites/FavoriteTreeBox.h"

#include <QCursor>

#include <unordered_map>

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/GroupContainer.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/DragSource.h"
#include "platform/ui/Menu.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}

SiteTreeNode favoriteNode(const UniqueID& id) {
    return SiteTreeNode{FavoriteTreeBox::kFavorite, id, -1};
}
} // namespace

GroupedTreeBox::MenuState FavoriteTreeBox::favoriteMenuState(bool connected, uint32_t rights, int32_t mode) {
    return menuState(connected || mode != 0, rights, mode);
}

FavoriteTreeBox::FavoriteTreeBox(Host& host) : _host(host) {}

FavoriteTreeBox::~FavoriteTreeBox() {
    stopListening();
}

void FavoriteTreeBox::listen() {
    FavoriteContainer& favorites = *FavoriteContainer::getInstance();
    listenTo(favorites, favorites.mutex(), *this, Group::kFavoriteGroup);
}

bool FavoriteTreeBox::isFavoriteItem(HTREEITEM item) const {
    const SiteTreeNode* node = nodeOf(item);
    return node && node->kind == kFavorite;
}

void FavoriteTreeBox::reload() {
    GroupContainer& table = *GroupContainer::getInstance(Group::kFavoriteGroup);
    MutexLock groupLock(table.mutex());
    FavoriteContainer& favorites = *FavoriteContainer::getInstance();
    MutexLock favoriteLock(favorites.mutex());
    MutexLock lock(_lock);
    clearItems();
    std::unordered_map<std::string, HTREEITEM> groups;
    if (edition().usesFavoriteGroups()) {
        for (const auto& [id, group] : table.records()) {
            const HTREEITEM item = insertNode(wide(group->getName()), kGroupImage, TVI_ROOT, TVI_SORT,
                                              SiteTreeNode{SiteTreeNode::kGroup, id, -1});
            groups.emplace(idText(id), item);
        }
    }
    for (const auto& [id, favorite] : favorites.records()) {
        const auto found = groups.find(idText(favorite->getGroupId()));
        insertNode(wide(favorite->getName()), kFavoriteImage, found != groups.end() ? found->second : TVI_ROOT,
                   TVI_SORT, favoriteNode(id));
    }
}

void FavoriteTreeBox::setFavoriteConnected(const Favorite& favorite, bool connected) {
    const HTREEITEM item = findFavoriteItem(favorite.getId());
    if (!item) {
        return;
    }
    MutexLock lock(_lock);
    const int32_t image = connected ? kConnectedImage : kFavoriteImage;
    setItemImage(item, image, image);
    applyGroupImage(getParentItem(item));
}

void FavoriteTreeBox::onTableChanged(int32_t change, const AbstractDatabaseRecord& record) {
    const auto* favorite = dynamic_cast<const Favorite*>(&record);
    if (!favorite) {
        return;
    }
    switch (change) {
    case kInserted: onFavoriteAdded(*favorite); break;
    case kUpdated: onFavoriteUpdated(*favorite); break;
    case kRemoved: onFavoriteRemoved(*favorite); break;
    default: break;
    }
}

void FavoriteTreeBox::onFavoriteAdded(const Favorite& favorite) {
    TreeChange change(*this);
    const HTREEITEM group = findGroupItem(favorite.getGroupId());
    if (const HTREEITEM item = insertNode(wide(favorite.getName()), kFavoriteImage, group ? group : TVI_ROOT,
                                          TVI_SORT, favoriteNode(favorite.getId()))) {
        change.select(item);
    }
}

void FavoriteTreeBox::onFavoriteUpdated(const Favorite& favorite) {
    const HTREEITEM item = findFavoriteItem(favorite.getId());
    if (!item) {
        return;
    }
    const bool connected = imageOf(item) == kConnectedImage;
    HTREEITEM target = item;
    {
        TreeChange change(*this);
        const HTREEITEM oldParent = getParentItem(item);
        const HTREEITEM group = findGroupItem(favorite.getGroupId());
        bool move = false;
        if (group) {
            move = true;
            for (HTREEITEM child = getChildItem(group); child; child = getNextSiblingItem(child)) {
                const SiteTreeNode* node = nodeOf(child);
                move = move && !(node && node->id == favorite.getId());
            }
        } else {
            move = oldParent != 0;
        }
        if (move) {
            freeNode(item);
            deleteItem(item);
            target = insertNode(wide(favorite.getName()), kFavoriteImage, group ? group : TVI_ROOT, TVI_SORT,
                                favoriteNode(favorite.getId()));
        } else {
            setItemText(item, wide(favorite.getName()));
        }
        applyGroupImage(oldParent);
        if (!target) {
            return;
        }
        change.select(target);
    }
    // After the selection, which expands the new group: its image shows it open.
    MutexLock lock(_lock);
    const int32_t image = connected ? kConnectedImage : kFavoriteImage;
    setItemImage(target, image, image);
    applyGroupImage(getParentItem(target));
    invalidate(false);
}

void FavoriteTreeBox::onFavoriteRemoved(const Favorite& favorite) {
    const HTREEITEM item = findFavoriteItem(favorite.getId());
    if (!item) {
        return;
    }
    MutexLock lock(_lock);
    const HTREEITEM parent = getParentItem(item);
    deleteChildren(item);
    freeNode(item);
    deleteItem(item);
    applyGroupImage(parent);
}

void FavoriteTreeBox::onGroupAdded(const Group& group) {
    TreeChange change(*this);
    if (!edition().usesFavoriteGroups()) {
        return;
    }
    if (const HTREEITEM item = insertNode(wide(group.getName()), kGroupImage, TVI_ROOT, TVI_SORT,
                                          SiteTreeNode{SiteTreeNode::kGroup, group.getId(), -1})) {
        change.select(item);
    }
}

bool FavoriteTreeBox::storedFavorite(const SiteTreeNode& node, Favorite& copy) const {
    FavoriteContainer& favorites = *FavoriteContainer::getInstance();
    MutexLock favoriteLock(favorites.mutex());
    const Favorite* found = favorites.find(node.id);
    if (!found) {
        return false;
    }
    copy = *found;
    return true;
}

void FavoriteTreeBox::showContextMenu(CPoint screenPoint) {
    if (screenPoint.x == -1 && screenPoint.y == -1) {
        const QPoint cursor = QCursor::pos();
        screenPoint = CPoint(cursor.x(), cursor.y());
    }
    const HTREEITEM item = hitTest(screenToClient(screenPoint));
    const SiteTreeNode* node = nodeOf(item);
    if (!node) {
        return;
    }
    selectItem(item);
    const bool favorite = node->kind == kFavorite;
    const MenuState state = favoriteMenuState(imageOf(item) == kConnectedImage,
                                              Authorizer::getInstance()->user().getAuthority(), _host.treeMode());
    CMenu menu;
    menu.createPopupMenu();
    if (favorite) {
        menu.appendMenu(MF_STRING | (state.connectGreyed ? MF_GRAYED : 0), kConnectCommand, languageText("IDS_CONNECT"));
        menu.appendMenu(MF_SEPARATOR);
    }
    const uint32_t editFlags = MF_STRING | (state.editGreyed ? MF_GRAYED : 0);
    menu.appendMenu(editFlags, kEditCommand, languageText("IDS_EDIT"));
    menu.appendMenu(editFlags, kRemoveCommand, languageText("IDS_REMOVE"));
    const int command = menu.trackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, screenPoint.x,
                                            screenPoint.y, this);
    if (command > 0) {
        runMenuCommand(item, static_cast<uint32_t>(command));
    }
}

void FavoriteTreeBox::runMenuCommand(HTREEITEM item, uint32_t command) {
    const SiteTreeNode* node = nodeOf(item);
    if (!node) {
        return;
    }
    const bool favorite = node->kind == kFavorite;
    if (command == kConnectCommand && favorite) {
        ConnectionFavoriteItem request;
        if (!storedFavorite(*node, request.favorite())) {
            return;
        }
        if (getParent()) {
            sendMessage(getParent()->handle(), WM_CONNECT_FAVORITE, reinterpret_cast<WPARAM>(&request), 0);
        }
    } else if (command == kEditCommand) {
        favorite ? _host.editFavorite() : _host.editGroup(Group::kFavoriteGroup);
    } else if (command == kRemoveCommand) {
        favorite ? _host.removeFavorite() : _host.removeGroup(Group::kFavoriteGroup);
    }
}

std::vector<uint8_t> FavoriteTreeBox::dragBlock(HTREEITEM item) const {
    const SiteTreeNode* node = nodeOf(item);
    ConnectionFavoriteItem dragged;
    if (!node || node->kind != kFavorite || !storedFavorite(*node, dragged.favorite())) {
        return {};
    }
    return dragBytes(dragged);
}

void FavoriteTreeBox::beginDrag(CPoint point) {
    const HTREEITEM item = getSelectedItem();
    if (!isFavoriteItem(item)) {
        return;
    }
    if (edition().isDragDroppable()) {
        const std::vector<uint8_t> block = dragBlock(item);
        if (!block.empty()) {
            doDragDrop(*this, ConnectionItem::kMimeType, block, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
        }
        return;
    }
    if (edition().usesFavoriteGroups()) {
        startInternalDrag(item, point);
    }
}

void FavoriteTreeBox::moveToGroup(const SiteTreeNode& member, const UniqueID& group) {
    FavoriteContainer& favorites = *FavoriteContainer::getInstance();
    MutexLock favoriteLock(favorites.mutex());
    const Favorite* found = favorites.find(member.id);
    if (!found) {
        return;
    }
    Favorite copy = *found;
    copy.setGroupId(group);
    favorites.update(copy);
}
