#pragma once

#include <QImage>
#include <cstdint>

#include "platform/gfx/Geometry.h"

namespace platform::gfx {

// StretchDIBits in COLORONCOLOR mode: nearest-neighbour stretch of a part of a bottom-up 24-bit picture
// (rows of width x 3 bytes, each pixel B, G, R) onto a rect of a 24-bit picture (QImage::Format_BGR888).
// The source part is given as the system gives it: x, y counted from the bottom row, width and rows.
// The dest rect is clipped to the picture; nothing is drawn for an empty part.
void stretchDibBits(QImage& dest, const CRect& destRect, const uint8_t* bits, int32_t bitsWidth, int32_t bitsHeight,
                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceRows);

} // namespace platform::gfx
