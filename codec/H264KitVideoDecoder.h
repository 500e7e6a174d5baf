#pragma once

#include <cstdint>

#include "basekit/thread/Mutex.h"
#include "codec/IVideoDecoder.h"
#include "platform/chipkit/H264DecoderKit.h"

// What the recorder families decoding H.264 through the chip kit share: the kit's decoder made and
// destroyed under the family's lock, and opened again for a new picture size or a key frame that does not
// keep it. Each family's init() makes the decoder through create() and throws its own exception.
class H264KitVideoDecoder : public IVideoDecoder {
public:
    ~H264KitVideoDecoder() override;
    H264KitVideoDecoder(const H264KitVideoDecoder&) = delete;
    H264KitVideoDecoder& operator=(const H264KitVideoDecoder&) = delete;

    void close() override;

protected:
    // The family's lock and the attributes its decoders are made with; both outlive the decoder.
    H264KitVideoDecoder(Mutex& family, const platform::chipkit::H264DecoderAttributes& attributes);

    // Makes the kit's decoder; false when the kit makes none.
    bool create();
    // Opens the decoder again (close, init) for a frame of its own size when none is open, the size
    // changed, or the frame is a key frame and keepOnKeyFrame is false.
    void prepare(const MediaFrame& frame, bool keepOnKeyFrame);
    platform::chipkit::H264KitDecoder* decoder() const { return _decoder; }
    // Hands out the kit's own planes of the picture.
    static void showPicture(const platform::chipkit::H264Picture& picture, uint8_t* planes[3]);

private:
    Mutex& _family;
    const platform::chipkit::H264DecoderAttributes _attributes;
    platform::chipkit::H264KitDecoder* _decoder = nullptr;
    int32_t _width = 0;
    int32_t _height = 0;
};
