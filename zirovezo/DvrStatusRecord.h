#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"

// A recorder's status as the control keeps it per site: a plain value, copied field by field. A new
// record is empty: no version, four null times, every count and mask 0.
struct DvrStatusRecord {
    // The count/mask pairs in their order.
    enum Pair { CAMERAS, MOTION, SENSORS, TEXT_IN, FIFTH, ALARMS, MOTION_STAY, SABOTAGE, PAIR_COUNT };
    struct CountMask {
        int32_t count = 0;
        BitMask32 mask{0};
    };

    std::wstring version;
    DateTime recordFrom;
    DateTime recordTo;
    DateTime archiveFrom;
    DateTime archiveTo;
    // The cameras' mask is the video-loss mask.
    std::array<CountMask, PAIR_COUNT> pairs{};
};
