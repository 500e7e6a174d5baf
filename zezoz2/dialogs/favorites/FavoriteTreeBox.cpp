/*
 * Keeps a tree of favorites, grouped where the edition uses favorite groups, in step with the
 * stored tables. reload builds it whole; after that, table notices reach onTableChanged, which
 * adds, updates or removes single items. Whether a favorite is connected is held in its item's
 * image alone, so code that replaces an item has to carry the image over. Commands and drags work
 * on copies of the stored favorite, taken under the table's mutex, while a move to another group
 * changes the table and not the tree.
 */
#include "zezoz2/dialogs/favorites/FavoriteTreeBox.h"

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/GroupContainer.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"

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
    // Any mode but 0 is passed on as if the favorite were connected, so both cases give the same
    // menu state.
    return menuState(connected || mode != 0, rights, mode);
}

FavoriteTreeBox::FavoriteTreeBox(Host& host) : _host(host) {}

FavoriteTreeBox::~FavoriteTreeBox() {
    // Has to happen here, while the object is still whole: a table notice arriving during the base
    // destructors would no longer reach this class's overrides.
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

// Rebuilds the tree from the tables. The locks are taken in the order group table, favorites,
// tree; code that holds the tree's lock and then waits for a table could deadlock with this.
void FavoriteTreeBox::reload() {
    GroupContainer& table = *GroupContainer::getInstance(Group::kFavoriteGroup);
    MutexLock groupLock(table.mutex());
    FavoriteContainer& favorites = *FavoriteContainer::getInstance();
    MutexLock favoriteLock(favorites.mutex());
    MutexLock lock(_lock);
    clearItems();
    const auto groups = insertGroupItems(Group::kFavoriteGroup);
    ItemBatch batch(*this);
    for (const auto& [id, favorite] : favorites.records()) {
        // A favorite whose group id has no item in the tree goes to the root, so it stays visible.
        const auto found = groups.find(idText(favorite->getGroupId()));
        insertNode(wide(favorite->getName()), kFavoriteImage, found != groups.end() ? found->second : TVI_ROOT,
                   TVI_SORT, favoriteNode(id), &batch);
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
    // The group's image depends on the favorites inside it, so it is worked out again after each
    // change of a member's image.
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

// Renames the item in place or, if the favorite now belongs elsewhere, deletes it and inserts a
// new one. The connected state is read from the old image first, since a new item starts with the
// plain image, and is put back at the end. From the move on, target is the valid handle and item
// may be gone.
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
        if (joinsOtherGroup(item, group, favorite.getId())) {
            // The node is reached through the item, so it has to be freed before deleteItem makes
            // the handle invalid.
            freeNode(item);
            deleteItem(item);
            target = insertNode(wide(favorite.getName()), kFavoriteImage, group ? group : TVI_ROOT, TVI_SORT,
                                favoriteNode(favorite.getId()));
        } else {
            setItemText(item, wide(favorite.getName()));
        }
        // The old group may just have lost its connected favorite, so its image is refreshed even
        // if the insertion failed.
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
    removeMemberItem(kFavorite, favorite.getId());
}

void FavoriteTreeBox::onGroupAdded(const Group& group) {
    if (hasGroups()) {
        insertGroupItem(group, TVI_SORT);
    }
}

bool FavoriteTreeBox::hasGroups() const {
    return edition().usesFavoriteGroups();
}

GroupedTreeBox::MenuState FavoriteTreeBox::menuStateOf(bool connected) const {
    return favoriteMenuState(connected, Authorizer::getInstance()->user().getAuthority(), _host.treeMode());
}

// Copies the record while the table is locked, so the caller can go on using it after the lock is
// released, even if the stored one is changed or removed. On false the copy is left untouched.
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
            // The request lives on the stack. This works because sendMessage returns after the
            // parent has handled the message; a posted message would carry a dangling address, and
            // the parent must not keep the pointer.
            sendMessage(getParent()->handle(), WM_CONNECT_FAVORITE, reinterpret_cast<WPARAM>(&request), 0);
        }
    } else if (command == kEditCommand) {
        // Edit and remove pass no id: the host acts on the tree's selection, so the item given
        // here has to be the selected one.
        favorite ? _host.editFavorite() : _host.editGroup(Group::kFavoriteGroup);
    } else if (command == kRemoveCommand) {
        favorite ? _host.removeFavorite() : _host.removeGroup(Group::kFavoriteGroup);
    }
}

std::vector<uint8_t> FavoriteTreeBox::dragBlock(HTREEITEM item) const {
    const SiteTreeNode* node = nodeOf(item);
    ConnectionFavoriteItem dragged;
    // A group, or a favorite no longer stored, gives an empty block, so there is nothing to drag.
    if (!node || node->kind != kFavorite || !storedFavorite(*node, dragged.favorite())) {
        return {};
    }
    return dragBytes(dragged);
}

void FavoriteTreeBox::moveToGroup(const SiteTreeNode& member, const UniqueID& group) {
    FavoriteContainer& favorites = *FavoriteContainer::getInstance();
    MutexLock favoriteLock(favorites.mutex());
    const Favorite* found = favorites.find(member.id);
    if (!found) {
        return;
    }
    // The change is made on a copy and handed to update, not written into the stored record. The
    // item itself moves when the table's notice reaches onFavoriteUpdated.
    Favorite copy = *found;
    copy.setGroupId(group);
    favorites.update(copy);
}
