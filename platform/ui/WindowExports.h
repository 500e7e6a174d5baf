#pragma once

#include <cstdint>

// The window functions that this layer exports as plain C symbols, so that a library loaded at run
// time, which links no window system of its own, can bind them by name in its host.
extern "C" {
intptr_t dvr_ui_SendMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
int dvr_ui_IsWindow(uintptr_t window);
// Serves the messages sent to the calling thread's windows (for a thread that waits on a sender).
void dvr_ui_ServeSentMessages();
}
