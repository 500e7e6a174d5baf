#pragma once

#include <cstdint>
#include <mutex>

#include "protocol/playback/PlaybackStates.h"

class IPlaybackStateMachineContext;

// The playback state machine: the control's play, stop and channel requests and the recorder's answers
// become requests and notifications of its context. Every event and every transition runs under the
// machine's mutex; a thread that waits for it writes a debug line every 500 ms and goes on waiting, so
// no event is ever dropped or run without the mutex. Events may be raised from inside an event.
class PlaybackStateMachine {
public:
    static constexpr uint32_t kLockRoundMs = 500;

    // Holds the machine's mutex for its life.
    class Guard {
    public:
        explicit Guard(PlaybackStateMachine& machine);
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

    private:
        PlaybackStateMachine& _machine;
    };

    explicit PlaybackStateMachine(IPlaybackStateMachineContext& context);
    PlaybackStateMachine(const PlaybackStateMachine&) = delete;
    PlaybackStateMachine& operator=(const PlaybackStateMachine&) = delete;

    void play(const PlaybackRequest& request);
    void stop();
    void changeChannels(const BitMask32& channels);
    void stopped(uint32_t reason);
    void frameReceived(const MediaFrame& frame, bool flag, const MediaPosition& position);
    void storageUnknown();
    void disconnected();
    void storageChanging();
    void storageKnown();

    // Writes "TRANSIT TO: " and the state's name to the debug output and makes it the current state.
    void transit(PlaybackState& next);
    // The current state, read under the mutex.
    PlaybackState& current();

    IPlaybackStateMachineContext& context() { return _context; }
    DisconnectedPlaybackState& disconnectedState() { return _disconnected; }
    StorageUnknownPlaybackState& storageUnknownState() { return _storageUnknown; }
    InitialPlaybackState& initialState() { return _initial; }
    StoppedPlaybackState& stoppedState() { return _stopped; }
    WaitingForReplyPlaybackState& waitingForReplyState() { return _waitingForReply; }
    PlayingPlaybackState& playingState() { return _playing; }
    WaitingForStopPlaybackState& waitingForStopState() { return _waitingForStop; }

private:
    void lock();
    void unlock() { _mutex.unlock(); }

    IPlaybackStateMachineContext& _context;
    std::recursive_timed_mutex _mutex;
    DisconnectedPlaybackState _disconnected{*this};
    InitialPlaybackState _initial{*this};
    StoppedPlaybackState _stopped{*this};
    WaitingForReplyPlaybackState _waitingForReply{*this};
    PlayingPlaybackState _playing{*this};
    WaitingForStopPlaybackState _waitingForStop{*this};
    StorageUnknownPlaybackState _storageUnknown{*this};
    PlaybackState* _current = &_disconnected;
};
