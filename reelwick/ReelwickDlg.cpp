/*
 * Runs the player's window: a tool bar on top, the viewer control below it and a timeline panel
 * that can be shown at the bottom. windowProc turns buttons, keys and panel notices into control
 * properties and requests, and the control answers through onControlEvent, which updates the
 * buttons and the timeline. The layout buttons only ask the control for a layout; the window's own
 * layout state follows when the change event arrives. _ready holds back placement and button
 * updates until onInitDialog has made the control.
 */
#include "reelwick/ReelwickDlg.h"

#include <QWidget>

#include "platform/com/Date.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/Window.h"
#include "platform/sys/UserLanguage.h"
#include "reelwick/EventValues.h"
#include "reelwick/PlayerResources.h"
#include "reelwick/ReelwickStrings.h"
#include "uikit/DialogSupport.h"
#include "uikit/ToolButtonLook.h"

using namespace platform::ui;
using platform::com::Variant;

namespace {
// The names without a value count on from kBackgroundColor, 0x8, up to kDraggingBorderColor, 0xE.
// A name put in between would shift the ids after it.
enum : DISPID {
    kLanguageId = 0x1, kAlphaBlending = 0x4, kMaxCameraCount = 0x5, kCamera = 0x6, kLayout = 0x7,
    kBackgroundColor = 0x8, kCovertedBackgroundColor, kVideoLossBackgroundColor, kTextColor, kBorderColor,
    kMarkedBorderColor, kDraggingBorderColor, kAudioVolume = 0x10, kAudioMuted = 0x11, kAspectRatio = 0x13,
    kDragDroppable = 0x16, kInit = 0x100, kCleanup = 0x101, kWindowPosChanged = 0x109,
    kDisconnectPlaybackAll = 0x204, kSetDigitalZoomEnable = 0x30E,
};

// The tool bar: button id, x in dialog units, icon, whether it is one of the layout radios.
struct Tool {
    uint32_t id;
    int32_t x;
    int32_t icon;
    bool radio;
};
// The rows stand in order of x, not of id, and createToolBar makes the buttons in this order,
// which also decides which radios form a group.
constexpr Tool kTools[] = {
    {1000, 2, 0, false},   {1001, 20, 1, false},  {1002, 38, 2, false},  {1003, 56, 3, false},
    {1004, 74, 4, false},  {1005, 92, 5, false},  {1006, 110, 6, false}, {1008, 134, 7, true},
    {1009, 152, 8, true},  {1010, 170, 9, true},  {1011, 188, 10, true}, {1007, 212, 11, false},
    {1012, 230, 12, false}, {1013, 252, 13, false}, {1014, 270, 14, false},
};

// The events the player takes from the control.
const std::vector<DISPID> kSinkEvents = {0x1,   0x2,   0x3,   0x4,   0x5,   0x6,   0x100, 0x101,
                                         0x102, 0x104, 0x105, 0x106, 0x107, 0x108, 0x305, 0x306};

// Cameras shown at once in a layout; 0 for an unknown layout, which callers must check before they
// divide by it.
int32_t pageSize(int32_t layout) {
    switch (layout) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 9;
    case 3: return 16;
    default: return 0;
    }
}
} // namespace

ReelwickDlg::ReelwickDlg(std::vector<std::wstring> arguments)
    : CDialog(kTemplateId), _arguments(std::move(arguments)), _language(platform::sys::userLanguage()) {
    // The base class gets only the template's id, so the template is registered here, before the
    // dialog can be run.
    DialogTemplate dialog;
    dialog.caption = L"Backup Media Player";
    dialog.rect = dialogUnits(0, 0, 320, 200);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
    DialogTemplates::add(kTemplateId, dialog);
}

ReelwickDlg::~ReelwickDlg() = default;

std::optional<uint32_t> ReelwickDlg::parseOffset(const std::wstring& text) {
    // Ten digits are enough for the largest 32-bit value and cannot overflow the 64-bit sum.
    // 4294967295 is accepted; 4294967296 passes this test but fails the range check after the
    // loop.
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    if (value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// Computed on the first call and kept, as in latest.
DATE ReelwickDlg::earliest() {
    static const DATE value = platform::com::partsToDate({1900, 1, 1, 0, 0, 0});
    return value;
}

DATE ReelwickDlg::latest() {
    static const DATE value = platform::com::partsToDate({2100, 12, 31, 23, 59, 59});
    return value;
}

std::wstring ReelwickDlg::text(uint32_t id) const {
    return reelwick::loadString(id, _language);
}

// Null for an id without a button, which windowProc uses to leave foreign commands alone. Other
// callers use the result unchecked, so the ids they pass need a row in kTools and the tool bar
// must have been made.
CButton* ReelwickDlg::tool(uint32_t id) const {
    for (const auto& button : _tools) {
        if (button->getDlgCtrlID() == id) {
            return button.get();
        }
    }
    return nullptr;
}

bool ReelwickDlg::onInitDialog() {
    CDialog::onInitDialog();
    reelwick::useStandardTexts(_language);
    const QImage icon = reelwick::programIcon();
    if (widget() && !icon.isNull()) {
        widget()->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    const std::wstring title = text(reelwick::kTitle);
    if (widget()) {
        widget()->setWindowTitle(QString::fromStdWString(title));
    }
    setWindowText(title);

    const CRect frame = getWindowRect();
    const CRect client = getClientRect();
    // What the frame adds around the client area. It is added to the wanted client size, since
    // moveWindow takes the outer size.
    _frameSize = platform::gfx::CSize(frame.width() - client.width(), frame.height() - client.height());
    moveWindow(CRect(CPoint(frame.left, frame.top),
                     platform::gfx::CSize(kClientWidth + _frameSize.cx, kClientHeight + _frameSize.cy)));
    if (widget()) {
        widget()->setMinimumSize(kMinimumWidth, kMinimumHeight);
    }
    // The buttons must exist before the control does, because its events may lead to code that
    // looks them up.
    createToolBar();

    const CRect area = getClientRect();
    if (!_control.create(kControlClassId, kControlId, getSafeHwnd(),
                         CRect(0, kToolBarHeight, area.width(), area.height()), kSinkEvents,
                         [this](DISPID id, const platform::com::ControlSite::EventArgs& args) { onControlEvent(id, args); })) {
        // Registered but not made (a library that does not load): the player cannot work.
        messageBox(this, reelwick::controlNotRegisteredText(_language), reelwick::boxCaption(_language),
                   MB_OK | MB_ICONERROR);
        // _ready is still false here, so size and move messages that come while the dialog ends do
        // not reach for the control.
        endDialog(IDCANCEL);
        return true;
    }
    setControlProperties();
    _control.invoke(kSetDigitalZoomEnable, {Variant::boolean(true)});
    _control.invoke(kInit, {Variant::i2(1)});

    // From here on updatePageButtons, onLayoutChanged and placeChildren do their work. The button
    // and both layout fields are set to layout 3, sixteen screens, to agree with the property set
    // below.
    _ready = true;
    tool(kSixteenScreens)->setCheck(BST_CHECKED);
    _savedLayout = _currentLayout = 3;
    _control.setProperty(kLayout, Variant::i4(3));
    updatePageButtons();

    LnfAttributes look;
    look.colors[1] = 0xFF000000;
    _timeline = std::make_unique<TimeLinePanel>();
    _timeline->create(0, 0, 0, 0, this, TimeLinePanel::kPanelId, look);
    _timeline->showWindow(SW_HIDE);
    // The list holds a plain pointer and _timeline owns the panel, so onDestroy has to empty the
    // list as well.
    _paintList.push_back(_timeline.get());
    // Posted, not called, so that the backup is opened from the message loop once this method has
    // returned.
    postMessage(getSafeHwnd(), WM_OPEN_BACKUP, 0, 0);
    return true;
}

void ReelwickDlg::createToolBar() {
    for (const Tool& t : kTools) {
        auto button = std::make_unique<CButton>();
        const CRect place = dialogUnits(t.x, 2, 17, 14);
        // Auto radio buttons release one another within a group. WS_GROUP starts a new group, so
        // it is set on the first layout radio and again on the previous-page button.
        const uint32_t style = WS_CHILD | WS_VISIBLE | (t.radio ? BS_AUTORADIOBUTTON | BS_PUSHLIKE : 0) |
                               (t.id == kOneScreen || t.id == kPreviousPage ? WS_GROUP : 0);
        button->create(L"", style, place, this, t.id);
        setToolButtonIcon(*button, QPixmap::fromImage(reelwick::toolIcon(t.icon)), t.radio);
        _tools.push_back(std::move(button));
    }
}

void ReelwickDlg::setControlProperties() {
    const std::pair<DISPID, Variant> values[] = {
        {kLanguageId, Variant::ui4(static_cast<uint32_t>(_language))},
        {kMaxCameraCount, Variant::i2(16)},
        {kCamera, Variant::i2(0)},
        {kLayout, Variant::i4(3)},
        {kBackgroundColor, Variant::ui4(0xFF000000u)},
        {kCovertedBackgroundColor, Variant::ui4(0xFFA9A9A9u)},
        {kVideoLossBackgroundColor, Variant::ui4(0xFF0000FFu)},
        {kTextColor, Variant::ui4(0xFFD3D3D3u)},
        {kBorderColor, Variant::ui4(0xFF808080u)},
        {kMarkedBorderColor, Variant::ui4(0xFFFFA500u)},
        {kDraggingBorderColor, Variant::ui4(0xFFD3D3D3u)},
        {kDragDroppable, Variant::boolean(false)},
        {kAspectRatio, Variant::boolean(true)},
        {kAlphaBlending, Variant::i2(255)},
        {kAudioMuted, Variant::boolean(false)},
        {kAudioVolume, Variant::i2(100)},
    };
    // Runs before kInit is invoked, in the order of the table.
    for (const auto& [id, value] : values) {
        _control.setProperty(id, value);
    }
}

void ReelwickDlg::enablePlayback(bool enable) {
    for (uint32_t id = kFirst; id <= kLast; ++id) {
        tool(id)->enableWindow(enable);
    }
}

void ReelwickDlg::updatePageButtons() {
    if (!_ready) {
        return;
    }
    const int32_t count = _control.GetMaxCameraCount();
    const int32_t size = pageSize(_currentLayout);
    const int32_t camera = _control.GetCamera();
    // The integer division rounds down to the first camera of the page. With nine to a page and 16
    // cameras, camera 10 gives first 9 and last 15: there is a page before, but none after.
    const int32_t first = size > 0 ? camera / size * size : 0;
    const int32_t last = std::min(first + size - 1, count - 1);
    tool(kPreviousPage)->enableWindow(first > 0);
    tool(kNextPage)->enableWindow(last < count - 1);
}

void ReelwickDlg::onPageButton(bool next) {
    const int32_t size = pageSize(_currentLayout);
    const int32_t first = size > 0 ? _control.GetCamera() / size * size : 0;
    const int32_t camera = next ? first + size : first - size;
    // A step past either end is ignored. With four to a page, camera 6 lies on the page that
    // starts at 4, so next asks for 8 and previous for 0; with 8 cameras, next does nothing.
    if (next ? camera < _control.GetMaxCameraCount() : camera >= 0) {
        _control.setProperty(kCamera, Variant::i2(static_cast<int16_t>(camera)));
    }
}

void ReelwickDlg::onLayoutChanged(int32_t previous, int32_t next) {
    if (!_ready) {
        return;
    }
    // Kept so that event 0x2 can go back to this layout from the single screen.
    _savedLayout = previous;
    _currentLayout = next;
    for (uint32_t id = kOneScreen; id <= kSixteenScreens; ++id) {
        // The layout number is the button's distance from kOneScreen, the same rule by which
        // windowProc turns a button into a layout.
        tool(id)->setCheck(id == kOneScreen + static_cast<uint32_t>(next) ? BST_CHECKED : 0);
    }
    updatePageButtons();
}

void ReelwickDlg::onCameraCount(int32_t count) {
    _control.setProperty(kMaxCameraCount, Variant::i2(static_cast<int16_t>(count)));
    _control.setProperty(kCamera, Variant::i2(0));
    // Takes the smallest layout that holds all the cameras: 6 cameras give layout 2, with nine
    // places. Buttons for larger layouts than needed are then disabled, here the sixteen-screen
    // one.
    const int32_t layout = count == 1 ? 0 : count <= 4 ? 1 : count <= 9 ? 2 : 3;
    _control.setProperty(kLayout, Variant::i4(layout));
    if (count == 1) {
        tool(kFourScreens)->enableWindow(false);
    }
    if (count >= 5 && count <= 9) {
        tool(kSixteenScreens)->enableWindow(false);
    }
    if (count >= 1 && count <= 4) {
        tool(kNineScreens)->enableWindow(false);
        tool(kSixteenScreens)->enableWindow(false);
    }
    if (_timeline && _timeline->bar()) {
        _timeline->bar()->setCameraCount(count);
    }
}

void ReelwickDlg::placeChildren() {
    if (!_ready) {
        return;
    }
    const CRect client = getClientRect();
    // Height taken from the control: the tool bar, and the panel while it is shown. In a very low
    // window the control's height stops at 0 instead of going negative.
    const int32_t below = _timelineShown ? kToolBarHeight + TimeLinePanel::kHeight : kToolBarHeight;
    if (_control.window()) {
        if (CWnd* window = CWnd::fromHandle(_control.window())) {
            window->moveWindow(CRect(CPoint(0, kToolBarHeight),
                                     platform::gfx::CSize(client.width(), std::max(0, client.height() - below))));
        }
    }
    if (_timelineShown && _timeline) {
        _timeline->moveWindow(CRect(CPoint(0, client.height() - TimeLinePanel::kHeight),
                                    platform::gfx::CSize(client.width(), TimeLinePanel::kHeight)));
    }
}

void ReelwickDlg::toggleTimeline() {
    _timelineShown = !_timelineShown;
    if (_timeline) {
        _timeline->showWindow(_timelineShown ? SW_SHOW : SW_HIDE);
    }
    // The flag is flipped first, because placeChildren reads it to divide the height.
    placeChildren();
    if (_control.window()) {
        postMessage(_control.window(), WM_CONTROL_RELAYOUT, 0, 0);
    }
}

void ReelwickDlg::toggleFullScreen() {
    _fullScreen = !_fullScreen;
    if (!widget()) {
        return;
    }
    // The desktop owns the frame: full screen is a frameless window over its monitor.
    if (_fullScreen) {
        widget()->showFullScreen();
    } else {
        widget()->showNormal();
    }
    placeChildren();
}

void ReelwickDlg::onSystemClose() {
    // Any answer but Yes leaves the window open.
    if (messageBox(this, text(reelwick::kCloseQuestion), reelwick::boxCaption(_language),
                   MB_YESNO | MB_ICONQUESTION) == IDYES) {
        endDialog(IDOK);
    }
}

void ReelwickDlg::onDestroy() {
    // Playback is disconnected and the control cleaned up while it still exists; it is released at
    // the very end, after the panel, the paint list and the timer are gone.
    if (_control.exists()) {
        _control.invoke(kDisconnectPlaybackAll, {Variant::boolean(true), Variant::ui4(3000)});
        _control.invoke(kCleanup);
    }
    if (_timeline) {
        _timeline->destroyWindow();
        _timeline.reset();
    }
    _paintList.clear();
    killTimer(kPendingTimer);
    _control.release();
}

void ReelwickDlg::onControlEvent(DISPID id, const platform::com::ControlSite::EventArgs& args) {
    // An argument the event did not bring becomes null, which numberOf reads as 0 and dateOf as
    // 0.0.
    auto arg = [&args](size_t i) -> const VARIANT* { return i < args.size() ? args[i] : nullptr; };
    using reelwick::numberOf;
    switch (id) {
    case 0x1:
        _control.setProperty(kCamera, Variant::i2(static_cast<int16_t>(numberOf(arg(0)))));
        break;
    case 0x2:
        // Switches between one screen and the layout before it. From layout 3 it asks for 0; event
        // 0x6 then saves the 3, and the next 0x2 asks for 3 again.
        _control.setProperty(kLayout, Variant::i4(_currentLayout != 0 ? 0 : _savedLayout));
        break;
    case 0x5:
        updatePageButtons();
        break;
    case 0x6:
        onLayoutChanged(static_cast<int32_t>(numberOf(arg(0))), static_cast<int32_t>(numberOf(arg(1))));
        break;
    case 0x100:
        // Each answer leads to the next request: 0x100 asks for the storage list, 0x305 delivers
        // it, and 0x306 asks for the recording calendar, which 0x104 delivers.
        _control.RequestStorageList();
        break;
    case 0x101:
        onDisconnected(static_cast<int32_t>(numberOf(arg(4))));
        break;
    case 0x102:
        onSystemInfo(arg(3));
        break;
    case 0x104:
        onRecordingCalendar(arg(3));
        break;
    case 0x105:
        onTimeSlices(arg(3));
        break;
    case 0x106:
        onSectionList(reelwick::dateOf(arg(3)), reelwick::dateOf(arg(4)), arg(5));
        break;
    case 0x107:
        onTimeChanged(reelwick::dateOf(arg(3)));
        break;
    case 0x108:
        onPaused(static_cast<int32_t>(numberOf(arg(3))));
        break;
    case 0x305:
        onStorageList(arg(3));
        break;
    case 0x306:
        _control.RequestRecordingCalendar(0);
        break;
    default:
        break;
    }
}

LRESULT ReelwickDlg::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_OPEN_BACKUP:
        openBackup();
        return 0;
    case TimeLinePanel::WM_DATE_SELECTED:
        // Takes over the cell passed in lParam; the date in it is not used.
        takeCell<Date>(lParam);
        return 0;
    case WM_TIMER:
        if (wParam == kPendingTimer) {
            onPendingTimer();
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == TimeLinePanel::kPanelId) {
            if (header->code == TimeLinePanel::kDayPicked) {
                onDayPicked();
            } else if (header->code == TimeLinePanel::kTimePicked) {
                onTimePicked();
            }
            return 0;
        }
        break;
    }
    case WM_COMMAND: {
        const uint32_t id = loWord(wParam);
        // The high word holds the notification and the low word the button's id. Anything but a
        // click on a tool button goes on to the base class.
        if (hiWord(wParam) != BN_CLICKED || !tool(id)) {
            break;
        }
        if (id >= kFirst && id <= kLast) {
            onPlaybackButton(id);
        } else if (id >= kOneScreen && id <= kSixteenScreens) {
            _control.setProperty(kLayout, Variant::i4(static_cast<int32_t>(id - kOneScreen)));
        } else if (id == kPreviousPage || id == kNextPage) {
            onPageButton(id == kNextPage);
        } else if (id == kTimeline) {
            toggleTimeline();
        } else if (id == kFullScreen) {
            toggleFullScreen();
        }
        return 0;
    }
    case WM_KEYDOWN:
        // Escape leaves full screen and otherwise does nothing. Neither it nor Return reaches the
        // base class, so these keys do not get to its handling.
        if (wParam == VK_ESCAPE) {
            if (_fullScreen) {
                toggleFullScreen();
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            return 0;
        }
        break;
    case WM_CLOSE:
        // The base class does not see the message; only the answer to the question can end the
        // dialog.
        onSystemClose();
        return 0;
    case WM_SIZE: {
        // The base class handles the new size first, then the children are fitted to it.
        const LRESULT result = CDialog::windowProc(message, wParam, lParam);
        placeChildren();
        return result;
    }
    case WM_MOVE: {
        const LRESULT result = CDialog::windowProc(message, wParam, lParam);
        if (_ready && _control.exists()) {
            // Tells the control that the window around it has moved, since its own place inside
            // the window is unchanged.
            _control.invoke(kWindowPosChanged);
        }
        return result;
    }
    case WM_DESTROY:
        // Cleans up first and then goes on to the base class, so the control is still there for
        // its last calls.
        onDestroy();
        break;
    default:
        break;
    }
    return CDialog::windowProc(message, wParam, lParam);
}
