#pragma once

#include <cstdint>

class BitMask32;
class IPlaybackStateMachineContext;
class MediaFrame;
class MediaPosition;
class PlaybackStateMachine;
struct PlaybackRequest;

// One state of the playback state machine. Every event runs with the machine's mutex held; a state that
// ignores an event does nothing.
class PlaybackState {
public:
    PlaybackState(PlaybackStateMachine& machine, const char* name) : _machine(machine), _name(name) {}
    PlaybackState(const PlaybackState&) = delete;
    PlaybackState& operator=(const PlaybackState&) = delete;
    virtual ~PlaybackState() = default;

    virtual void play(const PlaybackRequest& request) = 0;
    virtual void stop() {}
    virtual void changeChannels(const BitMask32& channels) = 0;
    virtual void stopped(uint32_t reason) = 0;
    virtual void frameReceived(const MediaFrame& frame, bool flag, const MediaPosition& position) = 0;
    // To StorageUnknown.
    virtual void storageUnknown();
    // To Disconnected.
    virtual void disconnected();
    // Stops what plays, then to StorageUnknown.
    virtual void storageChanging();
    virtual void storageKnown() = 0;

    // The name written on every transition to this state.
    const char* name() const { return _name; }

protected:
    IPlaybackStateMachineContext& context();
    // Sends the request and records it as the current one (a jump's play type reads 3).
    void issue(const PlaybackRequest& request);

    PlaybackStateMachine& _machine;

private:
    const char* _name;
};
