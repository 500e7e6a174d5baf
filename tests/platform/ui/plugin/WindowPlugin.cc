// A library loaded at run time by the window tests. It links the window layer as a control does, and
// reaches the host's windows, clock and join hook through it.
#include <cstdint>

#include "basekit/thread/Thread.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {
class Sender : public Thread {
public:
    Sender(HWND target, uint32_t message) : Thread("plugin sender", 0, 0), _target(target), _message(message) {}
    void run() override { answer = sendMessage(_target, _message, 21, 0); }
    LRESULT answer = 0;

private:
    HWND _target;
    uint32_t _message;
};
} // namespace

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

PLUGIN_EXPORT int plugin_IsWindow(uintptr_t window) { return isWindow(window) ? 1 : 0; }

PLUGIN_EXPORT int plugin_PostMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return postMessage(window, message, wParam, lParam) ? 1 : 0;
}

PLUGIN_EXPORT int plugin_SetTimer(uintptr_t window, uint32_t id, uint32_t milliseconds) {
    Window* target = Window::fromHandle(window);
    if (!target) {
        return 0;
    }
    target->setTimer(id, milliseconds);
    return 1;
}

PLUGIN_EXPORT uint32_t plugin_GetTickCount() { return platform::sys::getTickCount(); }

// A worker of the library sends to the window of the calling thread, which joins the worker meanwhile.
PLUGIN_EXPORT intptr_t plugin_SendFromWorkerAndJoin(uintptr_t window, uint32_t message) {
    Sender sender(window, message);
    sender.start();
    sender.join();
    return sender.answer;
}
