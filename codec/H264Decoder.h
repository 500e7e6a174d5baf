#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "basekit/DateTime.h"
#include "basekit/thread/Mutex.h"
#include "codec/IVideoDecoder.h"

class VemoH264Decoder;

// Plain H.264 streams through the H.264 decoder interface, called directly, straight into the caller's
// buffer. Each key frame reopens the decoder when the size or the stream configuration changed, or when
// more than a minute passed since the previous key frame.
class H264Decoder : public IVideoDecoder {
public:
    // Seconds between key frames beyond which the decoder is reopened.
    static constexpr int64_t KeyFrameGapSeconds = 60;

    H264Decoder() = default;
    ~H264Decoder() override;
    H264Decoder(const H264Decoder&) = delete;
    H264Decoder& operator=(const H264Decoder&) = delete;

    void init() override;
    void close() override;
    bool decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3], uint8_t* destination,
                     uint32_t destinationSize) override;
    bool sharesPictures() const override { return true; }
    bool decodeSharedPicture(const MediaFrame& frame, SharedPicture& picture) override;
    void setLoopFilterSkipped(bool skipped) override;

    // The users of the H.264 decoder interface, counted by the codec module's start and stop; stopping the
    // last one releases the decoder library's process-wide tables. The count never goes below 0.
    static void startInterface();
    static void stopInterface();
    static int32_t interfaceUsers();

private:
    static Mutex& interfaceMutex();
    void reset(int32_t width, int32_t height);
    bool needsReset(const MediaFrame& frame, int32_t width, int32_t height);
    // The decoder ready for the frame (reopened on a key frame that needs it); false for an unreadable
    // frame, no decoder, or a picture of another size than the decoder was opened for.
    bool prepare(const MediaFrame& frame);

    VemoH264Decoder* _handle = nullptr;
    bool _loopFilterSkipped = false;
    int32_t _width = 0;
    int32_t _height = 0;
    std::string _streamConfig;
    std::optional<DateTime> _lastKeyFrameTime;
};
