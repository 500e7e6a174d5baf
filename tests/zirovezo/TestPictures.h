#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

// Pictures of the control's tests: where their PNGs go, JPEG pieces of a recorder's screen, and colour
// comparison with JPEG's loss allowed.
namespace testpictures {
std::string pngPath(const std::string& name);
// A JPEG of one colour with a white rectangle in its middle half.
std::vector<uint8_t> jpegOf(int width, int height, QColor color);
bool near(QRgb pixel, QRgb expected);
} // namespace testpictures
