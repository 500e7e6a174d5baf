/*
 * Feeds one unit at a time to an FFmpeg context and reads back at most one picture. A constructor
 * that fails midway leaves some pointers null, which decode finds through valid(). One packet and
 * one frame are reused for all calls.
 */
#include "platform/chipkit/FfmpegPictureDecoder.h"

namespace platform::chipkit {

FfmpegPictureDecoder::FfmpegPictureDecoder(AVCodecID codec) {
    const AVCodec* decoder = avcodec_find_decoder(codec);
    if (decoder == nullptr) {
        return;
    }
    _context = avcodec_alloc_context3(decoder);
    if (_context == nullptr) {
        return;
    }
    // The chips hand out every picture as soon as its unit is decoded.
    _context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // Frame threading would hold pictures back by several units.
    _context->thread_count = 1;
    if (avcodec_open2(_context, decoder, nullptr) < 0) {
        avcodec_free_context(&_context);
        return;
    }
    _packet = av_packet_alloc();
    _picture = av_frame_alloc();
}

FfmpegPictureDecoder::~FfmpegPictureDecoder() {
    // These calls accept a pointer that is already null, so a partly built object is released as
    // well.
    av_frame_free(&_picture);
    av_packet_free(&_packet);
    avcodec_free_context(&_context);
}

const AVFrame* FfmpegPictureDecoder::decode(const uint8_t* data, uint32_t length, int64_t presentationTime) {
    if (!valid() || data == nullptr || length == 0 || length > INT32_MAX) {
        return nullptr;
    }
    av_frame_unref(_picture);
    // The packet only borrows the caller's bytes. It has no reference-counted buffer, so FFmpeg
    // copies what it keeps and the pointer can be cleared after sending.
    _packet->data = const_cast<uint8_t*>(data);
    _packet->size = static_cast<int>(length);
    _packet->pts = presentationTime;
    int sent = avcodec_send_packet(_context, _packet);
    if (sent == AVERROR(EAGAIN)) {
        // A picture of an earlier unit is still waiting: it is dropped for this one.
        avcodec_receive_frame(_context, _picture);
        av_frame_unref(_picture);
        sent = avcodec_send_packet(_context, _packet);
    }
    _packet->data = nullptr;
    _packet->size = 0;
    if (sent < 0 || avcodec_receive_frame(_context, _picture) < 0) {
        return nullptr;
    }
    return _picture;
}

} // namespace platform::chipkit
