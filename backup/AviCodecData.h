#pragma once

#include <cstdint>
#include <vector>

class MediaFrame;

// The codec data of an AVI's video format for the stream a frame begins: the parameter sets it carries
// (H.264 sequence and picture sets; H.265 video, sequence and picture sets), each after a four-byte start
// code, in the frame's order. Empty for other codecs and for a frame without them.
std::vector<uint8_t> aviCodecData(const MediaFrame& frame);
