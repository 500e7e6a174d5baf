#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "basekit/Date.h"
#include "protocol/playback/PlaybackEntries.h"

// The records of the playback replies as the client hands them on. Each list owns its entries.

// The days of a calendar reply, each once, in ascending order.
using DateSet = std::set<Date>;
// A time table, sorted by section id and then by begin time.
using TimeTable = std::vector<TimeSlice>;
using SectionIds = std::vector<uint32_t>;
using AdditionalDataList = std::vector<AdditionalDataEntry>;

struct EventList {
    bool hasPrevious = false;
    bool hasNext = false;
    std::vector<EventEntry> entries;
};

struct TextInList {
    bool hasPrevious = false;
    bool hasNext = false;
    std::vector<TextInEntry> entries;
};

struct StorageList {
    bool flag = false;
    std::vector<IdNamePair> entries;
};
