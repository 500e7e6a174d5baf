#pragma once

#include <cstdint>

#include "vazava/playback/PlaybackMessage.h"
#include "vazava/playback/ResultSet.h"

// What the player hands on: valid only during the call.
struct ElementBatch {
    ResultSet* resultSet;
    ElementList* elements;
    const PagePosition* position;
};

// Receives the player's requests, batches and pauses on the player thread.
class IPlayerListener {
public:
    // Why a request ended.
    enum PauseReason : int32_t {
        StorageError = 0,
        Stopped = 1,
        Finished = 2,
        NothingToDo = 3,
        Overwritten = 4,
        ReadError = 5,
        StoppedByPlayer = 6,
    };

    virtual ~IPlayerListener() = default;
    // Before a request is carried out; the listener may complete it.
    virtual void onRequest(PlaybackMessage& message) = 0;
    // false stops the request.
    virtual bool onElements(const PlaybackMessage& message, ElementBatch& batch) = 0;
    virtual void onPaused(const PlaybackMessage& message, int32_t reason) = 0;
};
