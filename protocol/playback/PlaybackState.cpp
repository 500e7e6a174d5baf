/*
 * Holds the reactions that states share unless they override them, and the one path by which a
 * request is sent and then recorded.
 */
#include "protocol/playback/PlaybackState.h"

#include "protocol/playback/IPlaybackStateMachineContext.h"
#include "protocol/playback/PlaybackRequest.h"
#include "protocol/playback/PlaybackStateMachine.h"

IPlaybackStateMachineContext& PlaybackState::context() {
    return _machine.context();
}

void PlaybackState::storageUnknown() {
    _machine.transit(_machine.storageUnknownState());
}

void PlaybackState::disconnected() {
    _machine.transit(_machine.disconnectedState());
}

void PlaybackState::storageChanging() {
    // Goes out while the old state is still current, so an event raised from inside sendStop would
    // reach that state.
    context().sendStop();
    _machine.transit(_machine.storageUnknownState());
}

void PlaybackState::issue(const PlaybackRequest& request) {
    context().sendRequest(request);
    // Works on a copy, because the caller's request is const.
    PlayRequest current = request.play;
    if (request.kind == PlaybackRequest::JUMP_TO_POSITION ||
        request.kind == PlaybackRequest::JUMP_TO_MEDIA_ID ||
        request.kind == PlaybackRequest::JUMP_TO_NEAR_POSITION) {
        current.playType = PlayRequest::JUMP;
    }
    context().setCurrentRequest(current);
}
