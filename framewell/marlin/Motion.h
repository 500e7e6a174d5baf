#pragma once

#include "State.h"

#include <cstdint>

namespace marlin {

// Half-sample prediction of a w x h block (w 8 or 16) at (x, y) of `reference` moved by the vector (half
// samples), into `destination`. Positions are held inside the bordered plane: the border repeats
// the edge, so the result is that of an endless picture.
void predictBlock(uint8_t* destination, int destinationStride, const Plane& reference, int x, int y, int vx,
                  int vy, int w, int h, int roundingType);
// Field prediction: the block's rows of one field from a field of the reference (vy in field rows).
void predictField(uint8_t* destination, int destinationStride, const Plane& reference, int referenceField,
                  int x, int y, int vx, int vy, int w, int h, int roundingType);
// destination = (destination + other + 1) >> 1 over a w x h block (w a multiple of 8).
void averageInto(uint8_t* destination, int destinationStride, const uint8_t* other, int otherStride, int w,
                 int h);
// Copies a w x h block.
void copyBlock(uint8_t* destination, int destinationStride, const uint8_t* source, int sourceStride, int w,
               int h);
// Repeats the edge pixels of every plane into its border.
void extendBorders(Picture& picture);

} // namespace marlin
