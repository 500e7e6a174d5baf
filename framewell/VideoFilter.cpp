/*
 * Runs pictures through an FFmpeg filter graph with an optional eq filter between source and sink.
 * init drops the earlier graph, builds a new one and remembers its parameters; matches compares a
 * picture's parameters with them, and process pushes one picture and drains the sink. The graph
 * and the scratch frame are owned here and are freed together by release, which init also calls
 * when a step fails.
 */
#include "VideoFilter.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kMaxArgumentLength = 127;

} // namespace

VideoFilter::VideoFilter(const FfmpegApi& api) : _api(api) {}

VideoFilter::~VideoFilter() {
    release();
}

void VideoFilter::release() {
    _api.avfilter_graph_free(&_graph);
    _api.av_frame_free(&_scratch);
    // The filter contexts belonged to the graph and went with it, so these pointers are only
    // cleared.
    _sink = _source = nullptr;
    _parameters = Parameters{};
}

int VideoFilter::matches(const Parameters& parameters) const {
    return _graph != nullptr && parameters == _parameters ? 0 : -1;
}

int VideoFilter::init(const Parameters& parameters, const char* eqOptions) {
    release();
    char arguments[kMaxArgumentLength + 1];
    std::snprintf(arguments, sizeof arguments,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", parameters.width,
                  parameters.height, parameters.pixelFormat, parameters.timeBaseNum, parameters.timeBaseDen,
                  parameters.aspectNum, parameters.aspectDen);
    _scratch = _api.av_frame_alloc();
    _graph = _api.avfilter_graph_alloc();
    if (_scratch == nullptr || _graph == nullptr) {
        release();
        return -1;
    }
    if (_api.avfilter_graph_create_filter(&_source, _api.avfilter_get_by_name("buffer"), "buffer1", arguments,
                                          nullptr, _graph) < 0 ||
        _api.avfilter_graph_create_filter(&_sink, _api.avfilter_get_by_name("buffersink"), "buffersink1",
                                          nullptr, nullptr, _graph) < 0) {
        release();
        return -1;
    }
    AVFilterContext* last = _source;
    // Only a null pointer leaves eq out; an empty text still inserts the filter, with its default
    // options.
    if (eqOptions != nullptr) {
        std::string options = std::string(eqOptions).substr(0, kMaxArgumentLength);
        AVFilterContext* eq = nullptr;
        if (_api.avfilter_graph_create_filter(&eq, _api.avfilter_get_by_name("eq"), "eq1", options.c_str(),
                                              nullptr, _graph) < 0 ||
            _api.avfilter_link(_source, 0, eq, 0) < 0) {
            release();
            return -1;
        }
        last = eq;
    }
    if (_api.avfilter_link(last, 0, _sink, 0) < 0 || _api.avfilter_graph_config(_graph, nullptr) < 0) {
        release();
        return -1;
    }
    _parameters = parameters;
    return 0;
}

int VideoFilter::process(AVFrame* result, const AVFrame* picture) {
    if (_graph == nullptr)
        return -1;
    // With KEEP_REF the source takes a reference of its own, so the caller's picture stays intact
    // despite the const_cast.
    if (_api.av_buffersrc_add_frame_flags(_source, const_cast<AVFrame*>(picture),
                                          AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return 0;
    // A negative answer ends the loop, including the ordinary one that the graph needs more input.
    // result is unreferenced before each move because av_frame_move_ref overwrites its target
    // without freeing it.
    while (_api.av_buffersink_get_frame(_sink, _scratch) >= 0) {
        _api.av_frame_unref(result);
        _api.av_frame_move_ref(result, _scratch);
    }
    return 0;
}
