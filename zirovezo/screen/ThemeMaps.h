#pragma once

#include <cstdint>
#include <map>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"

// The control's style maps by integer key: images and fonts (not owned), colours (ARGB) and other
// objects (not owned). A copy shares the pointers; a missing key reads as null or 0.
class ThemeMaps {
public:
    using Image = const platform::gfx::Bitmap*;
    using Font = const platform::gfx::Font*;

    void setImage(int32_t key, Image image) { _images[key] = image; }
    void setFont(int32_t key, Font font) { _fonts[key] = font; }
    void setColor(int32_t key, platform::gfx::ARGB color) { _colors[key] = color; }
    void setObject(int32_t key, const void* object) { _objects[key] = object; }

    Image getImage(int32_t key) const { return find(_images, key); }
    Font getFont(int32_t key) const { return find(_fonts, key); }
    platform::gfx::ARGB getColor(int32_t key) const { return find(_colors, key); }
    const void* getObject(int32_t key) const { return find(_objects, key); }

private:
    template <class Map>
    static typename Map::mapped_type find(const Map& map, int32_t key) {
        const auto found = map.find(key);
        return found == map.end() ? typename Map::mapped_type{} : found->second;
    }

    std::map<int32_t, Image> _images;
    std::map<int32_t, Font> _fonts;
    std::map<int32_t, platform::gfx::ARGB> _colors;
    std::map<int32_t, const void*> _objects;
};
