#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/UniqueID.h"
#include "uikit/TreeBox.h"
#include "zezoz2/discovery/IZeroconfServiceBrowserListener.h"
#include "zezoz2/dialogs/sites/SiteTreeBox.h"

class Site;
class ZeroconfService;
class ZeroconfServiceBrowser;

// The main window's tree of recorders found on the local network (control 2310): one item per announced
// service, sorted in, and once a recorder is resolved its cameras below it. It connects a found recorder
// through its parent (0x50B) and drags a recorder or one of its cameras to the viewer. The service records
// belong to the discovery; a recorder item holds its record until the discovery reports it gone.
class AutoSiteTreeBox : public TreeBox, public IZeroconfServiceBrowserListener {
public:
    static constexpr uint32_t kControlId = 2310;
    static constexpr uint32_t WM_CONNECT_AUTO_SITE = 0x50B;
    static constexpr int32_t kRecorderImage = 4;
    static constexpr int32_t kCameraImage = 8;
    static constexpr int32_t kConnectedStep = 2;
    static constexpr uint32_t kConnectCommand = 1;
    static constexpr uint32_t kEditCommand = 2;
    static constexpr uint32_t kRemoveCommand = 3;

    // The host tells the tree its mode (0 live, 1 playback).
    explicit AutoSiteTreeBox(SiteTreeBox::Host& host);
    ~AutoSiteTreeBox() override;

    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                const LnfAttributes& attributes, const LnfAttributes* verticalBar,
                const LnfAttributes* horizontalBar) override;

    // Fills the tree with what the discovery found already and follows it; leaves it before going.
    void listen(ZeroconfServiceBrowser& browser);
    void stopListening();

    void servicesAdded(const std::vector<ZeroconfService*>& services) override;
    void servicesRemoved(const std::vector<ZeroconfService*>& services) override;

    // After a found recorder's connection changed: its record takes the site, its items the images of the
    // site's camera mask.
    void updateSite(const Site& site);
    // The site of the usable recorder whose site has the id; null when none.
    const Site* findSite(const UniqueID& id) const;
    // A new site to store for a found recorder: its name, its address as an IPv4 address, its ports and,
    // with automatic login, its account.
    static std::unique_ptr<Site> makeSiteFromFound(const Site& found);

    // The record of a recorder item; null for a camera item or none.
    ZeroconfService* serviceOf(platform::ui::HTREEITEM item) const;
    // Resolves the selected recorder and rebuilds its camera items; nothing for a camera item.
    void onSelectionChanged();
    // The context menu's command on an item, as if chosen.
    void runMenuCommand(platform::ui::HTREEITEM item, uint32_t command);
    // Which menu entries a recorder item gets greyed: Connect (Edit and Remove always are).
    bool isConnectGreyed(platform::ui::HTREEITEM item) const;
    // What a drag of the selected item carries; empty (after the warning where one is due) when nothing.
    std::vector<uint8_t> dragBlock(platform::ui::HTREEITEM item);
    // The drag of the selected item (TVN_BEGINDRAG), where the edition drags to the viewer.
    void beginDrag();
    // A right click (NM_RCLICK): the context menu at the place of the click.
    void onRightClick();

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

private:
    void showContextMenu(platform::ui::CPoint screenPoint);
    void warnUnusable();
    void rebuildCameras(platform::ui::HTREEITEM item, ZeroconfService& service);
    bool isRecorderItem(platform::ui::HTREEITEM item) const;

    SiteTreeBox::Host& _host;
    ZeroconfServiceBrowser* _browser = nullptr;
    platform::ui::CPoint _lastMouse{0, 0};
};
