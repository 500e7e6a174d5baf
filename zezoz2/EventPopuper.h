#pragma once

#include <cstdint>
#include <memory>

#include "uikit/Timer.h"

namespace platform::ui {
class Window;
}

// The main window's event pop-up: an event on a shown camera brings that camera up alone in the one-tile
// layout, and once the duration has passed (timer 258) the view shown before comes back. The pop-up and
// the return are posted to the window as 0x507 (wParam the camera, lParam the layout index).
class EventPopuper {
public:
    static constexpr uint32_t kTimerId = 258;
    static constexpr uint32_t WM_SHOW_CAMERA = 0x507;

    // Reads the duration (system/EventPopupDuration, in seconds). The timer is the window's timer 258
    // unless another one is given.
    explicit EventPopuper(platform::ui::Window& window, std::unique_ptr<Timer> timer = nullptr);

    bool isEnabled() const { return _enabled; }
    // Turning it off while a pop-up shows returns to the saved view at once.
    void setEnabled(bool enabled);
    // Pops the tile up; the view to return to is the camera and layout given, unless a pop-up already
    // shows, which keeps the view from before the first one.
    void popup(int32_t tile, int32_t camera, int32_t layout);
    // Timer 258: the saved view comes back.
    void onTimer();
    // Reads the duration again; a running pop-up restarts with it, and a duration of 0 leaves it shown.
    void applyDuration();
    // The operator changed the view while a pop-up shows: it stays as it is and never returns by itself.
    void stopTimer();
    // The view a later return or a double-click goes back to.
    void setReturnView(int32_t camera, int32_t layout);

    // A pop-up shows and will return.
    bool isPopped() const { return _timer->isRunning(); }
    uint32_t duration() const { return _duration; }
    int32_t savedCamera() const { return _savedCamera; }
    int32_t savedLayout() const { return _savedLayout; }

private:
    void postView(int32_t camera, int32_t layout);

    platform::ui::Window& _window;
    std::unique_ptr<Timer> _timer;
    bool _enabled = false;
    uint32_t _duration = 0;
    int32_t _savedCamera = 0;
    int32_t _savedLayout = 3;
};
