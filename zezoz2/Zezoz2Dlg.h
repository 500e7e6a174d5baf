#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Ruzovure.h"
#include "appdata/ISetupListener.h"
#include "platform/ui/Dialog.h"
#include "zezoz2/CommandLineInfo.h"
#include "zezoz2/DebugKeySequence.h"
#include "zezoz2/Zirovezo.h"

class ProviderTable;
class QObject;

// The main window: a modal dialog that hosts the viewer control and owns the application data while the
// program runs. Its start-up opens the configuration, the edition, the data folder and its databases, the
// integration-server client and the control; then the operator logs in (message 0x501).
class Zezoz2Dlg : public platform::ui::CDialog, public ISetupListener {
public:
    static constexpr uint32_t kTemplateId = 200;
    static constexpr const wchar_t* kClassName = L"DizuviZezoz2";
    static constexpr uint32_t WM_LOGIN = 0x501;
    static constexpr uint32_t WM_LOGOUT = 0x502;
    static constexpr uint32_t WM_BACKUP_FILE_START = 0x503;
    static constexpr uint32_t WM_DEBUG_DIALOG = 0x504;
    static constexpr uint32_t WM_ADD_SITE = 0x52B;
    static constexpr uint32_t WM_IMS_LOGIN = 0x52C;
    // Ours: a message of the integration-server client, handed over from the client's thread
    // (wParam the message type, lParam its value).
    static constexpr uint32_t WM_IMS_NOTICE = 0x530;
    static constexpr uint32_t kCloseCommand = 4096;
    static constexpr int32_t kMinimumWidth = 1024;
    static constexpr int32_t kMinimumHeight = 620;
    static constexpr int32_t kLiveMode = 0;
    static constexpr int32_t kPlaybackMode = 1;
    static constexpr uint32_t kLiveRight = 0x100;
    static constexpr uint32_t kPlaybackRight = 0x10000;
    static constexpr uint32_t kLocalPlaybackRight = 0x100000;
    static constexpr uint32_t kBackupPlaybackRight = 0x200000;

    explicit Zezoz2Dlg(zezoz2::CommandLineInfo& commandLineInfo, platform::ui::CWnd* parent = nullptr);
    ~Zezoz2Dlg() override;

    // Runs the window modally; false when its start-up failed.
    bool run();
    bool startFailed() const { return _startFailed; }

    zezoz2::Zirovezo& control() { return _control; }
    int32_t getMode() const { return _mode; }
    bool isInitialized() const { return _initialized; }
    bool isImsLoggedIn() const { return _imsLoggedIn; }
    bool hasImsClient() const { return _ims != nullptr; }
    const std::vector<std::wstring>& imsAddresses() const { return _imsAddresses; }
    const std::string& dataFolder() const { return _dataFolder; }

    // The integration-server client's message handler, on the client's thread: hands the message to the
    // window (the user argument) for its own thread.
    static void onImsMessage(IMS_HANDLE handle, const IMSMessage* message, void* user);

    void onSetupChanged(int32_t) override {}

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override {}

private:
    class KeyFilter;

    void initialize();
    void readConfiguration();
    void openDatabases();
    void createControl();
    void initializeControl();
    bool checkResolution();
    void placeWindow();
    void resetPanelSettings();
    void showByWindowMode();
    void teardown();
    void fail(const std::wstring& text);

    void onLogin();
    void onBackupFileStart();
    platform::ui::LRESULT onImsLogin();
    void onImsNotice(int32_t type, intptr_t value);
    void waitForFirstPaint();
    bool preTranslateKey(uint32_t virtualKey);
    void onControlEvent(DISPID id, const platform::com::ControlSite::EventArgs& args);

    zezoz2::CommandLineInfo& _commandLineInfo;
    DebugKeySequence _keySequence;
    bool _paintedOnce = false;
    bool _initialized = false;
    bool _startFailed = false;
    bool _tornDown = false;
    int32_t _mode = kLiveMode;
    zezoz2::Zirovezo _control;
    std::unique_ptr<KeyFilter> _keyFilter;
    std::unique_ptr<ProviderTable> _providers;
    std::vector<std::wstring> _imsAddresses;
    std::vector<int32_t> _imsPorts;
    IMS_HANDLE _ims = nullptr;
    bool _imsLoggedIn = false;
    // The password typed at the login, for the integration server; dropped once its login returns.
    std::wstring _typedPassword;
    std::string _dataFolder;
    std::string _lnfFolder;
    bool _hwaccel = false;
};
