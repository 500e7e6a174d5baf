#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "basekit/Interval.h"
#include "protocol/playback/PlaybackEntries.h"

// What the time table shows of a day's slices, by section and by row (the cameras 0-15 and the band at
// TimeTable::kBand), each list in order of start.
struct MergedTimeSlices {
    // A slice 0 or 1 second after the last interval of its section or camera extends it.
    std::map<uint32_t, std::vector<Interval>> sections;
    // The band is the union of the slices that meet.
    std::map<int32_t, std::vector<Interval>> rows;
    // Where two intervals of a camera row cover the same time; the band's holds every camera's.
    std::map<int32_t, std::vector<Interval>> overlaps;
};

// Slices that are invalid or inverted are dropped, one running past its day ends at 23:59:59, cameras
// above 16 are in no row.
MergedTimeSlices mergeTimeSlices(const std::vector<TimeSlice>& slices);
