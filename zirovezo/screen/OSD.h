#pragma once

#include <atomic>

#include "platform/gfx/Geometry.h"

class DrawingContext;

// An item of the on-screen display: a rect, shown or hidden, that draws itself.
class OSD {
public:
    OSD() = default;
    OSD(const OSD&) = delete;
    OSD& operator=(const OSD&) = delete;
    virtual ~OSD() = default;

    virtual void draw(DrawingContext& context) = 0;

    const platform::gfx::Rect& getRect() const { return _rect; }
    virtual void setRect(const platform::gfx::Rect& rect) { _rect = rect; }
    bool isVisible() const { return _visible.load(); }
    virtual void setVisible(bool visible) { _visible = visible; }

protected:
    platform::gfx::Rect _rect;
    std::atomic<bool> _visible{false};
};
