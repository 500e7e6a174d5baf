#pragma once

#include <cstdint>

namespace platform::chipkit {

// The chip kit's video deinterlacer: weaves the two fields of an interlaced frame, each a planar 4:2:0
// picture of the field height, into a picture of twice that height. The first field fills the even rows
// (0, 2, ...), the second field the odd rows, in luma and in both chroma planes.

// Results.
constexpr int32_t DeinterlaceOk = 0;
constexpr int32_t DeinterlaceNoSpace = -1;
constexpr int32_t DeinterlaceBadSize = -2;
constexpr int32_t DeinterlaceNullPointer = -3;
constexpr int32_t DeinterlaceBadFieldFlag = -4;

// Field flags.
constexpr uint32_t FirstField = 1;
constexpr uint32_t SecondField = 2;

struct DeinterlacerState;

// A state for fields of width x fieldHeight (both even) read with the input strides and written with
// the output strides; each stride at least the plane's width.
int32_t deinterlacerCreate(DeinterlacerState** state, int32_t width, int32_t fieldHeight,
                           int32_t inputLumaStride, int32_t inputChromaStride, int32_t outputLumaStride,
                           int32_t outputChromaStride);
// Writes one field into its rows of the output planes.
int32_t deinterlacerProcess(DeinterlacerState* state, uint8_t* outY, uint8_t* outU, uint8_t* outV,
                            const uint8_t* inY, const uint8_t* inU, const uint8_t* inV, uint32_t fieldFlag);
int32_t deinterlacerDestroy(DeinterlacerState* state);

} // namespace platform::chipkit
