#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace platform::ui {

// Which spans of 16 pixels of a row of an overlay hold a pixel not of its key colour, so that a present
// copies the rest of its picture as it is (a thin frame costs only its own rows). A span drawn on is looked
// at again when it is next presented.
class OverlayInk {
public:
    static constexpr int32_t kSpan = 16;

    // A new overlay size: every block is looked at again.
    void resize(gfx::CSize size);
    // Drawn on inside the rect.
    void touched(const gfx::CRect& rect);
    // Filled with the key inside the rect: the spans wholly inside hold no ink.
    void cleared(const gfx::CRect& rect);
    // Looks at the touched spans within the rect of the overlay (0x00RRGGBB key).
    void refresh(const QImage& overlay, uint32_t key, const gfx::CRect& rect);
    // Whether the span at column (of spans) of the row may hold ink; one outside the overlay may.
    bool inked(int32_t column, int32_t row) const {
        if (column < 0 || row < 0 || column >= _columns || row >= _rows) return true;
        return _spans[static_cast<size_t>(row) * static_cast<size_t>(_columns) + static_cast<size_t>(column)] != Clear;
    }

private:
    enum State : uint8_t { Clear, Inked, Unknown };
    // The spans that the rect overlaps, clipped to the overlay (first inclusive, last exclusive).
    bool blocksOf(const gfx::CRect& rect, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    uint8_t& at(int32_t column, int32_t row) {
        return _spans[static_cast<size_t>(row) * static_cast<size_t>(_columns) + static_cast<size_t>(column)];
    }

    int32_t _width = 0;
    int32_t _height = 0;
    int32_t _columns = 0;
    int32_t _rows = 0;
    std::vector<uint8_t> _spans;
};

} // namespace platform::ui
