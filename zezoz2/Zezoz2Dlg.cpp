/*
 * Starts, runs and ends the program's main window, a modal dialog around the viewer control. run()
 * enters the modal loop and onInitDialog calls initialize(), which goes from the configuration to
 * the databases, the control and the panels, later steps reading what earlier ones set up, and
 * ends by posting the login or backup-file message. From then on windowProc hands messages to
 * their handlers, while KeyFilter watches key presses ahead of them. A start-up failure goes
 * through fail(), which sets _startFailed for run() to answer. teardown() undoes the start-up
 * once, whether the window or the object goes first.
 */
#include "zezoz2/Zezoz2Dlg.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/discovery/Zeroconf.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QWidget>

#include <cstdio>
#include <filesystem>

#include "appdata/AppDataFile.h"
#include "appdata/DatabaseException.h"
#include "appdata/DataFolder.h"
#include "appdata/DebugLogger.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/GroupContainer.h"
#include "appdata/SequenceContainer.h"
#include "appdata/SequencesContainer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "appdata/SiteContainer.h"
#include "appdata/SystemLogger.h"
#include "appdata/UserContainer.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemCode.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/com/Bstr.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Monitors.h"
#include "platform/ui/ThreadHandOver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowPos.h"
#include "protocol/ddns/ProviderTable.h"
#include "uikit/AppConstants.h"
#include "uikit/ControlClasses.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "appdata/Site.h"
#include "uikit/DialogSupport.h"
#include "uikit/MultiMonitor.h"
#include "zezoz2/EventPopuper.h"
#include "zezoz2/SecondaryMonitorPrograms.h"
#include "zezoz2/panels/DvrPanel.h"
#include "zezoz2/dialogs/logs/DebugDialog.h"
#include "appdata/Favorite.h"
#include "zezoz2/LiveSequencer.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/panels/PtzPanel.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"
#include "zezoz2/panels/search/EventSearchPanel.h"
#include "zezoz2/panels/search/TextInSearchPanel.h"
#include "zezoz2/gps/GpsPanel.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/DigitalSignageValidator.h"
#include "zezoz2/panels/backup/ProgressDialog.h"
#include "zezoz2/ReplicaDialog.h"
#include "zezoz2/dialogs/SplashWindow.h"

using namespace platform::ui;
using platform::com::Variant;

namespace {
constexpr const char* kSection = "ZEZOZ2";
constexpr const char* kImsSection = "IMS";
constexpr const wchar_t* kFatalText = L"A fatal error has occurred during initialization.\r\n"
                                      L"Please reinstall this product if this problem persists.";
// Control properties and methods the start-up sets and calls.
constexpr DISPID kLanguageId = 0x1;
constexpr DISPID kMaxCameraCount = 0x5;
constexpr DISPID kCamera = 0x6;
constexpr DISPID kLayout = 0x7;
// The first of kColorCount consecutive properties: 0x8 to 0xE take the theme's colours 108 to 114
// in the same order.
constexpr DISPID kFirstColor = 0x8;
constexpr int32_t kFirstColorId = 108;
constexpr int32_t kColorCount = 7;
constexpr DISPID kDragDroppable = 0x16;
constexpr DISPID kHwaccel = 0x17;
constexpr DISPID kInit = 0x100;
constexpr DISPID kWindowPosChanged = 0x109;
constexpr DISPID kCleanup = 0x101;
constexpr DISPID kSetDewarpingEnable = 0x30B;
constexpr DISPID kSetDigitalZoomEnable = 0x30E;
constexpr int16_t kCameraCount = 64;
constexpr int32_t kStartLayout = 3;

// The pointer is followed unchecked, so this and edition() may be called only after
// readConfiguration has initialised OemIdentifier and before teardown releases it.
Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

std::string utf8(const wchar_t* text) {
    return platform::sys::wideToUtf8(text);
}

// The layout index of a number of views; anything else is 16 views.
int32_t layoutIndexOf(int32_t views) {
    constexpr int32_t kViews[] = {1, 4, 9, 16, 25, 36, 49, 64};
    // For example, 25 views are found at index 4, while 10 views match no entry and fall through
    // to kStartLayout.
    for (int32_t index = 0; index < 8; ++index) {
        if (kViews[index] == views) {
            return index;
        }
    }
    // kStartLayout is 3, the position of 16 in kViews; a change to the table's order has to keep
    // the two in step.
    return kStartLayout;
}

// The size is provisional, as placeWindow later gives the window the theme's size. The class name
// has to be the one the constructor registers.
DialogTemplate mainTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 320, 200);
    dialog.style = WS_POPUP;
    dialog.className = Zezoz2Dlg::kClassName;
    return dialog;
}

// The first monitor the system does not mark primary; 0 when there is none.
HMONITOR secondaryMonitor() {
    for (HMONITOR monitor : enumDisplayMonitors()) {
        MonitorInfo info;
        // A monitor whose information cannot be read is passed over, not taken for a secondary
        // one.
        if (getMonitorInfo(monitor, info) && !info.primary) {
            return monitor;
        }
    }
    return 0;
}
} // namespace

// Every key press of the program passes here before its window sees it, as the application's message
// pre-translation: the splash first, then the debug key sequence.
class Zezoz2Dlg::KeyFilter : public QObject {
public:
    // Installing on qApp needs the application object to exist, and makes the filter see events of
    // all objects in the application's main thread.
    explicit KeyFilter(Zezoz2Dlg& window) : _window(window) { qApp->installEventFilter(this); }
    ~KeyFilter() override { qApp->removeEventFilter(this); }

    // It sees the objects of the whole program, the browser engine's too, whose classes carry no type
    // information for the sanitizer's dynamic-type check.
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* watched, QEvent* event) override {
        // Every event passes here before its receiver: a posted message is taken over from its poster first.
        platform::ui::handOverAcquire(event);
        // A key or button press while the splash shows closes it and goes no further.
        if (CSplashWindow::current() && CSplashWindow::preTranslate(*event)) {
            // True ends the event here, so the key or click that closes the splash does not also
            // act on the window below it.
            return true;
        }
        // A key press reaches the main window's native window first, then the focus widget and each parent
        // that the widget below ignored it for: it is taken once, at the native window, wherever the focus is.
        if (event->type() != QEvent::KeyPress || !_window.widget() || watched != _window.widget()->windowHandle()) {
            return false;
        }
        // The answer is not used: the key goes on to its receiver even when it completes the debug
        // sequence.
        _window.preTranslateKey(virtualKeyFromQt(static_cast<QKeyEvent*>(event)->key()));
        return false;
    }

private:
    Zezoz2Dlg& _window;
};

// The command line is held by reference and must outlive the window. The control gets a function
// that reads _mode when called, so it sees the mode of that moment and not the one at
// construction.
Zezoz2Dlg::Zezoz2Dlg(zezoz2::CommandLineInfo& commandLineInfo, CWnd* parent)
    : CDialog(kTemplateId, parent), _commandLineInfo(commandLineInfo),
      _control(handle(), [this] { return _mode; }), _discovery(*Zeroconf::getInstance()) {
    WindowClasses::registerClass(kClassName, CDialog::kClassName);
    DialogTemplates::add(kTemplateId, mainTemplate());
}

Zezoz2Dlg::~Zezoz2Dlg() {
    // Covers a window that was never created or got no WM_DESTROY; after a WM_DESTROY the
    // _tornDown flag makes this call do nothing.
    teardown();
}

bool Zezoz2Dlg::run() {
    // The dialog's result is ignored because fail() ends it with IDOK as well; _startFailed alone
    // tells a failed start from a normal close.
    doModal();
    return !_startFailed;
}

bool Zezoz2Dlg::onInitDialog() {
    CDialog::onInitDialog();
    try {
        // The start-up steps report trouble by throwing, and this is the one place that turns an
        // Exception into log lines and a message box.
        initialize();
    } catch (const Exception& exception) {
        DebugLogger* log = DebugLogger::getInstance();
        log->log(exception.getClassName());
        log->log(exception.getMessage());
        log->log(exception.getFunction());
        log->log(exception.getFile());
        std::wstring text = kFatalText;
        // The message may be null or empty, and then the fixed text stands alone. Otherwise it
        // follows after a blank line, as in "ERROR: Zirovezo.ocx not registered."
        if (exception.getMessage() && *exception.getMessage()) {
            text += L"\r\n\r\nERROR: " + platform::sys::ansiToWide(exception.getMessage());
        }
        fail(text);
        return false;
    }
    // checkResolution fails without throwing, so a normal return from initialize() does not yet
    // mean success.
    return !_startFailed;
}

// The box has no owner window, since the main window may not be on screen yet. The flag is set
// before the dialog ends, so run() finds it when doModal returns.
void Zezoz2Dlg::fail(const std::wstring& text) {
    messageBox(nullptr, text, productName(), MB_OK | MB_ICONERROR);
    _startFailed = true;
    endDialog(IDOK);
}

void Zezoz2Dlg::initialize() {
    // Qt hides a widget whose window flags change, so this is done before the control is created
    // inside the window and well before the window is shown.
    widget()->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    _keyFilter = std::make_unique<KeyFilter>(*this);
    createControl();
    int version[4] = {0, 0, 0, 0};
    std::swscanf(_control.Version().c_str(), L"%d.%d.%d.%d", &version[0], &version[1], &version[2], &version[3]);
    AppConstants::getInstance()->setControlRevision(version[3]);

    // Has to come before openDatabases, which asks the edition for its file names and encryption,
    // and the edition is set up here.
    readConfiguration();
    openDatabases();
    // The volume the audio panel starts from and the close writes back.
    _volume = Setup::getInstance()->getInt(kSetupAudioVolume, 50);
    _muted = Setup::getInstance()->getBool(kSetupAudioMuted, false);
    // With fewer than two monitors a stored choice of a secondary monitor cannot be followed, so
    // it is put back to 0 before the settings are applied.
    if (enumDisplayMonitors().size() < 2) {
        SetupBatch batch(*Setup::getInstance());
        batch.database().setInt(kSetupSecondaryMonitor, 0);
        batch.commit(0);
    }
    // An instance started for the secondary monitor writes no start line.
    if (!_commandLineInfo.secondaryMonitor) {
        uint16_t major = 0, minor = 0, build = 0, revision = 0;
        AppConstants::getFileVersion(platform::sys::utf8ToWide(ProgramState::programFile()), major, minor, build,
                                     revision);
        char line[64];
        std::snprintf(line, sizeof line, "System started: %d.%d.%d.%d", major, minor, build,
                      AppConstants::getInstance()->getControlRevision());
        DebugLogger::getInstance()->log(line);
    }
    // Without a configured address _ims stays null, which is what hasImsClient() reports.
    if (!_imsAddresses.empty()) {
        _ims = IMSCreate();
        // The handler is static and gets this window as its user argument, because it runs on the
        // client's thread and has to hand each message over to the window.
        IMSSetMessageHandler(_ims, &Zezoz2Dlg::onImsMessage, this);
    }
    showSplash();
    if (const platform::gfx::Bitmap* icon = theme().getImage(1)) {
        setWindowIcon(*this, *icon);
    }
    const int32_t language = Setup::getInstance()->getInt(kSetupLanguage, LanguageIdentifier::kFallbackLanguage);
    // The languages were scanned in readConfiguration. The current one is set before the fonts and
    // the title, which both depend on it.
    LanguageIdentifier::getInstance()->setLanguage(language);
    FontFactory::getInstance()->setLanguage(LanguageIdentifier::getInstance()->getCurrentLanguage());
    setWindowText(programTitle(kTitleRole));
    // checkResolution judges the monitor nearest to the window, so the window has to be on the
    // secondary monitor before that check.
    if (_commandLineInfo.secondaryMonitor) {
        if (HMONITOR monitor = secondaryMonitor()) {
            MultiMonitor::getInstance()->centerWindow(*this, monitor);
        }
    }
    if (!checkResolution()) {
        // fail() has already told the user and ended the dialog. _initialized stays false, so size
        // and move messages do not touch controls that were not made.
        return;
    }
    registerControlClasses();
    createToolbar();
    initializeControl();
    createMenus();
    LiveSequencer::getInstance()->attach(this);
    _eventPopuper = std::make_unique<EventPopuper>(*this);
    startDiscovery();
    createSiteTree();
    createPanels();
    // This window has listened since openDatabases. Announcing all groups now applies the stored
    // settings to the control, trees, panels and menus, which had to be created first.
    Setup::getInstance()->notifyListeners(kSetupGroupAll);
    // Set before placeWindow, so that the size and move messages it causes already lay out the
    // window and inform the control.
    _initialized = true;
    placeWindow();
    changeMode(kLiveMode);
    // The command line gives a number of views and the control wants an index: 9 becomes 2.
    setScreenLayout(layoutIndexOf(_commandLineInfo.layout));
    enableButton(4117, false);
    setConnectionState(kIdle);
    refreshPtzPanel(false);
    refreshStatusPanel(false);
    refreshTextInPanel(false);
    enableVoiceButton(false);
    resetPanelSettings();
    showByWindowMode();
    // Posted and not called, so that the login or the backup file starts from the message loop,
    // after this start-up has returned.
    postMessage(getSafeHwnd(), _commandLineInfo.service == zezoz2::CommandLineInfo::kServiceBackupFile
                                   ? WM_BACKUP_FILE_START : WM_LOGIN, 0, 0);
    if (edition().hasDigitalZoom()) {
        _control.invoke(kSetDigitalZoomEnable, {Variant::boolean(true)});
    }
}

void Zezoz2Dlg::createControl() {
    const CRect place = dialogUnits(7, 7, 96, 78);
    // Events of the control arrive in onControlEvent through this function. The place is
    // temporary, as initializeControl moves the control to the theme's rectangle.
    if (!_control.create(getSafeHwnd(), place,
                         [this](DISPID id, const platform::com::ControlSite::EventArgs& args) { onControlEvent(id, args); })) {
        throw Exception(EXCEPTION_SITE(Exception), 0, "Zirovezo.ocx not registered.", nullptr);
    }
}

void Zezoz2Dlg::readConfiguration() {
    const std::string& folder = ProgramState::programFolder();
    const std::string iniPath = folder + "/app.ini";
    const platform::sys::IniFile ini(iniPath);
    const std::string language = ini.getString(kSection, "Language", "", 260);
    const std::string lnf = ini.getString(kSection, "Lnf", "", 260);
    // Both folders are required, and a missing app.ini ends here too, since each value then keeps
    // its empty default.
    if (language.empty() || lnf.empty()) {
        throw Exception(EXCEPTION_SITE(Exception), 0, "No system file found or may be corrupted.", nullptr);
    }
    for (const auto& [address, port] : {std::pair{"Address1", "Port1"}, std::pair{"Address2", "Port2"}}) {
        const std::string value = ini.getString(kImsSection, address, "", 260);
        // A pair without an address adds to neither list, which keeps _imsAddresses and _imsPorts
        // matched by index. With only Address2 set, entry 0 holds Address2 and Port2.
        if (!value.empty()) {
            _imsAddresses.push_back(platform::sys::utf8ToWide(value));
            _imsPorts.push_back(ini.getInt(kImsSection, port, 0));
        }
    }
    _providers = std::make_unique<ProviderTable>(iniPath);

    LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(folder + "/" + language));
    _lnfFolder = folder + "/" + lnf;
    OemFactory factory;
    // From here on theme() and edition() can be used. The fonts come from the same folder.
    OemIdentifier::getInstance()->init(factory, platform::sys::utf8ToWide(_lnfFolder));
    FontFactory::getInstance()->initialize(platform::sys::utf8ToWide(_lnfFolder));
}

void Zezoz2Dlg::openDatabases() {
    const std::string& folder = ProgramState::programFolder();
    // The edition decides which kind of folder is used; an empty answer means there is none to
    // work in, and the start-up stops.
    _dataFolder = DataFolder::of(folder, edition().usesEncryptedFolder());
    if (_dataFolder.empty()) {
        throw Exception(EXCEPTION_SITE(Exception), 0, "The data folder cannot be made.", nullptr);
    }
    const bool encrypted = edition().usesEncryptedFolder();
    SystemLogger::getInstance()->open(DataFolder::file(folder, _dataFolder, edition().systemLogFileName()));
    DebugLogger::getInstance()->open(DataFolder::file(folder, _dataFolder, edition().debugLogFileName()));
    // After the debug log, which tells of a loaded database that was put aside.
    AppDataFile::installPending(_dataFolder + "/app.sdb", _dataFolder + "/app.db");
    Setup::getInstance()->open(DataFolder::file(folder, _dataFolder, edition().setupDbFileName()));
    // teardown removes the listener again, so that no settings change reaches a window that is
    // being taken apart.
    Setup::getInstance()->addListener(this);
    // One database file serves the sites, both kinds of groups, the favorites, the sequences and
    // the users. The sites and the users are also told whether the edition encrypts.
    const std::string appDb = DataFolder::file(folder, _dataFolder, edition().appDbFileName());
    SiteContainer::getInstance()->open(appDb, encrypted);
    GroupContainer::getInstance(0)->open(appDb);
    GroupContainer::getInstance(1)->open(appDb);
    FavoriteContainer::getInstance()->open(appDb);
    SequenceContainer::getInstance()->open(appDb);
    SequencesContainer::getInstance()->open(appDb);
    UserContainer& users = *UserContainer::getInstance();
    users.open(appDb, encrypted);
    // Without its users nobody can log in: a damaged database says so, and where it is.
    if (!users.isOpen()) {
        const std::string text = "The database " + appDb + " cannot be read.";
        throw DatabaseException(Exception(EXCEPTION_SITE(DatabaseException), 0, text.c_str(), appDb.c_str()));
    }
    // Comes after the check above, because adding a user needs an open table.
    users.addDefaultUser(utf8(edition().defaultUserName()));
}

bool Zezoz2Dlg::checkResolution() {
    MonitorInfo info;
    const HMONITOR monitor = monitorFromWindow(getSafeHwnd(), MONITOR_DEFAULTTONEAREST);
    // The work area counts, not the whole screen: 1024 by 768 with a 40-pixel task bar leaves 728
    // rows and passes, while 1024 by 600 fails on height. A monitor that cannot be read counts as
    // unsupported.
    if (getMonitorInfo(monitor, info) && info.work.width() >= kMinimumWidth && info.work.height() >= kMinimumHeight) {
        return true;
    }
    fail(languageText("IDS_UNSUPPORTED_RESOLUTION"));
    return false;
}

void Zezoz2Dlg::initializeControl() {
    _control.setProperty(kLanguageId, Variant::ui4(static_cast<uint32_t>(LanguageIdentifier::getInstance()->getCurrentLanguage())));
    _control.setProperty(kMaxCameraCount, Variant::i2(kCameraCount));
    // The limit is read back from the control, so the camera below is checked against what the
    // control really took.
    const int16_t maximum = _control.GetMaxCameraCount();
    const int32_t camera = _commandLineInfo.camera;
    // A camera outside the range becomes camera 0: with a maximum of 64, both -1 and 64 give 0,
    // while 63 is kept.
    _control.setProperty(kCamera, Variant::i2(camera < 0 || camera >= maximum ? int16_t(0) : static_cast<int16_t>(camera)));
    // A starting value; initialize() sets the command line's layout once the panels exist.
    _control.setProperty(kLayout, Variant::i4(kStartLayout));
    for (int32_t i = 0; i < kColorCount; ++i) {
        _control.setProperty(kFirstColor + i, Variant::ui4(theme().getColor(kFirstColorId + i)));
    }
    const LnfLayout layout = theme().getLayout(2);
    if (CWnd* window = CWnd::fromHandle(_control.window())) {
        window->moveWindow(CRect(layout.x, layout.y, layout.x + layout.width, layout.y + layout.height), false);
    }
    _control.setProperty(kDragDroppable, Variant::boolean(edition().isDragDroppable()));
    Setup& setup = *Setup::getInstance();
    setup.getBool(kSetupVideoAcceleration, true);
    setup.getBool(kSetupVideoOverlay, true);
    int32_t drawMode = setup.getInt(kSetupVideoDrawMode, 1);
    if (edition().hasHardwareAcceleration()) {
        _hwaccel = setup.getBool(kSetupHwaccel, false);
        _control.setProperty(kHwaccel, Variant::i2(_hwaccel ? 1 : 0));
    } else if (drawMode > 1) {
        // An edition without hardware acceleration cannot keep a draw mode above 1. The stored
        // setting is lowered along with the local value, so the two agree.
        SetupBatch batch(setup);
        batch.database().setInt(kSetupVideoDrawMode, 1);
        batch.commit(0);
        drawMode = 1;
    }
    // The stored draw mode and the control's mode number differently: 1 stays 1, 2 becomes 3, and
    // anything else, such as 0 or 3, becomes 2.
    const int16_t mode = drawMode == 1 ? 1 : drawMode == 2 ? 3 : 2;
    _control.registerDropTarget();
    const Variant started = _control.invoke(kInit, {Variant::i2(mode)});
    // Only a true boolean counts as started, so a call that failed and brought back no value ends
    // the start-up as well.
    if (started.vt != VT_BOOL || started.boolVal == VARIANT_FALSE) {
        throw Exception(EXCEPTION_SITE(Exception), 0, "The viewer control cannot start.", nullptr);
    }
    if (OemIdentifier::getInstance()->getCode() == kOemBIRCH) {
        _control.invoke(kSetDewarpingEnable, {Variant::boolean(true)});
    }
}

void Zezoz2Dlg::placeWindow() {
    const LnfLayout design = theme().getLayout(1);
    const CRect now = getWindowRect();
    // Keeps the corner and takes the theme's size: a window at (100, 50) with a 1280 by 800 design
    // gets the rectangle (100, 50) to (1380, 850). The centring below then uses the final size.
    moveWindow(CRect(now.left, now.top, now.left + design.width, now.top + design.height), false);
    HMONITOR monitor = _commandLineInfo.secondaryMonitor ? secondaryMonitor() : 0;
    // A secondary monitor was not asked for or is not there; the window goes to the primary one.
    if (monitor == 0) {
        monitor = MultiMonitor::getInstance()->getPrimaryMonitor();
    }
    MultiMonitor::getInstance()->centerWindow(*this, monitor);
    updateMinimumSize();
    relayout();
}

void Zezoz2Dlg::resetPanelSettings() {
    // Both panels start closed but in one edition, which shows its site panel.
    const bool sitePanel = OemIdentifier::getInstance()->getCode() == kOemMAPLE;
    SetupBatch batch(*Setup::getInstance());
    batch.database().setBool(kSetupSitePanelVisible, sitePanel);
    batch.database().setBool(kSetupToolPanelVisible, false);
    batch.commit(0);
    // An instance on the secondary monitor resets the stored settings too, but opens no side
    // panel.
    if (_commandLineInfo.secondaryMonitor) {
        return;
    }
    // Read back from the setup just written, so the left panel opens for the kOemMAPLE edition.
    if (Setup::getInstance()->getBool(kSetupSitePanelVisible, false)) {
        showLeftPanel(true);
    }
    if (Setup::getInstance()->getBool(kSetupToolPanelVisible, false)) {
        showRightPanel(true);
    }
}

void Zezoz2Dlg::showByWindowMode() {
    using zezoz2::CommandLineInfo;
    switch (_commandLineInfo.windowMode) {
    case CommandLineInfo::kWindowMax: setShowState(SW_SHOWMAXIMIZED); break;
    case CommandLineInfo::kWindowMin: showWindow(SW_SHOWMINIMIZED); break;
    case CommandLineInfo::kWindowFull:
        _control.FullScreen();
        showWindow(SW_SHOW);
        break;
    case CommandLineInfo::kWindowCustom:
        // The command line gives a corner and a size, the rectangle needs edges: x 10 and cx 1280
        // give a right edge of 1290. This replaces the centred place from placeWindow.
        moveWindow(CRect(_commandLineInfo.x, _commandLineInfo.y, _commandLineInfo.x + _commandLineInfo.cx,
                         _commandLineInfo.y + _commandLineInfo.cy));
        showWindow(SW_SHOW);
        break;
    default: showWindow(SW_SHOW); break;
    }
}

bool Zezoz2Dlg::preTranslateKey(uint32_t virtualKey) {
    if (virtualKey == VK_ESCAPE) {
        endRemoteSetupOnEscape();
    }
    // These two keys do not reach the debug sequence, so they neither advance it nor break it off.
    if (virtualKey == VK_ESCAPE || virtualKey == VK_RETURN) {
        return false;
    }
    if (_keySequence.advance(virtualKey)) {
        // Posted, so that the modal dialog opens from the message loop and not inside the event
        // filter that is handling the key.
        postMessage(getSafeHwnd(), WM_DEBUG_DIALOG, 0, 0);
        return true;
    }
    return false;
}

// A case that returns has dealt with the message. A case that breaks lets the base class handle it
// too, as the timer and size messages do.
LRESULT Zezoz2Dlg::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: onPaint(); return 0;
    case WM_ERASEBKGND: return 0;
    case WM_SIZE:
        // Messages also come while the window is being created, when the toolbar and panels to be
        // laid out do not exist yet.
        if (_initialized) {
            relayout();
        }
        break;
    case WM_MOVE:
        if (_initialized) {
            _control.invoke(kWindowPosChanged);
        }
        break;
    case WM_TIMER: onTimer(static_cast<uint32_t>(wParam)); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        onMouseDown(CPoint(pointX(lParam), pointY(lParam)), message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_KEYDOWN:
        // Escape and Enter never close the main window.
        if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
            return defWindowProc(message, wParam, lParam);
        }
        break;
    case WM_CLOSE:
        // Closing the window takes the same path as the close command, so whatever that command
        // asks or ends applies to both.
        return windowProc(WM_COMMAND, kCloseCommand, 0);
    case WM_COMMAND:
        // The command is in the low 16 bits: 0x00011000 gives 0x1000, which is 4096, the close
        // command. A command not handled here goes to the base class.
        if (onCommand(static_cast<uint32_t>(wParam & 0xFFFF))) {
            return 0;
        }
        break;
    case WM_DESTROY:
        // Runs before the base class sees the message, while the window handle the control was
        // created in still exists.
        teardown();
        break;
    case WM_LOGIN: onLogin(); return 0;
    case WM_BACKUP_FILE_START: onBackupFileStart(); return 0;
    case WM_LOGOUT: onLogout(); return 0;
    case WM_DEBUG_DIALOG: {
        DebugDialog dialog(this);
        dialog.doModal();
        return 0;
    }
    // The connection messages carry a pointer in wParam, so they work only within this process,
    // and the object has to be alive when the message is handled.
    case WM_CONNECT_SITE: onConnectSite(reinterpret_cast<ConnectionItem*>(wParam), static_cast<int32_t>(lParam)); return 0;
    case WM_CONNECT_FAVORITE: onConnectFavorite(reinterpret_cast<ConnectionItem*>(wParam), lParam); return 0;
    case WM_CONNECT_AUTO_SITE:
        onConnectAutoSite(reinterpret_cast<ConnectionItem*>(wParam), static_cast<int32_t>(lParam));
        return 0;
    case WM_CONNECT_CALLBACK: onConnectCallback(reinterpret_cast<ConnectionItem*>(wParam), lParam); return 0;
    // The number is the origin of the site: 4 for one from the site tree, 5 for a found recorder,
    // which keeps its account.
    case WM_DROP_SITE_CAMERA: onDropCamera(reinterpret_cast<ConnectionItem*>(wParam), 4); return 0;
    case WM_DROP_AUTO_SITE_CAMERA: onDropCamera(reinterpret_cast<ConnectionItem*>(wParam), 5); return 0;
    case WM_SEQUENCE_SITE: onSequenceEntry(reinterpret_cast<const UniqueID*>(wParam), false, lParam); return 0;
    case WM_SEQUENCE_FAVORITE: onSequenceEntry(reinterpret_cast<const UniqueID*>(wParam), true, lParam); return 0;
    case WM_SEQUENCE_NEXT: onSequenceNext(); return 0;
    case WM_IMS_LOGIN: return onImsLogin();
    case WM_IMS_NOTICE: onImsNotice(static_cast<int32_t>(wParam), static_cast<intptr_t>(lParam)); return 0;
    case WM_SITE_SEARCH: return OnSiteSearchText();
    case WM_NOTIFY:
        // The control's number picks the handler. The pointer is tested as well, because a
        // notification can come before the control's object is stored or after it is gone.
        if (wParam == SiteTreeBox::kControlId && _siteTree) {
            return onSiteTreeNotify(*reinterpret_cast<const NMHDR*>(lParam));
        }
        if (wParam == FavoriteTreeBox::kControlId && _favoriteTree) {
            return onFavoriteTreeNotify(*reinterpret_cast<const NMHDR*>(lParam));
        }
        if (wParam == AutoSiteTreeBox::kControlId && _autoSiteTree) {
            return onAutoSiteTreeNotify(*reinterpret_cast<const NMHDR*>(lParam));
        }
        if (wParam == CalendarSearchPanel::kControlId && _calendarPanel) {
            return onCalendarNotify(*reinterpret_cast<const NMHDR*>(lParam));
        }
        if (wParam == EventSearchPanel::kControlId && _eventPanel) {
            return onEventSearchNotify(*reinterpret_cast<const NMHDR*>(lParam));
        }
        if (wParam == TextInSearchPanel::kControlId && _textInSearchPanel) {
            return onTextInSearchNotify(*reinterpret_cast<const NMHDR*>(lParam));
        }
        break;
    case WM_DISCOVERY_SOCKET: _discovery.onSocketNotice(); return 0;
    case WM_ADD_SITE:
        if (wParam) {
            addFoundSite(*reinterpret_cast<const Site*>(wParam));
        }
        return 0;
    case WM_PTZ_COMMAND: onPtzCommand(wParam, lParam); return 0;
    case WM_ALARM_OUTPUT: onAlarmOutput(wParam, lParam); return 0;
    case WM_RESET_ALARMS: onResetAlarms(); return 0;
    case WM_PRESET_LABELS: onPresetLabels(); return 0;
    case WM_REFRESH_STATUS: onRefreshStatus(); return 0;
    // Playback: local storages and the search panels.
    case WM_OPEN_BACKUP_FILE:
    case WM_OPEN_STORAGE_DISK: onOpenStorage(reinterpret_cast<const wchar_t*>(wParam), lParam); return 0;
    case WM_HIDE_SEARCH_PANELS: onHideSearchPanels(static_cast<uint32_t>(wParam)); return 0;
    // The event pop-up.
    case WM_SHOW_CAMERA: onShowCamera(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam)); return 0;
    case WM_EVENT_POPUP: onEventPopupSwitch(wParam != 0); return 0;
    case WM_POPUP_CAMERA: onPopupCamera(static_cast<int32_t>(wParam)); return 0;
    // Backups: the control's progress and result, and Cancel in the progress dialog.
    case WM_BACKUP_STARTED: onBackupStarted(); return 0;
    case WM_BACKUP_PROGRESS: _backupProgress.setPercent(static_cast<int32_t>(wParam)); return 0;
    case WM_BACKUP_COMPLETED: onBackupCompleted(static_cast<int32_t>(wParam)); return 0;
    case WM_BACKUP_CANCEL: _control.CancelBackup(); return 0;
    case WM_RESERVED: return 0;
    // Remote setup: the web setup page and the digital-signage import.
    case WM_OPEN_WEB_SETUP: onOpenWebSetup(); return 0;
    // One handler serves all signage messages and its result is returned to the sender; the
    // worker's file check, WM_SIGNAGE_VALIDATE, depends on that answer.
    case WM_SIGNAGE_CHECK:
    case WM_SIGNAGE_START:
    case WM_SIGNAGE_STARTED:
    case WM_SIGNAGE_OVER_LIMIT:
    case WM_SIGNAGE_PROGRESS:
    case WM_SIGNAGE_FINISHED:
    case WM_SIGNAGE_FAILED:
    case WM_SIGNAGE_CANCELLED:
    case WM_SIGNAGE_CANCEL:
    case WM_SIGNAGE_VALIDATE: return onSignageMessage(message, wParam, lParam);
    default: break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}

void Zezoz2Dlg::teardown() {
    if (_tornDown) {
        return;
    }
    // Set before anything is released, so a call that comes in during the steps below returns at
    // once.
    _tornDown = true;
    if (_secondaryPrograms) {
        _secondaryPrograms->endAll();
    }
    // The sequence ends with the window, and its timer goes.
    LiveSequencer::getInstance()->stop();
    LiveSequencer::getInstance()->attach(nullptr);
    // The filter refers to this window, so it goes before the parts that a key press could still
    // reach.
    _keyFilter.reset();
    _eventPopuper.reset();
    // The list holds plain pointers to controls owned elsewhere; it is emptied before the panels
    // below are destroyed, so that painting cannot follow a dead one.
    _controls.clear();
    _volumePopup.reset();
    _screenCover.reset();
    _ptzPanel.reset();
    _dvrPanel.reset();
    _textInPanel.reset();
    _gpsPanel.reset();
    // A running signage check ends while the control can still answer it.
    _signageQuestionOpen = false;
    endSignageCheck(false);
    // A start-up that failed early may have no control. Otherwise the drop target and the cleanup
    // call need it alive, so the release comes last.
    if (_control.exists()) {
        _control.revokeDropTarget();
        _control.invoke(kCleanup);
        _control.release();
    }
    Setup::getInstance()->removeListener(this);
    stopDiscovery();
    // The tree leaves its tables and goes before the theme that lends it its images.
    _siteTree.reset();
    _favoriteTree.reset();
    _siteSearch.reset();
    SiteContainer::getInstance()->close();
    GroupContainer::getInstance(0)->close();
    GroupContainer::getInstance(1)->close();
    FavoriteContainer::getInstance()->close();
    SystemLogger::getInstance()->close();
    SequenceContainer::getInstance()->close();
    SequencesContainer::getInstance()->close();
    UserContainer::getInstance()->close();
    // Closed after the data containers, so that the debug log is still open while they close.
    DebugLogger::getInstance()->close();
    Setup::getInstance()->close();
    // theme() and edition() must not be used after this, so everything that draws with the theme
    // has to be gone by now.
    OemIdentifier::getInstance()->release();
    LanguageIdentifier::getInstance()->clear();
    if (_ims) {
        IMSClose(&_ims);
        _ims = nullptr;
    }
}
