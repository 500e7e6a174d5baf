#pragma once

#include <cstdint>

// The place of a control in the coordinates of the window that places it.
struct LnfLayout {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Horizontal: 0 left, 1 center, 2 right. Vertical: 0 top, 1 middle, 2 bottom.
struct LnfAlignment {
    int32_t horizontal = 0;
    int32_t vertical = 0;
};
