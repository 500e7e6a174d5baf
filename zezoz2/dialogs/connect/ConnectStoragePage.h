#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/ModalLoop.h"
#include "zezoz2/dialogs/connect/ConnectPage.h"
#include "zezoz2/dialogs/connect/LocalStorageEntries.h"

// The recorder disks attached to the computer (page key 4, playback modes): the slow scan runs on the
// page's worker, which hands the plain results to the user-interface thread; Connect opens the selected
// disk, named by its device path, for local playback through the main window (0x514).
class ConnectStoragePage : public ConnectPage {
public:
    static constexpr uint32_t kTemplateId = 212;
    static constexpr uint32_t kNotice = 0x604;
    static constexpr uint32_t WM_OPEN_LOCAL_STORAGE = 0x514;
    // Ours: the worker's scan is done, its results wait in the page.
    static constexpr uint32_t WM_STORAGES_SCANNED = 0x610;

    // Without a source, the main window's listing through the viewer control.
    explicit ConnectStoragePage(LocalStorageSource source = {});
    // Stops the worker and joins it, after a scan in progress.
    ~ConnectStoragePage() override;

    int32_t scans() const { return _scans; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onConnect(int32_t mode) override;
    void onShown() override;
    void onItemChanged(bool selectionChanged) override;

private:
    void run();
    void onReload();
    void fillRows();

    LocalStorageSource _source;
    std::mutex _lock;
    std::condition_variable _wake;
    bool _stop = false;
    bool _scanRequested = false;
    std::vector<LocalStorageEntry> _scanned;
    platform::ui::ModalLoop _waiting;
    int32_t _shows = 0;
    int32_t _scans = 0;
    std::thread _worker;
};
