#pragma once

#include <cstdint>

#include "platform/gfx/Geometry.h"

// Told where a drag of a connection item is over the video area; points in the control window's client
// coordinates.
class IConnectionDropListener {
public:
    virtual ~IConnectionDropListener() = default;
    // A whole site, favorite or event entry is dragged over the area.
    virtual void siteDragging(platform::gfx::CPoint point) = 0;
    // A single camera is dragged over the area; answers the tile it would land on.
    virtual int16_t cameraDragging(int32_t camera, platform::gfx::CPoint point) = 0;
    // The drag left the area (dropped false, point 0,0) or was dropped; answers the tile of the drop.
    virtual int16_t dragStopped(bool dropped, platform::gfx::CPoint point) = 0;
};
