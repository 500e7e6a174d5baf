#pragma once

#include <string>

#include "zirovezo/screen/DrawingContext.h"
#include "zirovezo/screen/OSD.h"
#include "zirovezo/screen/ThemeMaps.h"

// A line of outlined text: colour 0 the text, colour 1 the outline, font 2 of its own maps. A hidden text
// draws an empty text, which clears it.
class TextOSD : public OSD {
public:
    static constexpr int32_t kTextColor = 0;
    static constexpr int32_t kOutlineColor = 1;
    static constexpr int32_t kFont = 2;

    TextOSD(const ThemeMaps& maps, const StringFormat& format);

    void setText(const std::wstring& text) { _text = text; }
    const std::wstring& getText() const { return _text; }
    void setFont(const platform::gfx::Font* font) { _themeMaps.setFont(kFont, font); }
    const platform::gfx::Font* getFont() const { return _themeMaps.getFont(kFont); }
    StringFormat& stringFormat() { return _format; }
    void draw(DrawingContext& context) override;

private:
    ThemeMaps _themeMaps;
    std::wstring _text;
    StringFormat _format;
};
