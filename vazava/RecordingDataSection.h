#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "basekit/Date.h"
#include "basekit/Interval.h"
#include "protocol/util/PagePosition.h"

// One hour of data of a section on one date: its first and last index records.
struct DataSectionEntry {
    Interval interval{DateTime::invalid(), DateTime::invalid()};
    PagePosition firstPosition;
    PagePosition lastPosition;
    uint64_t firstKey = 0;
    uint64_t lastKey = 0;
};

// The data of one recording section by date and hour, as the data index holds it.
class RecordingDataSection {
public:
    RecordingDataSection() = default;
    RecordingDataSection(const DateTime& time, const PagePosition& position, uint64_t key);
    virtual ~RecordingDataSection() = default;
    RecordingDataSection(const RecordingDataSection&) = default;
    RecordingDataSection& operator=(const RecordingDataSection&) = default;

    bool contains(const Date& date) const { return _dates.count(date) != 0; }
    void addForward(const DateTime& time, const PagePosition& position, uint64_t key);
    void addBackward(const DateTime& time, const PagePosition& position, uint64_t key);
    // The last index record of the latest entry of the interval end's date that ends before or holds
    // the end; (0, 0) when none.
    PagePosition find(const Interval& interval);
    const std::map<Date, std::list<DataSectionEntry>>& dates() const { return _dates; }
    void dump(const char* label) const;

private:
    static DataSectionEntry pointEntry(const DateTime& time, const PagePosition& position, uint64_t key);
    std::map<Date, std::list<DataSectionEntry>> _dates;
};

// The data sections of a data index by section ID.
class DataSectionMap : public std::map<uint32_t, RecordingDataSection> {
public:
    RecordingDataSection& sectionFor(uint32_t id) { return (*this)[id]; }
};
