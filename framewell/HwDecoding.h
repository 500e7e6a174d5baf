#pragma once

#include "FfmpegApi.h"

// Hardware decoding through FFmpeg's hardware-device API (VAAPI): the device the caller names is
// opened for the codec context, FFmpeg decodes into its surfaces, and the pictures stay on the
// device.
struct HwDecoding {
    // Opens `device` (a VAAPI device name such as a DRM render node) for `context` before the codec
    // opens. Answers 0 or a negative FFmpeg error, with the reason logged through av_log.
    static int init(const FfmpegApi& api, AVCodecContext* context, const char* device);
    // Releases what init made; safe on a context without hardware set-up.
    static void teardown(const FfmpegApi& api, AVCodecContext* context);
    // The widest picture the context's device decodes into; 0 when unknown.
    static int maxWidth(const FfmpegApi& api, AVCodecContext* context);

    // Size level of a picture width: up to 720 is 1, up to 1280 is 2, up to 1920 is 3, wider 4.
    static int sizeLevel(int width);
    // Whether a hardware decoder of `codecType` at `width` is within the recorded levels; only
    // 'Y' (H.264) and '_' (HEVC) are level-checked.
    static bool accepted(int codecType, int width, int levelH264, int levelHevc);
};
