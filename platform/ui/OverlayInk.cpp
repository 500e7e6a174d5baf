/*
 * Tracks, span by span, where an overlay differs from its key colour. Drawing calls only mark
 * spans, and refresh() later settles the unknown ones by reading pixels, so the cost of scanning
 * falls on what changed. The table is sized by resize(); before that every rect clips to nothing
 * and the calls do nothing. A span left unknown counts as possibly inked, so refresh() has to run
 * before inked() can rule it out.
 */
#include "platform/ui/OverlayInk.h"

#include <algorithm>

namespace platform::ui {

void OverlayInk::resize(gfx::CSize size) {
    _width = std::max(size.cx, 0);
    _height = std::max(size.cy, 0);
    // Rounded up, so a width of 100 gives 7 columns, the last covering just the 4 pixels from 96
    // to 99.
    _columns = (_width + kSpan - 1) / kSpan;
    _rows = _height;
    _spans.assign(static_cast<size_t>(_columns) * static_cast<size_t>(_rows), Unknown);
}

bool OverlayInk::blocksOf(const gfx::CRect& rect, int32_t& left, int32_t& top, int32_t& right,
                          int32_t& bottom) const {
    // Clipping keeps the indices within _spans, since at() does not check them. The outputs are
    // set only when true is answered.
    const gfx::CRect r = rect.intersect(gfx::CRect(0, 0, _width, _height));
    if (r.isEmpty()) return false;
    // The left edge rounds down and the right edge up: pixels 20 to 40 (exclusive) give columns 1
    // to 3 (exclusive), which cover 16 to 48.
    left = r.left / kSpan;
    top = r.top;
    right = (r.right + kSpan - 1) / kSpan;
    bottom = r.bottom;
    return true;
}

void OverlayInk::touched(const gfx::CRect& rect) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (!blocksOf(rect, left, top, right, bottom)) return;
    for (int32_t row = top; row < bottom; ++row) {
        // A known state is dropped either way, since drawing can add ink or cover it with the key
        // colour.
        for (int32_t column = left; column < right; ++column) at(column, row) = Unknown;
    }
}

void OverlayInk::cleared(const gfx::CRect& rect) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (!blocksOf(rect, left, top, right, bottom)) return;
    for (int32_t row = top; row < bottom; ++row) {
        for (int32_t column = left; column < right; ++column) {
            const int32_t x0 = column * kSpan;
            // The last span ends at the overlay's edge; without the cap a rect reaching that edge
            // would not count as covering it.
            const int32_t x1 = std::min(x0 + kSpan, _width);
            // A span partly outside keeps what it had beyond the rect.
            if (x0 >= rect.left && x1 <= rect.right) {
                at(column, row) = Clear;
            } else if (at(column, row) == Inked) {
                // Part of the ink may be gone, so the span has to be read again. A Clear span
                // stays Clear, as only the key colour was added. With a rect from 20 to 50, span 2
                // (32 to 48) becomes Clear, while spans 1 and 3 are covered in part.
                at(column, row) = Unknown;
            }
        }
    }
}

void OverlayInk::refresh(const QImage& overlay, uint32_t key, const gfx::CRect& rect) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (!blocksOf(rect, left, top, right, bottom)) return;
    // The scan reads 32-bit pixels up to _width and _height, so a smaller or differently packed
    // image must not be read. Its unknown spans are taken as inked.
    const bool readable = overlay.depth() == 32 && overlay.width() >= _width && overlay.height() >= _height;
    for (int32_t row = top; row < bottom; ++row) {
        for (int32_t column = left; column < right; ++column) {
            uint8_t& state = at(column, row);
            if (state != Unknown) continue;
            if (!readable) {
                state = Inked;
                continue;
            }
            state = Clear;
            const auto* line = reinterpret_cast<const uint32_t*>(overlay.constScanLine(row));
            for (int32_t x = column * kSpan; x < std::min((column + 1) * kSpan, _width); ++x) {
                // The top byte of the pixel is ignored, but the key is compared whole, so its own
                // top byte must be 0. One differing pixel settles the span.
                if ((line[x] & 0x00FFFFFFu) != key) {
                    state = Inked;
                    break;
                }
            }
        }
    }
}

} // namespace platform::ui
