/*
 * Shows recorders found on the network as root items and their cameras as children, and lets the
 * user connect to them or drag them. A service browser reports recorders coming and going;
 * selecting a recorder resolves its service, and the cameras are then built from what was learned.
 * Root items carry a pointer to their service and child items a camera number, so the level of an
 * item decides how its data may be read. Menu commands and drags copy the site out of the service
 * into a request, and updateSite keeps that site and the icons current.
 */
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"

#include <QCursor>
#include <algorithm>
#include <arpa/inet.h>
#include <netdb.h>

#include "appdata/Authorizer.h"
#include "appdata/ConnectionItems.h"
#include "appdata/Site.h"
#include "basekit/Buffer.h"
#include "basekit/DebugOutput.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/DragSource.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TreeViewSupport.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/discovery/ZeroconfService.h"
#include "zezoz2/discovery/ZeroconfServiceBrowser.h"

using namespace platform::ui;

namespace {
// The selected image is dropped because this class sets both images of an item to the same value.
int imageOf(const CTreeCtrl& tree, HTREEITEM item) {
    int image = 0, selected = 0;
    tree.getItemImage(item, image, selected);
    return image;
}

bool isExpanded(const CTreeCtrl& tree, HTREEITEM item) { return tree.getItemState(item, TVIS_EXPANDED) != 0; }

bool cameraConnected(const Site& site, int32_t camera) { return site.getConnectedCameras().test(camera); }
} // namespace

AutoSiteTreeBox::AutoSiteTreeBox(SiteTreeBox::Host& host) : _host(host) {}

// The browser keeps a pointer to this listener, so it has to be taken back before the object is
// gone.
AutoSiteTreeBox::~AutoSiteTreeBox() { stopListening(); }

void AutoSiteTreeBox::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                             const LnfAttributes& attributes, const LnfAttributes* verticalBar,
                             const LnfAttributes* horizontalBar) {
    TreeBox::create(x, y, width, height, parent, id, attributes, verticalBar, horizontalBar);
    // After the parent was told of the change.
    onTreeSelection(*this, [this] { onSelectionChanged(); });
}

// Any earlier browser is left first and its items are deleted, so the tree shows the recorders of
// one browser at a time. Neither the browser nor the services are owned here: the browser must
// stay alive until stopListening, which calls it once more, and a service as long as an item
// points to it.
void AutoSiteTreeBox::listen(ZeroconfServiceBrowser& browser) {
    stopListening();
    deleteAllItems();
    servicesAdded(browser.foundServices());
    browser.addListener(this);
    _browser = &browser;
}

void AutoSiteTreeBox::stopListening() {
    if (_browser) {
        _browser->removeListener(this);
        _browser = nullptr;
    }
}

bool AutoSiteTreeBox::isRecorderItem(HTREEITEM item) const { return item && !getParentItem(item); }

ZeroconfService* AutoSiteTreeBox::serviceOf(HTREEITEM item) const {
    // The item data is a pointer on recorder items alone. On a camera item it is a small number,
    // and casting that would give an invalid pointer, so other levels and a null item yield null.
    return isRecorderItem(item) ? reinterpret_cast<ZeroconfService*>(getItemData(item)) : nullptr;
}

void AutoSiteTreeBox::servicesAdded(const std::vector<ZeroconfService*>& services) {
    ItemBatch batch(*this);
    for (ZeroconfService* service : services) {
        batch.insertItem(platform::sys::ansiToWide(service->name()), kRecorderImage, kRecorderImage,
                         reinterpret_cast<uintptr_t>(service), TVI_ROOT, TVI_SORT);
    }
}

// Items are matched by shown name and interface index, not by pointer. A recorder seen on
// interfaces 2 and 3 has two items, and losing it on 3 deletes just that one. The service held by
// each item is read during the search, so it must still exist when this is called.
void AutoSiteTreeBox::servicesRemoved(const std::vector<ZeroconfService*>& services) {
    for (const ZeroconfService* gone : services) {
        const std::wstring name = platform::sys::ansiToWide(gone->name());
        for (HTREEITEM item = getRootItem(); item; item = getNextSiblingItem(item)) {
            const ZeroconfService* service = serviceOf(item);
            if (service && getItemText(item) == name && service->interfaceIndex() == gone->interfaceIndex()) {
                deleteItem(item);
                // The loop has to stop here, because the deleted item can no longer be asked for
                // its next sibling.
                break;
            }
        }
    }
}

void AutoSiteTreeBox::onSelectionChanged() {
    const HTREEITEM item = getSelectedItem();
    ZeroconfService* service = serviceOf(item);
    // A recorder not resolved yet has no address; it only needs no resolve running and an interface.
    if (!service || service->isResolving() || service->interfaceIndex() == 0) {
        return;
    }
    // The item is checked again after resolve returns, and its cameras are rebuilt only if it
    // still carries the same service.
    if (service->resolve() && serviceOf(item) == service) {
        rebuildCameras(item, *service);
    }
}

void AutoSiteTreeBox::rebuildCameras(HTREEITEM item, ZeroconfService& service) {
    // The first child is fetched afresh each time, since deleting it makes its handle useless for
    // finding the next.
    while (HTREEITEM child = getChildItem(item)) {
        deleteItem(child);
    }
    // The number of cameras comes from the service's "v" text value, and 0 is passed as the
    // fallback, which leaves the recorder without children.
    const int32_t cameras = ZeroconfService::countValue(service.txtValue("v"), 0);
    const Site& site = service.site();
    ItemBatch batch(*this);
    for (int32_t camera = 0; camera < cameras; ++camera) {
        const int image = cameraConnected(site, camera) ? kCameraImage + 1 : kCameraImage;
        // Cameras are appended in number order and carry their number as item data. updateSite
        // relies on the order and dragBlock on the number, so sorting these items would put titles
        // on the wrong cameras.
        batch.insertItem(platform::sys::ansiToWide(site.getCameraTitle(camera)), image, image,
                         static_cast<uintptr_t>(camera), item, TVI_LAST);
    }
}

void AutoSiteTreeBox::updateSite(const Site& site) {
    for (HTREEITEM item = getRootItem(); item; item = getNextSiblingItem(item)) {
        ZeroconfService* service = serviceOf(item);
        if (!service || !service->isUsable() || service->site().getId() != site.getId()) {
            continue;
        }
        // The new state is stored in the service as well as shown, so that later connects and
        // drags copy the updated site.
        service->site() = site;
        const bool connected = !site.getConnectedCameras().isEmpty();
        // The image is a base plus two independent offsets: kConnectedStep when at least one
        // camera is connected, and 1 when the item is expanded. A connected, collapsed recorder
        // gets kRecorderImage + kConnectedStep. isConnectGreyed reads the connection back from
        // these numbers, so both places must change together.
        const int image = kRecorderImage + (connected ? kConnectedStep : 0) + (isExpanded(*this, item) ? 1 : 0);
        setItemImage(item, image, image);
        int32_t camera = 0;
        // Children are counted alongside the items, and the loop ends at whichever runs out first,
        // the listed cameras or Site::kCameras.
        for (HTREEITEM child = getChildItem(item); child && camera < Site::kCameras;
             child = getNextSiblingItem(child), ++camera) {
            setItemText(child, platform::sys::ansiToWide(site.getCameraTitle(camera)));
            const int cameraImage = cameraConnected(site, camera) ? kCameraImage + 1 : kCameraImage;
            setItemImage(child, cameraImage, cameraImage);
        }
        return;
    }
}

const Site* AutoSiteTreeBox::findSite(const UniqueID& id) const {
    for (HTREEITEM item = getRootItem(); item; item = getNextSiblingItem(item)) {
        const ZeroconfService* service = serviceOf(item);
        if (service && service->isUsable() && service->site().getId() == id) {
            // The result points into the service, so it can be used only while that service
            // exists, and its contents change when updateSite stores a new site.
            return &service->site();
        }
    }
    return nullptr;
}

std::unique_ptr<Site> AutoSiteTreeBox::makeSiteFromFound(const Site& found) {
    auto site = std::make_unique<Site>();
    site->setName(found.getName());
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid. The first result is
    // used, and if the lookup fails the new site's address is not set. The lookup may wait for a
    // name server before it returns.
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* results = nullptr;
    if (::getaddrinfo(found.getAddress().c_str(), nullptr, &hints, &results) == 0 && results) {
        char text[33] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(results->ai_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) {
            site->setAddress(text);
            debugPrintln("HOST ADDERSS %s", text);
        }
    }
    // The result list belongs to this function and is released once the address text has been
    // copied out.
    if (results) {
        ::freeaddrinfo(results);
    }
    // The playback and setup ports are derived from the live port by adding 1 and 2: a live port
    // of 8000 gives 8001 and 8002. The found site's own values for these two are not consulted.
    site->setLivePort(found.getLivePort());
    site->setPlaybackPort(found.getLivePort() + 1);
    site->setSetupPort(found.getLivePort() + 2);
    if (found.getAutoLogin()) {
        site->setCredentials(found.getUser().c_str(), true, found.getPassword().c_str());
    }
    return site;
}

bool AutoSiteTreeBox::isConnectGreyed(HTREEITEM item) const {
    const int image = imageOf(*this, item);
    // The connection state is taken from the icon, whose two connected forms are collapsed and
    // expanded. An item showing neither counts as not connected.
    const bool connected = image == kRecorderImage + kConnectedStep || image == kRecorderImage + kConnectedStep + 1;
    return SiteTreeBox::menuState(connected, Authorizer::getInstance()->user().getAuthority(), _host.treeMode())
        .connectGreyed;
}

void AutoSiteTreeBox::warnUnusable() {
    messageBox(this, languageText("IDS_NO_GAIN_SITEINFO"), productName(), MB_OK | MB_ICONWARNING);
}

void AutoSiteTreeBox::showContextMenu(CPoint screenPoint) {
    // Windows uses the position -1, -1 for a context menu opened from the keyboard; the last mouse
    // position stands in for it.
    if (screenPoint.x == -1 && screenPoint.y == -1) {
        screenPoint = _lastMouse;
    }
    const HTREEITEM item = hitTest(screenToClient(screenPoint));
    if (!item) {
        return;
    }
    // Selecting the item can run onSelectionChanged, which may resolve the recorder and list its
    // cameras, so the test for children has to come afterwards. Camera items and recorders without
    // listed cameras are selected but get no menu.
    selectItem(item);
    if (!itemHasChildren(item)) {
        return;
    }
    CMenu menu;
    menu.createPopupMenu();
    menu.appendMenu(MF_STRING | (isConnectGreyed(item) ? MF_GRAYED : 0), kConnectCommand, languageText("IDS_CONNECT"));
    menu.appendMenu(MF_SEPARATOR);
    menu.appendMenu(MF_STRING | MF_GRAYED, kEditCommand, languageText("IDS_EDIT"));
    menu.appendMenu(MF_STRING | MF_GRAYED, kRemoveCommand, languageText("IDS_REMOVE"));
    // With TPM_RETURNCMD the chosen command is returned instead of being sent as a message, and 0
    // means the menu was closed without a choice.
    const int command =
        menu.trackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, screenPoint.x, screenPoint.y, this);
    if (command > 0) {
        runMenuCommand(item, static_cast<uint32_t>(command));
    }
}

void AutoSiteTreeBox::runMenuCommand(HTREEITEM item, uint32_t command) {
    if (command != kConnectCommand) {
        return;
    }
    ZeroconfService* service = serviceOf(item);
    if (!service) {
        return;
    }
    if (!service->isUsable()) {
        warnUnusable();
        return;
    }
    const int32_t mode = _host.treeMode();
    ConnectionAutoSiteItem request;
    request.site() = service->site();
    // The request lives on this function's stack. sendMessage returns after the parent has handled
    // it, so the pointer is valid during the call, and a receiver that needs the site later must
    // copy it. Tree modes other than 0 and 1 send nothing.
    if ((mode == 0 || mode == 1) && getParent()) {
        sendMessage(getParent()->handle(), WM_CONNECT_AUTO_SITE, reinterpret_cast<WPARAM>(&request), mode);
    }
}

std::vector<uint8_t> AutoSiteTreeBox::dragBlock(HTREEITEM item) {
    if (!item) {
        return {};
    }
    std::unique_ptr<ConnectionItem> dragged;
    // Children mark a recorder whose cameras are known, and the whole site is dragged. A childless
    // item under a recorder is a camera, dragged as the site plus its number, while a childless
    // root item has no usable details yet and brings up the warning. An empty block tells
    // beginDrag not to start.
    if (itemHasChildren(item)) {
        ZeroconfService* service = serviceOf(item);
        if (!service || !service->isUsable()) {
            warnUnusable();
            return {};
        }
        auto whole = std::make_unique<ConnectionAutoSiteItem>();
        whole->site() = service->site();
        dragged = std::move(whole);
    } else {
        const HTREEITEM parent = getParentItem(item);
        if (!parent) {
            warnUnusable();
            return {};
        }
        ZeroconfService* service = serviceOf(parent);
        if (!service || !service->isUsable()) {
            return {};
        }
        auto camera = std::make_unique<ConnectionAutoSiteCameraItem>();
        camera->site() = service->site();
        camera->setCamera(static_cast<int32_t>(getItemData(item)));
        dragged = std::move(camera);
    }
    // The block is sized from the item before writing, and the buffer writes straight into the
    // vector's memory, so the vector must not be resized while the buffer is in use.
    std::vector<uint8_t> block(static_cast<size_t>(ConnectionItem::payloadSize(*dragged)), 0);
    Buffer buffer(block.data(), static_cast<int32_t>(block.size()), 2);
    if (!ConnectionItem::writeTo(buffer, *dragged)) {
        return {};
    }
    return block;
}

void AutoSiteTreeBox::beginDrag() {
    if (!OemIdentifier::getInstance()->getOem()->isDragDroppable()) {
        return;
    }
    const std::vector<uint8_t> block = dragBlock(getSelectedItem());
    if (!block.empty()) {
        doDragDrop(*this, ConnectionItem::kMimeType, block, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    }
}

void AutoSiteTreeBox::onRightClick() {
    // A right click is turned into the same message the keyboard produces, so both open the menu
    // through showContextMenu.
    sendMessage(handle(), WM_CONTEXTMENU, handle(), makePointLParam(_lastMouse.x, _lastMouse.y));
}

LRESULT AutoSiteTreeBox::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The range covers moves and the left and right button messages. The position is stored in
    // screen coordinates before the message is passed on, so a handler such as onRightClick
    // already finds the point of the current click.
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) {
        _lastMouse = clientToScreen(CPoint(pointX(lParam), pointY(lParam)));
    }
    switch (message) {
    case WM_CONTEXTMENU:
        showContextMenu(CPoint(pointX(lParam), pointY(lParam)));
        return 0;
    default: break;
    }
    return TreeBox::windowProc(message, wParam, lParam);
}
