#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/Interval.h"

// A recorded span of one section with one channel mask.
struct RecordingSegment {
    RecordingSegment(uint32_t section, const Interval& span, const BitMask32& channels)
        : sectionID(section), interval(span), mask(channels) {}

    uint32_t sectionID;
    Interval interval;
    BitMask32 mask;
};
