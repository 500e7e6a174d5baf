#pragma once

#include <cstdint>

#include "protocol/playback/PlaybackRequest.h"
#include "protocol/playback/PlaybackState.h"

// The seven states of the playback state machine; their table is in PlaybackStates.cpp.

// No logged-in session: only storageUnknown and disconnected lead anywhere.
class DisconnectedPlaybackState : public PlaybackState {
public:
    explicit DisconnectedPlaybackState(PlaybackStateMachine& machine)
        : PlaybackState(machine, "DISCONNECTED") {}
    void play(const PlaybackRequest&) override {}
    void changeChannels(const BitMask32&) override {}
    void stopped(uint32_t) override {}
    void frameReceived(const MediaFrame&, bool, const MediaPosition&) override {}
    void storageChanging() override {}
    void storageKnown() override {}
};

// Logged in; waits until the recorder has a storage to play from.
class StorageUnknownPlaybackState : public PlaybackState {
public:
    explicit StorageUnknownPlaybackState(PlaybackStateMachine& machine)
        : PlaybackState(machine, "STORAGE_UNKNOWN") {}
    void play(const PlaybackRequest&) override {}
    void changeChannels(const BitMask32&) override {}
    void stopped(uint32_t) override {}
    void frameReceived(const MediaFrame&, bool, const MediaPosition&) override {}
    void storageKnown() override;
};

// Ready; nothing asked yet.
class InitialPlaybackState : public PlaybackState {
public:
    explicit InitialPlaybackState(PlaybackStateMachine& machine) : PlaybackState(machine, "INIT") {}
    void play(const PlaybackRequest& request) override;
    void changeChannels(const BitMask32&) override {}
    void stopped(uint32_t) override {}
    void frameReceived(const MediaFrame&, bool, const MediaPosition&) override {}
    void storageKnown() override {}
};

// A state that keeps the request it is about.
class RequestPlaybackState : public PlaybackState {
public:
    using PlaybackState::PlaybackState;
    const PlaybackRequest& request() const { return _request; }
    void keep(const PlaybackRequest& request) { _request = request; }

protected:
    PlaybackRequest _request;
};

// A request was sent; waits for its first frame or the recorder's stop.
class WaitingForReplyPlaybackState : public RequestPlaybackState {
public:
    explicit WaitingForReplyPlaybackState(PlaybackStateMachine& machine)
        : RequestPlaybackState(machine, "WAITING_FOR_REPLY") {}
    void play(const PlaybackRequest& request) override;
    void stop() override;
    void changeChannels(const BitMask32& channels) override;
    void stopped(uint32_t reason) override;
    void frameReceived(const MediaFrame& frame, bool flag, const MediaPosition& position) override;
    void storageKnown() override {}
};

// Frames of the request arrive.
class PlayingPlaybackState : public RequestPlaybackState {
public:
    explicit PlayingPlaybackState(PlaybackStateMachine& machine) : RequestPlaybackState(machine, "PLAYING") {}
    void play(const PlaybackRequest& request) override;
    void stop() override;
    void changeChannels(const BitMask32& channels) override;
    void stopped(uint32_t reason) override;
    void frameReceived(const MediaFrame& frame, bool flag, const MediaPosition& position) override;
    void storageKnown() override {}
};

// A stop was sent; waits for the recorder's stop, then stays stopped or sends the request it keeps.
class WaitingForStopPlaybackState : public RequestPlaybackState {
public:
    explicit WaitingForStopPlaybackState(PlaybackStateMachine& machine)
        : RequestPlaybackState(machine, "WAITING_FOR_STOP") {}
    void play(const PlaybackRequest& request) override;
    void stop() override;
    void changeChannels(const BitMask32& channels) override;
    void stopped(uint32_t reason) override;
    void frameReceived(const MediaFrame&, bool, const MediaPosition&) override {}
    void storageKnown() override {}

    bool stopAfter() const { return _stopAfter; }
    void keep(const PlaybackRequest& request, bool stopAfter) {
        RequestPlaybackState::keep(request);
        _stopAfter = stopAfter;
    }
    void setStopAfter(bool stopAfter) { _stopAfter = stopAfter; }

private:
    bool _stopAfter = false;
};

// The recorder stopped sending.
class StoppedPlaybackState : public PlaybackState {
public:
    explicit StoppedPlaybackState(PlaybackStateMachine& machine) : PlaybackState(machine, "STOPPED") {}
    void play(const PlaybackRequest& request) override;
    void stop() override;
    void changeChannels(const BitMask32& channels) override;
    void stopped(uint32_t) override {}
    void frameReceived(const MediaFrame&, bool, const MediaPosition&) override {}
    void storageKnown() override {}

    bool wasPlaying() const { return _wasPlaying; }
    void setWasPlaying(bool wasPlaying) { _wasPlaying = wasPlaying; }

private:
    bool _wasPlaying = false;
};
