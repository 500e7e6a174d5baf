#pragma once

#include "appdata/Site.h"
#include "appdata/SiteContainer.h"
#include "zezoz2/dialogs/connect/ConnectStoredPage.h"

// The stored sites (page key 0 in the live, playback and remote-setup modes): opens one through the main
// window (0x509) and adds, edits and removes sites with the site editor.
class ConnectSitePage : public ConnectStoredPage<Site, SiteContainer> {
public:
    static constexpr uint32_t kNotice = 0x600;

    ConnectSitePage();

protected:
    std::vector<Column> columns() const override;
    SiteContainer& table() const override;
    std::vector<std::wstring> rowTexts(const Site& site) const override;
    intptr_t runEditor(Site& site, bool adding) override;
    void request(const Site& site, int32_t mode) override;
};
