/*
 * Looks up the colours and the font at each draw, so a font set in between shows on the next.
 */
#include "zirovezo/screen/TextOSD.h"

TextOSD::TextOSD(const ThemeMaps& maps, const StringFormat& format) : _themeMaps(maps), _format(format) {}

void TextOSD::draw(DrawingContext& context) {
    context.drawOutlinedText(_rect, isVisible() ? _text : std::wstring(), _themeMaps.getColor(kTextColor),
                             _themeMaps.getColor(kOutlineColor), _themeMaps.getFont(kFont), _format);
}
