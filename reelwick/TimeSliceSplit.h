#pragma once

#include <functional>
#include <vector>

#include "reelwick/TimeSliceRecord.h"

// Turns time slices, in their order, into day lists: a slice within one day joins the current day's
// list; one across midnight is cut into one span per day (the first to 23:59:59, the last from 00:00:00,
// the days between whole), each span logged. A day's list is handed on when the next day begins and
// after the last slice. A slice whose end is before its begin, or whose times are invalid, is skipped
// and logged.
void splitTimeSlices(const std::vector<TimeSliceRecord>& slices,
                     const std::function<void(const Date&, const DayList&)>& handOver);
