/*
 * Builds the seven fonts of one language set from a face, a size and the theme's private font
 * file. The private file is added before any font is created, so its family can be looked up for
 * the small pixel fonts.
 */
#include "lnf/Fonts.h"

#include <algorithm>

#include "basekit/PathLookup.h"
#include "platform/sys/CodePage.h"

using platform::gfx::Font;
using platform::gfx::FontUnit;

namespace {
std::string privateFontPath(const std::wstring& folder) {
    std::string path = platform::sys::wideToUtf8(folder);
    std::replace(path.begin(), path.end(), '\\', '/');
    return lookupPath(path + "/" + Fonts::kPixelFontFile);
}
} // namespace

// The collection must stay declared before the status in the class, since the initialiser of the
// status already uses it.
Fonts::Fonts(const std::wstring& folder, const std::wstring& face, float size)
    : _privateFontStatus(_collection.addFontFile(privateFontPath(folder))) {
    using namespace platform::gfx;
    // An empty face name gives the standard sans-serif family.
    const std::wstring pixelFace =
        _collection.hasFamily(kPixelFace) ? std::wstring(kPixelFace) : std::wstring();
    _fonts[0] = std::make_unique<Font>(face, size, FontStyleRegular, FontUnit::Pixel);
    _fonts[1] = std::make_unique<Font>(face, size, FontStyleBold, FontUnit::Pixel);
    _fonts[2] = std::make_unique<Font>(face, size, FontStyleItalic, FontUnit::Pixel);
    _fonts[3] = std::make_unique<Font>(face, size, FontStyleBoldItalic, FontUnit::Pixel);
    // Ids 4 to 6 have fixed sizes; `size` affects only ids 0 to 3.
    _fonts[4] = std::make_unique<Font>(pixelFace, 8, FontStyleRegular, FontUnit::Pixel);
    _fonts[5] = std::make_unique<Font>(pixelFace, 8, FontStyleRegular, FontUnit::Pixel);
    _fonts[6] = std::make_unique<Font>(face, 18, FontStyleBold, FontUnit::Pixel);
}

Fonts::~Fonts() = default;

const Font* Fonts::getFont(int32_t id) const {
    return id >= 0 && id < kFontCount ? _fonts[static_cast<size_t>(id)].get() : nullptr;
}
