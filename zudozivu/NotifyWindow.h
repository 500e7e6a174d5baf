#pragma once

#include <cstdint>

namespace zudozivu {

// The host program's window functions, bound by name at run time. Without them no window exists
// and nothing is sent.
class NotifyWindow {
public:
    NotifyWindow();

    bool isWindow(uintptr_t window) const;
    // A synchronous send, made only when the handle names a window.
    void send(uintptr_t window, unsigned message, uintptr_t wParam, intptr_t lParam) const;
    // Serves the sends waiting for the calling thread's windows.
    void serveSentMessages() const;

private:
    intptr_t (*_send)(uintptr_t, uint32_t, uintptr_t, intptr_t) = nullptr;
    int (*_isWindow)(uintptr_t) = nullptr;
    void (*_serve)() = nullptr;
};

} // namespace zudozivu
