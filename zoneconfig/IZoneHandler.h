#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/ui/Messages.h"

namespace zoneconfig {

// The mouse of a zone layer: the layer's own messages and those the screen below it forwards, with the
// message's key flags and the point in client coordinates (the layer's and the screen's are the same).
class IZoneHandler {
public:
    virtual ~IZoneHandler() = default;
    virtual void mouseDown(platform::ui::WPARAM flags, platform::gfx::CPoint point) = 0;
    virtual void mouseUp(platform::ui::WPARAM flags, platform::gfx::CPoint point) = 0;
    virtual void mouseMove(platform::ui::WPARAM flags, platform::gfx::CPoint point) = 0;
};

// The point of a mouse message's lParam.
inline platform::gfx::CPoint pointOf(platform::ui::LPARAM lParam) {
    return platform::gfx::CPoint(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
}

} // namespace zoneconfig
