/*
 * Lists devices fetched from a source function and connects to one as a temporary site. A reload
 * replaces _devices and refills the list, while a search only filters what the last reload
 * brought. Each row's item data points into _devices, so the rows must be cleared before that
 * vector changes.
 */
#include "zezoz2/dialogs/connect/ConnectSiteIMSPage.h"

#include "appdata/ConnectionItems.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2Dlg.h"
#include "zezoz2/dialogs/connect/IMSDeviceSite.h"

using namespace platform::ui;

using imsdevice::fieldText;

ConnectSiteIMSPage::ConnectSiteIMSPage(DeviceSource source) : ConnectPage(kNotice, kRecordBarRows), _source(std::move(source)) {
    if (!_source) {
        // The main window is looked up at each call, not when the page is made. Without one the
        // result is -1, which onReload treats as no devices.
        _source = [](std::vector<IMSIPDevice>& devices) {
            Zezoz2Dlg* main = ProgramState::mainWindow();
            return main ? main->listIntegrationServerDevices(devices) : -1;
        };
    }
    DialogTemplates::add(kTemplateId, pageTemplate({
        {L"EDIT", L"", kSearchEdit, dialogUnits(0, 0, 329, 12), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"Search", kSearchButton, dialogUnits(332, 0, 50, 13), WS_TABSTOP},
    }));
    bindControl(kSearchEdit, _search);
}

ConnectSiteIMSPage::~ConnectSiteIMSPage() = default;

bool ConnectSiteIMSPage::onInitDialog() {
    ConnectPage::onInitDialog();
    setDlgItemText(kSearchButton, languageText("IDS_SEARCH"));
    insertColumns({{"IDS_NAME", 200, LVCFMT_LEFT}, {"IDS_ADDRESS", 200, LVCFMT_LEFT}, {"IDS_DESCRIPTION", 0, LVCFMT_LEFT}});
    // Posted, so the first fetch starts only after the dialog initialization has returned to the
    // message loop.
    postMessage(handle(), WM_COMMAND, kReloadButton, 0);
    return true;
}

void ConnectSiteIMSPage::clearRows() {
    list().deleteAllItems();
    list().invalidate(true);
    list().updateWindow();
}

void ConnectSiteIMSPage::appendRow(const IMSIPDevice& device) {
    const int row = list().insertRow(list().getItemCount(), {fieldText(device.deviceName), fieldText(device.address),
                                                            fieldText(device.description)});
    // The address stays valid only while _devices is neither resized nor cleared. The caller must
    // therefore pass an element of _devices, never a temporary.
    list().setItemData(row, reinterpret_cast<uintptr_t>(&device));
}

void ConnectSiteIMSPage::onReload() {
    _search.setWindowText(L"");
    // The rows go first because their item data points at the devices cleared below.
    clearRows();
    CWaitCursor wait;
    _devices.clear();
    // A count of 0 or less also discards whatever the source may have appended before it gave up,
    // so a later search finds nothing.
    if (_source(_devices) <= 0) {
        _devices.clear();
        return;
    }
    for (const IMSIPDevice& device : _devices) {
        appendRow(device);
    }
    fitLastColumn();
    list().sortByColumn(0, true);
}

void ConnectSiteIMSPage::onSearch() {
    clearRows();
    CWaitCursor wait;
    const std::wstring text = _search.getWindowText();
    for (const IMSIPDevice& device : _devices) {
        // The match is a case-sensitive substring of the name alone: "cam" finds "Lobby cam" but
        // not "Cam 2". An empty text lists every device again.
        if (!text.empty() && fieldText(device.deviceName).find(text) == std::wstring::npos) {
            continue;
        }
        appendRow(device);
    }
    fitLastColumn();
    list().sortByColumn(0, true);
}

void ConnectSiteIMSPage::onConnect(int32_t mode) {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    hideDialog();
    // The item data identifies the device, since sorting and searching make the row number differ
    // from the index in _devices.
    const auto* device = reinterpret_cast<const IMSIPDevice*>(list().getItemData(row));
    ConnectionSiteItem item;
    // When no site can be made from the device, the operator gets a warning and no request is
    // sent.
    if (!device || !imsdevice::siteOf(*device, item.site())) {
        messageBox(this, languageText("IDS_NO_GAIN_SITEINFO"), productName(), MB_OK | MB_ICONWARNING);
        return;
    }
    sendToMainWindow(Zezoz2Dlg::WM_CONNECT_SITE, reinterpret_cast<WPARAM>(&item), mode);
}

LRESULT ConnectSiteIMSPage::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        switch (wParam & 0xFFFF) {
        case kReloadButton: onReload(); return 0;
        case kSearchButton: onSearch(); return 0;
        default: break;
        }
    }
    return ConnectPage::windowProc(message, wParam, lParam);
}
