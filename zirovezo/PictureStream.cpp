/*
 * Turns decoded frames and back-end pictures into encoded images inside COM memory streams. Both
 * producers encode into memory of their own, take a stream from a PictureStreamArea and copy the
 * result in. The area reuses its block while no stream shares it and otherwise starts a new one,
 * so a picture already handed out is not overwritten.
 */
#include "zirovezo/PictureStream.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cerrno>
#include <cstdio>

#include "codec/ColorConverter.h"
#include "codec/MediaFrame.h"
#include "platform/gfx/ImageEncoders.h"
#include "zirovezo/screen/DrawingContext.h"

namespace {

bool writeAll(IStream* stream, const void* data, size_t size) {
    // A short write counts as a failure. The final seek puts the stream back at its start, so that
    // its reader begins with the first byte of the picture.
    uint32_t written = 0;
    return stream->Write(data, static_cast<uint32_t>(size), &written) == S_OK && written == size &&
           stream->Seek(0, STREAM_SEEK_SET, nullptr) == S_OK;
}

} // namespace

using platform::gfx::findImageEncoder;

PictureStreamArea::PictureStreamArea(const std::string& mimeType) {
    try {
        _block = std::make_shared<std::vector<uint8_t>>();
        _block->reserve(kInitialSize);
    } catch (const std::bad_alloc&) {
        // Running out of memory here is not final: newStream() tries again when there is no block.
        _block = nullptr;
    }
    findImageEncoder(mimeType, _format);
}

size_t PictureStreamArea::blockSize() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _block ? _block->capacity() : 0;
}

IStream* PictureStreamArea::newStream(size_t size) {
    std::lock_guard<std::mutex> guard(_mutex);
    try {
        // A count of 1 means that only the area holds the block. It cannot rise meanwhile, because
        // new sharers come from this method, under the lock.
        if (!_block || _block.use_count() > 1) {
            // A held stream keeps its picture; the next one gets a block of its own.
            const size_t reserved = std::max(size, _block ? _block->capacity() : 0);
            _block = std::make_shared<std::vector<uint8_t>>();
            _block->reserve(reserved);
        } else if (_block->capacity() < size) {
            _block->reserve(size);
        }
        return platform::com::newMemoryStream(_block);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

IStream* frameToJpegStream(const MediaFrame& frame, const uint8_t* yPlane, const uint8_t* uPlane, const uint8_t* vPlane,
                           PictureStreamArea& area, int32_t yStride, int32_t chromaStride) {
    int32_t width = frame.width();
    int32_t height = frame.height();
    if (width <= 0 || height <= 0 || !area.encoderFormat()) return nullptr;
    // The picture is converted into memory of its own, never into the block the encoder writes to.
    QImage picture(width, height, QImage::Format_BGR888);
    // The converter is given no row distance for its output, so the rows must lie back to back.
    // QImage pads rows to 4 bytes: a width of 352 passes with 1056, while 350 needs 1050, gets
    // 1052 and returns null.
    if (picture.isNull() || picture.bytesPerLine() != width * 3) return nullptr;
    if (!ColorConverter().yuv420ToBgr24(yPlane, uPlane, vPlane, picture.bits(), width, height, yStride, chromaStride)) {
        return nullptr;
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    // The converter writes rows bottom-up.
    if (!picture.mirrored(false, true).save(&buffer, area.encoderFormat())) return nullptr;
    // The stream is taken only after encoding succeeded. The uncompressed size serves as the
    // reservation.
    IStream* stream = area.newStream(size_t(width) * height * 3);
    if (stream && !writeAll(stream, encoded.constData(), encoded.size())) {
        stream->Release();
        return nullptr;
    }
    return stream;
}

IStream* makeImageStream(std::string& error, PictureStreamArea& area, DrawingContext* context, int32_t width,
                         int32_t height, bool alternate) {
    // Negative sides count as 0, so they cannot turn into a huge unsigned size.
    IStream* stream = area.newStream(size_t(std::max(width, 0)) * std::max(height, 0) * 4);
    if (!stream) {
        char text[64];
        std::snprintf(text, sizeof text, "GlobalAlloc() returns %d", ENOMEM);
        error = text;
        return nullptr;
    }
    std::string format;
    if (!findImageEncoder("image/png", format)) {
        error += " Error from encoderClassID";
        stream->Release();
        return nullptr;
    }
    std::vector<uint8_t> picture;
    // A missing context is handled like a back-end that failed: the caller gets the error text
    // along with the stream.
    bool made = context && (alternate ? context->makeAlternateImageStream(picture, "PNG")
                                      : context->makeImageStream(picture, "PNG"));
    if (!made || !writeAll(stream, picture.data(), picture.size())) {
        error = "Error from dc's makeImageStream";
    }
    return stream;
}
