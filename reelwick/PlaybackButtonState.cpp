/*
 * Keeps mode, speed and direction of playback in step under one mutex and turns a button press
 * into the action to send. press changes the state at once and answers the action; stop returns to
 * idle from outside a button press.
 */
#include "reelwick/PlaybackButtonState.h"

namespace {
constexpr uint32_t kFirst = 1000;
constexpr uint32_t kPlayBackward = 1001;
constexpr uint32_t kStepBackward = 1002;
constexpr uint32_t kPause = 1003;
constexpr uint32_t kStepForward = 1004;
constexpr uint32_t kPlayForward = 1005;
constexpr uint32_t kLast = 1006;
} // namespace

PlaybackButtonState::Action PlaybackButtonState::press(uint32_t button) {
    MutexLock lock(_mutex);
    const bool playing = _mode != kIdle;
    switch (button) {
    case kFirst:
    case kLast:
    case kStepBackward:
    case kStepForward:
        // First and StepForward leave the direction forward, Last and StepBackward leave it
        // backward, even when nothing was playing.
        _forward = button == kFirst || button == kStepForward;
        if (playing) {
            _speed = 0;
            _mode = kIdle;
        }
        return button == kFirst || button == kLast ? Action::Jump : Action::Step;
    case kPause:
        if (playing) {
            _speed = 0;
            _mode = kIdle;
        }
        return Action::Pause;
    case kPlayBackward:
    case kPlayForward: {
        const bool forward = button == kPlayForward;
        // Starting from idle or turning round begins at speed 1. Further presses the same way give
        // 2, 4, 8, 16, 32 and 64, and the eighth press returns to 1.
        if (!playing || _forward != forward) {
            _speed = 1;
            _forward = forward;
            _mode = kPlaying;
        } else if (_speed == kMaxSpeed) {
            _speed = 1;
            _mode = kPlaying;
        } else {
            _speed *= 2;
            _mode = kFast;
        }
        return Action::Play;
    }
    default:
        return Action::None;
    }
}

// The direction stays as it was.
void PlaybackButtonState::stop() {
    MutexLock lock(_mutex);
    _mode = kIdle;
    _speed = 0;
}

// mode, speed and forward lock separately, so a press may fall between two of these calls.
int32_t PlaybackButtonState::mode() {
    MutexLock lock(_mutex);
    return _mode;
}

int32_t PlaybackButtonState::speed() {
    MutexLock lock(_mutex);
    return _speed;
}

bool PlaybackButtonState::forward() {
    MutexLock lock(_mutex);
    return _forward;
}
