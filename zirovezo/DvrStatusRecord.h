#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"

// The latest status a recorder reported to the live road: its version, its record and archive ranges and
// eight count/mask pairs. A new record is empty: empty version, null dates, counts and masks 0. Copies
// carry every field.
struct DvrStatusRecord {
    // The pairs, in this order.
    enum Pair : int32_t {
        Cameras = 0, // the mask is the video-loss mask
        Motion,
        Sensors,
        TextIn,
        Reserved, // not set by the live road
        AlarmOutputs,
        MotionStay,
        Sabotage,
        PairCount,
    };
    struct CountMask {
        int32_t count = 0;
        BitMask32 mask{0};
    };

    std::string version;
    DateTime recordFrom;
    DateTime recordTo;
    DateTime archiveFrom;
    DateTime archiveTo;
    std::array<CountMask, PairCount> pairs;
};
