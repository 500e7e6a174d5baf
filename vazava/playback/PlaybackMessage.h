/*
 * Plain data that hands a player request from the calling thread to the player's thread, where an
 * empty mask ends it unplayed.
 */
#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/Interval.h"
#include "protocol/util/PagePosition.h"

// One request to the player, copied into and out of its mailbox.
struct PlaybackMessage {
    enum Kind : uint32_t {
        Play = 0,
        Pause = 1,
        Step = 2,
        JumpToBegin = 3,
        JumpToEnd = 4,
        JumpToTime = 5,
        JumpToEvent = 6,
        JumpToPosition = 7,
        JumpToNearPosition = 8,
        JumpToMediaID = 9,
        JumpToEventWithTime = 10,
        Quit = 11,
        JumpAtOrAfterMediaID = 12,
        JumpToCurrent = 13,
        FastForward = 14,
    };
    static constexpr uint32_t Forward = 1;
    static constexpr uint32_t Backward = 2;

    uint64_t mediaID = 0;
    uint32_t kind = Play;
    // Player compares this with Forward alone, so 0 acts as Backward.
    uint32_t direction = 0;
    Interval interval{DateTime(), DateTime()};
    BitMask32 mask{0};
    int32_t speed = 0;
    // A page number of 0 means no seek is wanted.
    PagePosition position;
    uint32_t sectionID = 0;
};
