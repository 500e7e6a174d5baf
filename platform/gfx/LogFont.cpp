/*
 * Turns font sizes into LOGFONT heights and back, at 72 points to the inch.
 */
#include "platform/gfx/LogFont.h"

#include <cmath>
#include <cstdlib>

namespace platform::gfx {

int32_t logFontHeight(const Font& font) {
    // 9 points make 12 pixels, so the height is -12.
    const float pixels = font.unit() == FontUnit::Pixel ? font.size() : font.size() * 96.0f / 72.0f;
    return -static_cast<int32_t>(std::lround(pixels));
}

Font fontWithLogFontHeight(const Font& font, int32_t height) {
    return Font(font.face(), static_cast<float>(std::abs(height)), font.style(), FontUnit::Pixel);
}

} // namespace platform::gfx
