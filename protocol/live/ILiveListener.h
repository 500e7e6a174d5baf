#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"

class MediaFrame;

// The viewer control's listener of live media. Each call comes on a media dispatcher thread of the live
// client with the connection handle first; the frame is lent for the call.
class ILiveListener {
public:
    virtual ~ILiveListener() = default;

    virtual void liveAudioFrame(int32_t handle, const MediaFrame& frame) = 0;
    // The live client always passes the flag as false.
    virtual void liveVideoFrame(int32_t handle, const MediaFrame& frame, bool flag) = 0;
    virtual void liveTextIn(int32_t handle, const MediaFrame& frame) = 0;
    virtual void liveData(int32_t handle, const MediaFrame& frame) = 0;
    // After every audio-mask request, sent or not, with the connection's new audio camera mask.
    virtual void liveAudioStopped(int32_t handle, const BitMask32& mask) = 0;
};
