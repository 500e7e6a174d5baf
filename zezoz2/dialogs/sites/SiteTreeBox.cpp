/*
 * Shows the sites table as a tree of groups, sites and cameras or, under a filter, as a flat
 * numbered list of the matching sites. reloadAll builds the full view; filterSites builds the list
 * and parks site items in _kept so that the next filter can reuse them. onTableChanged carries
 * single changes of the table into either view. Nodes hold ids instead of record pointers, so
 * commands and drags look the site up again under the table's lock. Where several locks are taken
 * here, the order is groups, sites, then _lock.
 */
#include "zezoz2/dialogs/sites/SiteTreeBox.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/GroupContainer.h"
#include "appdata/SiteContainer.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"

using namespace platform::ui;

namespace {
// Must match the prefix that numbered() writes, such as "007 : ", because renumber() cuts off this
// many characters.
constexpr size_t kPrefixLength = 6;

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}

std::wstring numbered(int32_t number, const std::wstring& text) {
    // Sixteen characters hold the longest prefix: "-2147483648 : " takes 14 and the terminator one
    // more.
    wchar_t prefix[16];
    std::swprintf(prefix, 16, L"%03d : ", number);
    return prefix + text;
}

int32_t cameraCountOf(const Site& site) {
    // Keeps the camera loop within the titles and mask bits a site has, whatever count the record
    // carries; a negative count gives no cameras.
    return std::clamp(site.getCameraCount(), 0, Site::kCameras);
}

GroupContainer& siteGroups() {
    return *GroupContainer::getInstance(Group::kSiteGroup);
}

} // namespace

SiteTreeBox::SiteTreeBox(Host& host) : _host(host) {}

SiteTreeBox::~SiteTreeBox() {
    // Notices must end before this class's members go, since onTableChanged works on them.
    stopListening();
}

void SiteTreeBox::listen() {
    SiteContainer& sites = *SiteContainer::getInstance();
    listenTo(sites, sites.mutex(), *this, Group::kSiteGroup);
}

bool SiteTreeBox::isSiteItem(HTREEITEM item) const {
    const SiteTreeNode* node = nodeOf(item);
    return node && node->kind == SiteTreeNode::kSite;
}

// This is also the text filterSites and onSiteAdded search, so an address can match a filter only
// while addresses are shown.
std::wstring SiteTreeBox::displayText(const Site& site) const {
    std::wstring text = wide(site.getName());
    if (_showAddress) {
        text += L" (" + wide(site.getAddress()) + L")";
    }
    return text;
}

// With fromMask the connected cameras get their image at once; without it all start idle and the
// caller corrects them later through applySiteImages. Inserting at the end makes a child's
// position equal its camera index, which applySiteImages counts on.
void SiteTreeBox::insertCameras(HTREEITEM siteItem, const Site& site, bool fromMask, ItemBatch& batch) {
    const int32_t count = cameraCountOf(site);
    for (int32_t camera = 0; camera < count; ++camera) {
        const int32_t image = fromMask && site.getConnectedCameras().test(camera) ? kCameraImage + 1 : kCameraImage;
        insertNode(wide(site.getCameraTitle(camera)), image, siteItem, TVI_LAST,
                   SiteTreeNode{SiteTreeNode::kCamera, site.getId(), static_cast<int16_t>(camera)}, &batch);
    }
}

// Adds a site with idle images and notes it in connected if any camera is connected; the caller
// passes that list to applyConnectedImages once its batch has ended. The text comes from the
// caller because filtered items carry a number in front. Camera -1 marks a node that is not a
// camera.
HTREEITEM SiteTreeBox::insertSite(const Site& site, const std::wstring& text, HTREEITEM parent, ItemBatch& batch,
                                  std::vector<std::pair<HTREEITEM, BitMask32>>& connected) {
    const HTREEITEM item =
        insertNode(text, kSiteImage, parent, TVI_LAST, SiteTreeNode{SiteTreeNode::kSite, site.getId(), -1}, &batch);
    if (item) {
        insertCameras(item, site, false, batch);
        // New items are collapsed and idle: only a connected site changes its images.
        if (!site.getConnectedCameras().isEmpty()) {
            connected.emplace_back(item, site.getConnectedCameras());
        }
    }
    return item;
}

void SiteTreeBox::applyConnectedImages(const std::vector<std::pair<HTREEITEM, BitMask32>>& items) {
    for (const auto& [item, mask] : items) {
        applySiteImages(item, mask);
    }
}

void SiteTreeBox::applySiteImages(HTREEITEM item, const BitMask32& mask) {
    // The image is a sum of two states: one connected camera is enough to add kConnectedStep, and
    // an open item adds 1. A connected, open site therefore shows kSiteImage + kConnectedStep + 1.
    const int32_t image = kSiteImage + (mask.isEmpty() ? 0 : kConnectedStep) + (isExpanded(item) ? 1 : 0);
    setItemImage(item, image, image);
    int32_t camera = 0;
    // Matches children to mask bits by position, so the third child shows the state of bit 2.
    for (HTREEITEM child = getChildItem(item); child; child = getNextSiblingItem(child), ++camera) {
        const int32_t cameraImage = mask.test(camera) ? kCameraImage + 1 : kCameraImage;
        setItemImage(child, cameraImage, cameraImage);
    }
    // The group's image depends on its members, so it is refreshed after the site's own image is
    // set.
    applyGroupImage(getParentItem(item));
}

void SiteTreeBox::reload() {
    MutexLock groupLock(siteGroups().mutex());
    MutexLock siteLock(SiteContainer::getInstance()->mutex());
    MutexLock lock(_lock);
    reloadAll();
}

// Expects the caller to hold the group, site and tree locks, as reload and filterSites do. It
// discards the kept items too and leaves _filter as it is.
void SiteTreeBox::reloadAll() {
    clearAll();
    const auto groups = insertGroupItems(Group::kSiteGroup);
    SiteContainer& sites = *SiteContainer::getInstance();
    std::vector<const Site*> ordered;
    ordered.reserve(sites.records().size());
    for (const auto& [id, site] : sites.records()) {
        ordered.push_back(site.get());
    }
    // Sorting first lets each site be appended with TVI_LAST and still come out in name order
    // within its group. Names that differ only in case keep the table's order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Site* a, const Site* b) { return strcasecmp(a->getName(), b->getName()) < 0; });
    std::vector<std::pair<HTREEITEM, BitMask32>> connected;
    {
        ItemBatch batch(*this);
        for (const Site* site : ordered) {
            // A site whose group has no item, or any site when there are no groups, goes to the
            // top level.
            HTREEITEM parent = TVI_ROOT;
            if (!groups.empty()) {
                if (const auto found = groups.find(idText(site->getGroupId())); found != groups.end()) {
                    parent = found->second;
                }
            }
            insertSite(*site, displayText(*site), parent, batch, connected);
        }
    }
    applyConnectedImages(connected);
}

// A caller that already knows the item can pass it and save the search; it is then used without a
// check that it belongs to the site. The result is 0 when the site has no item in the tree.
HTREEITEM SiteTreeBox::updateSiteState(const Site& site, HTREEITEM item) {
    if (!item) {
        item = findSiteItem(site.getId());
    }
    if (!item) {
        return 0;
    }
    MutexLock lock(_lock);
    applySiteImages(item, site.getConnectedCameras());
    return item;
}

void SiteTreeBox::setShowAddress(bool show, bool relabel) {
    if (show == _showAddress) {
        return;
    }
    _showAddress = show;
    // Without relabel only the flag changes, and the items keep their old text until something
    // else rewrites it.
    if (!relabel) {
        return;
    }
    SiteContainer& sites = *SiteContainer::getInstance();
    MutexLock siteLock(sites.mutex());
    MutexLock lock(_lock);
    for (const auto& [id, site] : sites.records()) {
        if (const HTREEITEM item = findSiteItem(id)) {
            setItemText(item, displayText(*site));
        }
    }
}

// Lists the sites whose shown text contains the filter, with case respected in the search but
// ignored in the sorting. With "Gate", "Garage" and "Lobby" in the table, "Ga" gives "001 :
// Garage" and "002 : Gate". An empty text brings the full view back, and a repeated text does
// nothing.
void SiteTreeBox::filterSites(const std::wstring& text) {
    MutexLock groupLock(siteGroups().mutex());
    MutexLock siteLock(SiteContainer::getInstance()->mutex());
    MutexLock lock(_lock);
    if (!edition().hasAlternativeTreeBar() || text == _filter) {
        return;
    }
    _filter = text;
    if (text.empty()) {
        reloadAll();
        return;
    }
    // From one filter to the next the sites' items go out of the tree and back, not made again.
    keepShownSites();
    // In the order sorted inserts into the empty tree give them, numbered in that order.
    std::vector<std::pair<QString, const Site*>> found;
    for (const auto& [id, site] : SiteContainer::getInstance()->records()) {
        const std::wstring shown = displayText(*site);
        if (shown.find(text) != std::wstring::npos) {
            found.emplace_back(QString::fromStdWString(shown), site.get());
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    std::vector<std::pair<HTREEITEM, BitMask32>> connected;
    {
        ItemBatch batch(*this);
        int32_t number = 0;
        for (const auto& [shown, site] : found) {
            const std::wstring text = numbered(++number, shown.toStdWString());
            // A site shown under an earlier filter still has its item and cameras, so only the
            // text and images are renewed. A site without a kept item gets a new one.
            const auto kept = _kept.find(site->getId());
            if (kept == _kept.end()) {
                insertSite(*site, text, TVI_ROOT, batch, connected);
                continue;
            }
            // Out of the tree it shows collapsed, and its images follow the table as a new item's do.
            setItemText(kept->second, text);
            applySiteImages(kept->second, site->getConnectedCameras());
            batch.putItem(kept->second);
            // Once back in the tree the item must leave _kept, or dropKept would free the nodes of
            // an item still on show. Sites that do not match stay in _kept for a later filter.
            _kept.erase(kept);
        }
    }
    applyConnectedImages(connected);
}

void SiteTreeBox::clearAll() {
    // Kept items are outside the tree, so they have to be freed separately from it.
    dropAllKept();
    clearItems();
}

// Collects the top-level items first and takes them out afterwards. If a group turns up midway,
// nothing has been taken yet and the whole tree can simply be cleared.
void SiteTreeBox::keepShownSites() {
    std::vector<HTREEITEM> shown;
    for (HTREEITEM item = getRootItem(); item; item = getNextSiblingItem(item)) {
        if (!isSiteItem(item)) {
            // The full view, reloaded under a filter: nothing to keep.
            clearAll();
            return;
        }
        shown.push_back(item);
    }
    // Drops the selection first, so that no item is taken out while it is selected.
    if (getSelectedItem()) {
        selectItem(0);
    }
    // The last first: the rows before do not move.
    for (auto item = shown.rbegin(); item != shown.rend(); ++item) {
        if (takeItem(*item)) {
            // The node must outlive the removal from the tree, as its id is read here and it
            // serves again when the item is put back.
            _kept.emplace(nodeOf(*item)->id, *item);
        }
    }
}

void SiteTreeBox::dropKept(const UniqueID& id) {
    const auto kept = _kept.find(id);
    if (kept == _kept.end()) {
        return;
    }
    // The nodes are freed while the children can still be reached through their parent; destroying
    // the item comes after that.
    for (HTREEITEM child = getChildItem(kept->second); child; child = getNextSiblingItem(child)) {
        freeNode(child);
    }
    freeNode(kept->second);
    destroyTakenItem(kept->second);
    // Has to stay last: dropAllKept passes a reference to the key of this very entry, which dies
    // with the erase.
    _kept.erase(kept);
}

void SiteTreeBox::dropAllKept() {
    // Starts from the first entry each time because dropKept erases the one it is given, which
    // would invalidate an iterator held here.
    while (!_kept.empty()) {
        dropKept(_kept.begin()->first);
    }
}

// Closes the gap a removed site leaves, in the order shown: once "002 : Gate" is gone, "003 :
// Lobby" becomes "002 : Lobby".
void SiteTreeBox::renumber() {
    int32_t number = 0;
    for (HTREEITEM item = getRootItem(); item; item = getNextSiblingItem(item)) {
        if (isSiteItem(item)) {
            const std::wstring text = getItemText(item);
            setItemText(item, numbered(++number, text.size() > kPrefixLength ? text.substr(kPrefixLength) : L""));
        }
    }
}

void SiteTreeBox::onTableChanged(int32_t change, const AbstractDatabaseRecord& record) {
    // Records of other types, such as groups, end here.
    const auto* site = dynamic_cast<const Site*>(&record);
    if (!site) {
        return;
    }
    if (change != kInserted) {
        // A kept item would show the site as it was.
        MutexLock lock(_lock);
        dropKept(site->getId());
    }
    // The lock taken above ended with its block, so the handlers start without it and take it
    // themselves where they need it.
    switch (change) {
    case kInserted: onSiteAdded(*site); break;
    case kUpdated: onSiteUpdated(*site); break;
    case kRemoved: onSiteRemoved(*site); break;
    default: break;
    }
}

void SiteTreeBox::onSiteAdded(const Site& site) {
    TreeChange change(*this);
    HTREEITEM parent = findGroupItem(site.getGroupId());
    std::wstring text = displayText(site);
    if (isFiltered()) {
        if (text.find(_filter) == std::wstring::npos) {
            change.select(0);
            return;
        }
        // Under a filter the new site gets the next number: with four items shown it becomes "005
        // : ...". The zero-padded prefix then makes the sorted insert below place it at the end.
        int32_t count = 0;
        for (HTREEITEM item = getRootItem(); item; item = getNextSiblingItem(item)) {
            ++count;
        }
        text = numbered(count + 1, text);
    }
    ItemBatch batch(*this);
    const HTREEITEM item = insertNode(text, kSiteImage, parent ? parent : TVI_ROOT, TVI_SORT,
                                      SiteTreeNode{SiteTreeNode::kSite, site.getId(), -1}, &batch);
    if (!item) {
        return;
    }
    insertCameras(item, site, true, batch);
    batch.commit();
    change.select(item);
}

void SiteTreeBox::onSiteUpdated(const Site& site) {
    const HTREEITEM item = findSiteItem(site.getId());
    if (!item) {
        return;
    }
    // Noted before the change because a move deletes the item, and the group left behind needs a
    // new image afterwards.
    const HTREEITEM oldParent = getParentItem(item);
    HTREEITEM target = item;
    {
        TreeChange change(*this);
        const HTREEITEM group = findGroupItem(site.getGroupId());
        const bool move = joinsOtherGroup(item, group, site.getId());
        // The cameras are rebuilt from the record, since their count and titles may have changed
        // with it.
        deleteChildren(item);
        std::wstring text = displayText(site);
        if (isFiltered()) {
            const std::wstring old = getItemText(item);
            // Keeps the item's number in the filtered list. In "012 : Gate" the colon is at index
            // 4, so the first six characters, "012 : ", stay and the new text follows.
            const size_t colon = old.find(L':');
            if (colon != std::wstring::npos && colon != 0) {
                text = old.substr(0, std::min(colon + 2, old.size())) + text;
            }
        }
        ItemBatch batch(*this);
        if (move) {
            // The node is freed while the item still leads to it. A move is a removal and a new
            // sorted insert, which gives target a new handle.
            freeNode(item);
            deleteItem(item);
            target = insertNode(text, kSiteImage, group ? group : TVI_ROOT, TVI_SORT,
                                SiteTreeNode{SiteTreeNode::kSite, site.getId(), -1}, &batch);
        } else {
            // Changing the text does not sort again, so a renamed site keeps its place.
            setItemText(item, text);
        }
        if (!target) {
            return;
        }
        insertCameras(target, site, true, batch);
        batch.commit();
        change.select(target);
    }
    // After the selection, which expands the new group: its image shows it open.
    MutexLock lock(_lock);
    // The old group may have lost its only connected site. The new group gets its image through
    // applySiteImages below.
    applyGroupImage(oldParent);
    applySiteImages(target, site.getConnectedCameras());
    invalidate(false);
}

void SiteTreeBox::onSiteRemoved(const Site& site) {
    // Only the filtered list has numbers to close up; a copy in _kept was already dropped by
    // onTableChanged.
    if (removeMemberItem(SiteTreeNode::kSite, site.getId()) && isFiltered()) {
        MutexLock lock(_lock);
        renumber();
    }
}

void SiteTreeBox::onGroupAdded(const Group& group) {
    // The filtered list has no groups; a group added meanwhile appears when the filter is cleared
    // and reloadAll runs.
    if (!isFiltered() && hasGroups()) {
        insertGroupItem(group, TVI_FIRST);
    }
}

bool SiteTreeBox::hasGroups() const {
    return edition().hasSiteGroups();
}

GroupedTreeBox::MenuState SiteTreeBox::menuStateOf(bool connected) const {
    return menuState(connected, Authorizer::getInstance()->user().getAuthority(), _host.treeMode());
}

void SiteTreeBox::runMenuCommand(HTREEITEM item, uint32_t command) {
    const SiteTreeNode* node = nodeOf(item);
    if (!node || node->kind == SiteTreeNode::kCamera) {
        return;
    }
    const bool site = node->kind == SiteTreeNode::kSite;
    if (command == kConnectCommand && site) {
        const int32_t mode = _host.treeMode();
        // The site is copied under the lock and the lock is released before the message goes out,
        // so the receiver does not run with the table locked. Since sendMessage returns only after
        // the receiver has finished, it may carry the address of this local; a posted message
        // could not.
        ConnectionSiteItem request;
        {
            SiteContainer& sites = *SiteContainer::getInstance();
            MutexLock siteLock(sites.mutex());
            const Site* found = sites.find(node->id);
            if (!found) {
                return;
            }
            request.site() = *found;
        }
        if ((mode == 0 || mode == 1) && getParent()) {
            sendMessage(getParent()->handle(), WM_CONNECT_SITE, reinterpret_cast<WPARAM>(&request), mode);
        }
    } else if (command == kEditCommand) {
        site ? _host.editSite() : _host.editGroup(Group::kSiteGroup);
    } else if (command == kRemoveCommand) {
        site ? _host.removeSite() : _host.removeGroup(Group::kSiteGroup);
    }
}

std::vector<uint8_t> SiteTreeBox::dragBlock(HTREEITEM item) const {
    const SiteTreeNode* node = nodeOf(item);
    if (!node || node->kind == SiteTreeNode::kGroup) {
        return {};
    }
    // Just one of the two is created, a whole site or a single camera, and site points into it, so
    // the lookup and copy below serve both. A group, or a site no longer in the table, gives an
    // empty block.
    std::unique_ptr<AbstractSiteCameraItem> camera;
    std::unique_ptr<ConnectionSiteItem> whole;
    Site* site = nullptr;
    if (node->kind == SiteTreeNode::kSite) {
        whole = std::make_unique<ConnectionSiteItem>();
        site = &whole->site();
    } else {
        camera = std::make_unique<ConnectionSiteCameraItem>();
        camera->setCamera(node->camera);
        site = &camera->site();
    }
    {
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock siteLock(sites.mutex());
        const Site* found = sites.find(node->id);
        if (!found) {
            return {};
        }
        *site = *found;
    }
    const ConnectionItem& dragged = whole ? static_cast<const ConnectionItem&>(*whole) : *camera;
    return dragBytes(dragged);
}

LRESULT SiteTreeBox::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        // Kept items are not in the tree, so its own teardown would not reach them. They are
        // dropped before the base class handles the message, while the window can still walk and
        // destroy items.
        MutexLock lock(_lock);
        dropAllKept();
    }
    return GroupedTreeBox::windowProc(message, wParam, lParam);
}

bool SiteTreeBox::showsConnected(int32_t image) const {
    // These are the two images applySiteImages gives a connected site, closed and open.
    return image == kSiteImage + kConnectedStep || image == kSiteImage + kConnectedStep + 1;
}

void SiteTreeBox::moveToGroup(const SiteTreeNode& member, const UniqueID& group) {
    SiteContainer& sites = *SiteContainer::getInstance();
    MutexLock siteLock(sites.mutex());
    const Site* found = sites.find(member.id);
    if (!found) {
        return;
    }
    // Works on a copy and hands it to update, so the change goes through the table. The tree is
    // not touched here; its items move when the table reports the change to onTableChanged. The
    // lock spans lookup and update, so no other change can slip in between and be overwritten.
    Site copy = *found;
    copy.setGroupId(group);
    sites.update(copy);
}
