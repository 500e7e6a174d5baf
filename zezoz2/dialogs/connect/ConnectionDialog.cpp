/*
 * Runs a tabbed dialog whose mode decides its tabs, its buttons and the right needed to connect.
 * The pages report row count and selection by notices, from which onListState enables the buttons.
 * Button commands travel the other way and are posted to the page named by _currentKey. Connect
 * makes onOK send that page WM_CONNECT_SELECTED, and the page itself issues the request.
 * createPages fills _pages and _tabKeys together, the latter turning a tab's position into a page
 * key.
 */
#include "zezoz2/dialogs/connect/ConnectionDialog.h"

#include "appdata/Authorizer.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/connect/ConnectAutoSitePage.h"
#include "zezoz2/dialogs/connect/ConnectBackupPage.h"
#include "zezoz2/dialogs/connect/ConnectFavoritePage.h"
#include "zezoz2/dialogs/connect/ConnectSiteIMSPage.h"
#include "zezoz2/dialogs/connect/ConnectSitePage.h"
#include "zezoz2/dialogs/connect/ConnectStoragePage.h"

using namespace platform::ui;

namespace {
using D = ConnectionDialog;

DialogTemplate connectionTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Connection";
    dialog.rect = dialogUnits(0, 0, 400, 300);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // Reload and Add share one position. onInitDialog shows either Reload or the Add, Edit and
    // Remove group, so they are not visible together.
    dialog.items = {
        {CTabCtrl::kClassName, L"", D::kTab, dialogUnits(4, 4, 393, 276), WS_TABSTOP},
        {L"STATIC", L"", D::kPageFrame, dialogUnits(9, 20, 382, 255), SS_LEFT},
        {L"BUTTON", L"Reload", D::kReloadButton, dialogUnits(4, 283, 50, 14), WS_TABSTOP},
        {L"BUTTON", L"Add...", D::kAddButton, dialogUnits(4, 283, 50, 14), WS_TABSTOP},
        {L"BUTTON", L"Edit...", D::kEditButton, dialogUnits(56, 283, 50, 14), WS_TABSTOP},
        {L"BUTTON", L"Remove", D::kRemoveButton, dialogUnits(108, 283, 50, 14), WS_TABSTOP},
        {L"BUTTON", L"Connect", IDOK, dialogUnits(294, 283, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Close", IDCANCEL, dialogUnits(346, 283, 50, 14), WS_TABSTOP},
    };
    return dialog;
}

bool hasRight(uint32_t right) {
    // A right of 0, which rightOf() gives for an unknown mode, is refused before the user is asked
    // about it.
    return right != 0 && Authorizer::getInstance()->user().hasRight(right);
}
} // namespace

const std::vector<ConnectionDialog::Tab>& ConnectionDialog::tabsOf(int32_t mode) {
    static const std::vector<Tab> none;
    // Indexed by mode, with the entries in tab order. onInitDialog computes the start tab of mode
    // 1 from that order, so changing the second entry means changing that sum too.
    static const std::vector<Tab> modes[] = {
        {{kSitePage, "IDS_SITE"}, {kFavoritePage, "IDS_FAVORITE"}, {kAutoSitePage, "IDS_AUTO_DETECTION"}},
        {{kSitePage, "IDS_SITE"}, {kAutoSitePage, "IDS_AUTO_DETECTION"}, {kBackupPage, "IDS_BACKUP"},
         {kStoragePage, "IDS_STORAGE"}},
        {{kSitePage, "IDS_SITE"}, {kAutoSitePage, "IDS_AUTO_DETECTION"}},
        {{kSitePage, "IDS_SITE"}},
        {{kSitePage, "IDS_SITE"}, {kBackupPage, "IDS_BACKUP"}, {kStoragePage, "IDS_STORAGE"}},
        {{kSitePage, "IDS_SITE"}},
    };
    // A mode outside 0 to 5 gets an empty set, and so a dialog without tabs or pages.
    return mode >= 0 && mode <= 5 ? modes[mode] : none;
}

uint32_t ConnectionDialog::rightOf(int32_t mode) {
    // Modes 3 to 5 need the same rights as 0 to 2, three apart: 1 and 4 both ask for 0x10000.
    switch (mode) {
    case 0: case 3: return 0x100;
    case 1: case 4: return 0x10000;
    case 2: case 5: return 0x1000000;
    default: return 0;
    }
}

ConnectionDialog::ConnectionDialog(int32_t mode, ZeroconfServiceBrowser* browser, CWnd* parent)
    : CDialog(kTemplateId, parent), _mode(mode), _currentKey(kSitePage), _browser(browser) {
    DialogTemplates::add(kTemplateId, connectionTemplate());
    bindControl(kTab, _tab);
}

ConnectionDialog::ConnectionDialog(int32_t mode, ZeroconfServiceBrowser* browser, OnBackupPage, CWnd* parent)
    : ConnectionDialog(mode, browser, parent) {
    _currentKey = kBackupPage;
}

ConnectionDialog::~ConnectionDialog() {
    // Covers a dialog whose window never got WM_DESTROY. After one that did, the map is already
    // empty and this does nothing.
    destroyPages();
}

ConnectPage* ConnectionDialog::page(int32_t key) const {
    // A key without a page in this mode gives null, which callers must test.
    const auto found = _pages.find(key);
    return found == _pages.end() ? nullptr : found->second.get();
}

bool ConnectionDialog::isModeAllowed() const {
    return hasRight(rightOf(_mode));
}

bool ConnectionDialog::onInitDialog() {
    CDialog::onInitDialog();
    setWindowText(languageText("IDS_CONNECTION"));
    setDlgItemText(IDOK, languageText("IDS_CONNECTION"));
    setDlgItemText(IDCANCEL, languageText("IDS_CLOSE"));
    const bool ims = _mode >= 3;
    getDlgItem(kReloadButton)->showWindow(ims ? SW_SHOW : SW_HIDE);
    for (uint32_t id : {kAddButton, kEditButton, kRemoveButton}) {
        getDlgItem(id)->showWindow(ims ? SW_HIDE : SW_SHOW);
    }
    if (ims) {
        setDlgItemText(kReloadButton, languageText("IDS_RELOAD"));
    } else {
        setDlgItemText(kAddButton, languageText("IDS_ADD") + L"...");
        setDlgItemText(kEditButton, languageText("IDS_EDIT") + L"...");
        setDlgItemText(kRemoveButton, languageText("IDS_REMOVE"));
    }
    createPages();
    int selected = 0;
    if (_mode == 1) {
        // Mode 1 has no favorites tab, so the pages after it sit one place before their key:
        // storage, key 4, is tab 3. Any other key starts at tab 0. The other modes start from the
        // tab control's own selection.
        selected = _currentKey >= kAutoSitePage && _currentKey <= kStoragePage ? _currentKey - 1 : 0;
        _tab.setCurSel(selected);
    }
    // With every page hidden first, showing the chosen one is a real change of visibility. That
    // change brings the WM_SHOWWINDOW on which the page's first notice and onShown depend.
    for (const auto& [key, shown] : _pages) {
        shown->showWindow(SW_HIDE);
    }
    const int current = _tab.getCurSel();
    showPage(current >= 0 && current < static_cast<int>(_tabKeys.size()) ? _tabKeys[static_cast<size_t>(current)]
                                                                          : kSitePage);
    return true;
}

void ConnectionDialog::createPages() {
    const bool ims = _mode >= 3;
    for (const Tab& tab : tabsOf(_mode)) {
        switch (tab.key) {
        case kSitePage:
            // Naming the base pointer type on one branch gives the conditional a common type,
            // since the two make_unique results do not convert to each other.
            _pages[tab.key] = ims ? std::unique_ptr<ConnectPage>(std::make_unique<ConnectSiteIMSPage>())
                                  : std::make_unique<ConnectSitePage>();
            break;
        case kFavoritePage: _pages[tab.key] = std::make_unique<ConnectFavoritePage>(); break;
        case kAutoSitePage: _pages[tab.key] = std::make_unique<ConnectAutoSitePage>(_browser); break;
        case kBackupPage: _pages[tab.key] = std::make_unique<ConnectBackupPage>(); break;
        case kStoragePage: _pages[tab.key] = std::make_unique<ConnectStoragePage>(); break;
        default: break;
        }
        _tab.insertItem(_tab.getItemCount(), languageText(tab.caption));
        _tabKeys.push_back(tab.key);
    }
    CWnd* frame = getDlgItem(kPageFrame);
    frame->showWindow(SW_HIDE);
    // The windows come in a second pass, because the page constructors register the templates that
    // are looked up here. Pages without a template of their own use the shared list template. The
    // hidden frame is passed along to place them.
    for (const auto& [key, created] : _pages) {
        const uint32_t templateId = key == kBackupPage    ? ConnectBackupPage::kTemplateId
                                    : key == kStoragePage ? ConnectStoragePage::kTemplateId
                                    : key == kSitePage && ims ? ConnectSiteIMSPage::kTemplateId
                                                              : ConnectPage::kListTemplateId;
        created->createInTab(templateId, this, frame);
    }
}

void ConnectionDialog::showPage(int32_t key) {
    for (const auto& [at, shown] : _pages) {
        if (at != key) {
            shown->showWindow(SW_HIDE);
        }
    }
    // A key without a page leaves everything hidden and _currentKey unchanged. Otherwise the key
    // is set before the page is shown, so commands from then on go to the new page.
    if (ConnectPage* chosen = page(key)) {
        _currentKey = key;
        chosen->showWindow(SW_SHOW);
    }
}

void ConnectionDialog::onListState(uint32_t notice, WPARAM rows, LPARAM selected) {
    const bool setup = hasRight(kSetupRight);
    const bool stored = notice == WM_SITE_LIST || notice == WM_FAVORITE_LIST;
    // The favorites limit also comes up for the other notices, but has no effect there because
    // stored is false.
    const WPARAM limit = notice == WM_SITE_LIST ? kMaxSites : kMaxFavorites;
    // Add needs room for one more: with rows equal to the limit it is disabled, with one fewer it
    // is enabled. A selection of -1 disables Edit, Remove and Connect. Connect depends on the
    // mode's right and not on the setup right.
    getDlgItem(kAddButton)->enableWindow(stored && setup && rows < limit);
    getDlgItem(kEditButton)->enableWindow(stored && setup && selected >= 0);
    getDlgItem(kRemoveButton)->enableWindow(stored && setup && selected >= 0);
    getDlgItem(IDOK)->enableWindow(isModeAllowed() && selected >= 0);
}

void ConnectionDialog::onOK() {
    // Checked again here because a double click posts IDOK without regard to whether the Connect
    // button is enabled.
    if (!isModeAllowed()) {
        return;
    }
    for (const auto& [key, asked] : _pages) {
        // Every page is asked, not just the shown one, and the first that returns false keeps the
        // dialog open with nothing connected.
        if (!asked->saveSettings()) {
            return;
        }
    }
    if (ConnectPage* shown = page(_currentKey)) {
        // Sent, so the page finishes its request while the dialog and its pages still exist. The
        // result is not looked at, and the dialog closes either way.
        sendMessage(shown->handle(), ConnectPage::WM_CONNECT_SELECTED, static_cast<WPARAM>(_mode), 0);
    }
    endDialog(IDOK);
}

void ConnectionDialog::eraseCurrentPage() {
    ConnectPage* shown = page(_currentKey);
    // The page or its window may be missing, for instance before createPages has run or after
    // destroyPages.
    if (!shown || !shown->handle()) {
        return;
    }
    shown->invalidate(true);
    shown->updateWindow();
}

void ConnectionDialog::destroyPages() {
    for (auto& [key, owned] : _pages) {
        if (owned->handle()) {
            // The window goes before its object, so the page's WM_DESTROY handling, which frees
            // the row ids of stored pages, runs on a complete object. Clearing the map makes a
            // second call harmless.
            owned->destroyWindow();
        }
    }
    _pages.clear();
}

LRESULT ConnectionDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SITE_LIST:
    case WM_FAVORITE_LIST:
    case WM_AUTO_SITE_LIST:
    case WM_BACKUP_LIST:
    case WM_STORAGE_LIST:
        onListState(message, wParam, lParam);
        return 0;
    case WM_ERASEBKGND: eraseCurrentPage(); break;
    case WM_DESTROY: destroyPages(); break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kTab && header->code == TCN_SELCHANGE) {
            const int selected = _tab.getCurSel();
            // The control can report -1 for no selection, which must not be used as an index.
            if (selected >= 0 && selected < static_cast<int>(_tabKeys.size())) {
                showPage(_tabKeys[static_cast<size_t>(selected)]);
            }
            return 0;
        }
        break;
    }
    case WM_COMMAND: {
        const uint32_t id = wParam & 0xFFFF;
        if (id == kReloadButton || id == kAddButton || id == kEditButton || id == kRemoveButton) {
            if (ConnectPage* shown = page(_currentKey)) {
                // Posted, so the button's own command returns before the page opens a modal editor
                // or starts a scan. The id passes through unchanged and the page picks its action
                // from it.
                postMessage(shown->handle(), WM_COMMAND, id, lParam);
            }
            return 0;
        }
        break;
    }
    default: break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}
