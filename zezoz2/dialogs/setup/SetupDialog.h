#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/TabCtrl.h"
#include "uikit/AbstractTabPage.h"

// The program's own settings: the system, display, sequence and user pages, kept only when every page
// accepts its values; defaults on request, the system log, and settings files (".db") and, where the
// edition offers them, application data files (".sdb") saved and loaded.
class SetupDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 202;
    static constexpr uint32_t kLoadButton = 1006;
    static constexpr uint32_t kSaveButton = 1007;
    static constexpr uint32_t kDefaultButton = 1008;
    static constexpr uint32_t kLogButton = 1009;
    static constexpr uint32_t kTab = 1010;
    static constexpr uint32_t kPageFrame = 1011;
    static constexpr int32_t kPages = 4;

    // The data folder holds "app.db" and receives a loaded "app.sdb".
    explicit SetupDialog(std::string dataFolder, platform::ui::CWnd* parent = nullptr);
    ~SetupDialog() override;

    platform::ui::CTabCtrl& tab() { return _tab; }
    // The page of a tab; null for another index.
    AbstractTabPage* page(int32_t index) const;
    void showPage(int32_t index);

    // A chosen path names an application data file when its extension is exactly ".sdb".
    static bool isAppDataPath(const std::wstring& path);
    // The file dialogs' filter.
    static std::wstring fileFilter();

    void loadFile(const std::wstring& path);
    void saveFile(const std::wstring& path);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    // Every page's save in tab order; false at the first that refuses.
    bool savePages();
    void onLoad();
    void onSave();
    void onDefault();
    void loadSettingsFile(const std::string& path);
    void loadAppDataFile(const std::string& path);
    void saveAppDataFile(const std::string& path);
    void inform(const char* key, uint32_t icon);

    std::string _dataFolder;
    platform::ui::CTabCtrl _tab;
    std::map<int32_t, std::unique_ptr<AbstractTabPage>> _pages;
};
