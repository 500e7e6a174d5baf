/*
 * Fills the table of FFmpeg function pointers at run time and tells which features it can serve.
 * load opens the libraries first and then binds each listed name from the library its list belongs
 * to. The can methods only test slots for null, so they answer false until load has run.
 */
#include "FfmpegApi.h"

#include <cstdio>

void FfmpegApi::load(const char* directory) {
    if (!avcodec.open(directory, kAvcodecLibrary))
        std::printf("loadlibrary error = %d\r\n", avcodec.lastError());
    avutil.open(directory, kAvutilLibrary);
    avformat.open(directory, kAvformatLibrary);
    swscale.open(directory, kSwscaleLibrary);
    avfilter.open(directory, kAvfilterLibrary);

// Each list entry becomes one call, so av_log expands to avutil.bind(av_log, "av_log").
#define FRAMEWELL_BIND_AVCODEC(name) avcodec.bind(name, #name);
#define FRAMEWELL_BIND_AVUTIL(name) avutil.bind(name, #name);
#define FRAMEWELL_BIND_SWSCALE(name) swscale.bind(name, #name);
#define FRAMEWELL_BIND_AVFILTER(name) avfilter.bind(name, #name);
    FRAMEWELL_AVCODEC_FUNCTIONS(FRAMEWELL_BIND_AVCODEC)
    FRAMEWELL_AVUTIL_FUNCTIONS(FRAMEWELL_BIND_AVUTIL)
    FRAMEWELL_SWSCALE_FUNCTIONS(FRAMEWELL_BIND_SWSCALE)
    FRAMEWELL_AVFILTER_FUNCTIONS(FRAMEWELL_BIND_AVFILTER)
#undef FRAMEWELL_BIND_AVFILTER
#undef FRAMEWELL_BIND_SWSCALE
#undef FRAMEWELL_BIND_AVUTIL
#undef FRAMEWELL_BIND_AVCODEC
    std::fflush(stdout);
}

// Adds one more && term for each list entry, so a chain needs an operand, true or canScale(), in
// front of the list.
#define FRAMEWELL_PRESENT(name) &&name != nullptr

bool FfmpegApi::canScale() const {
    return true FRAMEWELL_SWSCALE_FUNCTIONS(FRAMEWELL_PRESENT) && av_image_get_buffer_size &&
           av_image_fill_arrays;
}

bool FfmpegApi::canDecode() const {
    return canScale() FRAMEWELL_AVCODEC_FUNCTIONS(FRAMEWELL_PRESENT) && av_frame_alloc && av_frame_free &&
           av_frame_unref && av_frame_move_ref && av_force_cpu_flags;
}

bool FfmpegApi::canFilter() const {
    return true FRAMEWELL_AVFILTER_FUNCTIONS(FRAMEWELL_PRESENT);
}

bool FfmpegApi::canUseHardware() const {
    return av_log && av_mallocz && av_buffer_ref && av_buffer_unref && av_hwdevice_ctx_create &&
           av_hwdevice_get_hwframe_constraints && av_hwframe_constraints_free && avcodec_get_hw_config;
}
