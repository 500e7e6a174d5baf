#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"
#include "protocol/playback/MediaPosition.h"
#include "protocol/playback/PlayRequest.h"

// A request of the playback state machine: a play or one of the four jumps, with what each kind needs.
struct PlaybackRequest {
    enum Kind : uint32_t {
        PLAY = 0,
        JUMP_TO_POSITION = 1,
        JUMP_TO_EVENT = 2,
        JUMP_TO_MEDIA_ID = 3,
        JUMP_TO_NEAR_POSITION = 4,
    };

    uint32_t kind = PLAY;
    PlayRequest play;       // kind 0
    MediaPosition position; // kinds 1, 2, 4
    uint64_t mediaId = 0;   // kinds 1, 3
    uint32_t value = 0;     // kind 3: the jump's first value
    BitMask32 channels{0};  // kinds 2, 3, 4
    DateTime time;          // kind 4
    int32_t nearValue = 0;  // kind 4

    static PlaybackRequest ofPlay(const PlayRequest& play) {
        PlaybackRequest request;
        request.play = play;
        return request;
    }
};
