#pragma once

#include <cstdint>

#include "basekit/thread/Mutex.h"

// The state of the player's playback buttons: idle, playing at normal speed or fast, the speed (1 to 64,
// doubling on each press of the same direction) and the direction. press turns a button into the
// request to send.
class PlaybackButtonState {
public:
    enum Mode : int32_t { kIdle = 0, kPlaying = 1, kFast = 2 };
    enum class Action { None, Play, Pause, Step, Jump };
    static constexpr int32_t kMaxSpeed = 64;

    Action press(uint32_t button);
    // A pause that carried out nothing pending: idle at speed 0.
    void stop();

    int32_t mode();
    int32_t speed();
    bool forward();

private:
    Mutex _mutex;
    int32_t _mode = kIdle;
    int32_t _speed = 0;
    bool _forward = true;
};
