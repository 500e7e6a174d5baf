#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "platform/com/Stream.h"

class DrawingContext;
class MediaFrame;

// The memory that screenshots and preview pictures are written into, with the image encoder they use. A
// stream a host still holds never changes: the next picture then goes into a new block. A block is
// reserved whole and only what is written into it becomes resident. Pictures may be made from several
// threads at once.
class PictureStreamArea {
public:
    static constexpr size_t kInitialSize = 0x1950000;

    // mimeType: the encoder's type ("image/jpeg"); found when the area is made.
    explicit PictureStreamArea(const std::string& mimeType);

    // Null when no encoder of the type exists.
    const char* encoderFormat() const { return _format.empty() ? nullptr : _format.c_str(); }
    // A new stream over a block of at least size bytes; null when the memory cannot be had.
    IStream* newStream(size_t size);
    size_t blockSize() const;

private:
    mutable std::mutex _mutex;
    platform::com::MemoryBlock _block; // guarded by _mutex
    std::string _format;
};

// A decoded frame's YV12 planes (rows yStride and chromaStride apart, back to back when 0) as a JPEG
// picture, upright, in a new stream over the area; null when the area cannot be grown, the planes cannot
// be converted or the picture not written.
IStream* frameToJpegStream(const MediaFrame& frame, const uint8_t* yPlane, const uint8_t* uPlane, const uint8_t* vPlane,
                           PictureStreamArea& area, int32_t yStride = 0, int32_t chromaStride = 0);

// The back-end's picture as a PNG stream over the area (alternate: the back-end's other operation). The
// error text tells what failed; the stream is returned whenever it was made, positioned at its start.
IStream* makeImageStream(std::string& error, PictureStreamArea& area, DrawingContext* context, int32_t width,
                         int32_t height, bool alternate);
