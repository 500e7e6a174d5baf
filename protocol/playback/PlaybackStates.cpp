/*
 * Makes sure that a new request given while another is pending or playing is not sent at once. A
 * stop goes out first, the request is kept in the waiting-for-stop state, and the recorder's stop
 * then sends it. States hand data on by filling the next state's fields before the transition.
 */
#include "protocol/playback/PlaybackStates.h"

#include "basekit/BitMask32.h"
#include "protocol/playback/IPlaybackStateMachineContext.h"
#include "protocol/playback/PlaybackStateMachine.h"

// Each state moves to its next state first and acts after, so that a failing send leaves the machine
// where the table says it goes.

namespace {
// Sets the mask in both places, since a play reads play.channels and the jumps read channels. The
// request comes by value, so the caller's copy is unchanged.
PlaybackRequest withChannels(PlaybackRequest request, const BitMask32& channels) {
    request.play.channels = channels;
    request.channels = channels;
    return request;
}
} // namespace

void StorageUnknownPlaybackState::storageKnown() {
    _machine.transit(_machine.initialState());
}

void InitialPlaybackState::play(const PlaybackRequest& request) {
    // The waiting state needs its request before it becomes current, because its frameReceived and
    // changeChannels read it.
    _machine.waitingForReplyState().keep(request);
    _machine.transit(_machine.waitingForReplyState());
    issue(request);
}

void WaitingForReplyPlaybackState::play(const PlaybackRequest& request) {
    _machine.waitingForStopState().keep(request, false);
    _machine.transit(_machine.waitingForStopState());
    context().sendStop();
}

void WaitingForReplyPlaybackState::stop() {
    // Sets only the flag; a later play replaces both request and flag through keep.
    _machine.waitingForStopState().setStopAfter(true);
    _machine.transit(_machine.waitingForStopState());
    context().sendStop();
}

void WaitingForReplyPlaybackState::changeChannels(const BitMask32& channels) {
    _machine.waitingForStopState().keep(withChannels(_request, channels), false);
    _machine.transit(_machine.waitingForStopState());
    context().notifyChannelsChanged(channels);
    context().sendStop();
}

void WaitingForReplyPlaybackState::stopped(uint32_t reason) {
    _machine.stoppedState().setWasPlaying(false);
    _machine.transit(_machine.stoppedState());
    context().notifyStopped(reason);
}

// The first frame is the sign that the request was accepted. It is delivered here as well, after
// the start notice, so the listener does not lose it.
void WaitingForReplyPlaybackState::frameReceived(const MediaFrame& frame, bool flag,
                                                 const MediaPosition& position) {
    PlayingPlaybackState& playing = _machine.playingState();
    playing.keep(_request);
    _machine.transit(playing);
    context().notifyPlayStarted(playing.request());
    context().deliverFrame(frame, flag, position, playing.request());
}

void PlayingPlaybackState::play(const PlaybackRequest& request) {
    keep(request);
    _machine.waitingForStopState().keep(request, false);
    _machine.transit(_machine.waitingForStopState());
    context().sendStop();
}

void PlayingPlaybackState::stop() {
    _machine.waitingForStopState().setStopAfter(true);
    _machine.transit(_machine.waitingForStopState());
    context().sendStop();
}

void PlayingPlaybackState::changeChannels(const BitMask32& channels) {
    _machine.waitingForStopState().keep(withChannels(_request, channels), false);
    _machine.transit(_machine.waitingForStopState());
    context().notifyChannelsChanged(channels);
    context().sendStop();
}

void PlayingPlaybackState::stopped(uint32_t reason) {
    _machine.stoppedState().setWasPlaying(true);
    _machine.transit(_machine.stoppedState());
    context().notifyStopped(reason);
}

void PlayingPlaybackState::frameReceived(const MediaFrame& frame, bool flag, const MediaPosition& position) {
    context().deliverFrame(frame, flag, position, _request);
}

void WaitingForStopPlaybackState::play(const PlaybackRequest& request) {
    // The last call wins: stop then play sends the new request once the recorder stops, while play
    // then stop ends in the stopped state.
    keep(request, false);
}

void WaitingForStopPlaybackState::stop() {
    _stopAfter = true;
}

void WaitingForStopPlaybackState::changeChannels(const BitMask32& channels) {
    // _stopAfter is left as it is, so a channel change after a stop does not start playback again.
    _request = withChannels(_request, channels);
    context().notifyChannelsChanged(channels);
}

void WaitingForStopPlaybackState::stopped(uint32_t reason) {
    if (_stopAfter) {
        // The stop was already sent and answered, so the next play need not send another.
        _machine.stoppedState().setWasPlaying(false);
        _machine.transit(_machine.stoppedState());
        context().notifyStopped(reason);
        return;
    }
    WaitingForReplyPlaybackState& waiting = _machine.waitingForReplyState();
    waiting.keep(_request);
    _machine.transit(waiting);
    // Sends the request kept last; earlier ones replaced while waiting are never sent.
    issue(waiting.request());
}

void StoppedPlaybackState::play(const PlaybackRequest& request) {
    _machine.waitingForReplyState().keep(request);
    _machine.transit(_machine.waitingForReplyState());
    // True only when the recorder stopped by itself while frames were arriving; no stop has been
    // sent for that playback yet.
    if (_wasPlaying) {
        context().sendStop();
    }
    issue(request);
}

void StoppedPlaybackState::stop() {
    context().sendStop();
    // Reported at once, because this state ignores the recorder's answer to the stop.
    context().notifyStopped(1);
}

void StoppedPlaybackState::changeChannels(const BitMask32& channels) {
    _machine.transit(_machine.waitingForReplyState());
    // The context gets only the channels; no request is issued or recorded as the current one.
    context().resume(channels);
}
