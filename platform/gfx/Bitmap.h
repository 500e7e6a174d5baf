#pragma once

#include <QImage>
#include <string>

#include "platform/gfx/Color.h"

namespace platform::gfx {

// A picture in memory (PNG or JPEG from a file, or made by drawing). A bitmap that failed to load
// reports it through lastStatusOk(), as the code above checks before drawing.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int32_t width, int32_t height);
    explicit Bitmap(QImage image);

    // Loads a PNG or JPEG file (UTF-8 path).
    static Bitmap fromFile(const std::string& path);

    bool lastStatusOk() const { return !_image.isNull(); }
    int32_t getWidth() const { return _image.width(); }
    int32_t getHeight() const { return _image.height(); }
    ARGB getPixel(int32_t x, int32_t y) const;

    const QImage& image() const { return _image; }
    QImage& image() { return _image; }

private:
    QImage _image;
};

} // namespace platform::gfx
