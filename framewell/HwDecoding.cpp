/*
 * Sets up VAAPI decoding on a codec context, takes it down again, and checks picture widths
 * against level limits. init hangs a record on context->opaque, opens the device and installs
 * getFormat, which FFmpeg calls later to choose the pixel format. getFormat, maxWidth and teardown
 * find the device or the function table through that record, so nothing else may use opaque in the
 * meantime.
 */
#include "HwDecoding.h"

#include <cerrno>

namespace {

constexpr int kHwaccelId = 3;
constexpr int kLogError = AV_LOG_ERROR;
constexpr int kLogInfo = AV_LOG_INFO;
// Pictures the caller may hold on top of what the codec keeps for reference.
constexpr int kCallerSurfaces = 4;

// Hung on the codec context's opaque pointer for the life of the hardware set-up.
struct HwRecord {
    int hwaccelId;
    const FfmpegApi* api;
    AVBufferRef* device;
};

// With the id that init stores, 3, this answers the error level; only id 1 turns the messages
// verbose.
int logLevel(const HwRecord* record) {
    return record != nullptr && record->hwaccelId == 1 ? AV_LOG_VERBOSE : kLogError;
}

HwRecord* recordOf(AVCodecContext* context) {
    return static_cast<HwRecord*>(context->opaque);
}

// Logs and answers the profile check: only H.264 up to High and HEVC Main / Main 10.
bool profileSupported(const FfmpegApi& api, AVCodecContext* context) {
    // Clearing the constrained flag compares a profile by its base value: Constrained Baseline is
    // 66 + 512 = 578, becomes 66 and passes against High, which is 100.
    if (context->codec_id == AV_CODEC_ID_H264 &&
        (context->profile & ~FF_PROFILE_H264_CONSTRAINED) > FF_PROFILE_H264_HIGH) {
        api.av_log(context, kLogInfo, "Unsupported H.264 profile for DXVA2 HWAccel: %d\n", context->profile);
        return false;
    }
    if (context->codec_id == AV_CODEC_ID_HEVC && context->profile != FF_PROFILE_HEVC_MAIN &&
        context->profile != FF_PROFILE_HEVC_MAIN_10) {
        api.av_log(context, kLogInfo, "Unsupported HEVC profile for DXVA2 HWAccel: %d\n", context->profile);
        return false;
    }
    return true;
}

bool codecHasDeviceConfig(const FfmpegApi& api, const AVCodec* codec) {
    for (int i = 0;; ++i) {
        // FFmpeg ends the configurations with a null, which is the loop's only way out without a
        // match.
        const AVCodecHWConfig* config = api.avcodec_get_hw_config(codec, i);
        if (config == nullptr)
            return false;
        if (config->device_type == AV_HWDEVICE_TYPE_VAAPI &&
            (config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX))
            return true;
    }
}

// Answers AV_PIX_FMT_NONE rather than one of the software formats, so decoding fails instead of
// moving to system memory. The profile is checked again because by now it can come from the
// stream's own headers.
AVPixelFormat getFormat(AVCodecContext* context, const AVPixelFormat* formats) {
    const HwRecord* record = recordOf(context);
    for (const AVPixelFormat* format = formats; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == AV_PIX_FMT_VAAPI)
            return profileSupported(*record->api, context) ? AV_PIX_FMT_VAAPI : AV_PIX_FMT_NONE;
    record->api->av_log(context, logLevel(record), "No decoder device for codec found\n");
    return AV_PIX_FMT_NONE;
}

} // namespace

int HwDecoding::init(const FfmpegApi& api, AVCodecContext* context, const char* device) {
    if (device == nullptr) {
        api.av_log(context, kLogError, "dxva2_init:: d3ddev is NULL !\n");
        return AVERROR(ENODEV);
    }
    auto* record = static_cast<HwRecord*>(api.av_mallocz(sizeof(HwRecord)));
    if (record == nullptr) {
        api.av_log(context, kLogError, "dxva2_init:: failed to allocate memory for HWACCEL !\n");
        return AVERROR(ENOMEM);
    }
    record->hwaccelId = kHwaccelId;
    record->api = &api;
    // From here on teardown finds the record, so each failure below ends with it. av_mallocz has
    // left device null, which makes that work even when the device did not open.
    context->opaque = record;

    if (api.av_hwdevice_ctx_create(&record->device, AV_HWDEVICE_TYPE_VAAPI, device, nullptr, 0) < 0) {
        api.av_log(context, logLevel(record), "Failed to open device handle\n");
        teardown(api, context);
        return AVERROR(EINVAL);
    }
    if (!profileSupported(api, context)) {
        teardown(api, context);
        return AVERROR(EINVAL);
    }
    if (!codecHasDeviceConfig(api, context->codec)) {
        api.av_log(context, logLevel(record), "No decoder device for codec found\n");
        api.av_log(context, kLogInfo, "Error creating the DXVA2 decoder\n");
        teardown(api, context);
        return AVERROR(EINVAL);
    }
    // This second reference belongs to the codec context and goes with it; the record keeps the
    // first one until teardown.
    context->hw_device_ctx = api.av_buffer_ref(record->device);
    if (context->hw_device_ctx == nullptr) {
        teardown(api, context);
        return AVERROR(ENOMEM);
    }
    context->extra_hw_frames = kCallerSurfaces;
    context->get_format = getFormat;
    return 0;
}

void HwDecoding::teardown(const FfmpegApi& api, AVCodecContext* context) {
    HwRecord* record = recordOf(context);
    if (record == nullptr)
        return;
    api.av_buffer_unref(&record->device);
    api.av_free(record);
    // Makes a second teardown return at once.
    context->opaque = nullptr;
}

int HwDecoding::maxWidth(const FfmpegApi& api, AVCodecContext* context) {
    const HwRecord* record = recordOf(context);
    if (record == nullptr || record->device == nullptr)
        return 0;
    AVHWFramesConstraints* constraints = api.av_hwdevice_get_hwframe_constraints(record->device, nullptr);
    int width = constraints != nullptr ? constraints->max_width : 0;
    api.av_hwframe_constraints_free(&constraints);
    return width;
}

int HwDecoding::sizeLevel(int width) {
    if (width <= 720)
        return 1;
    if (width <= 1280)
        return 2;
    if (width <= 1920)
        return 3;
    return 4;
}

bool HwDecoding::accepted(int codecType, int width, int levelH264, int levelHevc) {
    // Only the low byte selects the codec. With levelH264 2, a width of 1280 is level 2 and
    // passes, while 1920 is level 3 and is refused.
    switch (codecType & 0xFF) {
    case 'Y':
        return sizeLevel(width) <= levelH264;
    case '_':
        return sizeLevel(width) <= levelHevc;
    default:
        return true;
    }
}
