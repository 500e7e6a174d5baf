#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "basekit/Interval.h"

// The timeline's time axis: the current time at the middle of a plot of a given width, seen at one of
// five zoom levels, and the arithmetic between its pixels and times (integer divisions truncate).
class TimelineScale {
public:
    static constexpr int32_t kZoomLevels = 5;
    static constexpr int32_t kInitialZoom = 2;

    static int32_t secondsPerPixel(int32_t zoom);
    static int32_t tickInterval(int32_t zoom);

    int32_t zoom() const { return _zoom; }
    void setZoom(int32_t zoom) { _zoom = zoom; }
    const DateTime& currentTime() const { return _current; }
    void setCurrentTime(const DateTime& time) { _current = time; }
    int32_t plotWidth() const { return _plotWidth; }
    void setPlotWidth(int32_t width) { _plotWidth = width; }

    int32_t secondsPerPixel() const { return secondsPerPixel(_zoom); }
    int32_t tickInterval() const { return tickInterval(_zoom); }
    DateTime leftEdge() const;
    DateTime rightEdge() const;
    DateTime timeAtPixel(int32_t x) const;
    // The pixel of the time in the plot; -1 before the left or after the right edge.
    int32_t pixelOfTime(const DateTime& time) const;
    // The time of day rounded down to a multiple of the seconds per pixel, and the pixel's span from there.
    DateTime pixelStart(const DateTime& time) const;
    Interval pixelInterval(const DateTime& time) const;
    // The first tick at or after the left edge: the left edge itself when it lies on a full hour (for
    // three-hour ticks one divisible by three), else the next multiple of the tick interval after it,
    // counted from the left edge's midnight.
    DateTime firstTick() const;

    // Seconds of the date and time since 1970-01-01 00:00:00 as a calendar value (zones ignored).
    static int64_t absoluteSeconds(const DateTime& time);
    // The pixel arithmetic of one view, its edges worked out once.
    class View {
    public:
        explicit View(const TimelineScale& scale);
        const DateTime& left() const { return _left; }
        const DateTime& right() const { return _right; }
        // As pixelOfTime.
        int32_t pixelOf(const DateTime& time) const;

    private:
        DateTime _left;
        DateTime _right;
        int64_t _leftSeconds;
        int64_t _rightSeconds;
        int32_t _secondsPerPixel;
    };

private:
    int32_t _zoom = kInitialZoom;
    DateTime _current = DateTime::now();
    int32_t _plotWidth = 0;
};
