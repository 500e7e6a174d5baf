#pragma once

#include <cstdint>

#include "platform/ui/Wnd.h"

namespace platform::ui {

// The window's visible shape: a rounded rectangle with the corner ellipse's size, or a plain rectangle,
// both from the window's top-left corner.
void setRoundRectRegion(CWnd& window, int32_t width, int32_t height, int32_t ellipseWidth, int32_t ellipseHeight);
void setRectRegion(CWnd& window, int32_t width, int32_t height);
// Whether a point of the window (client coordinates) is inside its region; every point is without one.
bool regionContains(const CWnd& window, int32_t x, int32_t y);

} // namespace platform::ui
