#pragma once

#include <cstdint>

#include "platform/gfx/Geometry.h"

class QWidget;

// The geometry of the main window's own frame: what a point of the window is, and where a control goes
// when the window takes a new size. The smallest size is the window's minimum size, which the desktop
// keeps while the user drags a side.
namespace platform::ui::WindowFrame {
enum Hit : int32_t { kHitClient = 1, kHitCaption = 2, kHitBorder = 18, kHitBottomRight = 17 };

// A point in window coordinates: the caption band (a border while maximised), the bottom-right grip (not
// while maximised), else the client area.
int32_t hitTest(platform::gfx::CPoint point, platform::gfx::CSize window, int32_t captionHeight,
                platform::gfx::CSize grip, bool maximized);
// A control's place for the new size: alignment 2 anchors it to the right or bottom, vertical alignment 1
// centres it; anything else keeps the layout's place.
platform::gfx::CPoint placeOf(platform::gfx::CPoint layout, platform::gfx::CSize control, int32_t horizontal,
                              int32_t vertical, platform::gfx::CSize size, platform::gfx::CSize design);
// Hands a press on the caption or the grip to the window system, which moves or resizes the window;
// false for any other hit.
bool startSystemFrameDrag(QWidget* window, int32_t hit);
} // namespace platform::ui::WindowFrame
