#pragma once

#include "FfmpegApi.h"

// The colour filter graph buffer -> eq -> buffersink, built for one set of picture parameters.
class VideoFilter {
public:
    struct Parameters {
        int width = 0, height = 0, pixelFormat = -1;
        int timeBaseNum = 0, timeBaseDen = 0;
        int aspectNum = 0, aspectDen = 0;
        bool operator==(const Parameters&) const = default;
    };

    explicit VideoFilter(const FfmpegApi& api);
    VideoFilter(const VideoFilter&) = delete;
    VideoFilter& operator=(const VideoFilter&) = delete;
    ~VideoFilter();

    // 0 when the graph was built for exactly these parameters, -1 otherwise.
    int matches(const Parameters& parameters) const;
    // Builds the graph; without options the picture passes unchanged. 0 or -1.
    int init(const Parameters& parameters, const char* eqOptions);
    // Pushes `picture` through and leaves the last filtered picture in `result` (untouched when
    // none came out). -1 when there is no graph.
    int process(AVFrame* result, const AVFrame* picture);

private:
    void release();

    const FfmpegApi& _api;
    AVFilterGraph* _graph = nullptr;
    AVFilterContext* _sink = nullptr;
    AVFilterContext* _source = nullptr;
    AVFrame* _scratch = nullptr;
    Parameters _parameters;
};
