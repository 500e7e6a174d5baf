/*
 * Declares the table of FFmpeg functions that the decoding and filter code calls through, together
 * with the lists that generate it. A list applies the macro X to each of its names, so the same
 * text declares the slots here and drives the binding in load. One new entry is therefore enough
 * to declare and bind a function. load has to run before a slot is called, and the can methods
 * tell whether a group of slots is filled.
 */
#pragma once

// The FFmpeg entry points the plug-in calls, bound by name at run time; nothing of FFmpeg is
// linked. The headers only give the types.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/cpu.h>
#include <libavutil/hwcontext.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "SharedLibrary.h"

// canDecode requires this whole list, so one name that the library lacks makes decoding
// unavailable. The av_packet functions are exported by libavcodec despite their prefix.
#define FRAMEWELL_AVCODEC_FUNCTIONS(X)                                                                       \
    X(avcodec_open2)                                                                                         \
    X(avcodec_alloc_context3)                                                                                \
    X(avcodec_free_context)                                                                                  \
    X(avcodec_find_decoder)                                                                                  \
    X(avcodec_send_packet)                                                                                   \
    X(avcodec_receive_frame)                                                                                 \
    X(avcodec_get_hw_config)                                                                                 \
    X(av_packet_alloc)                                                                                       \
    X(av_packet_free)

// This list is not tested as a whole. canScale, canDecode and canUseHardware name the functions
// they need, so a new entry is bound but goes unchecked until one of them names it.
#define FRAMEWELL_AVUTIL_FUNCTIONS(X)                                                                        \
    X(av_log)                                                                                                \
    X(av_mallocz)                                                                                            \
    X(av_free)                                                                                               \
    X(av_frame_alloc)                                                                                        \
    X(av_frame_free)                                                                                         \
    X(av_frame_unref)                                                                                        \
    X(av_frame_move_ref)                                                                                     \
    X(av_image_get_buffer_size)                                                                              \
    X(av_image_fill_arrays)                                                                                  \
    X(av_force_cpu_flags)                                                                                    \
    X(av_buffer_ref)                                                                                         \
    X(av_buffer_unref)                                                                                       \
    X(av_hwdevice_ctx_create)                                                                                \
    X(av_hwdevice_get_hwframe_constraints)                                                                   \
    X(av_hwframe_constraints_free)

// canScale requires all three, and canDecode includes canScale, so decoding is unavailable without
// libswscale too.
#define FRAMEWELL_SWSCALE_FUNCTIONS(X)                                                                       \
    X(sws_getContext)                                                                                        \
    X(sws_freeContext)                                                                                       \
    X(sws_scale)

// canFilter tests this list by itself and canDecode does not look at it, so decoding does not
// depend on libavfilter. The buffer source and sink functions are exported by that library as
// well.
#define FRAMEWELL_AVFILTER_FUNCTIONS(X)                                                                      \
    X(avfilter_graph_alloc)                                                                                  \
    X(avfilter_graph_create_filter)                                                                          \
    X(avfilter_get_by_name)                                                                                  \
    X(avfilter_link)                                                                                         \
    X(avfilter_graph_config)                                                                                 \
    X(avfilter_graph_free)                                                                                   \
    X(av_buffersrc_add_frame_flags)                                                                          \
    X(av_buffersink_get_frame)

// Debian 12 sonames of FFmpeg 5.1.
inline constexpr const char* kAvcodecLibrary = "libavcodec.so.59";
// The number after .so is the ABI major version. It has to agree with the included headers,
// because fields such as max_width of AVHWFramesConstraints are read directly at the offsets those
// headers give.
inline constexpr const char* kAvutilLibrary = "libavutil.so.57";
// load opens this library, but no list binds a function from it.
inline constexpr const char* kAvformatLibrary = "libavformat.so.59";
// YuyvToI420 opens the same name through a handle of its own.
inline constexpr const char* kSwscaleLibrary = "libswscale.so.6";
inline constexpr const char* kAvfilterLibrary = "libavfilter.so.8";

// One table per process; a slot is null when its library or its name is missing.
struct FfmpegApi {
    // The slots point into these libraries and must not be called once this object is gone, since
    // its end closes the handles. SharedLibrary cannot be copied, so the table cannot be either;
    // VideoFilter and the hardware record refer to it and need it to outlive them.
    SharedLibrary avcodec, avutil, avformat, swscale, avfilter;

// Takes the exact pointer type from the header, so calls are checked against the real prototype.
// The :: is needed because the member has the function's own name, and decltype does not evaluate
// its operand, so nothing has to be linked.
#define FRAMEWELL_SLOT(name) decltype(&::name) name = nullptr;
    FRAMEWELL_AVCODEC_FUNCTIONS(FRAMEWELL_SLOT)
    FRAMEWELL_AVUTIL_FUNCTIONS(FRAMEWELL_SLOT)
    FRAMEWELL_SWSCALE_FUNCTIONS(FRAMEWELL_SLOT)
    FRAMEWELL_AVFILTER_FUNCTIONS(FRAMEWELL_SLOT)
#undef FRAMEWELL_SLOT

    // Loads the five libraries from `directory` (the system's library path when it is empty) and
    // binds their functions. A failure of avcodec is printed as "loadlibrary error = %d\r\n".
    void load(const char* directory);

    // Everything that opening a codec and scaling its pictures calls.
    bool canDecode() const;
    // The scaler and the picture layout functions.
    bool canScale() const;
    // The filter graph functions of the colour filter.
    bool canFilter() const;
    // The hardware-device functions.
    bool canUseHardware() const;
};
