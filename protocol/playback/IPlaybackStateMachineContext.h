#pragma once

#include <cstdint>

class BitMask32;
class MediaFrame;
class MediaPosition;
class PlayRequest;
struct PlaybackRequest;

// What the states of the playback state machine do to the client. Every call comes with the machine's
// mutex held.
class IPlaybackStateMachineContext {
public:
    virtual ~IPlaybackStateMachineContext() = default;

    // Empties the media queues and sends the request.
    virtual void sendRequest(const PlaybackRequest& request) = 0;
    // Asks the recorder to stop at the current position; a failure is written to the debug output.
    virtual void sendStop() = 0;
    // Plays on from the current position with the channels.
    virtual void resume(const BitMask32& channels) = 0;
    virtual void notifyPlayStarted(const PlaybackRequest& request) = 0;
    virtual void deliverFrame(const MediaFrame& frame, bool flag, const MediaPosition& position,
                              const PlaybackRequest& request) = 0;
    virtual void notifyStopped(uint32_t reason) = 0;
    virtual void notifyChannelsChanged(const BitMask32& channels) = 0;
    virtual void setCurrentRequest(const PlayRequest& request) = 0;
};
