#pragma once

#include <cstdint>

class MediaFrame;

// The sample rate of a played-back audio frame, by the chip code of its codec codes: 8000 Hz for the
// older chips and for frames without codec codes, 16000 Hz for "816x", and for "3531", "353a" and "353d"
// 32000 Hz on a recorder with 2 cameras, else 16000 Hz.
uint32_t playbackSampleRate(const MediaFrame& frame, int32_t cameraCount);
