// The main window's playback road: the search modes and their panels, the playback buttons (commands 4122
// to 4132), the calendar search panel's notifications, the closing of the search panels (0x506) and the
// one-shot timer that completes a jump to an end.
#include "basekit/DebugOutput.h"
#include "platform/com/VariantDate.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "uikit/ImageButton.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"
#include "zezoz2/panels/search/EventSearchPanel.h"
#include "zezoz2/panels/search/GotoTimeDialog.h"
#include "zezoz2/gps/GpsPanel.h"
#include "zezoz2/panels/TextInPanel.h"
#include "zezoz2/panels/search/TextInSearchPanel.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::toVariantDate;

namespace {
// The loops and range tests below rely on the playback command ids being consecutive between these
// two.
constexpr uint32_t kFirstTransportCommand = PlaybackCommandState::kJumpBackward;
constexpr uint32_t kLastTransportCommand = PlaybackCommandState::kJumpForward;
// The tab of a search mode is this id plus the mode, so modes 0, 1 and 2 have tabs 4133, 4134 and
// 4135.
constexpr uint32_t kFirstSearchTab = 4133;
constexpr uint32_t kStorageCommand = 4146;
constexpr int32_t kPlayTypePlay = 0;
constexpr int32_t kPlayTypeStep = 1;
constexpr int32_t kPlayTypeJump = 2;
constexpr int32_t kForward = 0;
constexpr int32_t kBackward = 1;
// Sets bits 0 to 3; onHideSearchPanels() reads bits 0 to 2, one for each mode.
constexpr uint32_t kAllSearchPanels = 15;
constexpr uint32_t kShortMessage = 1500;

// The whole search range.
const DateTime kRangeBegin(1900, 1, 1, 0, 0, 0, 0);
const DateTime kRangeEnd(2100, 12, 31, 23, 59, 59, 0);

int32_t directionOf(bool forward) {
    return forward ? kForward : kBackward;
}
} // namespace

// Gives null for a mode without a panel and for a panel not created yet, so the loops over modes 0
// to 2 test the result before using it.
SearchPanel* Zezoz2Dlg::searchPanel(int32_t mode) const {
    switch (mode) {
    case PendingPlayback::kCalendarSearch: return _calendarPanel.get();
    case PendingPlayback::kEventSearch: return _eventPanel.get();
    case PendingPlayback::kTextInSearch: return _textInSearchPanel.get();
    default: return nullptr;
    }
}

void Zezoz2Dlg::enablePlaybackControls(bool enable) {
    for (uint32_t command = kFirstTransportCommand; command <= kLastTransportCommand; ++command) {
        enableButton(command, enable);
    }
}

void Zezoz2Dlg::enableSearchTabs(bool enable) {
    for (uint32_t command = kFirstSearchTab; command < kFirstSearchTab + 3; ++command) {
        enableButton(command, enable);
    }
}

// Playback is paused and the text-in panel reset before the mode changes. refreshSearchMode(false)
// then looks at the tab's check state: a checked tab opens its panel, an unchecked one closes it.
void Zezoz2Dlg::selectSearchMode(int32_t mode) {
    _control.Pause(0);
    if (_textInPanel) {
        _textInPanel->clear();
        _textInPanel->setHold(false);
        _textInPanel->setJump(false);
    }
    _pendingPlayback.searchMode = mode;
    refreshSearchMode(false);
}

// Brings the panel of the current mode up to date and shows it. With force the tab's check state
// is ignored, so the panel opens even if its tab is not checked; showSearchPanel() then checks the
// tab.
void Zezoz2Dlg::refreshSearchMode(bool force) {
    const int32_t mode = _pendingPlayback.searchMode;
    if (mode < 0 || mode > 2) {
        showSearchPanel();
        return;
    }
    if (!isButtonChecked(kFirstSearchTab + static_cast<uint32_t>(mode)) && !force) {
        // The mask names just this mode's panel: mode 1 posts 1 << 1 = 2, which closes the event
        // panel alone. Being posted, it is handled after the current command has returned.
        postMessage(getSafeHwnd(), WM_HIDE_SEARCH_PANELS, 1u << mode, 0);
        return;
    }
    if (SearchPanel* panel = searchPanel(mode)) {
        // A panel that lacks its calendar asks the recorder for it, and backup stays disabled
        // since there is no day to go by yet. A panel that has its data enables backup only if a
        // valid day is selected.
        if (panel->needsRequest()) {
            enableBackupButton(false);
            switch (mode) {
            case PendingPlayback::kCalendarSearch: _control.RequestRecordingCalendar(0); break;
            case PendingPlayback::kEventSearch: _control.RequestEventCalendar(0); break;
            default: _control.RequestTextInCalendar(0); break;
            }
        } else {
            Date date;
            enableBackupButton(panel->getSelectedDate(date).getWord() != Date::kInvalidWord);
        }
    }
    // Panels of the other modes drop their previews, so that just the current one may keep one.
    for (int32_t other = 0; other < 3; ++other) {
        if (SearchPanel* panel = searchPanel(other); panel && other != mode) {
            panel->clearPreview();
        }
    }
    showSearchPanel();
}

// Raises the current mode's panel, hides the others and makes the tabs agree with the mode. The
// viewer window is disabled meanwhile, and onHideSearchPanels() enables it again. A mode outside 0
// to 2 matches no panel, so all three are hidden and their tabs unchecked.
void Zezoz2Dlg::showSearchPanel() {
    if (CWnd* viewer = CWnd::fromHandle(_control.window())) {
        viewer->enableWindow(false);
    }
    const int32_t mode = _pendingPlayback.searchMode;
    for (int32_t each = 0; each < 3; ++each) {
        if (SearchPanel* panel = searchPanel(each)) {
            if (each == mode) {
                panel->bringToTop();
            } else {
                panel->showWindow(SW_HIDE);
            }
        }
        const uint32_t tab = kFirstSearchTab + static_cast<uint32_t>(each);
        // Touches only tabs whose state differs, which avoids needless repaints.
        if (isButtonChecked(tab) != (each == mode)) {
            checkButton(tab, each == mode);
            if (ImageButton* control = button(tab)) {
                control->invalidate(false);
            }
        }
    }
}

void Zezoz2Dlg::showPlaybackSpeed(int32_t speed, bool forward) {
    // The sign carries the direction: speed 2 is passed as 2 forward and as -2 backward.
    _control.ShowPlaybackSignBoard(static_cast<int16_t>(forward ? speed : -speed), kShortMessage);
}

// Sends one playback request; note that the end of the range comes before its beginning in the
// parameters. The given range counts only in calendar mode, and in every other mode the whole
// range replaces it. The argument depends on the type: the speed for play, 1 for a step, the
// selected section for a jump.
void Zezoz2Dlg::play(const DateTime& to, const DateTime& from, int32_t type, int32_t direction, int32_t argument) {
    if (type == kPlayTypeJump) {
        ++_jumpReportsDue;
    }
    const bool calendar = _pendingPlayback.searchMode == PendingPlayback::kCalendarSearch;
    _control.Play(0, type, toVariantDate(calendar ? from : kRangeBegin), toVariantDate(calendar ? to : kRangeEnd),
                  direction, argument);
}

void Zezoz2Dlg::playWholeRange(int32_t type, bool forward, int32_t argument) {
    play(kRangeEnd, kRangeBegin, type, directionOf(forward), argument);
}

// Closes the panels whose bits are set and unchecks their tabs: 5, for example, closes modes 0 and
// 2 and leaves mode 1 alone. Afterwards the viewer takes input again, but only if it is visible.
void Zezoz2Dlg::onHideSearchPanels(uint32_t panels) {
    for (int32_t mode = 0; mode < 3; ++mode) {
        if ((panels & (1u << mode)) == 0) {
            continue;
        }
        if (SearchPanel* panel = searchPanel(mode)) {
            panel->showWindow(SW_HIDE);
        }
        const uint32_t tab = kFirstSearchTab + static_cast<uint32_t>(mode);
        checkButton(tab, false);
        if (ImageButton* control = button(tab)) {
            control->invalidate(false);
        }
    }
    CWnd* viewer = CWnd::fromHandle(_control.window());
    if (viewer && viewer->isWindowVisible()) {
        viewer->enableWindow(true);
    }
}

// Each direction has three buttons, of which exactly one is shown. Playing forward at speed 1
// shows kFastForward, at speed 2 or more kFasterForward, while the backward side shows its plain
// play button. When not playing, both sides show the plain play buttons.
void Zezoz2Dlg::showPlayButtons(bool playing) {
    const PlaybackCommandState& state = _pendingPlayback.state;
    const bool forward = playing && state.forward, backward = playing && !state.forward;
    const bool fast = state.speed >= 2;
    showButton(PlaybackCommandState::kPlayForward, !forward);
    showButton(PlaybackCommandState::kFastForward, forward && !fast);
    showButton(PlaybackCommandState::kFasterForward, forward && fast);
    showButton(PlaybackCommandState::kPlayBackward, !backward);
    showButton(PlaybackCommandState::kFastBackward, backward && !fast);
    showButton(PlaybackCommandState::kFasterBackward, backward && fast);
}

// Returns true if the command belongs to playback, and false so that the caller can try other
// handlers. Storage and the search tabs are dealt with first; a transport command goes through
// applyCommand(), whose result picks the action, while the direction and speed are read from the
// updated state.
bool Zezoz2Dlg::onPlaybackCommand(uint32_t command) {
    if (command == kStorageCommand) {
        storageMenuCommand();
        return true;
    }
    if (command >= kFirstSearchTab && command < kFirstSearchTab + 3) {
        selectSearchMode(static_cast<int32_t>(command - kFirstSearchTab));
        return true;
    }
    if (command < kFirstTransportCommand || command > kLastTransportCommand) {
        return false;
    }
    _refreshPending = false;
    _dayChangeDay = Date();
    PlaybackCommandState& state = _pendingPlayback.state;
    // Must be read before applyCommand(), because the jump case needs the mode as it was before
    // this button.
    const bool wasPlaying = state.mode != PlaybackCommandState::kStopped;
    const int32_t action = state.applyCommand(command);
    // Everything but the jumps and the pause closes the search panels.
    if ((command >= PlaybackCommandState::kFasterBackward && command <= PlaybackCommandState::kStepBackward) ||
        (command >= PlaybackCommandState::kStepForward && command <= PlaybackCommandState::kFasterForward)) {
        postMessage(getSafeHwnd(), WM_HIDE_SEARCH_PANELS, kAllSearchPanels, 0);
    }
    switch (action) {
    case PlaybackCommandState::kPlay:
        showPlayButtons(true);
        if (_textInPanel) {
            _textInPanel->setIgnore(true);
            _textInPanel->setPlayDirection(state.forward);
            // Above normal speed the lines already shown are cleared as well.
            if (state.speed > 1) {
                _textInPanel->clear();
            }
        }
        if (_gpsPanel) {
            _gpsPanel->fastPlay(state.speed);
        }
        showPlaybackSpeed(state.speed, state.forward);
        playWholeRange(kPlayTypePlay, state.forward, state.speed);
        break;
    case PlaybackCommandState::kPausePlay:
        showPlayButtons(false);
        _control.Pause(0);
        if (_textInPanel) {
            _textInPanel->setIgnore(true);
        }
        break;
    case PlaybackCommandState::kStep:
        showPlayButtons(false);
        playWholeRange(kPlayTypeStep, state.forward, 1);
        break;
    case PlaybackCommandState::kJump:
        // From running playback the jump is done in two parts: pause now and set _jumpDue, with
        // the selection left to onJumpTimer(). When stopped there is nothing to wait for, so the
        // recording is selected at once: the last one for a forward jump, the first one for a
        // backward jump.
        if (wasPlaying) {
            _control.Pause(0);
            _jumpDue = true;
        } else if (_calendarPanel) {
            state.forward ? _calendarPanel->timeTable().selectLastRecording()
                          : _calendarPanel->timeTable().selectFirstRecording();
        }
        showPlayButtons(false);
        if (_textInPanel) {
            _textInPanel->clear();
            _textInPanel->setIgnore(true);
        }
        break;
    default: break;
    }
    return true;
}

// Killing the timer first makes it fire once. The direction is read from the state now, so it is
// that of the latest playback command.
void Zezoz2Dlg::onJumpTimer() {
    killTimer(kJumpTimer);
    if (_calendarPanel) {
        _pendingPlayback.state.forward ? _calendarPanel->timeTable().selectLastRecording()
                                       : _calendarPanel->timeTable().selectFirstRecording();
    }
}

// Turns the panel's notifications into requests to the control. The panel must exist, as it is
// used without a test.
LRESULT Zezoz2Dlg::onCalendarNotify(const NMHDR& header) {
    CalendarSearchPanel& panel = *_calendarPanel;
    switch (header.code) {
    case CalendarSearchPanel::kDayChosen: {
        Date day;
        panel.getSelectedDate(day);
        // Asks for the whole chosen day, from 00:00:00 to 23:59:59.
        _control.RequestRecordingTimeSlice(0, toVariantDate(DateTime(day, Time(0, 0, 0, 0))),
                                           toVariantDate(DateTime(day, Time(23, 59, 59, 0))));
        debugPrintln("Zezoz2Dlg::OnCalendarDateChanged date request(day = %02d)", day.getDay());
        break;
    }
    case CalendarSearchPanel::kTimeSelected: {
        // The jump runs to the end of the range; the last recording lands on the key frame before the end.
        DateTime moment;
        panel.getSelectedDateTime(moment);
        const int32_t direction = panel.playMode == CalendarSearchPanel::kLastRecording ? kBackward : kForward;
        // The chosen moment reaches the control only in calendar mode; otherwise play() starts
        // from kRangeBegin. The jump is also counted there in _jumpReportsDue.
        play(kRangeEnd, moment, kPlayTypeJump, direction, static_cast<int32_t>(panel.timeTable().selectedSection));
        break;
    }
    case CalendarSearchPanel::kReload: _control.RequestRecordingCalendar(0); break;
    case CalendarSearchPanel::kGoToTime: goToTime(); break;
    case CalendarSearchPanel::kNotFound: _control.ShowMessage(languageText("IDS_NOT_FOUND"), kShortMessage); break;
    default: break;
    }
    return 0;
}

// Asks for a time on the selected day and selects it in the time table if there is a recording
// near it. Cancelling the dialog changes nothing.
void Zezoz2Dlg::goToTime() {
    CalendarSearchPanel& panel = *_calendarPanel;
    Date day;
    panel.getSelectedDate(day);
    // The position being played, else the last time gone to, else the clock.
    const Time& played = panel.timeTable().cursor;
    const Time shown = played.getWord() != Time::kInvalidWord               ? played
                       : _gotoMoment.getTime().getWord() != Time::kInvalidWord ? _gotoMoment.getTime()
                                                                               : DateTime::now().getTime();
    // The dialog starts on whole seconds, so any fraction in the played position is cut off.
    GotoTimeDialog dialog(day, Time(shown.getHour(), shown.getMinute(), shown.getSecond(), 0), this);
    dialog.centringWindow = CWnd::fromHandle(_control.window());
    if (dialog.doModal() != IDOK) {
        return;
    }
    // Stored before the recording test, so a time without a recording is still offered next time
    // if nothing is being played.
    _gotoMoment = DateTime(day, dialog.time);
    // The test allows for the width kBand rather than asking for an exact match; a miss shows a
    // short message and leaves the selection alone.
    if (panel.timeTable().hasRecording(dialog.time, TimeTable::kBand)) {
        panel.timeTable().selectTime(dialog.time);
    } else {
        _control.ShowMessage(languageText("IDS_NO_RECORDING_DATA"), kShortMessage);
    }
}
