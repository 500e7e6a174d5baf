#pragma once

#include <cstdint>

#include "platform/ui/Wnd.h"

namespace platform::ui {

// Virtual keys of the numeric keypad's operator keys, with their Windows values.
constexpr uint32_t VK_MULTIPLY = 0x6A;
constexpr uint32_t VK_ADD = 0x6B;
constexpr uint32_t VK_SUBTRACT = 0x6D;
constexpr uint32_t VK_DIVIDE = 0x6F;

// Makes the window receive the keypad's operator keys as WM_KEYDOWN with their own virtual keys (then the
// key's WM_CHAR as usual); the keys of the main keyboard that carry the same characters stay as they are.
void deliverKeypadKeys(CWnd& window);

} // namespace platform::ui
