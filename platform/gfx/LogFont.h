#pragma once

#include <cstdint>

#include "platform/gfx/Font.h"

namespace platform::gfx {

// The LOGFONT height of a font on the 96-dpi screen: minus its character height in pixels.
int32_t logFontHeight(const Font& font);
// The font of the same face and style at a LOGFONT height (the character height in pixels, whatever the
// sign).
Font fontWithLogFontHeight(const Font& font, int32_t height);

} // namespace platform::gfx
