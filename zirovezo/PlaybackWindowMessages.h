#pragma once

#include <cstdint>

// The control's own messages of the playback road: events raised on the playback clients' threads reach
// the host from the control's window.
enum ControlPlaybackMessage : uint32_t {
    WM_PLAYBACK_TIME = 0x2BF0,  // wParam the session; its newest frame time waits in the control
    WM_POSTED_EVENT = 0x2BF1,   // cell of an event with its arguments
};
