#pragma once

#include <atomic>

#include "platform/gfx/Geometry.h"
#include "zirovezo/screen/Container.h"

class DrawingContext;

// The overlap of two rects; false when it is empty (a side of 0 or less).
bool intersectRect(const platform::gfx::Rect& a, const platform::gfx::Rect& b, platform::gfx::Rect& overlap);

// One region of a container that draws itself.
class Layer {
public:
    explicit Layer(Container* container) : _container(container) {}
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer() = default;

    virtual void paint(DrawingContext& context) = 0;
    virtual void draw() = 0;
    virtual void clear() = 0;

    const platform::gfx::Rect& getRect() const { return _rect; }
    bool isVisible() const { return _visible.load(); }

protected:
    // Asks the container to repaint the overlap of this layer's rect with a rect, unless it is empty.
    void repaintOverlap(const platform::gfx::Rect& rect);

    Container* _container;
    platform::gfx::Rect _rect;
    // Read without the layer lock by the screen's per-tile operations.
    std::atomic<bool> _visible{false};
};
