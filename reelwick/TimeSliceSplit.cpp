/*
 * Groups a run of recorded spans into lists of one day each and passes each list to a callback.
 * One open list and its day are carried through the whole loop, and a span of another day closes
 * that list first. Only neighbouring slices are grouped, so input that returns to an earlier day
 * yields a second list for that day.
 */
#include "reelwick/TimeSliceSplit.h"

#include "basekit/DebugOutput.h"

namespace {
bool isValid(const DateTime& time) {
    // The month is checked before the day, so daysInMonth is asked only about months 1 to 12.
    return time.getDate().getWord() != Date::kInvalidWord && time.getTime().getWord() != Time::kInvalidWord &&
           time.getMonth() >= 1 && time.getMonth() <= 12 && time.getDay() >= 1 &&
           time.getDay() <= Date::daysInMonth(time.getYear(), time.getMonth());
}
} // namespace

void splitTimeSlices(const std::vector<TimeSliceRecord>& slices,
                     const std::function<void(const Date&, const DayList&)>& handOver) {
    Date current;
    DayList list;
    for (const TimeSliceRecord& slice : slices) {
        const DateTime& from = slice.interval.getBegin();
        const DateTime& to = slice.interval.getEnd();
        if (!isValid(from) || !isValid(to) || to < from) {
            debugPrintln("skipped time slice: section=%u", slice.sectionId);
            continue;
        }
        if (from.getDate() == to.getDate()) {
            if (!(from.getDate() == current) && !list.empty()) {
                handOver(current, list);
                list.clear();
            }
            list.push_back(slice);
            current = from.getDate();
            continue;
        }
        const int32_t zone = from.getTime().getZone();
        // A slice from 22:00 on the 3rd to 00:00 on the 5th gives three spans, the last with begin
        // and end both at 00:00:00.
        for (Date day = from.getDate(); !(to.getDate() < day); day = day.addDays(1)) {
            const DateTime begin = day == from.getDate() ? from : DateTime(day, Time(0, 0, 0, zone));
            const DateTime end = day == to.getDate() ? to : DateTime(day, Time(23, 59, 59, zone));
            if (current.getWord() != Date::kInvalidWord && !(current == day)) {
                if (!list.empty()) {
                    handOver(current, list);
                }
                list.clear();
            }
            debugPrintln("from day=%d,hour=%d, min=%d, to day=%d, hour=%d, min=%d", begin.getDay(), begin.getHour(),
                         begin.getMinute(), end.getDay(), end.getHour(), end.getMinute());
            list.push_back(TimeSliceRecord{slice.sectionId, Interval(begin, end), slice.mask});
            current = day;
        }
    }
    if (!list.empty()) {
        handOver(current, list);
    }
}
