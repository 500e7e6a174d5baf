/*
 * Answers the lookups of a control's attribute maps through one shared helper that never inserts a
 * missing key.
 */
#include "lnf/LnfAttributes.h"

namespace {
// The fallback's type comes from the map alone, which lets nullptr convert to the pointer type.
template <class Map>
typename Map::mapped_type valueOr(const Map& map, int32_t key, typename Map::mapped_type fallback) {
    const auto found = map.find(key);
    return found == map.end() ? fallback : found->second;
}
} // namespace

const platform::gfx::Bitmap* LnfAttributes::getImage(int32_t key) const {
    return valueOr(stateImages, key, nullptr);
}

const platform::gfx::Font* LnfAttributes::getFont(int32_t key) const {
    return valueOr(fonts, key, nullptr);
}

platform::gfx::ARGB LnfAttributes::getColor(int32_t key) const {
    return valueOr(colors, key, 0xFF000000u);
}
