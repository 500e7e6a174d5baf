#pragma once

#include "platform/gfx/Geometry.h"

class DrawingContext;

// What owns layers: their drawing context and the present step after a change.
class Container {
public:
    virtual ~Container() = default;
    virtual DrawingContext* getDrawingContext() = 0;
    virtual void repaint(const platform::gfx::Rect& rect) = 0;
    virtual void repaint() = 0;
};
