#pragma once

#include <cstdint>

#include "basekit/thread/Mutex.h"
#include "codec/IVideoDecoder.h"
#include "codec/PictureBuffers.h"

class VemoH264Decoder;

// H.264 of the VEMO I320 recorders through two handles of the shared H.264 decoder. A frame holds one
// unit, decoded into the caller's buffer by the handle its header selects, or two fields (frames up to
// 720 x 576), each through its own handle, woven into the decoder's own buffers. Every unit begins with
// its 20-byte header, which the decoder is given with the unit.
class Hr320VideoDecoder : public IVideoDecoder {
public:
    Hr320VideoDecoder();
    ~Hr320VideoDecoder() override;
    Hr320VideoDecoder(const Hr320VideoDecoder&) = delete;
    Hr320VideoDecoder& operator=(const Hr320VideoDecoder&) = delete;

    void init() override;
    void close() override;
    // Reopens both handles for a new size ("Video decoder open failed." when that fails).
    bool decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3], uint8_t* destination,
                     uint32_t destinationSize) override;
    // Decodes the frame; a key frame must also carry the watermark.
    bool verifyWatermark(const MediaFrame& frame, uint8_t* destination, uint32_t destinationSize) override;

private:
    static Mutex& familyMutex();
    void reset(int32_t width, int32_t height);
    // Decodes one unit whole into the buffer (line width = width).
    bool decodeUnit(VemoH264Decoder* handle, const uint8_t* unit, uint32_t length, uint8_t* buffer,
                    uint32_t bufferSize, int32_t width);
    bool decodeFields(const uint8_t* payload, uint32_t payloadLength, uint32_t firstLength, int32_t width,
                      int32_t height, uint8_t* planes[3], uint8_t* destination, uint32_t destinationSize);

    VemoH264Decoder* _handleA = nullptr;
    VemoH264Decoder* _handleB = nullptr;
    int32_t _width = 0;
    int32_t _height = 0;
    PictureBuffers _buffers;
};
