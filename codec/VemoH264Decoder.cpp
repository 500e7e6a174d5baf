/*
 * Decodes H.264 units with libavcodec and delivers each picture either by copying it into the
 * caller's buffer or by sharing the decoder's own planes. Both paths go through receive, which
 * feeds one unit and leaves the resulting picture in a reused frame. The copying path first turns
 * the layout into a placement for each plane and checks all of them against the buffer. The C
 * functions at the end wrap the class for callers that hold a plain handle. A decoder must be
 * opened before it yields pictures, and opening it again starts afresh.
 */
#include "codec/VemoH264Decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Units of fewer bytes are refused before they reach the decoder.
constexpr int32_t MinimumUnit = 20;

// Where one plane's rows go in the caller's buffer.
struct PlanePlacement {
    int64_t offset;   // of row 0
    int64_t step;     // between rows
    int32_t rowBytes; // copied per row
    int32_t rows;
};

// Both formats store their planes alike and differ in colour range, which is not passed on to the
// caller.
bool isPlanar420(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

// Luma, V, U placements of a layout; false for an unknown layout.
bool placements(int32_t layout, int64_t lineWidth, int64_t height, int32_t pictureWidth,
                PlanePlacement out[3]) {
    const int64_t c = lineWidth / 2;
    const int32_t chromaRows = static_cast<int32_t>(height / 2);
    // The picture's own chroma width bounds each chroma row, so no row reads past its source.
    const int32_t chromaBytes = static_cast<int32_t>(std::min<int64_t>(c, (pictureWidth + 1) / 2));
    const int32_t lumaRows = static_cast<int32_t>(height);
    switch (layout) {
    case VemoH264Decoder::FrameLayout:
        // For 704 x 576, V starts at 405504 and U at 506880, and the buffer needs 608256 bytes.
        out[0] = {0, lineWidth, pictureWidth, lumaRows};
        out[1] = {lineWidth * height, c, chromaBytes, chromaRows};
        out[2] = {lineWidth * height + lineWidth * height / 4, c, chromaBytes, chromaRows};
        return true;
    case VemoH264Decoder::TopFieldLayout:
        // Here height is that of one field, and its rows go to every other line of a frame twice
        // as high. For a 704 x 288 field the planes start at 0, 405504 and 506880, the same places
        // as in a 704 x 576 frame.
        out[0] = {0, 2 * lineWidth, pictureWidth, lumaRows};
        out[1] = {2 * lineWidth * height, lineWidth, chromaBytes, chromaRows};
        out[2] = {2 * lineWidth * height + lineWidth * height / 2, lineWidth, chromaBytes, chromaRows};
        return true;
    case VemoH264Decoder::BottomFieldLayout:
        // One line further down in each plane, so the rows fall between those of the top field:
        // for 704 x 288 at 704, 405856 and 507232. Decoding both fields into one buffer weaves the
        // full picture.
        out[0] = {lineWidth, 2 * lineWidth, pictureWidth, lumaRows};
        out[1] = {2 * lineWidth * height + c, lineWidth, chromaBytes, chromaRows};
        out[2] = {2 * lineWidth * height + lineWidth * height / 2 + c, lineWidth, chromaBytes, chromaRows};
        return true;
    default:
        return false;
    }
}

bool fits(const PlanePlacement& plane, int64_t bufferSize) {
    if (plane.rows <= 0) {
        return true;
    }
    // The last row counts with its copied bytes, not a full step. The U plane of a 704 x 288
    // bottom field ends at 507232 + 143 * 704 + 352 = 608256, exactly the size of the woven frame.
    return plane.offset + (plane.rows - 1) * plane.step + plane.rowBytes <= bufferSize;
}

// Copies into the caller's buffer without reading its lines into the cache first: the picture is written
// once and read later by the drawing code, long after this decoder's own pictures have moved through.
void streamCopy(uint8_t* target, const uint8_t* source, size_t count) {
#if defined(__SSE2__)
    constexpr size_t Block = 64;
    // The streaming store needs a target aligned to 16 bytes, so the bytes up to that boundary are
    // copied normally: an address that leaves remainder 5 gives a head of 11. The source may lie
    // anywhere, hence the unaligned loads.
    const size_t head = std::min(count, (16 - reinterpret_cast<uintptr_t>(target) % 16) % 16);
    std::memcpy(target, source, head);
    target += head;
    source += head;
    count -= head;
    for (; count >= Block; count -= Block, target += Block, source += Block) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(target), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + 48), d);
    }
#endif
    // The remainder of fewer than 64 bytes, or the whole block when built without SSE2.
    std::memcpy(target, source, count);
}

// Orders the streamed stores before anything the caller does with the picture.
void finishCopies() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// Writes just rowBytes of each row, so padding up to the line width, and the other field's lines
// in a field layout, keep their contents. The caller must have checked the placement with fits.
void copyRows(const PlanePlacement& plane, uint8_t* buffer, const uint8_t* source, int32_t sourceStride) {
    if (plane.rows <= 0) {
        return;
    }
    uint8_t* target = buffer + plane.offset;
    if (plane.step == plane.rowBytes && sourceStride == plane.rowBytes) {
        // Rows back to back on both sides: one copy of the whole plane.
        streamCopy(target, source, static_cast<size_t>(plane.rows) * static_cast<size_t>(plane.rowBytes));
        return;
    }
    for (int32_t row = 0; row < plane.rows; ++row) {
        streamCopy(target + row * plane.step, source + static_cast<int64_t>(row) * sourceStride,
                   static_cast<size_t>(plane.rowBytes));
    }
}
} // namespace

VemoH264Decoder::~VemoH264Decoder() {
    release();
}

// The libav free functions accept null and set the pointer to null, so this can run repeatedly and
// on a decoder that is half open. A null context then marks the decoder as closed.
void VemoH264Decoder::release() {
    av_packet_free(&_packet);
    av_frame_free(&_picture);
    avcodec_free_context(&_context);
}

bool VemoH264Decoder::open(int32_t width, int32_t height) {
    release();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec == nullptr) {
        return false;
    }
    _context = avcodec_alloc_context3(codec);
    _picture = av_frame_alloc();
    _packet = av_packet_alloc();
    if (_context == nullptr || _picture == nullptr || _packet == nullptr) {
        release();
        return false;
    }
    _context->width = width;
    _context->height = height;
    // Each open makes a new context, so the remembered loop filter choice has to be applied again.
    setOptions(*_context, _loopFilterSkipped);
    if (avcodec_open2(_context, codec, nullptr) < 0) {
        release();
        return false;
    }
    return true;
}

// Feeds one unit and returns true when a picture is ready in _picture. False also covers a unit
// that was accepted but completed no picture, so it does not by itself mean an error.
bool VemoH264Decoder::receive(const uint8_t* data, int32_t length) {
    if (_context == nullptr || data == nullptr || length < MinimumUnit) {
        return false;
    }
    // The cast is sound because libavcodec does not write to the packet. The packet has no
    // reference-counted buffer, so the decoder copies what it keeps and the caller may reuse its
    // memory after the call.
    _packet->data = const_cast<uint8_t*>(data);
    _packet->size = length;
    int sent = avcodec_send_packet(_context, _packet);
    if (sent == AVERROR(EAGAIN)) {
        // A picture of an earlier unit was never taken: it makes room for this one.
        avcodec_receive_frame(_context, _picture);
        sent = avcodec_send_packet(_context, _packet);
    }
    // Leaves no pointer to the caller's memory in the reused packet.
    _packet->data = nullptr;
    _packet->size = 0;
    // Drops the previous picture, or the one taken to make room, even when sending failed.
    av_frame_unref(_picture);
    return sent >= 0 && avcodec_receive_frame(_context, _picture) >= 0;
}

// Returns length when a picture was written, else 0. A 0 after receive has succeeded, for a wrong
// layout or a small buffer, still leaves the unit decoded, so later units can refer to it.
int32_t VemoH264Decoder::decode(const uint8_t* data, int32_t length, uint8_t* buffer, int32_t bufferSize,
                                int32_t lineWidth, int32_t layout) {
    if (buffer == nullptr || lineWidth <= 0 || !receive(data, length)) {
        return 0;
    }
    PlanePlacement planes[3];
    // All planes are checked before the first copy, so a refused picture leaves the buffer
    // untouched.
    if (!isPlanar420(_picture->format) || _picture->width > lineWidth ||
        !placements(layout, lineWidth, _picture->height, _picture->width, planes) ||
        !fits(planes[0], bufferSize) || !fits(planes[1], bufferSize) || !fits(planes[2], bufferSize)) {
        return 0;
    }
    // The second chroma plane of the picture (V) comes first.
    copyRows(planes[0], buffer, _picture->data[0], _picture->linesize[0]);
    copyRows(planes[1], buffer, _picture->data[2], _picture->linesize[2]);
    copyRows(planes[2], buffer, _picture->data[1], _picture->linesize[1]);
    finishCopies();
    return length;
}

// Gives planes in the order Y, U, V, unlike decode, which stores V before U. A picture larger than
// width x height is refused, and one of exactly that size is shared without copying pixels. When 0
// is returned, picture is unchanged.
int32_t VemoH264Decoder::decodeShared(const uint8_t* data, int32_t length, int32_t width, int32_t height,
                                      SharedPicture& picture) {
    if (!receive(data, length)) {
        return 0;
    }
    if (!isPlanar420(_picture->format) || _picture->width > width || _picture->height > height) {
        return 0;
    }
    if (_picture->width != width || _picture->height != height) {
        // A picture smaller than the frame says: copied into a picture of the frame's size of its own.
        auto copy = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width) * height * 3 / 2, 0);
        uint8_t* planes[3];
        // Planes lie back to back: for 704 x 576, U starts at 405504 and V at 506880. What the
        // smaller picture does not cover stays zero.
        int32_t strides[3] = {width, width / 2, width / 2};
        planes[0] = copy->data();
        planes[1] = planes[0] + static_cast<size_t>(width) * height;
        planes[2] = planes[1] + static_cast<size_t>(width / 2) * (height / 2);
        for (int plane = 0; plane < 3; ++plane) {
            const int32_t rows = plane == 0 ? _picture->height : _picture->height / 2;
            const int32_t bytes = plane == 0 ? _picture->width : (_picture->width + 1) / 2;
            for (int32_t row = 0; row < rows; ++row) {
                // The smaller of the two widths is copied because they round differently: for an
                // odd width of 703 a chroma row has 352 bytes but the stride is 351.
                std::memcpy(planes[plane] + static_cast<size_t>(row) * strides[plane],
                            _picture->data[plane] + static_cast<ptrdiff_t>(row) * _picture->linesize[plane],
                            static_cast<size_t>(std::min(bytes, strides[plane])));
            }
            picture.planes[plane] = planes[plane];
            picture.strides[plane] = strides[plane];
        }
        // The planes point into the vector's heap memory, which stays in place when the shared
        // pointer is moved.
        picture.owner = std::move(copy);
        return length;
    }
    // Makes a second frame that refers to the same pixel buffers, so they survive the unref in the
    // next receive.
    AVFrame* reference = av_frame_clone(_picture);
    if (reference == nullptr) {
        return 0;
    }
    for (int plane = 0; plane < 3; ++plane) {
        picture.planes[plane] = reference->data[plane];
        // These are the decoder's strides, which can exceed the picture width, so rows must be
        // stepped by them.
        picture.strides[plane] = reference->linesize[plane];
    }
    // The decoder never writes into a picture while a reference to it is held.
    picture.owner = std::shared_ptr<const void>(reference, [](AVFrame* frame) { av_frame_free(&frame); });
    return length;
}

// May be called before or after open: the choice is stored for the next open and applied at once
// to an open decoder.
void VemoH264Decoder::setLoopFilterSkipped(bool skipped) {
    _loopFilterSkipped = skipped;
    if (_context != nullptr) {
        // The decoder reads it for every slice.
        _context->skip_loop_filter = skipped ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
    }
}

// Discards buffered pictures and reference frames, as needed when the stream continues from
// another place; the decoder stays open.
void VemoH264Decoder::flush() {
    if (_context != nullptr) {
        avcodec_flush_buffers(_context);
    }
}

extern "C" {

// Answers null when memory runs out. The functions below accept such a handle: open and decode
// return 0, flush and destroy do nothing.
VemoH264Decoder* vemo_h264_decoder_create() {
    return new (std::nothrow) VemoH264Decoder();
}

// Exceptions must not leave a C interface, so any that occurs becomes the failure result 0.
int vemo_h264_decoder_open(VemoH264Decoder* handle, int width, int height) {
    try {
        return handle != nullptr && handle->open(width, height) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// The catch matters here too, since decoding may allocate; the result is otherwise that of decode.
int vemo_h264_decoder_decode(VemoH264Decoder* handle, const uint8_t* data, int length, uint8_t* buffer,
                             int bufferSize, int lineWidth, int layout) {
    try {
        return handle != nullptr ? handle->decode(data, length, buffer, bufferSize, lineWidth, layout) : 0;
    } catch (...) {
        return 0;
    }
}

void vemo_h264_decoder_flush(VemoH264Decoder* handle) {
    if (handle != nullptr) {
        handle->flush();
    }
}

// Closes the decoder through its destructor; the handle must not be used afterwards.
void vemo_h264_decoder_destroy(VemoH264Decoder* handle) {
    delete handle;
}

void vemo_h264_decoder_free() {}
}
