#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "basekit/Date.h"
#include "basekit/DateTime.h"
#include "basekit/thread/Mutex.h"
#include "reelwick/TimeSliceRecord.h"

// The recorded intervals of the days the timeline was given: per day the rows (row -1 every camera, rows
// 0 to 15 the cameras) and the sections by id, with the lowest and highest section id seen.
class TimelineDays {
public:
    static constexpr int32_t kAllCameras = -1;
    static constexpr int32_t kCameraRows = 16;

    struct Day {
        std::map<int32_t, std::vector<Interval>> rows;
        std::map<uint32_t, std::vector<Interval>> sections;
        // The rows whose intervals follow each other (begins and ends never going back), which a view
        // can search.
        std::set<int32_t> ordered;
        bool isOrdered(int32_t row) const { return ordered.count(row) > 0; }
    };

    // The day's records join its rows; a day met for the first time also keeps them by section.
    void addDayList(const Date& date, const DayList& list);
    // Row -1 joins an interval into one that contains or overlaps it (the first match), else appends it;
    // a camera row extends its last interval when the new one begins 0 or 1 second after its end.
    static void addToRow(std::vector<Interval>& row, const Interval& interval, bool allCameras);

    bool isRecorded(const DateTime& time);
    // The earliest begin and the latest end of the day's all-cameras row (times of day compared), on that
    // date; invalid when the day has none.
    DateTime firstRecordedTime(const Date& date) const;
    DateTime lastRecordedTime(const Date& date) const;
    // The ids of the sections of the interval's begin day that overlap it, each once, ascending.
    std::vector<uint32_t> sectionsAt(const Interval& interval) const;
    void clear();

    uint32_t lowestSection() const { return _lowestSection; }
    uint32_t highestSection() const { return _highestSection; }
    // The day's record, null when there is none; read under lock().
    const Day* day(const Date& date) const;
    Mutex& mutex() { return _mutex; }

private:
    void addToRows(Day& day, const TimeSliceRecord& record);
    static void findOrderedRows(Day& day);

    Mutex _mutex;
    std::map<Date, std::unique_ptr<Day>> _days;
    uint32_t _lowestSection = 0xFFFFFFFFu;
    uint32_t _highestSection = 0;
};

// Whether the intervals share a moment (ends included).
bool overlaps(const Interval& a, const Interval& b);
