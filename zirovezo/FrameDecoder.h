#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/thread/Mutex.h"
#include "codec/CodecAdapter.h"

class MediaFrame;
class RemoteAudioInfo;

// One road's decoding of media frames: 64 codec adapters and 64 picture buffers by camera index (a tile in
// live viewing, a camera in playback), and one sound buffer. Each index is served by one thread at a time.
// Recreating the adapters swaps in new ones; a decode that holds an old adapter keeps it until its picture
// has been drawn, so the caller never waits for a decoder.
class FrameDecoder {
public:
    static constexpr int32_t kIndexCount = 64;
    static constexpr int32_t kSoundBufferSize = 32000;

    // A decoded picture: the planes with their row strides, or a hardware surface when hardware is set and
    // surface is not null. It holds the adapter whose decoder owns the planes. A decoder that hands out
    // its own pictures also gives an owner: while it is held, the planes never change.
    struct Picture {
        uint8_t* planes[3] = {nullptr, nullptr, nullptr};
        int32_t strides[3] = {0, 0, 0};
        bool hardware = true;
        void* surface = nullptr;
        std::shared_ptr<CodecAdapter> adapter;
        std::shared_ptr<const void> owner;
    };

    FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    void recreateAdapters();
    std::shared_ptr<CodecAdapter> adapter(int32_t index);

    // The picture of a video frame; false when it cannot be decoded (the reason goes to the debug output).
    // A picture shown small may leave out the decoder's loop filter.
    bool decodePicture(int32_t index, const MediaFrame& frame, Picture& picture, bool shownSmall = false);
    // The sound of an audio frame, by its codec codes or else by the session's remote audio option (may be
    // null); false when it has neither or decoding fails. The samples stay valid until the next call.
    bool decodeSound(const RemoteAudioInfo* option, int32_t index, const MediaFrame& frame, const uint8_t*& samples,
                     int32_t& length);

    // The frame's codec codes; those of the oldest chip when it names none.
    static CodecInfo videoCodecInfo(const MediaFrame& frame);

private:
    bool decodeInto(IVideoDecoder& decoder, int32_t index, const MediaFrame& frame, Picture& picture);
    // The decoder's own picture, copied nowhere.
    bool decodeShared(IVideoDecoder& decoder, int32_t index, const MediaFrame& frame, Picture& picture);
    // The index's picture buffer, grown to the frame's size; false when it cannot be had.
    bool growBuffer(int32_t index, const MediaFrame& frame);

    Mutex _mutex;
    std::array<std::shared_ptr<CodecAdapter>, kIndexCount> _adapters;
    std::array<std::vector<uint8_t>, kIndexCount> _pictures;
    std::vector<uint8_t> _sound;
};
