#pragma once

#include <string>

#include "platform/gfx/Font.h"

namespace platform::gfx {

struct SizeF {
    float width = 0.0f;
    float height = 0.0f;
};

// GDI+'s MeasureString from the origin: the width of the text on one line and the height of the line
// (an empty text has the height of one line).
SizeF measureString(const std::wstring& text, const Font& font);

} // namespace platform::gfx
