/*
 * Classifies points of a window's frame, places controls for a new window size and passes frame
 * drags to the window system. Of the hits hitTest returns, startSystemFrameDrag acts on the
 * caption and the bottom-right grip.
 */
#include "platform/ui/WindowFrame.h"

#include <QWidget>
#include <QWindow>

using platform::gfx::CPoint;
using platform::gfx::CSize;

namespace platform::ui::WindowFrame {

int32_t hitTest(CPoint point, CSize window, int32_t captionHeight, CSize grip, bool maximized) {
    if (point.x >= 0 && point.x < window.cx && point.y >= 0 && point.y < captionHeight) {
        return maximized ? kHitBorder : kHitCaption;
    }
    // With a 300 by 200 window and a 16 by 16 grip, the grip covers x 284 to 299 and y 184 to 199.
    if (!maximized && point.x >= window.cx - grip.cx && point.x < window.cx && point.y >= window.cy - grip.cy &&
        point.y < window.cy) {
        return kHitBottomRight;
    }
    return kHitClient;
}

CPoint placeOf(CPoint layout, CSize control, int32_t horizontal, int32_t vertical, CSize size, CSize design) {
    CPoint place = layout;
    // The distance to the right edge is kept: x 700 in a design 800 wide becomes 900 at a width of
    // 1000.
    if (horizontal == 2) {
        place.x = size.cx + layout.x - design.cx;
    }
    if (vertical == 1) {
        place.y = (size.cy - control.cy) / 2;
    } else if (vertical == 2) {
        place.y = layout.y + size.cy - design.cy;
    }
    return place;
}

bool startSystemFrameDrag(QWidget* window, int32_t hit) {
    QWindow* system = window ? window->windowHandle() : nullptr;
    if (!system) {
        return false;
    }
    if (hit == kHitCaption) {
        return system->startSystemMove();
    }
    if (hit == kHitBottomRight) {
        return system->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
    }
    return false;
}

} // namespace platform::ui::WindowFrame
