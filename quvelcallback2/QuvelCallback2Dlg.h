#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/thread/Mutex.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowChannel.h"
#include "quvelcallback2/CallbackListener.h"
#include "quvelcallback2/CallbackServer.h"
#include "quvelcallback2/CommandLineInfo.h"
#include "quvelcallback2/EventSound.h"
#include "quvelcallback2/logging/EventLogWriter.h"
#include "uikit/ImageButton.h"
#include "uikit/ListBox.h"

class PaintableWnd;
class Site;

// The notification program's main window: its own frame, nine buttons, the list of received events, the
// tray icon, the event sound and balloon, and the start of the main program on an event's recorder.
class QuvelCallback2Dlg : public platform::ui::CDialog, public CallbackListener {
public:
    static constexpr uint32_t kTemplateId = 102;
    static constexpr const wchar_t* kClassName = L"QuvelCallback2";
    // The window title's role after the product name.
    static constexpr const char* kTitleRole = "IDS_EVENT_NOTIFICATION";
    static constexpr uint32_t WM_TRAY = 100;
    static constexpr uint32_t WM_SETUP_CHANGED = 101;
    static constexpr uint32_t WM_CALLBACK_ARRIVED = 102;
    // The event log was busy or locked: the rows waiting are written again.
    static constexpr uint32_t WM_WRITE_LOG = platform::ui::WM_USER + 102;
    // The receiver dropped events (wParam: how many so far).
    static constexpr uint32_t WM_EVENTS_DROPPED = platform::ui::WM_USER + 103;
    // A log another program holds for a moment is written again after this pause.
    static constexpr uint32_t kWriteLogTimer = 102;
    static constexpr uint32_t kWriteLogRetryMs = 200;
    static constexpr uint32_t kListId = 1025;
    static constexpr uint32_t kTrayId = 1026;
    static constexpr int32_t kMaxRows = 1000;
    static constexpr uint32_t kSoundGapMs = 2000;
    static constexpr uint32_t kBalloonMs = 10000;
    enum Command : uint32_t {
        kToTray = 4096, kMaximize, kRestore, kClose, kLive, kPlayback, kClear, kLog, kSettings,
        kMenuOpen = 32771, kMenuClose = 32772
    };
    // Flags of message 101.
    static constexpr uint32_t kDisplayChanged = 0x2;
    static constexpr uint32_t kLanguageChanged = 0x20000;

    // The program folder holds "app.ini", the language files, the theme, the sound and the main program.
    QuvelCallback2Dlg(const CommandLineInfo& commandLineInfo, const std::string& programFolder,
                      platform::ui::CWnd* parent = nullptr);
    ~QuvelCallback2Dlg() override;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

    // The program's life: makes the window, shown as the switches say (the hide switch keeps it hidden from
    // the start), and runs its messages until the user confirms closing or the start failed.
    void run();

    void callbackReceived(const CallbackLog& record) override;
    // On the receiver's thread: the records shown go to the event log in one transaction, then to the list
    // in one message.
    void callbacksReceived(std::span<CallbackLog> records) override;
    void socketExceptionOccurred(const SocketException&) override {}
    void datagramsDropped(uint64_t total) override;

    ListBox& list() { return _list; }
    ImageButton& button(uint32_t command) { return *_buttons[command - kToTray]; }
    CallbackServer& server() { return _server; }
    bool isShown() const { return _shown; }
    int32_t soundCount() const { return _soundCount; }
    int32_t balloonCount() const { return _balloonCount; }
    // The events the receiver dropped, as last shown.
    uint64_t droppedEvents() const { return _droppedEvents; }
    const CallbackLog* recordAt(int32_t row) const;

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override {}

private:
    void initialize();
    void createButtons();
    void createList();
    void readSettings(uint32_t flags);
    void saveSettings();
    void updateShortcut();
    void place();
    void restartReceiver();
    void shutDown();

    platform::ui::LRESULT onSetupChanged(uint32_t flags);
    void onCallbacksArrived(std::vector<CallbackLog>& records);
    // Tells the user, in the window's title, the tray tip and a balloon, how many events were dropped.
    void onEventsDropped(uint64_t total);
    void onCommand(uint32_t command);
    platform::ui::LRESULT onTray(platform::ui::LPARAM event);
    void onPaint();
    void onSize(int32_t width, int32_t height);
    void onMouseDown(platform::gfx::CPoint point, bool doubleClick);
    void onBeginDrag();
    void onSelectionChanged();

    void writeLog();
    void playEventSound();
    void showBalloon(const std::wstring& text, const std::wstring& title);
    void showWindowState(int32_t state);
    void showFromTray();
    void toTray();
    void confirmClose();
    // Ends the program's life.
    void finish();
    void clear();
    void startMainProgram(bool playback);
    void setColumnTitles();
    void freeRows();
    bool isMaximized() const;

    const CommandLineInfo& _commandLineInfo;
    std::string _programFolder;
    std::array<std::unique_ptr<ImageButton>, 9> _buttons;
    ListBox _list;
    CallbackServer _server;
    Mutex _mutex;
    std::vector<PaintableWnd*> _controls;
    std::unique_ptr<platform::ui::TrayIcon> _tray;
    std::unique_ptr<platform::ui::WindowChannel> _channel;
    EventSound _sound;
    platform::ui::ModalLoop _running;
    bool _finished = false;
    EventLogWriter _log;
    bool _shown = false;
    bool _initialized = false;
    bool _closing = false;
    bool _receiving = false;
    bool _started = false;
    int32_t _port = 0;
    bool _autoRunnable = false;
    int32_t _dateFormat = 0;
    int32_t _timeFormat = 0;
    int32_t _language = 0;
    int32_t _soundCount = 0;
    int32_t _balloonCount = 0;
    uint64_t _droppedEvents = 0;
};
