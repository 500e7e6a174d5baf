#pragma once

#include <cstdint>

#include "codec/SharedPicture.h"

class MediaFrame;

// Decodes the video frames of one camera into planar pictures. A decoder is used by one thread at a time.
class IVideoDecoder {
public:
    virtual ~IVideoDecoder() = default;
    // Creates the library decoder.
    virtual void init() = 0;
    // Destroys the library decoder and forgets the size it was opened for.
    virtual void close() = 0;
    // True when the last picture is a hardware frame, which is then given back.
    virtual bool hardwareFrame(void*& frame) {
        (void)frame;
        return false;
    }
    // Decodes one frame; planes receives the Y, U and V plane pointers of the picture. Some decoders write
    // the picture into destination (destinationSize bytes), the others hand out their own planes. Planes are
    // width x height luma bytes and two (width / 2) x (height / 2) chroma planes, rows back to back.
    virtual bool decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3],
                             uint8_t* destination, uint32_t destinationSize) = 0;
    // Whether decodeSharedPicture serves: the decoder hands out its own pictures, so none is copied.
    virtual bool sharesPictures() const { return false; }
    // Decodes one frame as decodeVideo does, and hands out the decoder's own picture.
    virtual bool decodeSharedPicture(const MediaFrame& frame, SharedPicture& picture) {
        (void)frame;
        (void)picture;
        return false;
    }
    // Whether the decoder may leave out its loop filter (for pictures shown small, where it shows no
    // difference); decoders that have none to leave out ignore it.
    virtual void setLoopFilterSkipped(bool skipped) { (void)skipped; }
    // Decodes the frame and checks its watermark.
    virtual bool verifyWatermark(const MediaFrame& frame, uint8_t* destination, uint32_t destinationSize) {
        (void)frame;
        (void)destination;
        (void)destinationSize;
        return false;
    }

    // Set to 1 by the caller when hardware decoding gave no picture, so that the decoder reopens in software.
    uint8_t softwareOnly() const { return _softwareOnly; }
    void setSoftwareOnly(uint8_t value) { _softwareOnly = value; }

protected:
    // Whether the first length bytes of the frame's data can be read: held in memory, at most INT32_MAX.
    static bool readable(const MediaFrame& frame, uint64_t length);

private:
    uint8_t _softwareOnly = 0;
};
