#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Messages.h"

class QSocketNotifier;

namespace platform::ui {

constexpr uint32_t FD_READ = 0x01;
constexpr uint32_t FD_CLOSE = 0x20;

// The message that tells a window of a socket event: wParam the descriptor, lParam the event (FD_READ or
// FD_CLOSE) in its low word and an error code in its high word.
constexpr LPARAM makeSelectReply(uint32_t event, uint32_t error) {
    return static_cast<LPARAM>((error << 16) | (event & 0xFFFFu));
}
constexpr uint32_t selectEvent(LPARAM lParam) { return static_cast<uint32_t>(lParam) & 0xFFFFu; }

// Watches a descriptor for a window on the calling (user-interface) thread and posts the message when it
// becomes readable (FD_READ) or its peer closed it (FD_CLOSE), for the events asked. One notice is posted per
// readiness: the next comes after rearm(), which the handler calls once it has read. While held, nothing is
// posted; readiness that came meanwhile is posted once the last hold is released.
class SocketNotice {
public:
    SocketNotice(int descriptor, HWND window, uint32_t message, uint32_t events);
    ~SocketNotice();
    SocketNotice(const SocketNotice&) = delete;
    SocketNotice& operator=(const SocketNotice&) = delete;

    void rearm();
    void hold();
    void release();
    bool isHeld() const { return _holds > 0; }
    int descriptor() const { return _descriptor; }

private:
    void activated();
    void apply();

    int _descriptor;
    HWND _window;
    uint32_t _message;
    uint32_t _events;
    bool _armed = true;
    int32_t _holds = 0;
    std::unique_ptr<QSocketNotifier> _notifier;
};

} // namespace platform::ui
