/*
 * Scans for storages on a worker thread while the user-interface thread waits in a modal loop that
 * keeps serving messages. onReload raises _scanRequested and wakes the worker, and run() stores
 * the result in _scanned and posts WM_STORAGES_SCANNED. The handler then fills the list and ends
 * the loop. _lock guards _stop, _scanRequested and _scanned, which both threads use.
 */
#include "zezoz2/dialogs/connect/ConnectStoragePage.h"

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

ConnectStoragePage::ConnectStoragePage(LocalStorageSource source)
    : ConnectPage(kNotice, kFileBarRows), _source(source ? std::move(source) : LocalStorageSource(listMainWindowStorages)) {
    DialogTemplate page = pageTemplate({});
    // The list, the template's only item so far, is shortened to 238 units to make room for the
    // button, which spans 241 to 255.
    page.items.front().rect = dialogUnits(0, 0, 382, 238);
    page.items.push_back({L"BUTTON", L"Reload", kReloadButton, dialogUnits(322, 241, 60, 14), WS_TABSTOP});
    DialogTemplates::add(kTemplateId, page);
    // Started in the constructor body, when the members that run() uses have all been initialized.
    _worker = std::thread([this] { run(); });
}

ConnectStoragePage::~ConnectStoragePage() {
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> hold(_lock);
        _stop = true;
    }
    _wake.notify_all();
    _worker.join();
}

void ConnectStoragePage::run() {
    std::unique_lock<std::mutex> hold(_lock);
    while (true) {
        // The condition also catches a request made before the worker got here, and it ignores
        // spurious wakeups.
        _wake.wait(hold, [this] { return _stop || _scanRequested; });
        if (_stop) {
            return;
        }
        // The slow scan runs unlocked, so the other thread can still set _stop without waiting for
        // it here.
        hold.unlock();
        std::vector<LocalStorageEntry> found = _source(L"");
        hold.lock();
        _scanned = std::move(found);
        _scanRequested = false;
        if (!_stop) {
            postMessage(handle(), WM_STORAGES_SCANNED, 0, 0);
        }
    }
}

bool ConnectStoragePage::onInitDialog() {
    ConnectPage::onInitDialog();
    insertColumns({{"IDS_STORAGE", 300, LVCFMT_LEFT}, {"IDS_SIZE", 60, LVCFMT_RIGHT}, {"IDS_STORAGE_PERIOD", 0, LVCFMT_LEFT}});
    fitLastColumn();
    setDlgItemText(kReloadButton, languageText("IDS_RELOAD"));
    return true;
}

void ConnectStoragePage::onShown() {
    // The first time the tab comes up the disks are scanned; later only Reload scans.
    if (_shows++ == 0) {
        postMessage(handle(), WM_COMMAND, kReloadButton, 0);
    }
}

void ConnectStoragePage::onItemChanged(bool) {
    fitLastColumn();
}

void ConnectStoragePage::onReload() {
    // The loop below serves messages, so another Reload command can arrive during a scan. It is
    // dropped here instead of nesting a second loop.
    if (_waiting.isRunning()) {
        return;
    }
    CWaitCursor wait;
    CWnd* dialog = getParent();
    if (dialog) {
        dialog->enableWindow(false);
    }
    {
        std::lock_guard<std::mutex> hold(_lock);
        _scanRequested = true;
    }
    _wake.notify_all();
    // The scan's notice ends the wait; the window's messages are served meanwhile.
    _waiting.run();
    if (dialog) {
        dialog->enableWindow(true);
    }
}

void ConnectStoragePage::fillRows() {
    std::vector<LocalStorageEntry> found;
    {
        std::lock_guard<std::mutex> hold(_lock);
        // The swap keeps the lock short and leaves _scanned empty. The list is then filled without
        // holding up the worker.
        found.swap(_scanned);
    }
    ++_scans;
    {
        MutexLock lock(list().getLock());
        list().deleteAllItems();
        for (const LocalStorageEntry& entry : found) {
            list().insertRow(list().getItemCount(),
                             {entry.name, formatStorageSize(entry.size), formatStoragePeriod(entry.from, entry.to)});
        }
    }
    fitLastColumn();
}

void ConnectStoragePage::onConnect(int32_t mode) {
    CWaitCursor wait;
    CWnd* dialog = getParent();
    if (dialog) {
        dialog->enableWindow(false);
    }
    const int row = selectedRow();
    if (row >= 0) {
        // Column 0 holds the disk's device path.
        const std::wstring path = list().getItemText(row, 0);
        // The path string outlives the request, because the send returns only after the main
        // window has answered. The dialog stays disabled meanwhile and is hidden afterwards.
        sendToMainWindow(WM_OPEN_LOCAL_STORAGE, reinterpret_cast<WPARAM>(path.c_str()), mode);
    }
    if (dialog) {
        dialog->enableWindow(true);
    }
    hideDialog();
}

LRESULT ConnectStoragePage::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_STORAGES_SCANNED) {
        // The rows are filled before the loop ends, so the dialog is enabled again with the new
        // list already in place.
        fillRows();
        _waiting.end();
        return 0;
    }
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kReloadButton) {
        onReload();
        return 0;
    }
    return ConnectPage::windowProc(message, wParam, lParam);
}
