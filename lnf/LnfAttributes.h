#pragma once

#include <cstdint>
#include <map>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"

// What a window hands an owner-drawn control at creation: its images (from the theme), fonts (from the
// font factory) and colours, keyed by the control's own small integers. Only borrowed pointers are kept.
class LnfAttributes {
public:
    LnfAttributes() = default;
    LnfAttributes(const LnfAttributes&) = default;
    LnfAttributes& operator=(const LnfAttributes&) = default;
    ~LnfAttributes() = default;

    std::map<int32_t, const platform::gfx::Bitmap*> stateImages;
    std::map<int32_t, const platform::gfx::Font*> fonts;
    std::map<int32_t, platform::gfx::ARGB> colors;
    std::map<int32_t, int32_t> values;

    // A key the record lacks answers a null image or font, and opaque black.
    const platform::gfx::Bitmap* getImage(int32_t key) const;
    const platform::gfx::Font* getFont(int32_t key) const;
    platform::gfx::ARGB getColor(int32_t key) const;
};
