#pragma once

#include <cstdint>

// The state behind the main window's playback buttons (commands 4122 to 4132): each command updates it and
// tells the window what to do with the new speed and direction.
class PlaybackCommandState {
public:
    enum Mode : int32_t { kStopped = 0, kNormal = 1, kFast = 2 };
    enum Action : int32_t { kNone = 0, kPlay = 1, kPausePlay = 2, kStep = 3, kJump = 4 };
    static constexpr uint32_t kJumpBackward = 4122;
    static constexpr uint32_t kFasterBackward = 4123;
    static constexpr uint32_t kPlayBackward = 4124;
    static constexpr uint32_t kFastBackward = 4125;
    static constexpr uint32_t kStepBackward = 4126;
    static constexpr uint32_t kPause = 4127;
    static constexpr uint32_t kStepForward = 4128;
    static constexpr uint32_t kPlayForward = 4129;
    static constexpr uint32_t kFastForward = 4130;
    static constexpr uint32_t kFasterForward = 4131;
    static constexpr uint32_t kJumpForward = 4132;

    // The action of the command; the edition's maximum speed is asked each time.
    int32_t applyCommand(uint32_t command);

    int32_t mode = kStopped;
    int32_t speed = 0;
    bool forward = true;

private:
    int32_t stop(bool direction, int32_t action);
    int32_t playNormal();
};

