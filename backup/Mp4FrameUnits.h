#pragma once

#include <cstdint>
#include <vector>

#include "codec/NalUnits.h"

class MediaFrame;

// The NAL units of a recorded video frame by its chip's payload layout:
// - frames without codec codes, and "HiSi" chips other than "3531", "353a", "3521" and "352d": a slice
//   table (native u32 count, at most 256, and as many u32 sizes, each a 4-byte start code and its unit)
//   before the units; for "3510", a slice that begins a picture again (its slice data's first bit set:
//   macroblock 0) after a slice ends them;
// - "I320": a 20-byte unit header, then the data it announces, split at its start codes;
// - any other chip: the payload split at its start codes.
// False, with a debug line, when a table or header does not fit the payload.
bool mp4FrameUnits(const MediaFrame& frame, std::vector<NalUnit>& units);
