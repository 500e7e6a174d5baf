/*
 * Reaches the host's window functions through symbols looked up at run time, so the library also
 * loads in a process that lacks them.
 */
#include "NotifyWindow.h"

#include "platform/ui/WindowExports.h"

#include <dlfcn.h>

namespace zudozivu {

namespace {
template <class F> void bind(F& slot, const char* name) {
    // A name that is not found leaves the slot null, which the methods below test before calling.
    slot = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}
} // namespace

NotifyWindow::NotifyWindow() {
    bind(_send, "dvr_ui_SendMessage");
    bind(_isWindow, "dvr_ui_IsWindow");
    bind(_serve, "dvr_ui_ServeSentMessages");
    // sizeof does not evaluate its operand, so this creates no link-time need for the function.
    static_assert(sizeof(&dvr_ui_SendMessage) == sizeof(_send));
}

bool NotifyWindow::isWindow(uintptr_t window) const {
    return window != 0 && _send != nullptr && _isWindow != nullptr && _isWindow(window) != 0;
}

void NotifyWindow::send(uintptr_t window, unsigned message, uintptr_t wParam, intptr_t lParam) const {
    if (isWindow(window))
        _send(window, message, wParam, lParam);
}

void NotifyWindow::serveSentMessages() const {
    if (_serve != nullptr)
        _serve();
}

} // namespace zudozivu
