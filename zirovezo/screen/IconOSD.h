#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "zirovezo/screen/OSD.h"

// A still icon; pixels of its colour key are not drawn. A hidden icon is erased to the transparent key
// where the display has one of its own.
class IconOSD : public OSD {
public:
    // Takes the rect's size from the image's.
    void setImage(const platform::gfx::Bitmap* image, platform::gfx::ARGB colorKey);
    const platform::gfx::Bitmap* getImage() const { return _image; }
    void draw(DrawingContext& context) override;

private:
    const platform::gfx::Bitmap* _image = nullptr;
    platform::gfx::ARGB _colorKey = 0xFF000000u;
};
