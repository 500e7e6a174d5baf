#pragma once

#include <cstdint>

#include "platform/ui/Wnd.h"

namespace platform::ui {

// WM_ACTIVATE and its states (low word of wParam), with their Windows values.
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint16_t WA_INACTIVE = 0;
constexpr uint16_t WA_ACTIVE = 1;

// Makes a top-level window receive WM_ACTIVATE (sent) when it becomes the active window and when it stops
// being it.
void deliverActivation(CWnd& window);
// Makes the top-level window the active one (SetActiveWindow).
void setActiveWindow(CWnd& window);

} // namespace platform::ui
