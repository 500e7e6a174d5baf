/*
 * Converts between the pixels of a timeline plot and times. The zoom level picks a table row, the
 * current time sits mid-plot, and half the width on either side gives the edges, from whose left
 * one pixels are counted. The scale works everything out per call, while a View keeps the edges it
 * was built with.
 */
#include "reelwick/TimelineScale.h"

namespace {
struct Zoom {
    int32_t secondsPerPixel;
    int32_t tickInterval;
};
// The zoom is used as an unchecked index, so it must stay within 0 to 4. At level 2 ticks lie 1800
// / 10 = 180 pixels apart.
constexpr Zoom kZooms[TimelineScale::kZoomLevels] = {{60, 10800}, {30, 3600}, {10, 1800}, {5, 600}, {1, 60}};

DateTime midnightOf(const DateTime& time) {
    return DateTime(time.getDate(), Time(0, 0, 0, time.getTime().getZone()));
}
} // namespace

int32_t TimelineScale::secondsPerPixel(int32_t zoom) {
    return kZooms[zoom].secondsPerPixel;
}

int32_t TimelineScale::tickInterval(int32_t zoom) {
    return kZooms[zoom].tickInterval;
}

DateTime TimelineScale::leftEdge() const {
    return _current.addSeconds(-int64_t{secondsPerPixel()} * (_plotWidth / 2));
}

DateTime TimelineScale::rightEdge() const {
    return _current.addSeconds(int64_t{secondsPerPixel()} * (_plotWidth / 2));
}

DateTime TimelineScale::timeAtPixel(int32_t x) const {
    return leftEdge().addSeconds(int64_t{x} * secondsPerPixel());
}

int32_t TimelineScale::pixelOfTime(const DateTime& time) const {
    return View(*this).pixelOf(time);
}

DateTime TimelineScale::pixelStart(const DateTime& time) const {
    // At 10 seconds per pixel, 01:02:05 is 3725 seconds, which becomes 372 * 10 = 3720, or
    // 01:02:00.
    const int32_t seconds = time.getTime().secondsOfDay() / secondsPerPixel() * secondsPerPixel();
    return DateTime(time.getDate(), Time(seconds / 3600, seconds / 60 % 60, seconds % 60, time.getTime().getZone()));
}

Interval TimelineScale::pixelInterval(const DateTime& time) const {
    const DateTime start = pixelStart(time);
    return Interval(start, start.addSeconds(secondsPerPixel()));
}

DateTime TimelineScale::firstTick() const {
    const DateTime left = leftEdge();
    const int32_t tick = tickInterval();
    const bool fullHour = left.getMinute() == 0 && left.getSecond() == 0;
    // Tick intervals below three hours divide an hour evenly, so a full hour is a tick for them.
    if (fullHour && (tick != 10800 || left.getHour() % 3 == 0)) {
        return left;
    }
    const int32_t seconds = left.getTime().secondsOfDay();
    // With 600-second ticks, 10:07:30 is 36450 seconds: 60 whole ticks, so the 61st, 36600 or
    // 10:10:00, is taken. Late in the day this can reach 86400, the next midnight.
    return midnightOf(left).addSeconds(int64_t{seconds / tick + 1} * tick);
}

int64_t TimelineScale::absoluteSeconds(const DateTime& time) {
    // Days from the civil date (proleptic Gregorian calendar).
    int64_t year = time.getYear();
    const int64_t month = time.getMonth();
    // Years are counted from March, which puts the leap day at the end of the year.
    year -= month <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years too.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + time.getDay() - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days; 719468 is the day number of 1970-01-01, which thus
    // yields 0.
    const int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + time.getTime().secondsOfDay();
}

TimelineScale::View::View(const TimelineScale& scale)
    : _left(scale.leftEdge()), _right(scale.rightEdge()), _leftSeconds(absoluteSeconds(_left)),
      _rightSeconds(absoluteSeconds(_right)), _secondsPerPixel(scale.secondsPerPixel()) {}

int32_t TimelineScale::View::pixelOf(const DateTime& time) const {
    const int64_t seconds = absoluteSeconds(time);
    // This test must come before the division, which would truncate a time just left of the plot
    // to pixel 0.
    if (seconds < _leftSeconds || seconds > _rightSeconds) {
        return -1;
    }
    return static_cast<int32_t>((seconds - _leftSeconds) / _secondsPerPixel);
}
