#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/gfx/PrivateFontCollection.h"

// One language's fonts, ids 0 to 6: the interface face regular, bold, italic and bold italic (ids 0 to 3),
// two separate small pixel fonts from the theme's private font file (ids 4 and 5), and the interface face
// large and bold (id 6). Sizes are in pixels. A missing face falls back to the standard sans-serif family.
class Fonts {
public:
    static constexpr int32_t kFontCount = 7;
    static constexpr const wchar_t* kPixelFace = L"PF Tempesta Seven";
    static constexpr const char* kPixelFontFile = "pf_tempesta_seven.ttf";

    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    virtual ~Fonts();

    // Null for an id outside 0 to 6.
    const platform::gfx::Font* getFont(int32_t id) const;
    // What adding the private font file answered (kept, not acted on).
    int32_t getPrivateFontStatus() const { return _privateFontStatus; }

protected:
    // The theme folder holds the private font file.
    Fonts(const std::wstring& folder, const std::wstring& face, float size);

private:
    platform::gfx::PrivateFontCollection _collection;
    int32_t _privateFontStatus;
    std::array<std::unique_ptr<platform::gfx::Font>, kFontCount> _fonts;
};

class WesternFonts : public Fonts {
public:
    explicit WesternFonts(const std::wstring& folder) : Fonts(folder, L"Segoe UI", 12) {}
};

class KoreanFonts : public Fonts {
public:
    explicit KoreanFonts(const std::wstring& folder) : Fonts(folder, L"Malgun Gothic", 12) {}
};

class JapaneseFonts : public Fonts {
public:
    explicit JapaneseFonts(const std::wstring& folder) : Fonts(folder, L"Meiryo", 11) {}
};

class ChineseTraditionalFonts : public Fonts {
public:
    explicit ChineseTraditionalFonts(const std::wstring& folder) : Fonts(folder, L"JhengHei", 12) {}
};

class ChineseSimplifiedFonts : public Fonts {
public:
    explicit ChineseSimplifiedFonts(const std::wstring& folder) : Fonts(folder, L"YaHei", 12) {}
};
