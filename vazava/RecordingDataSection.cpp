/*
 * Groups the index records of a section by date and then by hour, keeping for each hour only the
 * first and last record with their times and keys. Entries can be grown from either end:
 * addForward extends toward later records, addBackward toward earlier ones, and both start a new
 * entry when the hour is not there. Each date's list runs from oldest to newest as long as callers
 * feed records in the matching direction, and find relies on that order.
 */
#include "vazava/RecordingDataSection.h"

#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"

DataSectionEntry RecordingDataSection::pointEntry(const DateTime& time, const PagePosition& position,
                                                  uint64_t key) {
    DataSectionEntry entry;
    entry.interval = Interval(time, time);
    entry.firstPosition = entry.lastPosition = position;
    entry.firstKey = entry.lastKey = key;
    return entry;
}

RecordingDataSection::RecordingDataSection(const DateTime& time, const PagePosition& position, uint64_t key) {
    _dates[time.getDate()].push_back(pointEntry(time, position, key));
}

void RecordingDataSection::addForward(const DateTime& time, const PagePosition& position, uint64_t key) {
    std::list<DataSectionEntry>& list = _dates[time.getDate()];
    // Only the newest entry is compared. Records at 10:05 and 10:40 share one entry spanning both;
    // one at 11:02 begins the next.
    if (!list.empty() && list.back().interval.getEnd().getHour() == time.getHour()) {
        DataSectionEntry& last = list.back();
        last.lastPosition = position;
        last.lastKey = key;
        last.interval = Interval(last.interval.getBegin(), time);
        return;
    }
    list.push_back(pointEntry(time, position, key));
}

// For records read from newest to oldest: an entry beginning in the same hour has its start moved
// back to this record, otherwise a new entry goes to the front.
void RecordingDataSection::addBackward(const DateTime& time, const PagePosition& position, uint64_t key) {
    std::list<DataSectionEntry>& list = _dates[time.getDate()];
    bool matched = false;
    for (DataSectionEntry& entry : list) {
        if (entry.interval.getBegin().getHour() == time.getHour()) {
            entry.firstPosition = position;
            entry.firstKey = key;
            entry.interval = Interval(time, entry.interval.getEnd());
            matched = true;
        }
    }
    if (!matched) {
        list.push_front(pointEntry(time, position, key));
    }
}

PagePosition RecordingDataSection::find(const Interval& interval) {
    const DateTime& instant = interval.getEnd();
    std::list<DataSectionEntry>& list = _dates[instant.getDate()];
    // Searches from the newest entry for one that does not begin after the instant. With entries
    // 9:10 to 9:50 and 11:00 to 11:30, 10:20 gives the last record of the first. 11:15 gives the
    // last record of the second, which may be later than the instant itself. Other dates are not
    // searched.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const bool holds = !(instant < it->interval.getBegin()) && !(it->interval.getEnd() < instant);
        if (it->interval.getEnd() < instant || holds) {
            return it->lastPosition;
        }
    }
    return PagePosition();
}

void RecordingDataSection::dump(const char* label) const {
    for (const auto& [date, list] : _dates) {
        for (const DataSectionEntry& entry : list) {
            FormatableBuffer<128> text;
            entry.interval.toString(text);
            debugPrintln("%s %s (%u,%u) ~ (%u,%u) %" PRIu64 " ~ %" PRIu64, label, text.getString(),
                         entry.firstPosition.number(), entry.firstPosition.offset(), entry.lastPosition.number(),
                         entry.lastPosition.offset(), entry.firstKey, entry.lastKey);
        }
    }
}
