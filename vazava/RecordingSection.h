#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "basekit/Interval.h"
#include "protocol/util/PagePosition.h"
#include "vazava/RecordedDate.h"
#include "vazava/RecordingTableElement.h"

class Storage;

// The records of one section in one table page: where the first and the last lie, with their times and
// media IDs, and the page's stamp when the entry was made.
struct SectionPage {
    SectionPage(const RecordingTableElement& record, const PagePosition& position, uint32_t stamp)
        : page(position.number()), checksum(stamp), firstOffset(position.offset()),
          lastOffset(position.offset()), firstTime(record.time()), lastTime(record.time()),
          firstMediaID(record.mediaID()), lastMediaID(record.mediaID()) {}

    uint32_t page;
    uint32_t checksum;
    uint32_t firstOffset;
    uint32_t lastOffset;
    DateTime firstTime;
    DateTime lastTime;
    uint64_t firstMediaID;
    uint64_t lastMediaID;
};

// One numbered recording run as the recording table describes it: the table pages that hold its
// records, the dates it covers with their media IDs, and the intervals in which it recorded.
class RecordingSection {
public:
    RecordingSection() = default;
    RecordingSection(Storage* storage, const RecordingTableElement& record, const PagePosition& position,
                     uint32_t checksum);

    // Forward, while recording.
    void appendElement(const RecordingTableElement& record, const PagePosition& position, uint32_t checksum);
    // Backward, while loading: newest record first.
    void prependElement(const RecordingTableElement& record, const PagePosition& position, uint32_t checksum);
    // The walk entered an older table page: the record is the section's last one in it.
    void prependPageEnd(const RecordingTableElement& record, const PagePosition& position, uint32_t checksum);

    uint32_t sectionID() const { return _sectionID; }
    // An empty interval when the section has none.
    Interval interval() const;
    PagePosition firstPosition() const;
    PagePosition lastPosition() const;
    uint64_t firstMediaID() const { return _pages.empty() ? 0 : _pages.front().firstMediaID; }
    uint64_t lastMediaID() const { return _pages.empty() ? 0 : _pages.back().lastMediaID; }
    DateTime firstTime() const { return _intervals.empty() ? DateTime() : _intervals.front().getBegin(); }
    DateTime lastTime() const { return _intervals.empty() ? DateTime() : _intervals.back().getEnd(); }
    bool isStopped() const { return _stopped; }
    const std::vector<Interval>& intervals() const { return _intervals; }
    const std::vector<RecordedDate>& recordedDates() const { return _recordingDates; }
    const std::vector<SectionPage>& pages() const { return _pages; }

    void appendIntervalsTo(std::vector<Interval>& list) const;
    bool hasIntervalOverlapping(const Interval& interval) const;
    void appendRecordedDatesTo(std::vector<RecordedDate>& list) const;
    void addRecordedDaysTo(std::set<Date>& days) const;
    bool firstPageStartingAtOrAfter(const DateTime& time, PagePosition& position, uint32_t& checksum) const;
    bool lastPageStartingAtOrBefore(const DateTime& time, PagePosition& position, uint32_t& checksum) const;

    // The table dropped its records before the key; record is its new first record, at position.
    // VazavaException "Page overwritten" when the cut would leave no date or no interval.
    void truncateBefore(uint64_t key, const RecordingTableElement& record, const PagePosition& position);
    // The table dropped its records after key, the media ID of record, its new last record; position is
    // the table's new tail.
    void truncateAfter(uint64_t key, const RecordingTableElement& record, const PagePosition& position);

    void dumpIntervals() const;
    void dump() const;

private:
    void appendPage(const RecordingTableElement& record, const PagePosition& position, uint32_t checksum);
    void prependPageStart(const RecordingTableElement& record, const PagePosition& position,
                          uint32_t checksum);
    void appendDate(const RecordingTableElement& record);
    void prependDate(const RecordingTableElement& record);
    void updateLastRecordingInterval(const RecordingTableElement& record);
    void prependInterval(const RecordingTableElement& record);
    void truncateRecordingDatesBefore(uint64_t key);
    void truncateRecordingIntervalsBefore(const DateTime& time);

    Storage* _storage = nullptr;
    uint32_t _sectionID = 0;
    std::vector<RecordedDate> _recordingDates;
    std::vector<Interval> _intervals;
    std::vector<SectionPage> _pages;
    bool _stopped = true;
};
