/*
 * Shows a recorder's state as a table of 16 rows with a column for each family of signals, and
 * picks a camera to pop up from the status reports. create() builds the children, setDvrInfo()
 * brings the texts and chooses between alarm buttons and alarm indicators, and applyStatus() sets
 * the cells from counts and bit masks. The cells double as memory, as their previous state tells
 * which signals are new. Requests go to the parent as messages, from the buttons and from a
 * one-second timer. Background, table and children are painted together in paint().
 */
#include "zezoz2/panels/DvrPanel.h"

#include <algorithm>

#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "lnf/FontFactory.h"
#include "lnf/Lnf.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Styles.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageBox.h"
#include "uikit/ImageButton.h"
#include "uikit/ImageCheckBox.h"
#include "uikit/ImageCheckButton.h"
#include "zezoz2/panels/SidePanelLook.h"

using namespace platform::ui;
namespace Look = zezoz2::SidePanelLook;

namespace {
constexpr uint32_t kAlarmRight = 0x400;
constexpr int32_t kTableTop = 146;
constexpr int32_t kRowHeight = 21;
// 146 + 16 * 21 = 482, the height of the table's last horizontal line.
constexpr int32_t kTableBottom = kTableTop + DvrPanel::kRows * kRowHeight;

// Column x and image list of each family.
constexpr int32_t kColumnX[DvrPanel::kFamilies] = {214, 235, 256, 277, 172, 193};
constexpr int32_t kImageList[DvrPanel::kFamilies] = {6, 7, 8, 5, 9, 10};
// The heads above the table: a picture over each column (theme image 1140 + family, with the family's
// name as its tip) and the camera column's name.
constexpr int32_t kHeadTop = kTableTop - 22;
constexpr int32_t kFirstHeadImage = 1140;
constexpr const char* kHeadTips[DvrPanel::kFamilies] = {"IDS_VIDEO_LOSS", "IDS_MOTION",      "IDS_SENSOR",
                                                       "IDS_ALARM_OUTPUT", "IDS_MOTION_STAY", "IDS_SABOTAGE"};

Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

bool userMaySwitchAlarms() {
    return Authorizer::getInstance()->user().hasRight(kAlarmRight);
}

// The table has 16 rows: larger counts read as 16, bits from 16 up are ignored.
int32_t rowsOf(int32_t count) {
    return std::clamp(count, 0, DvrPanel::kRows);
}

// The row must stay below 32, the width of the mask; the callers pass rows of the table, 0 to 15.
bool bit(uint32_t mask, int32_t row) {
    return (mask >> row) & 1u;
}

LnfAttributes buttonImages(int32_t first) {
    LnfAttributes attributes;
    for (int32_t key = 0; key < 4; ++key) {
        attributes.stateImages[key] = theme().getImage(first + key);
    }
    return attributes;
}
} // namespace

DvrPanel::DvrPanel() = default;

DvrPanel::~DvrPanel() {
    Setup::getInstance()->removeListener(this);
    destroyChildren();
}

// Two of the families exist in one edition only. Their cells and heads are not created elsewhere,
// so code that needs them asks here first.
bool DvrPanel::hasFamily(Family family) const {
    return (family != kMotionStay && family != kSabotage) || _poplar;
}

void DvrPanel::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent) {
    // Set before the loops below, because hasFamily() depends on it.
    _poplar = OemIdentifier::getInstance()->getCode() == kOemDIVEZ11Poplar;
    CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(x, y, x + width, y + height),
                 parent, kControlId);
    for (int32_t row = 0; row < kRows; ++row) {
        // One pixel below the grid line of the row: 147 for row 0, 147 + 15 * 21 = 462 for row 15.
        const int32_t top = kTableTop + 1 + kRowHeight * row;
        // The families are listed from left to right as they stand on the screen, which is not the
        // order of their indexes.
        for (Family family : {kMotionStay, kSabotage, kVideoLoss, kMotion, kSensor, kAlarm}) {
            if (!hasFamily(family)) {
                continue;
            }
            DvrStatusIndicator& cell = _indicators[family][row];
            cell.create(kColumnX[family], top, this, theme().getImageList(kImageList[family]));
            // _painted holds plain pointers and owns nothing; destroyChildren() clears it when the
            // children go.
            _painted.push_back(&cell);
        }
        // The alarm indicator and the alarm button of a row share one place. The indicator is
        // hidden here, and setDvrInfo() below decides which of the two is seen.
        _indicators[kAlarm][row].showWindow(SW_HIDE);
        _alarmButtons[row] = std::make_unique<ImageCheckButton>();
        _alarmButtons[row]->create(kColumnX[kAlarm], top, this, kFirstAlarmButton + static_cast<uint32_t>(row),
                                   buttonImages(365));
        _painted.push_back(_alarmButtons[row].get());
    }
    _reload = std::make_unique<ImageButton>();
    _reload->create(247, 493, this, kReloadButton, buttonImages(373));
    _reset = std::make_unique<ImageButton>();
    _reset->create(277, 493, this, kResetButton, buttonImages(369));
    LnfAttributes check;
    for (int32_t key = 0; key < 8; ++key) {
        check.stateImages[key] = theme().getImage(1131 + key);
    }
    check.colors[8] = theme().getColor(240);
    for (int32_t key = 9; key <= 11; ++key) {
        check.colors[key] = theme().getColor(227);
    }
    check.colors[12] = theme().getColor(228);
    check.fonts[13] = FontFactory::getInstance()->getFont(0);
    _eventPopup = std::make_unique<ImageCheckBox>();
    _eventPopup->create(10, 493, 240, 15, this, kEventPopupCheck, check);
    // The check box is hidden, not left out, so the code that enables it or reads its state needs
    // no special case for the edition.
    if (!edition().hasEventPopupOption()) {
        _eventPopup->showWindow(SW_HIDE);
    }
    _painted.insert(_painted.end(), {_reload.get(), _reset.get(), _eventPopup.get()});
    for (int32_t family = 0; family < kFamilies; ++family) {
        if (!hasFamily(static_cast<Family>(family))) {
            continue;
        }
        LnfAttributes head;
        head.stateImages[0] = theme().getImage(kFirstHeadImage + family);
        _heads[family] = std::make_unique<ImageBox>();
        _heads[family]->create(kColumnX[family], kHeadTop, DvrStatusIndicator::kSize, DvrStatusIndicator::kSize, this,
                               kFirstHead + static_cast<uint32_t>(family), head);
        _painted.push_back(_heads[family].get());
    }
    // Empty information clears the texts and, more importantly, makes the first choice between
    // alarm buttons and indicators by the user's right.
    setDvrInfo(DvrInfo());
    _alarmCount = 0;
    setTimer(kRefreshTimer, 1000);
    // The tooltips must exist before updateTexts(), which skips the tips without them.
    _tips = Look::makeTooltips(*this);
    updateTexts();
    Setup::getInstance()->removeListener(this);
    Setup::getInstance()->addListener(this);
    // Set last: applyStatus() and the WM_ENABLE handling use the children unchecked and rely on
    // this flag to stay out until they exist.
    _created = true;
}

// Runs on WM_DESTROY and again from the destructor. The pointers are null after the first run, so
// the second finds nothing to destroy. The indicators are direct members and are not touched here.
void DvrPanel::destroyChildren() {
    for (auto& button : _alarmButtons) {
        if (button && button->getSafeHwnd()) {
            button->destroyWindow();
        }
        button.reset();
    }
    for (std::unique_ptr<ImageButton>* button : {&_reset, &_reload}) {
        if (*button && (*button)->getSafeHwnd()) {
            (*button)->destroyWindow();
        }
        button->reset();
    }
    if (_eventPopup && _eventPopup->getSafeHwnd()) {
        _eventPopup->destroyWindow();
    }
    _eventPopup.reset();
    for (auto& head : _heads) {
        if (head && head->getSafeHwnd()) {
            head->destroyWindow();
        }
        head.reset();
    }
    // The pointers would otherwise refer to children that have just been deleted.
    _painted.clear();
}

void DvrPanel::updateTexts() {
    // The tips, the buttons and the check box are tested one by one, because a language change can
    // arrive after destroyChildren() has released them.
    if (_tips && _reset && _reload) {
        for (auto [button, key] : {std::pair{_reset.get(), "IDS_RESET_ALARMS"}, std::pair{_reload.get(), "IDS_RELOAD"}}) {
            _tips->delTool(button);
            _tips->addTool(button, languageText(key));
        }
    }
    if (_eventPopup) {
        _eventPopup->setText(languageText("IDS_EVENT_POPUP").c_str());
    }
    for (int32_t family = 0; family < kFamilies; ++family) {
        if (_tips && _heads[family]) {
            _tips->delTool(_heads[family].get());
            _tips->addTool(_heads[family].get(), languageText(kHeadTips[family]));
        }
    }
}

void DvrPanel::onSetupChanged(int32_t groups) {
    if (groups & kSetupGroupLanguage) {
        updateTexts();
    }
}

void DvrPanel::setDvrInfo(const DvrInfo& info) {
    _info = info;
    // The right is asked for at each call, so a change of user shows in the table with the next
    // setDvrInfo().
    const bool buttons = userMaySwitchAlarms();
    for (int32_t row = 0; row < kRows; ++row) {
        if (_alarmButtons[row]) {
            _alarmButtons[row]->showWindow(buttons ? SW_SHOW : SW_HIDE);
        }
        if (_indicators[kAlarm][row].getSafeHwnd()) {
            _indicators[kAlarm][row].showWindow(buttons ? SW_HIDE : SW_SHOW);
        }
    }
    if (getSafeHwnd()) {
        invalidate(false);
    }
}

// Sets one column and reports through the two optional pointers the highest row that has just come
// on and the highest row that is on. With count 4, mask 0b0101 and row 0 already on, both give 2.
// The pointers are left untouched when nothing matches, so callers start them at -1.
void DvrPanel::applyFamily(Family family, int32_t count, uint32_t mask, int32_t* newlyOn, int32_t* lastOn) {
    const int32_t rows = rowsOf(count);
    for (int32_t row = 0; row < kRows; ++row) {
        DvrStatusIndicator& cell = _indicators[family][row];
        // A row beyond the count loses its former state. If it returns with its bit set, it
        // therefore counts as newly on.
        if (row >= rows) {
            cell.setState(DvrStatusIndicator::kNotPresent);
            continue;
        }
        const bool on = bit(mask, row);
        // The comparison needs the cell's old state and has to come before setState() below.
        if (on && newlyOn && cell.getState() != DvrStatusIndicator::kOn) {
            *newlyOn = row;
        }
        if (on && lastOn) {
            *lastOn = row;
        }
        cell.setState(on ? DvrStatusIndicator::kOn : DvrStatusIndicator::kOff);
    }
}

void DvrPanel::applyStatus(const DvrStatus& status) {
    // A status that comes before create() has finished is dropped, as the alarm buttons do not
    // exist yet.
    if (!_created) {
        return;
    }
    applyFamily(kVideoLoss, status.cameraCount, status.videoLoss);
    // The limited count is kept, because onEnable() later needs it to know which alarm rows exist.
    _alarmCount = rowsOf(status.alarmCount);
    applyFamily(kAlarm, _alarmCount, status.alarm);
    for (int32_t row = 0; row < kRows; ++row) {
        ImageCheckButton& button = *_alarmButtons[row];
        const bool present = row < _alarmCount;
        // A status can also arrive while the panel is disabled; it must not make the buttons
        // usable then.
        button.enableWindow(present && isWindowEnabled());
        if (present) {
            button.setChecked(bit(status.alarm, row));
        }
    }
    int32_t motionNew = -1, motionLast = -1, sensorNew = -1, sensorLast = -1;
    applyFamily(kMotion, status.cameraCount, status.motion, &motionNew, &motionLast);
    applyFamily(kSensor, status.sensorCount, status.sensor, &sensorNew, &sensorLast);
    int32_t stayNew = -1, stayLast = -1, sabotageNew = -1, sabotageLast = -1;
    for (auto [family, shown, mask, newlyOn, lastOn] :
         {std::tuple{kMotionStay, edition().showsMotionStayStatus(), status.motionStay, &stayNew, &stayLast},
          std::tuple{kSabotage, edition().showsSabotageStatus(), status.sabotage, &sabotageNew, &sabotageLast}}) {
        // A family that the edition does not show keeps its cells as they are, and its rows stay
        // -1 in the choice below.
        if (!shown || !hasFamily(family)) {
            continue;
        }
        if (_motionStaySupported) {
            applyFamily(family, status.cameraCount, mask, newlyOn, lastOn);
        } else {
            // A count of 0 turns the whole column to not present, and without pointers nothing
            // enters the choice of a camera.
            applyFamily(family, 0, 0);
        }
    }
    int32_t candidate, fallback;
    // A new motion-stay or sabotage signal takes precedence over motion and sensors, whatever the
    // row numbers: with stayNew 2 and motionNew 7 camera 2 is proposed. Within a pair the higher
    // row wins.
    if (stayNew < 0 && sabotageNew < 0) {
        candidate = std::max(motionNew, sensorNew);
        fallback = std::max(motionLast, sensorLast);
    } else {
        candidate = std::max(stayNew, sabotageNew);
        fallback = std::max(stayLast, sabotageLast);
    }
    int32_t camera = candidate;
    // Nothing is newly on, so the last proposal stands while its motion or sensor signal lasts.
    // With camera 5 proposed and still on, a signal lasting on camera 9 does not draw the picture
    // away. Once 5 goes off, the highest row still on follows.
    if (camera == -1) {
        camera = _lastProposed;
        // The test for 0 or more comes first, since the camera is used as an index into the cells.
        const bool stillOn = camera >= 0 && (_indicators[kMotion][camera].getState() == DvrStatusIndicator::kOn ||
                                             _indicators[kSensor][camera].getState() == DvrStatusIndicator::kOn);
        if (!stillOn) {
            camera = fallback;
        }
    }
    if (camera < 0) {
        return;
    }
    // Remembered even while the pop-up option is off, so switching it on continues from the
    // current camera.
    _lastProposed = camera;
    // The message repeats with each status for as long as a camera is chosen, not only when the
    // choice changes.
    if (eventPopupChecked()) {
        postToParent(WM_POPUP_CAMERA, static_cast<WPARAM>(camera), 0);
    }
}

bool DvrPanel::eventPopupChecked() const {
    return _eventPopup && _eventPopup->isChecked();
}

// Waits until the parent has handled the message and returns its result, or 0 when there is no
// parent window. postToParent() returns at once.
LRESULT DvrPanel::sendToParent(uint32_t message, WPARAM wParam, LPARAM lParam) {
    CWnd* parent = getParent();
    return parent && parent->getSafeHwnd() ? sendMessage(parent->getSafeHwnd(), message, wParam, lParam) : 0;
}

void DvrPanel::postToParent(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (CWnd* parent = getParent(); parent && parent->getSafeHwnd()) {
        postMessage(parent->getSafeHwnd(), message, wParam, lParam);
    }
}

void DvrPanel::onAlarmButton(int32_t row) {
    ImageCheckButton& button = *_alarmButtons[row];
    // Read before the button is reset below, because it is the state the user asks for and is sent
    // to the parent.
    const bool on = button.isChecked();
    // The button goes on showing the recorder's state, which the next status brings.
    if (on) {
        button.setChecked(false);
    }
    sendToParent(WM_ALARM_OUTPUT, static_cast<WPARAM>(row), on ? 1 : 0);
}

// Brings the children in line with the panel's own state. It uses the alarm buttons, the two
// command buttons and the check box unchecked, so create() must have finished.
void DvrPanel::onEnable(bool enabled) {
    for (int32_t row = 0; row < kRows; ++row) {
        for (Family family : {kVideoLoss, kMotion, kSensor, kMotionStay, kSabotage}) {
            if (_indicators[family][row].getSafeHwnd()) {
                _indicators[family][row].enableWindow(enabled);
            }
        }
        // With an alarm count of 4, rows 0 to 3 follow the panel and rows 4 to 15 stay disabled.
        const bool present = enabled && row < _alarmCount;
        _indicators[kAlarm][row].enableWindow(present);
        _alarmButtons[row]->enableWindow(present);
    }
    // Resetting alarms needs the same right as switching them; reloading the status does not.
    _reset->enableWindow(enabled && userMaySwitchAlarms());
    _reload->enableWindow(enabled);
    // The check box follows its own permission and not the panel's state, so it can stay usable on
    // a disabled panel.
    _eventPopup->enableWindow(_eventPopupAllowed);
}

void DvrPanel::paint(CDC* dc) {
    const CRect client = getClientRect();
    Look::paintBackground(*dc, client);
    const platform::gfx::COLORREF grid = platform::gfx::colorRefFromArgb(theme().getColor(247));
    // Sixteen rows need seventeen lines, from y 146 to 482, hence the "<=".
    for (int32_t k = 0; k <= kRows; ++k) {
        const int32_t y = kTableTop + kRowHeight * k;
        dc->drawLine(CPoint(10, y), CPoint(298, y), grid);
    }
    dc->drawLine(CPoint(10, kTableTop), CPoint(10, kTableBottom + 1), grid);
    // The columns are as wide as the rows are high, so the row height is the step. Starting at 171
    // gives seven lines up to 297, starting at 213 gives five.
    for (int32_t x = _poplar ? 171 : 213; x <= 297; x += kRowHeight) {
        dc->drawLine(CPoint(x, kTableTop), CPoint(x, kTableBottom + 1), grid);
    }
    Look::paintInfoLines(*dc, {"IDS_SITE", "IDS_ADDRESS", "IDS_DESCRIPTION", "IDS_VERSION"},
                         {_info.siteName, _info.address, _info.description, _info.version});
    const int32_t firstColumn = _poplar ? kColumnX[kMotionStay] : kColumnX[kVideoLoss];
    // The text ends four pixels before the first column: 15 + (172 - 19) = 168, or 210 when the
    // columns start at 214.
    Look::paintText(*dc, languageText("IDS_CAMERA"), CRect(CPoint(15, kHeadTop), CSize(firstColumn - 19, kRowHeight - 1)));
    // Titles beyond the sixteenth have no row and are left out; a shorter list leaves the
    // remaining rows unnamed. The shown number starts at 1, the row at 0.
    for (size_t row = 0; row < _info.cameraTitles.size() && row < size_t(kRows); ++row) {
        const int32_t y = kTableTop + kRowHeight * static_cast<int32_t>(row);
        Look::paintText(*dc, std::to_wstring(row + 1) + L"." + _info.cameraTitles[row],
                        CRect(CPoint(15, y), CSize(192, kRowHeight)));
    }
    // The children come last, so they lie on top of the background and the grid.
    for (PaintableWnd* child : _painted) {
        paintChild(*dc, child);
    }
}

LRESULT DvrPanel::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: onBufferedPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
        if (wParam == kRefreshTimer) {
            // A disabled panel lets the timer run on but does not ask for a status.
            if (isWindowEnabled()) {
                postToParent(WM_REFRESH_STATUS, 0, 0);
            }
            return 0;
        }
        break;
    case WM_COMMAND: {
        const uint32_t id = loWord(wParam);
        // The alarm buttons have consecutive ids, so the distance from the first one is the row.
        if (id >= kFirstAlarmButton && id < kFirstAlarmButton + kRows) {
            onAlarmButton(static_cast<int32_t>(id - kFirstAlarmButton));
        } else if (id == kResetButton) {
            sendToParent(WM_RESET_ALARMS, 0, 0);
        } else if (id == kReloadButton) {
            postToParent(WM_REFRESH_STATUS, 0, 0);
        } else if (id == kEventPopupCheck) {
            sendToParent(WM_EVENT_POPUP, eventPopupChecked() ? 1 : 0, 0);
        } else {
            // This leaves the switch, and the base class gets the command.
            break;
        }
        return 0;
    }
    case WM_ENABLE: {
        if (!_created) {
            break;
        }
        const bool enabled = wParam != 0;
        const bool visible = isWindowVisible();
        // Redrawing is held back while the children change one after another, so the panel does
        // not flicker; a hidden panel does not need it.
        if (visible) {
            setRedraw(false);
        }
        const LRESULT result = defWindowProc(message, wParam, lParam);
        if (visible && enabled) {
            // Sent and not posted, so the parent has handled the request before onEnable() reads
            // the alarm count.
            sendToParent(WM_REFRESH_STATUS, 0, 0);
        }
        onEnable(enabled);
        if (visible) {
            setRedraw(true);
            // What changed while redrawing was off has not been painted, so the window is redrawn
            // now.
            redrawWindow();
        }
        // The parent is told the effective state: a disabled panel reports 0 even when the box is
        // checked.
        sendToParent(WM_EVENT_POPUP, enabled && eventPopupChecked() && _eventPopupAllowed ? 1 : 0, 0);
        return result;
    }
    case WM_DESTROY:
        // The timer ends before the children go, and the base class still gets the message.
        killTimer(kRefreshTimer);
        destroyChildren();
        break;
    default: break;
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}
