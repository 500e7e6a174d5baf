/*
 * Exposes sending a message, testing a handle and serving waiting sends under unmangled C names
 * with default visibility, using plain integer types and 1 or 0 in place of bool.
 */
#include "platform/ui/WindowExports.h"

#include "platform/ui/Window.h"

extern "C" {

__attribute__((visibility("default"))) intptr_t dvr_ui_SendMessage(uintptr_t window, uint32_t message,
                                                                   uintptr_t wParam, intptr_t lParam) {
    return platform::ui::sendMessage(window, message, wParam, lParam);
}

__attribute__((visibility("default"))) int dvr_ui_IsWindow(uintptr_t window) {
    return platform::ui::isWindow(window) ? 1 : 0;
}

__attribute__((visibility("default"))) void dvr_ui_ServeSentMessages() {
    platform::ui::serveSentMessages();
}
}
