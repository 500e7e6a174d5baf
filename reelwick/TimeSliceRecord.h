#pragma once

#include <cstdint>
#include <vector>

#include "basekit/BitMask32.h"
#include "basekit/Interval.h"

// One recorded span handed to the timeline: its section, its time and its cameras (bit n camera n).
struct TimeSliceRecord {
    uint32_t sectionId = 0;
    Interval interval;
    BitMask32 mask;
};

// Records that all lie in one day, in order.
using DayList = std::vector<TimeSliceRecord>;
