#pragma once

#include <cstdint>

#include "codec/SharedPicture.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

// One FFmpeg H.264 decoding context behind a handle of the plain-function interface below.
class VemoH264Decoder {
public:
    // Picture layouts of decode: a whole frame (Y, V, U), the top field or the bottom field of a frame of
    // twice the picture's height.
    enum Layout : int32_t { FrameLayout = 0, TopFieldLayout = 1, BottomFieldLayout = 2 };

    VemoH264Decoder() = default;
    ~VemoH264Decoder();
    VemoH264Decoder(const VemoH264Decoder&) = delete;
    VemoH264Decoder& operator=(const VemoH264Decoder&) = delete;

    // Replaces the context with a newly opened one; false when no H.264 decoder opens.
    bool open(int32_t width, int32_t height);
    // Decodes one unit into the buffer by the layout; the bytes consumed, or 0 when no picture came out or
    // it does not fit.
    int32_t decode(const uint8_t* data, int32_t length, uint8_t* buffer, int32_t bufferSize,
                   int32_t lineWidth, int32_t layout);
    // Decodes one unit and hands out the decoded width x height picture itself (a smaller one copied into a
    // width x height picture of its own); the bytes consumed, or 0 when no picture that fits came out.
    int32_t decodeShared(const uint8_t* data, int32_t length, int32_t width, int32_t height,
                         SharedPicture& picture);
    // Leaves the loop filter out from the next unit on (kept across reopening).
    void setLoopFilterSkipped(bool skipped);
    // The options of every context before it is opened: decoded on the caller's thread alone, the loop
    // filter left out when asked. Benchmarks open their plain decoders with them too.
    static void setOptions(AVCodecContext& context, bool loopFilterSkipped) {
        context.thread_count = 1;
        context.skip_loop_filter = loopFilterSkipped ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
    }
    void flush();

private:
    void release();
    // Sends the unit and takes its picture into _picture; false when none came out.
    bool receive(const uint8_t* data, int32_t length);

    AVCodecContext* _context = nullptr;
    AVFrame* _picture = nullptr;
    AVPacket* _packet = nullptr;
    bool _loopFilterSkipped = false;
};

// The plain-function interface, exported by name. No exception leaves it; every failure is a 0 result.
extern "C" {
// A new handle with no context yet, or null.
VemoH264Decoder* vemo_h264_decoder_create();
// 1 when the handle's decoder is ready for width x height, 0 otherwise.
int vemo_h264_decoder_open(VemoH264Decoder* handle, int width, int height);
// Decodes one unit of at least 20 bytes; the bytes consumed when a picture was copied, else 0.
int vemo_h264_decoder_decode(VemoH264Decoder* handle, const uint8_t* data, int length, uint8_t* buffer,
                             int bufferSize, int lineWidth, int layout);
// Drops the pictures the decoder holds.
void vemo_h264_decoder_flush(VemoH264Decoder* handle);
void vemo_h264_decoder_destroy(VemoH264Decoder* handle);
// Releases the library's process-wide tables; FFmpeg 5 keeps none that need it, so nothing is left to do.
void vemo_h264_decoder_free();
}
