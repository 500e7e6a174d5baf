/*
 * Sorts recorded time slices by day into camera rows and one joined row for all cameras, and
 * answers what was recorded when. Each record of a day's list goes through addToRows, then
 * findOrderedRows marks the rows that drawing may enter by binary search. The queries start from
 * day(), which takes no lock itself; addDayList, isRecorded and clear hold the mutex, as the bar's
 * drawing does while it reads rows.
 */
#include "reelwick/TimelineDays.h"

#include <algorithm>
#include <set>

namespace {
bool contains(const Interval& outer, const Interval& inner) {
    return !(inner.getBegin() < outer.getBegin()) && !(outer.getEnd() < inner.getEnd());
}
} // namespace

bool overlaps(const Interval& a, const Interval& b) {
    return !(b.getEnd() < a.getBegin()) && !(a.getEnd() < b.getBegin());
}

void TimelineDays::addToRow(std::vector<Interval>& row, const Interval& interval, bool allCameras) {
    if (!allCameras) {
        if (!row.empty()) {
            // Only the last interval is compared: after one ending at 10:00:59, a begin at
            // 10:01:00 gives a gap of 1 and extends it, while 10:01:01 starts a new entry.
            const int64_t gap = interval.getBegin().secondsBetween(row.back().getEnd());
            if (gap == 0 || gap == 1) {
                row.back() = Interval(row.back().getBegin(), interval.getEnd());
                return;
            }
        }
        row.push_back(interval);
        return;
    }
    for (Interval& existing : row) {
        if (contains(existing, interval)) {
            return;
        }
        if (overlaps(existing, interval)) {
            const DateTime& begin = interval.getBegin() < existing.getBegin() ? interval.getBegin() : existing.getBegin();
            const DateTime& end = existing.getEnd() < interval.getEnd() ? interval.getEnd() : existing.getEnd();
            // The widened interval keeps its place and is not joined with later entries:
            // 10:04-10:11 added to 10:00-10:05 and 10:10-10:15 leaves 10:00-10:11 and 10:10-10:15.
            existing = Interval(begin, end);
            return;
        }
    }
    row.push_back(interval);
}

void TimelineDays::addToRows(Day& day, const TimeSliceRecord& record) {
    for (int32_t camera = 0; camera < kCameraRows; ++camera) {
        if (record.mask.test(camera)) {
            addToRow(day.rows[camera], record.interval, false);
        }
    }
    // Done once per record, whatever its mask holds, so row -1 exists for a day with at least one
    // record.
    addToRow(day.rows[kAllCameras], record.interval, true);
    _lowestSection = std::min(_lowestSection, record.sectionId);
    _highestSection = std::max(_highestSection, record.sectionId);
}

void TimelineDays::findOrderedRows(Day& day) {
    day.ordered.clear();
    for (const auto& [number, row] : day.rows) {
        // Ends are checked too, because drawRow searches by end: 10:00-10:30 followed by
        // 10:05-10:10 has rising begins but is not ordered. Empty and single-entry rows have no
        // such pair and count as ordered.
        const bool ordered = std::adjacent_find(row.begin(), row.end(), [](const Interval& a, const Interval& b) {
                                 return b.getBegin() < a.getBegin() || b.getEnd() < a.getEnd();
                             }) == row.end();
        if (ordered) {
            day.ordered.insert(number);
        }
    }
}

void TimelineDays::addDayList(const Date& date, const DayList& list) {
    MutexLock lock(_mutex);
    auto found = _days.find(date);
    if (found == _days.end()) {
        auto day = std::make_unique<Day>();
        for (const TimeSliceRecord& record : list) {
            day->sections[record.sectionId].push_back(record.interval);
            addToRows(*day, record);
        }
        findOrderedRows(*day);
        _days.emplace(date, std::move(day));
        return;
    }
    for (const TimeSliceRecord& record : list) {
        addToRows(*found->second, record);
    }
    // Added records can append out of order or widen an entry, so the marks from the earlier list
    // no longer hold.
    findOrderedRows(*found->second);
}

bool TimelineDays::isRecorded(const DateTime& time) {
    MutexLock lock(_mutex);
    const Day* record = day(time.getDate());
    if (!record) {
        return false;
    }
    // A span of no length lets contains do the test, so a time equal to an interval's begin or end
    // counts as recorded.
    const Interval moment(time, time);
    for (const auto& [row, intervals] : record->rows) {
        for (const Interval& interval : intervals) {
            if (contains(interval, moment)) {
                return true;
            }
        }
    }
    return false;
}

DateTime TimelineDays::firstRecordedTime(const Date& date) const {
    const Day* record = day(date);
    if (!record) {
        return DateTime();
    }
    const auto row = record->rows.find(kAllCameras);
    if (row == record->rows.end() || row->second.empty()) {
        return DateTime();
    }
    Time first = row->second.front().getBegin().getTime();
    // Row -1 keeps the order in which entries were appended, so its front need not be the earliest
    // and the whole row is scanned.
    for (const Interval& interval : row->second) {
        if (interval.getBegin().getTime() < first) {
            first = interval.getBegin().getTime();
        }
    }
    return DateTime(date, first);
}

DateTime TimelineDays::lastRecordedTime(const Date& date) const {
    const Day* record = day(date);
    if (!record) {
        return DateTime();
    }
    const auto row = record->rows.find(kAllCameras);
    if (row == record->rows.end() || row->second.empty()) {
        return DateTime();
    }
    Time last = row->second.front().getEnd().getTime();
    for (const Interval& interval : row->second) {
        if (last < interval.getEnd().getTime()) {
            last = interval.getEnd().getTime();
        }
    }
    return DateTime(date, last);
}

std::vector<uint32_t> TimelineDays::sectionsAt(const Interval& interval) const {
    std::set<uint32_t> ids;
    if (const Day* record = day(interval.getBegin().getDate())) {
        for (const auto& [id, intervals] : record->sections) {
            for (const Interval& part : intervals) {
                if (overlaps(part, interval)) {
                    ids.insert(id);
                    // One overlapping part is enough to name the section.
                    break;
                }
            }
        }
    }
    return std::vector<uint32_t>(ids.begin(), ids.end());
}

void TimelineDays::clear() {
    MutexLock lock(_mutex);
    _days.clear();
}

const TimelineDays::Day* TimelineDays::day(const Date& date) const {
    const auto found = _days.find(date);
    // The pointer stays owned by the map and is valid until clear() destroys the days.
    return found == _days.end() ? nullptr : found->second.get();
}
