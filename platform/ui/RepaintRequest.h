#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/ui/Messages.h"

namespace platform::ui {

// Asks the window's thread to repaint a rect of the window's client area; callable from any thread, which
// never touches the window's widget. Requests made before the window's thread gets to them are merged into
// one repaint of those rects (not of their bounding rect). False when the handle names no window.
bool requestRepaint(HWND window, const gfx::CRect& rect);

} // namespace platform::ui
