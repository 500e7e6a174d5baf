#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appdata/IDatabaseListener.h"
#include "basekit/BitMask32.h"
#include "basekit/UniqueID.h"
#include "zezoz2/dialogs/sites/GroupedTreeBox.h"

class Group;
class Site;

// The main window's tree of sites (control 2308): site groups, their sites in name order, each site's
// cameras. It follows the sites and site-group tables as their listener, shows which sites and cameras are
// connected, narrows to the sites whose text holds a search text, asks its host to connect (0x509 to the
// parent), edit or remove, and drags a site or camera to the viewer or, with site groups, into a group.
class SiteTreeBox : public GroupedTreeBox, public IDatabaseListener {
public:
    static constexpr uint32_t kControlId = 2308;
    static constexpr uint32_t WM_CONNECT_SITE = 0x509;
    // Image indices; an expanded item shows the next one.
    static constexpr int32_t kGroupImage = 0;
    static constexpr int32_t kSiteImage = 4;
    static constexpr int32_t kCameraImage = 8;
    static constexpr int32_t kConnectedStep = 2;

    // The window the tree serves, with the edit and remove commands on the selected site.
    class Host : public GroupedTreeBox::Host {
    public:
        virtual void editSite() = 0;
        virtual void removeSite() = 0;
    };

    explicit SiteTreeBox(Host& host);
    ~SiteTreeBox() override;

    // Registers on the sites and site-group tables; the tree leaves both before it goes.
    void listen();

    void reload();
    // The site's item (looked up by the site's id when item is 0) with the images of the site's camera
    // mask; 0 when there is none.
    platform::ui::HTREEITEM updateSiteState(const Site& site, platform::ui::HTREEITEM item);
    void setShowAddress(bool show, bool relabel);
    bool showsAddress() const { return _showAddress; }
    void filterSites(const std::wstring& text);
    const std::wstring& filterText() const { return _filter; }

    bool isSiteItem(platform::ui::HTREEITEM item) const;
    platform::ui::HTREEITEM findSiteItem(const UniqueID& id) const { return findItem(SiteTreeNode::kSite, id); }
    std::wstring displayText(const Site& site) const;

    void onTableChanged(int32_t change, const AbstractDatabaseRecord& record) override;

    void runMenuCommand(platform::ui::HTREEITEM item, uint32_t command) override;
    // A site or site-camera item in the suite's drag format.
    std::vector<uint8_t> dragBlock(platform::ui::HTREEITEM item) const override;
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

private:
    void insertCameras(platform::ui::HTREEITEM siteItem, const Site& site, bool fromMask, ItemBatch& batch);
    // The site's item with its cameras, last under the parent; a connected site's item is noted, for its
    // images follow once the batch is in the tree.
    platform::ui::HTREEITEM insertSite(const Site& site, const std::wstring& text, platform::ui::HTREEITEM parent,
                                       ItemBatch& batch, std::vector<std::pair<platform::ui::HTREEITEM, BitMask32>>& connected);
    void applyConnectedImages(const std::vector<std::pair<platform::ui::HTREEITEM, BitMask32>>& items);
    void applySiteImages(platform::ui::HTREEITEM item, const BitMask32& mask);
    // The whole tree anew; called holding the site-group table's, the sites table's and the tree's locks.
    void reloadAll();
    void renumber();
    bool isFiltered() const { return !_filter.empty(); }
    // Every item deleted, the kept ones too.
    void clearAll();
    // The filtered view's site items, taken out of the tree and kept by site; the next filter puts back the
    // ones it matches.
    void keepShownSites();
    // A kept site's item and its cameras deleted, as when the table changes the site.
    void dropKept(const UniqueID& id);
    void dropAllKept();

    void onSiteAdded(const Site& site);
    void onSiteUpdated(const Site& site);
    void onSiteRemoved(const Site& site);
    void onGroupAdded(const Group& group) override;

    bool hasGroups() const override;
    MenuState menuStateOf(bool connected) const override;
    bool showsConnected(int32_t image) const override;
    void moveToGroup(const SiteTreeNode& member, const UniqueID& group) override;

    Host& _host;
    std::wstring _filter;
    // Items of the filtered view out of the tree, by site, with their cameras.
    std::map<UniqueID, platform::ui::HTREEITEM> _kept;
    bool _showAddress = true;
};
