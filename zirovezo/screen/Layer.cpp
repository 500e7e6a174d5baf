/*
 * Computes overlaps of rects and hands a layer's share of a changed rect to its container for
 * repainting.
 */
#include "zirovezo/screen/Layer.h"

#include <algorithm>

using platform::gfx::Rect;

bool intersectRect(const Rect& a, const Rect& b, Rect& overlap) {
    const int32_t left = std::max(a.x, b.x);
    const int32_t top = std::max(a.y, b.y);
    const int32_t right = std::min(a.right(), b.right());
    const int32_t bottom = std::min(a.bottom(), b.bottom());
    // Written even without an overlap; a side is then 0 or negative.
    overlap = Rect(left, top, right - left, bottom - top);
    return overlap.width > 0 && overlap.height > 0;
}

void Layer::repaintOverlap(const Rect& rect) {
    Rect overlap;
    if (_container && intersectRect(_rect, rect, overlap)) {
        _container->repaint(overlap);
    }
}
