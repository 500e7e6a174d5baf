/*
 * Helpers for dialogs: rectangles from dialog units, texts by language key, and titles joined from
 * the product name and a role text.
 */
#include "uikit/DialogSupport.h"

#include "lnf/LanguageIdentifier.h"
#include "oem/OemIdentifier.h"

namespace {
constexpr int32_t kBaseUnitX = 7;
constexpr int32_t kBaseUnitY = 14;

int32_t horizontal(int32_t units) {
    return units * kBaseUnitX / 4;
}

int32_t vertical(int32_t units) {
    return units * kBaseUnitY / 8;
}
} // namespace

platform::gfx::CRect dialogUnits(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The edges are converted, not the sizes, so neighbours sharing an edge in units share it in
    // pixels despite the rounding down. With x 1 and width 1, left is 7 / 4 = 1 and right 14 / 4 =
    // 3.
    return platform::gfx::CRect(horizontal(x), vertical(y), horizontal(x + width), vertical(y + height));
}

const std::wstring& languageText(const char* key) {
    return LanguageIdentifier::getInstance()->getTable().getString(key);
}

std::wstring withRange(std::wstring text, int32_t low, int32_t high) {
    for (const int32_t value : {low, high}) {
        // Searching from the front finds the second marker once the first is replaced: "%d to %d"
        // with 1 and 9 becomes "1 to 9".
        const size_t at = text.find(L"%d");
        if (at == std::wstring::npos) {
            break;
        }
        text.replace(at, 2, std::to_wstring(value));
    }
    return text;
}

std::wstring productName() {
    const Oem* oem = OemIdentifier::getInstance()->getOem();
    return oem ? oem->productName() : std::wstring();
}

std::wstring programTitle(const char* roleKey) {
    return productName() + L" - " + languageText(roleKey);
}
