#pragma once

#include <cstdint>

#include "protocol/playback/PlaybackLists.h"

class BitMask32;
class DateTime;
class Interval;
class MediaFrame;
class TextInFrame;

// The listener of a playback client: the viewer control, or a backup agent while it backs up. The first
// argument is always the client's session handle (0 for the local client). Frames and records are lent
// for the call.
class IPlaybackListener {
public:
    virtual ~IPlaybackListener() = default;

    // A section-list reply, on the network thread.
    virtual void playbackSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                                     const SectionIds& sections) = 0;
    // On an audio dispatcher (the misc dispatcher in backup mode).
    virtual void playbackAudioFrame(int32_t handle, const MediaFrame& frame) = 0;
    // On a video dispatcher (the misc dispatcher in backup mode). speed is negative backwards, 0 unless
    // the request is a play.
    virtual void playbackVideoFrame(int32_t handle, bool flag, int32_t speed, const MediaFrame& frame) = 0;
    // On the misc dispatcher.
    virtual void playbackTextIn(int32_t handle, const TextInFrame& frame) = 0;
    // On the misc dispatcher.
    virtual void playbackData(int32_t handle, bool flag, int32_t speed, const MediaFrame& frame) = 0;
    // On the misc dispatcher, after the frames of the request that stopped.
    virtual void playbackStopped(int32_t handle, uint32_t reason) = 0;
    // The play type of the request whose first frame arrived (1 play, 2 step, 3 jump), on the network thread.
    virtual void playbackStateChanged(int32_t handle, uint32_t playType) = 0;
    // The new channel set, on the thread that changed it.
    virtual void playbackAudioStopped(int32_t handle, const BitMask32& channels) = 0;
    // The time of every frame handed to a queue, on the network thread.
    virtual void playbackTimeChanged(int32_t handle, const DateTime& time) = 0;
};
