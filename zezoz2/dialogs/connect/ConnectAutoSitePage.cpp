/*
 * Lists the services that a network browser reports and connects to the selected one. On
 * initialisation the page registers as a listener and takes over the services already found; later
 * changes arrive through servicesAdded and servicesRemoved. The rows hold plain pointers, so a
 * service must stay alive until its row is deleted.
 */
#include "zezoz2/dialogs/connect/ConnectAutoSitePage.h"

#include "appdata/ConnectionItems.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/discovery/ZeroconfService.h"
#include "zezoz2/discovery/ZeroconfServiceBrowser.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;

ConnectAutoSitePage::ConnectAutoSitePage(ZeroconfServiceBrowser* browser)
    : ConnectPage(kNotice, kRecordBarRows), _browser(browser) {
    DialogTemplates::add(kListTemplateId, pageTemplate({}));
}

ConnectAutoSitePage::~ConnectAutoSitePage() {
    // The window's end may have run this already; _listening then makes the second call do
    // nothing.
    onDestroy();
}

bool ConnectAutoSitePage::onInitDialog() {
    ConnectPage::onInitDialog();
    insertColumns({{"IDS_NAME", 0, LVCFMT_LEFT}});
    if (_browser) {
        _browser->addListener(this);
        _listening = true;
    }
    if (_browser && _browser->isBrowsing()) {
        servicesAdded(_browser->foundServices());
    } else {
        list().enableWindow(false);
    }
    fitLastColumn();
    return true;
}

void ConnectAutoSitePage::onDestroy() {
    if (_listening) {
        _browser->removeListener(this);
        _listening = false;
    }
}

ZeroconfService* ConnectAutoSitePage::serviceOf(int row) {
    // A negative row means no selection and gives null, so the result of selectedRow() can be
    // passed in unchecked.
    return row < 0 ? nullptr : reinterpret_cast<ZeroconfService*>(list().getItemData(row));
}

void ConnectAutoSitePage::servicesAdded(const std::vector<ZeroconfService*>& services) {
    for (ZeroconfService* service : services) {
        const int row = list().insertItem(list().getItemCount(), platform::sys::ansiToWide(service->name()));
        list().setItemData(row, reinterpret_cast<uintptr_t>(service));
    }
    // Sorted once after the loop, because sorting moves rows and each index from insertItem is
    // used before that.
    list().sortByColumn(0, true);
}

void ConnectAutoSitePage::servicesRemoved(const std::vector<ZeroconfService*>& services) {
    for (const ZeroconfService* gone : services) {
        for (int row = 0; row < list().getItemCount(); ++row) {
            const ZeroconfService* shown = serviceOf(row);
            // Compared by name and interface index rather than by pointer, so an equal record in
            // another object also matches, and the same name on another interface keeps its row.
            if (shown && shown->name() == gone->name() && shown->interfaceIndex() == gone->interfaceIndex()) {
                list().setItemState(row, 0, LVIS_SELECTED);
                list().deleteItem(row);
                // One reported service removes one row; the rows below have moved up, so the count
                // would no longer fit the index.
                break;
            }
        }
    }
}

// A resolve still running is not started again, and a service with interface index 0 is not
// resolved from here.
void ConnectAutoSitePage::onItemChanged(bool selectionChanged) {
    ZeroconfService* service = serviceOf(selectedRow());
    // Resolved again at each new selection: addresses change.
    if (selectionChanged && service && !service->isResolving() && service->interfaceIndex() != 0) {
        service->resolve();
    }
    fitLastColumn();
}

void ConnectAutoSitePage::onConnect(int32_t mode) {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    hideDialog();
    const ZeroconfService* service = serviceOf(row);
    // Only a resolved record opens: an unresolved one has no address and port.
    if (!service || !service->isUsable()) {
        messageBox(this, languageText("IDS_NO_GAIN_SITEINFO"), productName(), MB_OK | MB_ICONWARNING);
        return;
    }
    ConnectionAutoSiteItem item;
    item.site() = service->site();
    // The message carries the address of a local item, so the receiver must take what it needs
    // before this call returns.
    sendToMainWindow(Zezoz2Dlg::WM_CONNECT_AUTO_SITE, reinterpret_cast<WPARAM>(&item), mode);
}
