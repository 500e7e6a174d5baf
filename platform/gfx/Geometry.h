/*
 * Supplies the integer points, sizes and rectangles that the drawing code works in, with
 * arithmetic that can also run at compile time. Rectangles come in two shapes: one held by its
 * four edges, which does the clipping and hit testing, and one held by origin and size; each
 * converts to the other. Edges are not put in order and overflow is not checked, so a rectangle
 * may be inverted: test isEmpty() before using its width or height as a divisor or a count.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform::gfx {

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int32_t x, int32_t y) : x(x), y(y) {}
    constexpr bool operator==(const CPoint&) const = default;
};

struct CSize {
    int32_t cx = 0;
    int32_t cy = 0;
    constexpr CSize() = default;
    constexpr CSize(int32_t cx, int32_t cy) : cx(cx), cy(cy) {}
    constexpr bool operator==(const CSize&) const = default;
};

// A rectangle that includes its left and top edges and excludes its right and bottom edges.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint origin, CSize size)
        : left(origin.x), top(origin.y), right(origin.x + size.cx), bottom(origin.y + size.cy) {}

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr CSize size() const { return {width(), height()}; }
    constexpr CPoint topLeft() const { return {left, top}; }
    constexpr CPoint bottomRight() const { return {right, bottom}; }
    // The division truncates toward zero: edges 0 and 5 give 2, edges -3 and 0 give -1.
    constexpr CPoint centerPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool contains(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr void offset(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Moves each edge inward, so the width shrinks by twice dx. Too large a dx crosses the edges:
    // 0 to 10 deflated by 6 gives 6 to 4, which isEmpty() reports.
    constexpr void deflate(int32_t dx, int32_t dy) {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    }
    constexpr void inflate(int32_t dx, int32_t dy) { deflate(-dx, -dy); }
    // Rects that merely touch, such as 0 to 10 and 10 to 20, share no pixel and give the all-zero
    // rect, so empty results compare equal.
    constexpr CRect intersect(const CRect& o) const {
        CRect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom));
        return r.isEmpty() ? CRect() : r;
    }
    constexpr bool operator==(const CRect&) const = default;
};

// A rectangle as GDI+ passes it: origin and size.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t x, int32_t y, int32_t width, int32_t height) : x(x), y(y), width(width), height(height) {}
    constexpr explicit Rect(const CRect& r) : x(r.left), y(r.top), width(r.width()), height(r.height()) {}

    constexpr int32_t right() const { return x + width; }
    constexpr int32_t bottom() const { return y + height; }
    constexpr CRect toCRect() const { return CRect(x, y, x + width, y + height); }
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    constexpr bool operator==(const Rect&) const = default;
};

} // namespace platform::gfx
