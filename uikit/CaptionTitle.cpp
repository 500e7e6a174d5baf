/*
 * Draws a title in the font factory's font 1, aligned horizontally as the caller asks and centred
 * vertically in the band.
 */
#include "uikit/CaptionTitle.h"

#include "lnf/FontFactory.h"

namespace {
constexpr platform::gfx::ARGB kTitleColour = 0xFFE8ECF2;
}

void paintCaptionTitle(platform::gfx::CDC& dc, const std::wstring& title, const platform::gfx::CRect& band,
                       platform::gfx::StringAlignment alignment) {
    const platform::gfx::Font* font = FontFactory::getInstance()->getFont(1);
    // The font is dereferenced below, so a missing one ends the call, as do an empty title and a
    // band without area.
    if (!font || title.empty() || band.width() <= 0 || band.height() <= 0) {
        return;
    }
    dc.drawString(title, *font, kTitleColour, float(band.left), float(band.top), float(band.width()),
                  float(band.height()), alignment, platform::gfx::StringAlignmentCenter);
}
