#pragma once

#include <vector>

#include "zezoz2/dialogs/connect/ConnectPage.h"
#include "zezoz2/discovery/IZeroconfServiceBrowserListener.h"

class ZeroconfService;
class ZeroconfServiceBrowser;

// The recorders found on the local network (page key 2): the rows follow the main window's browser while
// the page exists, a selected row is resolved, and Connect opens a resolved recorder through the main
// window (0x50B). Each row's item data is the browser's own service record.
class ConnectAutoSitePage : public ConnectPage, public IZeroconfServiceBrowserListener {
public:
    static constexpr uint32_t kNotice = 0x602;

    // Without a browser the list stays disabled and empty.
    explicit ConnectAutoSitePage(ZeroconfServiceBrowser* browser);
    ~ConnectAutoSitePage() override;

    void servicesAdded(const std::vector<ZeroconfService*>& services) override;
    void servicesRemoved(const std::vector<ZeroconfService*>& services) override;

protected:
    bool onInitDialog() override;
    void onConnect(int32_t mode) override;
    void onItemChanged(bool selectionChanged) override;
    void onDestroy() override;

private:
    ZeroconfService* serviceOf(int row);

    ZeroconfServiceBrowser* _browser;
    bool _listening = false;
};
