#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

// The caller's pixel-layout codes. `decode` and `convert` map four of them differently.
struct PixelLayouts {
    static constexpr int kYuyv422 = 2;
    static constexpr int kYuv420Planar = 5;

    // What `decode` writes for a layout code; codes outside the table write YUYV 4:2:2.
    static AVPixelFormat decodeFormat(int code);
    // What `convert` writes for a destination code; AV_PIX_FMT_NONE when it is refused.
    static AVPixelFormat convertFormat(int code);
    // The source kinds of `convert`: 0 planar 4:2:0, 1 NV12, 2 YUYV 4:2:2; else AV_PIX_FMT_NONE.
    static AVPixelFormat convertSourceFormat(int kind);

    // Bytes of a tightly packed picture as the interface counts them: w*h*3 for 24-bit, w*h*4 for
    // 32-bit, w*h*3/2 for planar 4:2:0 and w*h*2 otherwise.
    static int64_t pictureBytes(AVPixelFormat format, int width, int height);
};
