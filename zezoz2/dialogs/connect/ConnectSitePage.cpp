/*
 * Fills in the site-specific parts of the stored-record page, which calls them to build rows, edit
 * a record and connect. Site texts are stored as ANSI and widened for the list.
 */
#include "zezoz2/dialogs/connect/ConnectSitePage.h"

#include "appdata/ConnectionItems.h"
#include "platform/sys/CodePage.h"
#include "zezoz2/dialogs/sites/SiteSetupDialog.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;

ConnectSitePage::ConnectSitePage() : ConnectStoredPage(kNotice, "IDS_CONFIRM_REMOVE_SITES") {
    DialogTemplates::add(kListTemplateId, pageTemplate({}));
}

std::vector<ConnectPage::Column> ConnectSitePage::columns() const {
    return {{"IDS_NAME", 200, LVCFMT_LEFT}, {"IDS_ADDRESS", 200, LVCFMT_LEFT}, {"IDS_DESCRIPTION", 0, LVCFMT_LEFT}};
}

SiteContainer& ConnectSitePage::table() const {
    return *SiteContainer::getInstance();
}

std::vector<std::wstring> ConnectSitePage::rowTexts(const Site& site) const {
    using platform::sys::ansiToWide;
    return {ansiToWide(site.getName()), ansiToWide(site.getAddress()), ansiToWide(site.getDescription())};
}

intptr_t ConnectSitePage::runEditor(Site& site, bool adding) {
    // The editor changes the caller's record in place. The base page stores that record only when
    // the result is IDOK.
    SiteSetupDialog editor(site, adding, this);
    return editor.doModal();
}

void ConnectSitePage::request(const Site& site, int32_t mode) {
    // This local item must outlive the request, which it does because the message is sent and not
    // posted.
    ConnectionSiteItem item;
    item.site() = site;
    sendToMainWindow(Zezoz2Dlg::WM_CONNECT_SITE, reinterpret_cast<WPARAM>(&item), mode);
}
