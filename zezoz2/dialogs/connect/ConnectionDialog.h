#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/TabCtrl.h"

class ConnectPage;
class ZeroconfServiceBrowser;

// The tabbed dialog in which the operator picks what to open. The connection mode decides the pages: live
// (0), playback (1), remote setup (2), and the same with an integration server (3 to 5). Connect asks the
// page shown to hand its selection to the main window and ends with IDOK; Close ends with IDCANCEL.
class ConnectionDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 209;
    static constexpr uint32_t kTab = 1010;
    static constexpr uint32_t kPageFrame = 1011;
    static constexpr uint32_t kReloadButton = 1604;
    static constexpr uint32_t kAddButton = 1001;
    static constexpr uint32_t kEditButton = 1003;
    static constexpr uint32_t kRemoveButton = 1004;
    static constexpr uint32_t WM_SITE_LIST = 0x600;
    static constexpr uint32_t WM_FAVORITE_LIST = 0x601;
    static constexpr uint32_t WM_AUTO_SITE_LIST = 0x602;
    static constexpr uint32_t WM_BACKUP_LIST = 0x603;
    static constexpr uint32_t WM_STORAGE_LIST = 0x604;
    static constexpr int32_t kMaxSites = 3000;
    static constexpr int32_t kMaxFavorites = 1000;
    // Page keys.
    static constexpr int32_t kSitePage = 0;
    static constexpr int32_t kFavoritePage = 1;
    static constexpr int32_t kAutoSitePage = 2;
    static constexpr int32_t kBackupPage = 3;
    static constexpr int32_t kStoragePage = 4;
    static constexpr uint32_t kSetupRight = 0x1;

    struct Tab {
        int32_t key;
        const char* caption;
    };
    // The pages of a mode, in tab order; none for a mode out of 0 to 5.
    static const std::vector<Tab>& tabsOf(int32_t mode);
    // The right a mode needs; 0 for a mode out of 0 to 5.
    static uint32_t rightOf(int32_t mode);

    ConnectionDialog(int32_t mode, ZeroconfServiceBrowser* browser, platform::ui::CWnd* parent = nullptr);
    // Opens on the backup page where the mode shows it by the starting key (the playback mode).
    struct OnBackupPage {};
    ConnectionDialog(int32_t mode, ZeroconfServiceBrowser* browser, OnBackupPage, platform::ui::CWnd* parent = nullptr);
    ~ConnectionDialog() override;

    int32_t mode() const { return _mode; }
    int32_t currentPageKey() const { return _currentKey; }
    ConnectPage* page(int32_t key) const;
    platform::ui::CTabCtrl& tab() { return _tab; }
    // Whether the logged-in user has the mode's right.
    bool isModeAllowed() const;
    // Shows the page of the key and hides the others; a key without a page hides them all.
    void showPage(int32_t key);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    void createPages();
    void onListState(uint32_t notice, platform::ui::WPARAM rows, platform::ui::LPARAM selected);
    void eraseCurrentPage();
    void destroyPages();

    int32_t _mode;
    int32_t _currentKey;
    ZeroconfServiceBrowser* _browser;
    platform::ui::CTabCtrl _tab;
    std::map<int32_t, std::unique_ptr<ConnectPage>> _pages;
    // The page key of each tab.
    std::vector<int32_t> _tabKeys;
};
