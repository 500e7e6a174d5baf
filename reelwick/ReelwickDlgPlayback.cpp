// The playback buttons, the end of play and the time picked on the timeline.
#include "platform/ui/Styles.h"
#include "reelwick/EventValues.h"
#include "reelwick/ReelwickDlg.h"
#include "reelwick/ReelwickStrings.h"

using namespace platform::ui;

namespace {
constexpr int32_t kPlayTypePlay = 0;
constexpr int32_t kPlayTypeStep = 1;
constexpr int32_t kPlayTypeJump = 2;
// The pending direction uses the same values: onPendingTimer takes 0 as forward and anything else
// as backward.
constexpr int32_t kForward = 0;
constexpr int32_t kBackward = 1;
constexpr int32_t kReasonUserRequest = 1;
constexpr int32_t kReasonNotFound = 2;
constexpr int32_t kReasonStep = 4;

// Only the date part is tested, which is enough to recognise the times of a day without
// recordings.
bool isValid(const DateTime& time) {
    return time.getDate().getWord() != Date::kInvalidWord;
}
} // namespace

// The flag is separate from the kind: with kPendingNone it is still raised, which lets the next
// play press through in onPlaybackButton. A new call replaces the action held before.
void ReelwickDlg::setPending(int32_t kind, int32_t direction) {
    _pending = true;
    _pendingKind = kind;
    _pendingDirection = direction;
}

void ReelwickDlg::runPlaybackAction(uint32_t id) {
    using Action = PlaybackButtonState::Action;
    // The press comes first because the direction and speed read below are those it leaves behind.
    const Action action = _buttons.press(id);
    const bool forward = _buttons.forward();
    const int32_t direction = forward ? kForward : kBackward;
    switch (action) {
    case Action::Play: {
        const int32_t speed = _buttons.speed();
        // The sign board shows direction as a sign, while Play takes it separately: backward at
        // speed 2 shows -2 but plays with direction 1 and speed 2.
        _control.ShowPlaybackSignBoard(static_cast<int16_t>(forward ? speed : -speed), kMessageDelay);
        _control.Play(0, kPlayTypePlay, earliest(), latest(), direction, speed);
        break;
    }
    case Action::Pause:
        _control.Pause(0);
        break;
    case Action::Step:
        _control.Play(0, kPlayTypeStep, earliest(), latest(), direction, 1);
        break;
    case Action::Jump: {
        uint32_t section = 0;
        if (_timeline && _timeline->bar()) {
            // A forward jump starts from the lowest section on the bar and a backward one from the
            // highest; without a bar the section stays 0.
            section = forward ? _timeline->bar()->lowestSection() : _timeline->bar()->highestSection();
        }
        _control.Play(0, kPlayTypeJump, earliest(), latest(), direction, static_cast<int32_t>(section));
        break;
    }
    case Action::None:
        break;
    }
}

// Weighs the current time against its own day's recordings before acting. With recordings from
// 08:00 to 18:00 and the time at 19:00, a step backward becomes a press of kLast, and play forward
// does nothing.
void ReelwickDlg::onPlaybackButton(uint32_t id) {
    const DateTime current = _timeline ? _timeline->currentTime() : DateTime();
    const DateTime first = _timeline ? _timeline->firstRecordedTime(current.getDate()) : DateTime();
    const DateTime last = _timeline ? _timeline->lastRecordedTime(current.getDate()) : DateTime();
    const bool inside = _timeline && _timeline->bar() && _timeline->bar()->isRecorded(current);
    // A day without recordings has invalid times, which order after every valid one.
    const bool beforeFirst = current < first;
    const bool afterLast = last < current;
    switch (id) {
    case kFirst:
    case kLast:
        // Unless the player is idle, a jump has to wait: playback is paused, and the jump is held
        // until onPaused gets the pause report and onPendingTimer presses the button again.
        if (_buttons.mode() != PlaybackButtonState::kIdle) {
            runPlaybackAction(kPause);
            setPending(kPendingJump, id == kFirst ? 1 : 0);
        } else {
            runPlaybackAction(id);
        }
        break;
    case kPlayBackward:
        if (beforeFirst) {
            break;
        }
        if (inside || _pending) {
            runPlaybackAction(kPlayBackward);
        } else {
            if (afterLast) {
                onPlaybackButton(kLast);
            }
            // No action is stored, only the raised flag: while it stands, another press passes the
            // test above and plays although the time lies outside a recording.
            setPending(kPendingNone, 1);
        }
        break;
    case kStepBackward:
        if (beforeFirst) {
            break;
        }
        if (afterLast) {
            onPlaybackButton(kLast);
        } else {
            runPlaybackAction(kStepBackward);
        }
        break;
    case kPause:
        runPlaybackAction(kPause);
        break;
    case kStepForward:
        if (beforeFirst) {
            onPlaybackButton(kFirst);
        } else if (!afterLast) {
            runPlaybackAction(kStepForward);
        }
        break;
    case kPlayForward:
        // The validity test is needed beside afterLast: an invalid last time orders after every
        // valid one, so afterLast alone would be false on a day without recordings.
        if (!isValid(last) || afterLast) {
            break;
        }
        if (inside || _pending) {
            runPlaybackAction(kPlayForward);
        } else {
            if (_timeline) {
                // Sends the parent the same notification as a time picked on the bar.
                _timeline->notifyParent(TimeLinePanel::kTimePicked);
            }
            setPending(kPendingNone, 0);
        }
        break;
    default:
        break;
    }
}

void ReelwickDlg::onPaused(int32_t reason) {
    if (_pending && (reason == kReasonStep || reason == kReasonUserRequest)) {
        // The action runs 300 ms later on a timer, so the window stays live; a second report before then
        // finds nothing pending.
        _scheduledKind = _pendingKind;
        _scheduledDirection = _pendingDirection;
        _pending = false;
        setTimer(kPendingTimer, kPendingDelay);
        return;
    }
    // Reached when nothing is pending or the reason is neither a step nor a user request.
    _buttons.stop();
    if (reason == kReasonNotFound) {
        _control.ShowMessage(text(reelwick::kNotFound), kMessageDelay);
    }
}

void ReelwickDlg::onPendingTimer() {
    // A window timer repeats until it is killed, and the action must run once.
    killTimer(kPendingTimer);
    // Copied first, as the button press below can lead to new pause reports that write these
    // fields.
    const int32_t kind = _scheduledKind;
    const int32_t direction = _scheduledDirection;
    _scheduledKind = kPendingNone;
    if (kind == kPendingStep) {
        onPlaybackButton(direction == 0 ? kStepForward : kStepBackward);
    } else if (kind == kPendingJump) {
        onPlaybackButton(direction == 0 ? kLast : kFirst);
    }
}

void ReelwickDlg::onTimePicked() {
    if (!_timeline || !_timeline->bar()) {
        return;
    }
    if (_buttons.mode() != PlaybackButtonState::kIdle) {
        // Sent, not posted, so the pause click has been handled before the new play request goes
        // out.
        sendMessage(getSafeHwnd(), WM_COMMAND, makeWParam(static_cast<uint16_t>(kPause), BN_CLICKED),
                    static_cast<LPARAM>(tool(kPause)->getSafeHwnd()));
        tool(kPause)->setFocus();
    }
    // A negative value means that no section was chosen, and section 1 is played: -1 gives 1,
    // while 3 stays 3.
    const int64_t section = _timeline->selectedSection();
    _control.Play(0, kPlayTypeJump, reelwick::toDate(_timeline->currentTime()), latest(), kForward,
                  section < 0 ? 1 : static_cast<int32_t>(section));
}
