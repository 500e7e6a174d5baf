#pragma once

#include <cstdint>

// A capture request's sample type: 0 8-bit mono, 1 16-bit mono, 2 8-bit stereo, any other 16-bit stereo.
struct CaptureFormat {
    int32_t alFormat;
    int32_t channels;
    int32_t bitsPerSample;
    // Bytes of one sample frame.
    int32_t blockAlign() const { return channels * bitsPerSample / 8; }

    static CaptureFormat of(int32_t sampleType);
};
