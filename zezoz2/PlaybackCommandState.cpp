/*
 * A small state machine over mode, speed and forward. applyCommand changes the three and returns
 * the action for the window, while stop and playNormal are the shared ways to speed 0 and speed 1.
 */
#include "zezoz2/PlaybackCommandState.h"

#include "oem/OemIdentifier.h"

int32_t PlaybackCommandState::stop(bool direction, int32_t action) {
    mode = kStopped;
    speed = 0;
    forward = direction;
    return action;
}

int32_t PlaybackCommandState::playNormal() {
    speed = 1;
    mode = kNormal;
    return kPlay;
}

int32_t PlaybackCommandState::applyCommand(uint32_t command) {
    if (mode != kStopped && mode != kNormal && mode != kFast) {
        return kNone;
    }
    switch (command) {
    case kJumpBackward:
    case kJumpForward: {
        const bool direction = command == kJumpForward;
        if (mode == kStopped) {
            forward = direction;
            return kJump;
        }
        return stop(direction, kJump);
    }
    case kStepBackward:
    case kStepForward: {
        const bool direction = command == kStepForward;
        if (mode == kStopped) {
            forward = direction;
            return kStep;
        }
        return stop(direction, kStep);
    }
    case kPlayBackward:
    case kPlayForward:
        forward = command == kPlayForward;
        // During normal play only the direction changes; from a stop or fast play the speed goes
        // to 1 too.
        return mode == kNormal ? kPlay : playNormal();
    case kFastBackward:
    case kFastForward:
        // Fast play is reached from normal play only, and both fast commands keep the direction
        // that is already set.
        if (mode != kNormal) {
            return kNone;
        }
        speed = 2;
        mode = kFast;
        return kPlay;
    case kFasterBackward:
    case kFasterForward:
        if (mode != kFast) {
            return kNone;
        }
        // With a maximum of 8 the speed runs 2, 4, 8, and the next press returns to normal play at
        // 1.
        if (speed >= OemIdentifier::getInstance()->getOem()->maxPlaybackSpeed()) {
            return playNormal();
        }
        speed *= 2;
        return kPlay;
    case kPause:
        if (mode == kStopped) {
            return kPausePlay;
        }
        return stop(forward, kPausePlay);
    default:
        return kNone;
    }
}

