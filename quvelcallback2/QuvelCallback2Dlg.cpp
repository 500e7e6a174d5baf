/*
 * Runs the frameless main window that receives callback events on a port, lists them with the
 * latest on top, logs them and hands a selected one to the main program by command line or by
 * drag. run() creates the window, and initialize() sets up theme, databases, controls and server
 * in an order on which the later steps depend. Records enter through callbacksReceived(), reach
 * the window as a posted message and become rows that own their record. Buttons, tray icon and
 * messages all come together in windowProc(). shutDown() takes everything down again and can be
 * called repeatedly.
 */
#include "quvelcallback2/QuvelCallback2Dlg.h"

#include <QCursor>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <span>

#include "appdata/DataFolder.h"
#include "appdata/DatabaseException.h"
#include "appdata/Setup.h"
#include "appdata/SiteContainer.h"
#include "basekit/Exception.h"
#include "lnf/FontFactory.h"
#include "lnf/LanguageIdentifier.h"
#include "oem/OemFactory.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/DebugSink.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/ProcessStart.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/DragSource.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Monitors.h"
#include "platform/ui/Styles.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowPos.h"
#include "quvelcallback2/AutoRunShortcut.h"
#include "uikit/DialogSupport.h"
#include "quvelcallback2/EventHandOver.h"
#include "quvelcallback2/EventTypes.h"
#include "quvelcallback2/LogDlg.h"
#include "quvelcallback2/SetupDlg.h"
#include "platform/ui/WindowFrame.h"
#include "quvelcallback2/logging/CallbackLogger.h"
#include "uikit/AppConstants.h"
#include "uikit/CaptionTitle.h"
#include "uikit/MultiMonitor.h"
#include "uikit/ScrollBar.h"
#include "uikit/StandardTextSource.h"

using namespace platform::ui;

namespace {
// The place in kButtons plus kToTray is the button's command: the entry with IDS_REMOTE_LIVE has
// index 4 and so gets command 4100. Moving an entry therefore changes what its button does.
struct ButtonSpec {
    // The theme's id for both the layout and the alignment of the button; createButtons() uses the
    // first and onSize() both.
    int32_t layout;
    // Image ids for the state keys 0 to 3, in that order.
    std::array<int32_t, 4> images;
    // The language key of the button's tooltip.
    const char* tip;
};
// By command, from 4096 (to tray) to 4104 (settings).
constexpr std::array<ButtonSpec, 9> kButtons = {{
    {102, {409, 408, 410, 411}, "IDS_MINIMIZE"},
    {101, {405, 404, 406, 407}, "IDS_MAXIMIZE"},
    {103, {413, 412, 414, 415}, "IDS_RESTORE"},
    {100, {401, 400, 402, 403}, "IDS_CLOSE"},
    {200, {101, 100, 102, 103}, "IDS_REMOTE_LIVE"},
    {201, {105, 104, 106, 107}, "IDS_REMOTE_PLAYBACK"},
    {202, {109, 108, 110, 111}, "IDS_CLEAR"},
    {203, {113, 112, 114, 115}, "IDS_LOG"},
    {204, {117, 116, 118, 119}, "IDS_SETUP"},
}};
// The position is the state key and the value the image id, so key 0 gets image 225. The order
// must stay as the scroll bar reads its keys.
constexpr std::array<int32_t, 14> kVerticalBarImages = {225, 222, 221, 223, 224, 215, 214,
                                                        216, 213, 217, 218, 220, 219, 226};
constexpr std::array<int32_t, 13> kHorizontalBarImages = {212, 201, 202, 203, 200, 205, 204,
                                                          206, 207, 208, 209, 211, 210};
constexpr std::array<int32_t, 4> kHeaderImages = {301, 302, 300, 303};
// The five widths add up to 708, which fits in the 782 the list is created with.
constexpr std::array<int32_t, 5> kColumnWidths = {130, 150, 160, 118, 150};

// Usable only after OemIdentifier has been initialized in initialize() and before shutDown()
// releases it, as the pointer is dereferenced unchecked. The same holds for edition().
Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

// A missing image counts as 0 by 0, so onPaint() gives it no room and stretches the neighbouring
// edges over its place.
CSize imageSize(int32_t id) {
    const Bitmap* image = theme().getImage(id);
    return image ? CSize(image->getWidth(), image->getHeight()) : CSize();
}

// The size for which the theme's button positions are meant. It is also the size the window starts
// with and the smallest it can be dragged to.
CSize designSize() {
    const LnfLayout layout = theme().getLayout(1);
    return CSize(layout.width, layout.height);
}

std::wstring fromCodePage(const std::string& text) {
    return platform::sys::ansiToWide(text);
}

// A UTF-8 text of at most 255 characters.
std::wstring utf8Column(const std::string& text) {
    std::wstring wide = platform::sys::utf8ToWide(text);
    // The cut comes after the conversion, so it cannot split a UTF-8 sequence.
    if (wide.size() > 255) {
        wide.resize(255);
    }
    return wide;
}

// A bare popup without controls: createButtons() and createList() add them later, and place()
// replaces the provisional size.
DialogTemplate mainTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 320, 200);
    dialog.style = WS_POPUP;
    dialog.className = QuvelCallback2Dlg::kClassName;
    return dialog;
}
} // namespace

QuvelCallback2Dlg::QuvelCallback2Dlg(const CommandLineInfo& commandLineInfo, const std::string& programFolder,
                                     CWnd* parent)
    : CDialog(kTemplateId, parent), _commandLineInfo(commandLineInfo), _programFolder(programFolder) {
    // The window class and the template must be known before run() creates the dialog from
    // kTemplateId. Nothing else is opened here; that waits for initialize().
    WindowClasses::registerClass(kClassName, CDialog::kClassName);
    DialogTemplates::add(kTemplateId, mainTemplate());
}

QuvelCallback2Dlg::~QuvelCallback2Dlg() {
    shutDown();
}

// A failure in initialize() is reported and ends the program from here. _closing is set so that a
// close request no longer asks the user, and finish() sets _finished, which keeps run() from
// entering its loop.
bool QuvelCallback2Dlg::onInitDialog() {
    CDialog::onInitDialog();
    try {
        initialize();
    } catch (const Exception& exception) {
        std::wstring text = L"A fatal error has occurred during initialization.\r\n"
                            L"Please reinstall this product if this problem persists.";
        if (exception.getMessage() && *exception.getMessage()) {
            text += L"\r\n\r\nERROR: " + fromCodePage(exception.getMessage());
        }
        messageBox(nullptr, text, productName(), MB_OK | MB_ICONERROR);
        _closing = true;
        finish();
        return false;
    }
    return true;
}

// Initialization happens inside create(). If it failed, finish() has already ended a loop that was
// not yet running, so entering the loop now would wait for an end that has passed.
void QuvelCallback2Dlg::run() {
    if (!create(kTemplateId)) {
        return;
    }
    if (!_finished) {
        _running.run();
    }
    destroyWindow();
}

void QuvelCallback2Dlg::finish() {
    _finished = true;
    endDialog(IDOK);
    _running.end();
}

void QuvelCallback2Dlg::initialize() {
    // Set before anything is opened, so that shutDown() also closes what was opened before an
    // exception part of the way through.
    _started = true;
    // The window has no system frame: onPaint() draws one from theme images and onMouseDown()
    // provides the moving and resizing.
    widget()->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    const std::string& folder = _programFolder;
    const platform::sys::IniFile ini(folder + "/app.ini");
    const std::string language = ini.getString("QUVELCallback2", "Language", "", 260);
    const std::string lnf = ini.getString("QUVELCallback2", "Lnf", "", 260);
    // Both entries are required, since neither texts nor theme can be found without them. The
    // exception ends in onInitDialog(), which adds its message to the error box.
    if (language.empty() || lnf.empty()) {
        throw Exception(EXCEPTION_SITE(Exception), 0, "No system file found or may be corrupted.", nullptr);
    }
    const std::wstring programFolderWide = platform::sys::utf8ToWide(folder);
    // The language files are listed from the named file's folder; the settings pick one of them.
    const std::filesystem::path languageFile = std::filesystem::path(folder) / language;
    LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(languageFile.parent_path().string()));
    // The user's language is stored in the setup database, which is not open yet, so texts needed
    // until then come from the fallback language.
    LanguageIdentifier::getInstance()->setLanguage(LanguageIdentifier::kFallbackLanguage);
    OemFactory factory;
    const std::wstring lnfFolder = programFolderWide + L"/" + platform::sys::utf8ToWide(lnf);
    // From here on theme() and edition() work. The database names below come from the edition, so
    // this must come before the databases are opened.
    OemIdentifier::getInstance()->init(factory, lnfFolder);
    FontFactory::getInstance()->initialize(lnfFolder);
    useLanguageTablesInStandardControls();

    const std::string data = DataFolder::of(folder, false);
    Setup::getInstance()->open(DataFolder::file(folder, data, edition().setupDbFileName()));
    SiteContainer::getInstance()->open(DataFolder::file(folder, data, edition().appDbFileName()), edition().usesEncryptedFolder());
    DataFolder::file(folder, data, edition().callbackLogFileName());

    if (const Bitmap* icon = theme().getImage(1)) {
        setWindowIcon(*this, *icon);
    }
    // The chosen language is set before the controls are made, because createList() already fills
    // in the column titles.
    const int32_t languageId = Setup::getInstance()->getInt("display/Language", 1033);
    LanguageIdentifier::getInstance()->setLanguage(languageId);
    FontFactory::getInstance()->setLanguage(languageId);
    setWindowText(programTitle(kTitleRole));

    ImageButton::registerWindowClass();
    ScrollBar::registerWindowClass();
    createButtons();
    createList();
    // With all bits set, both the display and the language part are read. The buttons must exist
    // by now, as the language part sets their tooltips.
    readSettings(0xFFFFFFFF);

    _tray = std::make_unique<TrayIcon>(handle(), kTrayId, WM_TRAY);
    if (const Bitmap* icon = theme().getImage(1)) {
        _tray->add(*icon, edition().productName());
    }
    // onSize() moves the buttons and the list and ignores sizes until this is set. It has to
    // follow their creation and precede place(), whose resizing should lay them out.
    _initialized = true;
    setWindowText(programTitle(kTitleRole));
    place();

    _server.setListener(this);
    _server.open(_port);
    _server.start();
    // Tells shutDown() that there is a server to stop and join; if an earlier step throws, the
    // server is left alone.
    _receiving = true;
    // Published once the port is open: whoever finds the program by its channel can send it events.
    _channel = std::make_unique<WindowChannel>(kClassName, handle());

    // _shown is set before each call because showWindowState() does nothing while it is false. A
    // hidden start leaves it false, and the window then waits for the tray.
    switch (_commandLineInfo.windowMode) {
    case CommandLineInfo::kWindowMax: _shown = true; showWindowState(SW_SHOWMAXIMIZED); break;
    case CommandLineInfo::kWindowMin: _shown = true; showWindowState(SW_SHOWMINIMIZED); break;
    case CommandLineInfo::kWindowHide: _shown = false; break;
    default: _shown = true; showWindowState(SW_SHOWNORMAL); break;
    }
}

void QuvelCallback2Dlg::createButtons() {
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const ButtonSpec& spec = kButtons[i];
        LnfAttributes attributes;
        for (int32_t key = 0; key < 4; ++key) {
            attributes.stateImages[key] = theme().getImage(spec.images[key]);
        }
        const LnfLayout layout = theme().getLayout(spec.layout);
        _buttons[i] = std::make_unique<ImageButton>();
        _buttons[i]->create(layout.x, layout.y, this, kToTray + static_cast<uint32_t>(i), attributes);
        _buttons[i]->enableWindow(true);
        _buttons[i]->showWindow(SW_SHOW);
        // A plain pointer for onPaint(), which draws the buttons through this list; _buttons keeps
        // the ownership.
        _controls.push_back(_buttons[i].get());
    }
    // Both need a selected row, so they stay disabled until onSelectionChanged() finds one.
    // Restore takes turns with maximize in showWindowState().
    button(kLive).enableWindow(false);
    button(kPlayback).enableWindow(false);
    button(kRestore).showWindow(SW_HIDE);
}

// The keys of each attribute set are positions agreed with the control that reads it. For the
// rows, keys 0 to 5 take the theme colours 1 to 6 and key 6 the font; the header has its font at 4
// and its text colour source, theme colour 10, at 5.
void QuvelCallback2Dlg::createList() {
    const Font* font = FontFactory::getInstance()->getFont(0);
    LnfAttributes rows;
    for (int32_t key = 0; key < 6; ++key) {
        rows.colors[key] = theme().getColor(key + 1);
    }
    rows.fonts[6] = font;
    LnfAttributes vertical;
    for (size_t key = 0; key < kVerticalBarImages.size(); ++key) {
        vertical.stateImages[static_cast<int32_t>(key)] = theme().getImage(kVerticalBarImages[key]);
    }
    LnfAttributes horizontal;
    for (size_t key = 0; key < kHorizontalBarImages.size(); ++key) {
        horizontal.stateImages[static_cast<int32_t>(key)] = theme().getImage(kHorizontalBarImages[key]);
    }
    LnfAttributes header;
    for (size_t key = 0; key < kHeaderImages.size(); ++key) {
        header.stateImages[static_cast<int32_t>(key)] = theme().getImage(kHeaderImages[key]);
    }
    header.fonts[4] = font;
    header.colors[5] = theme().getColor(10);
    // The same margins as in onSize(): a window of 800 by 603 gives 800 - 18 = 782 and 603 - 78 =
    // 525.
    _list.create(9, 29, 782, 525, this, kListId, false, rows, &header, &vertical, &horizontal);
    _list.setImageList(theme().getImageList(1), LVSIL_SMALL);
    for (int32_t column = 0; column < 5; ++column) {
        _list.insertColumn(column, L"", LVCFMT_LEFT, kColumnWidths[column]);
    }
    setColumnTitles();
}

// Called again when the language changes. Only the headings are replaced, so the rows already
// listed keep the event type text of the language they arrived in.
void QuvelCallback2Dlg::setColumnTitles() {
    const bool recorderIsNvr = OemIdentifier::getInstance()->getCode() == 266;
    const std::array<std::wstring, 5> titles = {
        languageText("IDS_ADDRESS"), languageText(recorderIsNvr ? "IDS_NVR_NAME" : "IDS_DVR_NAME"),
        languageText("IDS_DATE") + L"/" + languageText("IDS_TIME"), languageText("IDS_EVENT_TYPE"),
        languageText("IDS_TITLE")};
    for (int32_t column = 0; column < 5; ++column) {
        _list.setColumnHeading(column, titles[column]);
    }
    _list.invalidate();
}

// Port and automatic start are read on each call, whatever the flags; display formats and language
// only when their flag is set. A new port is merely stored here: the caller compares it with the
// old one and restarts the receiver.
void QuvelCallback2Dlg::readSettings(uint32_t flags) {
    Setup& setup = *Setup::getInstance();
    _port = setup.getInt("callback/Port", 10110);
    _autoRunnable = setup.getBool("callback/AutoRunnable", false);
    updateShortcut();
    if (flags & kDisplayChanged) {
        _dateFormat = setup.getInt("display/DateFormat", 0);
        _timeFormat = setup.getInt("display/TimeFormat", 0);
        AppConstants::getInstance()->setDateFormatId(_dateFormat);
        AppConstants::getInstance()->setTimeFormatId(_timeFormat);
    }
    if (flags & kLanguageChanged) {
        _language = setup.getInt("display/Language", 1033);
        LanguageIdentifier::getInstance()->setLanguage(_language);
        FontFactory::getInstance()->setLanguage(_language);
        setWindowText(programTitle(kTitleRole));
        for (size_t i = 0; i < kButtons.size(); ++i) {
            _buttons[i]->widget()->setToolTip(QString::fromStdWString(languageText(kButtons[i].tip)));
        }
        invalidate(false);
    }
}

// Brings the shortcut in line with _autoRunnable, creating or removing it under the product name.
// It runs after each reading and each saving of the settings.
void QuvelCallback2Dlg::updateShortcut() {
    const std::wstring product = edition().productName();
    if (_autoRunnable) {
        AutoRunShortcut::create(product, _programFolder + "/" + platform::sys::linuxFileName(
                                             platform::sys::wideToUtf8(edition().callbackExeFileName())),
                                _programFolder);
    } else {
        AutoRunShortcut::remove(product);
    }
}

void QuvelCallback2Dlg::saveSettings() {
    Setup& setup = *Setup::getInstance();
    {
        // The inner block ends the batch before the shortcut is updated.
        SetupBatch batch(setup);
        batch.database().setInt("callback/Port", _port);
        batch.database().setBool("callback/AutoRunnable", _autoRunnable);
        batch.commit(0);
    }
    updateShortcut();
}

// Centres the window in the work area of the chosen monitor. With a work area of 1920 by 1040 at
// 0, 0 and a design size of 800 by 600, the left edge is (1920 - 800) / 2 = 560 and the top (1040
// - 600) / 2 = 220.
void QuvelCallback2Dlg::place() {
    const CSize size = designSize();
    setMinimumTrackSize(*this, size);
    MultiMonitor& monitors = *MultiMonitor::getInstance();
    HMONITOR target = monitors.getPrimaryMonitor();
    if (_commandLineInfo.monitor == CommandLineInfo::kSecondary) {
        target = 0;
        for (int32_t i = 0; i < monitors.getMonitorCount(); ++i) {
            if (monitors.getMonitor(i) != monitors.getPrimaryMonitor()) {
                target = monitors.getMonitor(i);
                break;
            }
        }
        // A secondary monitor was asked for but there is only the primary one, so the window stays
        // where it is.
        if (!target) {
            return;
        }
    }
    int32_t left = 0, top = 0, width = 0, height = 0;
    monitors.getWorkArea(target, left, top, width, height);
    moveWindow(CRect(left + (width - size.cx) / 2, top + (height - size.cy) / 2,
                     left + (width - size.cx) / 2 + size.cx, top + (height - size.cy) / 2 + size.cy));
}

// The receiver must have ended, which join() waits for, before its socket is opened again on the
// new port.
void QuvelCallback2Dlg::restartReceiver() {
    _server.stop();
    _server.join();
    _server.reopen(_port);
    _server.start();
}

// Runs on WM_DESTROY and again from the destructor; the reset pointers, _receiving and _started
// keep the second call from repeating the work. The order counts: the server is joined first so
// that it delivers nothing more, the rows are freed while the list still exists, and the theme
// goes last because the controls use its images.
void QuvelCallback2Dlg::shutDown() {
    // No message of another program arrives from here on.
    _channel.reset();
    if (_receiving) {
        _server.stop();
        _server.join();
        _server.getSocket().close();
        _receiving = false;
    }
    _tray.reset();
    writeLog();
    freeRows();
    if (!_started) {
        return;
    }
    _started = false;
    if (_list.getSafeHwnd()) {
        _list.destroyWindow();
    }
    for (auto& control : _buttons) {
        control.reset();
    }
    _controls.clear();
    SiteContainer::getInstance()->close();
    Setup::getInstance()->close();
    OemIdentifier::getInstance()->release();
}

// Each row owns the record its item data points to, and deleting the row alone would leak it. The
// data is set to 0 right after the delete, so that a lookup while the rows are being removed finds
// null and not a freed record.
void QuvelCallback2Dlg::freeRows() {
    MutexLock lock(_mutex);
    if (!_list.getSafeHwnd()) {
        return;
    }
    for (int32_t row = 0; row < _list.getItemCount(); ++row) {
        delete reinterpret_cast<CallbackLog*>(_list.getItemData(row));
        _list.setItemData(row, 0);
    }
    _list.deleteAllItems();
}

// The record belongs to the row and is valid only as long as the row is. The result is null for a
// row whose data has been cleared.
const CallbackLog* QuvelCallback2Dlg::recordAt(int32_t row) const {
    return reinterpret_cast<const CallbackLog*>(_list.getItemData(row));
}

// callbacksReceived() moves records out of its span, so the constant record is copied first.
void QuvelCallback2Dlg::callbackReceived(const CallbackLog& record) {
    CallbackLog copy = record;
    callbacksReceived(std::span<CallbackLog>(&copy, 1));
}

// Called by the server as its listener. It leaves the list alone and posts the records to the
// window, which adds the rows in onCallbacksArrived(). Accepted records are moved out, so the
// caller's elements must not be read afterwards.
void QuvelCallback2Dlg::callbacksReceived(std::span<CallbackLog> records) {
    // Types from 100 on are neither shown nor logged.
    auto shown = std::make_unique<std::vector<CallbackLog>>();
    shown->reserve(records.size());
    std::copy_if(std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()),
                 std::back_inserter(*shown),
                 [](const CallbackLog& record) { return record.eventType < 100; });
    if (shown->empty()) {
        return;
    }
    // The retry is left to the window by message, since it needs the window's timer if it fails
    // again.
    if (!_log.write(*shown)) {
        postMessage(handle(), WM_WRITE_LOG, 0, 0);
    }
    // The lock that freeRows() holds too, so records are not posted in the middle of emptying the
    // list.
    MutexLock lock(_mutex);
    // The message carries ownership of the vector; windowProc() takes it back with takeCell().
    postCell(handle(), WM_CALLBACK_ARRIVED, 0, std::move(shown));
}

void QuvelCallback2Dlg::datagramsDropped(uint64_t total) {
    postMessage(handle(), WM_EVENTS_DROPPED, static_cast<WPARAM>(total), 0);
}

// The total is a running count, not an increase. After 12 has been shown, a message with 12 or 5
// is ignored and one with 15 replaces the text.
void QuvelCallback2Dlg::onEventsDropped(uint64_t total) {
    if (total <= _droppedEvents) {
        return;
    }
    _droppedEvents = total;
    std::wstring text = languageText("IDS_EVENTS_DROPPED");
    if (const size_t at = text.find(L"%s"); at != std::wstring::npos) {
        text.replace(at, 2, std::to_wstring(total));
    }
    setWindowText(programTitle(kTitleRole) + L" - " + text);
    invalidate(false);
    showBalloon(text, languageText("IDS_CALLBACK"));
    if (_tray) {
        // Must follow showBalloon(), which sets the tip back to the bare product name.
        _tray->setTip((std::wstring(edition().productName()) + L" - " + text).substr(0, 127));
    }
}

// The old values are kept before the reading, so that the receiver is interrupted only for a port
// that really changed and the headings are rewritten only for another language.
LRESULT QuvelCallback2Dlg::onSetupChanged(uint32_t flags) {
    const int32_t port = _port;
    const int32_t language = _language;
    readSettings(flags);
    if (_port != port) {
        restartReceiver();
    }
    if (_language != language) {
        setColumnTitles();
    }
    return 0;
}

void QuvelCallback2Dlg::onCallbacksArrived(std::vector<CallbackLog>& records) {
    // Of a burst longer than the list only the newest rows would stay.
    const size_t first = records.size() > static_cast<size_t>(kMaxRows) ? records.size() - kMaxRows : 0;
    for (size_t index = first; index < records.size(); ++index) {
        auto record = std::make_unique<CallbackLog>(std::move(records[index]));
        const std::wstring time = platform::sys::utf8ToWide(eventTimeText(record->dateTime));
        // Makes room before the insertion by dropping rows at the bottom, the oldest ones. The
        // record is deleted first because its pointer is lost with the row.
        while (_list.getItemCount() >= kMaxRows) {
            const int32_t last = _list.getItemCount() - 1;
            delete reinterpret_cast<CallbackLog*>(_list.getItemData(last));
            _list.deleteItem(last);
        }
        const CallbackLog& shown = *record;
        _list.insertItem(0, fromCodePage(shown.siteAddress), eventTypeImage(shown.eventType));
        // The row takes over the record here. The reference taken above stays valid, as release()
        // gives up the pointer without destroying the object.
        _list.setItemData(0, reinterpret_cast<uintptr_t>(record.release()));
        _list.setItemText(0, 1, utf8Column(shown.dvrName));
        _list.setItemText(0, 2, time);
        _list.setItemText(0, 3, eventTypeText(shown.eventType));
        _list.setItemText(0, 4, utf8Column(shown.eventTitle));
        playEventSound();
        if (!isWindowVisible()) {
            std::wstring text = languageText("IDS_CALLBACK_ARRIVED_FROM");
            if (const size_t at = text.find(L"%s"); at != std::wstring::npos) {
                text.replace(at, 2, fromCodePage(shown.siteAddress));
            }
            showBalloon(text, languageText("IDS_CALLBACK"));
        }
    }
    invalidate(false);
}

// Tries to write what the log still holds. After a failure the timer calls this again, and so on
// until a write succeeds.
void QuvelCallback2Dlg::writeLog() {
    if (!_log.write()) {
        setTimer(kWriteLogTimer, kWriteLogRetryMs);
    }
}

// At most one sound in each kSoundGapMs, however many events arrive. The time is noted only when a
// sound is played, so a steady stream still sounds once per gap and is not silenced altogether.
void QuvelCallback2Dlg::playEventSound() {
    static uint32_t lastSound = 0;
    const uint32_t now = platform::sys::getTickCount();
    if (platform::sys::ticksSince(lastSound, now) < kSoundGapMs) {
        return;
    }
    lastSound = now;
    ++_soundCount;
    _sound.play(_programFolder + "/Callback2.wav");
}

// Balloons appear only while the window is not visible, as the list shows the event otherwise.
// Showing one also puts the product name back as the tip, replacing a notice of dropped events.
void QuvelCallback2Dlg::showBalloon(const std::wstring& text, const std::wstring& title) {
    if (isWindowVisible() || !_tray) {
        return;
    }
    ++_balloonCount;
    _tray->showBalloon(title.substr(0, 64), text.substr(0, 256), NIIF_NONE, kBalloonMs);
    _tray->setTip(edition().productName());
}

bool QuvelCallback2Dlg::isMaximized() const {
    return widget() && widget()->isMaximized();
}

// Does nothing while _shown is false, so a caller that wants the window to appear sets _shown
// first. Afterwards exactly one of maximize and restore is left visible.
void QuvelCallback2Dlg::showWindowState(int32_t state) {
    if (!_shown || !widget()) {
        return;
    }
    switch (state) {
    case SW_SHOWMAXIMIZED: widget()->showMaximized(); break;
    case SW_SHOWMINIMIZED: widget()->showMinimized(); break;
    case SW_HIDE: widget()->hide(); break;
    default: widget()->showNormal(); break;
    }
    const bool maximized = isMaximized();
    button(kMaximize).showWindow(maximized ? SW_HIDE : SW_SHOW);
    button(kRestore).showWindow(maximized ? SW_SHOW : SW_HIDE);
}

// SW_RESTORE ends in showNormal(), so a window that was maximized before it went to the tray comes
// back at its normal size.
void QuvelCallback2Dlg::showFromTray() {
    _shown = true;
    showWindowState(SW_RESTORE);
    widget()->raise();
    widget()->activateWindow();
}

void QuvelCallback2Dlg::toTray() {
    _shown = true;
    showWindowState(SW_SHOWMINIMIZED);
    // Without a notification area the window could not come back: it stays minimised.
    if (TrayIcon::isAvailable() && _tray && _tray->isAdded()) {
        // Cleared only after the minimizing above, which needs it set. While it is false,
        // WM_CHANNEL_SHOW leaves the window in the tray.
        _shown = false;
        widget()->hide();
    }
}

// The message box handles messages while it is open, so _closing stops a second close request from
// asking twice and keeps the tray menu shut. Answering no clears it again.
void QuvelCallback2Dlg::confirmClose() {
    if (_closing) {
        return;
    }
    _closing = true;
    if (messageBox(this, languageText("IDS_CONFIRM_CLOSE"), productName(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        finish();
        return;
    }
    _closing = false;
}

void QuvelCallback2Dlg::clear() {
    // An empty list is checked first, so the user is not asked about nothing.
    if (_list.getItemCount() == 0 ||
        messageBox(this, languageText("IDS_CONFIRM_CLEAR"), productName(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    freeRows();
    button(kLive).enableWindow(false);
    button(kPlayback).enableWindow(false);
}

// Passes the selected event to the main program on its command line; the flag chooses between live
// and playback. A failed start is only written to the debug output.
void QuvelCallback2Dlg::startMainProgram(bool playback) {
    const int32_t row = _list.getSelectedIndex();
    const CallbackLog* record = row >= 0 ? recordAt(row) : nullptr;
    if (!record) {
        return;
    }
    const std::string& folder = _programFolder;
    const std::string program =
        folder + "/" + platform::sys::linuxFileName(platform::sys::wideToUtf8(edition().exeFileName()));
    if (!platform::sys::startProcess(program, EventHandOver::commandLineOf(*record, playback), folder)) {
        platform::sys::debugOutput(("CALLBACK: cannot start " + program + "\n").c_str());
    }
}

// Offers the selected row's event as a block of the item type, so that it can be dropped on a
// window that accepts that type.
void QuvelCallback2Dlg::onBeginDrag() {
    const int32_t row = _list.getSelectedIndex();
    const CallbackLog* record = row >= 0 ? recordAt(row) : nullptr;
    if (record) {
        doDragDrop(_list, EventHandOver::kItemMimeType, EventHandOver::dragBlockOf(*record), DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    }
}

void QuvelCallback2Dlg::onSelectionChanged() {
    const bool selected = _list.getSelectedIndex() >= 0;
    button(kLive).enableWindow(selected);
    button(kPlayback).enableWindow(selected);
}

void QuvelCallback2Dlg::onCommand(uint32_t command) {
    switch (command) {
    case kToTray: toTray(); break;
    case kMaximize: _shown = true; showWindowState(SW_SHOWMAXIMIZED); break;
    case kRestore: _shown = true; showWindowState(SW_RESTORE); break;
    case kClose:
    case kMenuClose: confirmClose(); break;
    case kMenuOpen: showFromTray(); break;
    case kLive: startMainProgram(false); break;
    case kPlayback: startMainProgram(true); break;
    case kClear: clear(); break;
    // The theme owns the image list and outlives this modal dialog, which only borrows it.
    case kLog: {
        LogDlg dialog(theme().getImageList(1), this);
        dialog.doModal();
        break;
    }
    // The dialog works on copies of the values, so leaving it without OK changes nothing. After OK
    // the receiver restarts only if the port differs, while both values are saved in any case.
    case kSettings: {
        SetupDlg dialog(this);
        dialog.port = _port;
        dialog.autoRunnable = _autoRunnable;
        if (dialog.doModal() != IDOK) {
            break;
        }
        if (dialog.port != _port) {
            _port = dialog.port;
            restartReceiver();
        }
        _autoRunnable = dialog.autoRunnable;
        saveSettings();
        break;
    }
    default: break;
    }
}

LRESULT QuvelCallback2Dlg::onTray(LPARAM event) {
    switch (static_cast<uint32_t>(event)) {
    case WM_LBUTTONDBLCLK:
    case NIN_BALLOONUSERCLICK:
        showFromTray();
        break;
    // The menu waits for the button's release; the press is deliberately left without effect.
    case WM_RBUTTONDOWN:
        break;
    case WM_RBUTTONUP: {
        if (_closing) {
            break;
        }
        CMenu menu;
        menu.createPopupMenu();
        // The choice comes back as a command, which windowProc() accepts separately because these
        // ids are not tested against the range of the buttons.
        menu.appendMenu(MF_STRING, kMenuOpen, L"Open");
        menu.appendMenu(MF_STRING, kMenuClose, L"Close");
        const QPoint cursor = QCursor::pos();
        menu.trackPopupMenu(TPM_LEFTALIGN, cursor.x(), cursor.y(), this);
        break;
    }
    default: break;
    }
    return 0;
}

void QuvelCallback2Dlg::onPaint() {
    auto dc = beginPaint(*this);
    if (!dc) {
        return;
    }
    const CRect client = getClientRect();
    // A minimized window shows just the icon, centred, without frame or controls.
    if (widget()->isMinimized()) {
        if (const Bitmap* icon = theme().getImage(1)) {
            const int32_t x = (client.width() - icon->getWidth()) / 2;
            const int32_t y = (client.height() - icon->getHeight()) / 2;
            dc->drawImage(*icon, CRect(x, y, x + icon->getWidth(), y + icon->getHeight()));
        }
        return;
    }
    // Everything is drawn into memory and copied to the window in one step, which avoids flicker.
    platform::gfx::MemoryDC memory(client.width(), client.height());
    const int32_t width = client.width(), height = client.height();
    const CSize topLeft = imageSize(10), topRight = imageSize(12), bottomLeft = imageSize(15),
                bottomRight = imageSize(17);
    const int32_t top = topLeft.cy, bottom = bottomLeft.cy;
    // Skips missing images and empty areas, as happen when the window is narrower than its two
    // corners.
    auto draw = [&memory](int32_t id, const CRect& rect) {
        if (const Bitmap* image = theme().getImage(id); image && rect.width() > 0 && rect.height() > 0) {
            memory.drawImage(*image, rect);
        }
    };
    draw(10, CRect(0, 0, topLeft.cx, top));
    // Corners keep their size and the edges are stretched between them. With a width of 800 and
    // corners 20 and 30 wide, this edge runs from 20 to 770.
    draw(11, CRect(topLeft.cx, 0, width - topRight.cx, top));
    draw(12, CRect(width - topRight.cx, 0, width, topRight.cy));
    // Drawn after the top edge, which would otherwise cover it, and limited to the left half of
    // the window.
    paintCaptionTitle(memory, getWindowText(), CRect(8, 0, width / 2, top), platform::gfx::StringAlignmentNear);
    draw(13, CRect(0, top, imageSize(13).cx, height - bottom));
    draw(14, CRect(width - imageSize(14).cx, top, width, height - bottom));
    draw(15, CRect(0, height - bottom, bottomLeft.cx, height));
    draw(16, CRect(bottomLeft.cx, height - imageSize(16).cy, width - bottomRight.cx, height));
    draw(17, CRect(width - bottomRight.cx, height - bottomRight.cy, width, height));
    // The buttons come after the frame because they lie on top of it.
    for (PaintableWnd* control : _controls) {
        PaintableWnd::paintChildOf(*this, memory, control);
    }
    dc->bitBlt(client, memory.image(), CPoint(0, 0));
}

// Buttons keep their size and move as their alignment tells, measured against the design size.
// They are moved without repainting, and one invalidate at the end redraws the window.
void QuvelCallback2Dlg::onSize(int32_t width, int32_t height) {
    if (!_initialized) {
        return;
    }
    const CSize design = designSize();
    for (size_t i = 0; i < kButtons.size(); ++i) {
        ImageButton& control = *_buttons[i];
        const LnfLayout layout = theme().getLayout(kButtons[i].layout);
        const LnfAlignment alignment = theme().getAlignment(kButtons[i].layout);
        const CRect rect = childRect(control);
        const CPoint place = WindowFrame::placeOf(CPoint(layout.x, layout.y), CSize(rect.width(), rect.height()),
                                                  alignment.horizontal, alignment.vertical, CSize(width, height),
                                                  design);
        control.moveWindow(CRect(place.x, place.y, place.x + rect.width(), place.y + rect.height()), false);
    }
    _list.moveWindow(CRect(9, 29, 9 + width - 18, 29 + height - 78));
    invalidate(false);
}

// Stands in for the system frame: a double click on caption or border switches between maximized
// and normal, and a single press lets the system move or resize the window according to the part
// hit.
void QuvelCallback2Dlg::onMouseDown(CPoint point, bool doubleClick) {
    const CRect window = getClientRect();
    const int32_t hit = WindowFrame::hitTest(point, CSize(window.width(), window.height()), imageSize(10).cy,
                                             imageSize(17), isMaximized());
    if ((hit == WindowFrame::kHitCaption || hit == WindowFrame::kHitBorder) && doubleClick) {
        onCommand(isMaximized() ? kRestore : kMaximize);
    } else if (!doubleClick) {
        WindowFrame::startSystemFrameDrag(widget(), hit);
    }
}

LRESULT QuvelCallback2Dlg::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        onPaint();
        return 0;
    // Reports the background as erased, since onPaint() fills the window itself and erasing first
    // would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        onSize(pointX(lParam), pointY(lParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        onMouseDown(CPoint(pointX(lParam), pointY(lParam)), message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_KEYDOWN:
        // Swallowed here so that CDialog does not act on them.
        if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_SPACE) {
            return 0;
        }
        break;
    case WM_CLOSE:
        confirmClose();
        return 0;
    case WM_COMMAND:
        // Covers the nine window buttons, whose commands are consecutive from kToTray to
        // kSettings.
        if (hiWord(wParam) == BN_CLICKED && loWord(wParam) >= kToTray && loWord(wParam) <= kSettings) {
            onCommand(loWord(wParam));
            return 0;
        }
        if (loWord(wParam) == kMenuOpen || loWord(wParam) == kMenuClose) {
            onCommand(loWord(wParam));
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kListId) {
            if (header->code == ListBox::kChangeCode) {
                onSelectionChanged();
            } else if (header->code == LVN_BEGINDRAG) {
                onBeginDrag();
            }
            return 0;
        }
        break;
    }
    case WM_TRAY:
        return onTray(lParam);
    case WM_SETUP_CHANGED:
        return onSetupChanged(static_cast<uint32_t>(lParam));
    case WM_CALLBACK_ARRIVED:
        // The pointer now owns the vector, which is freed once the rows have been added. An empty
        // cell is ignored.
        if (const std::unique_ptr<std::vector<CallbackLog>> records = takeCell<std::vector<CallbackLog>>(lParam)) {
            onCallbacksArrived(*records);
        }
        return 0;
    case WM_WRITE_LOG:
        writeLog();
        return 0;
    case WM_EVENTS_DROPPED:
        onEventsDropped(static_cast<uint64_t>(wParam));
        return 0;
    case WM_TIMER:
        if (wParam != kWriteLogTimer) {
            break;
        }
        // The timer would go on firing, so it is stopped first; writeLog() sets it again if the
        // write fails once more.
        killTimer(kWriteLogTimer);
        writeLog();
        return 0;
    case WM_DESTROY:
        shutDown();
        // Goes on to CDialog, which needs to see the destruction too.
        break;
    case WM_CHANNEL_SHOW:
        if (_shown) {
            showWindowState(SW_SHOWNORMAL);
            widget()->raise();
            widget()->activateWindow();
        }
        return 0;
    default:
        break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}
