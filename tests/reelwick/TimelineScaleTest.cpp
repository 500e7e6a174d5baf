/*
 * Checks the arithmetic between time and pixels on a timeline plot. Each test sets the plot width
 * and the current time, which sits in the middle of the plot, and then reads ticks and pixel
 * bounds from the scale. The first test works through one zoom in detail; the second runs a table
 * over the others.
 */
#include <gtest/gtest.h>

#include "reelwick/TimelineScale.h"

TEST(TimelineScale, ZoomTwoOverSixHundredPixelsSpansAHundredMinutesWithTicksEvery180Pixels) {
    TimelineScale scale;
    scale.setPlotWidth(600);
    scale.setCurrentTime(DateTime(2024, 3, 5, 10, 0, 0, 0));
    // The figures below rest on this initial zoom: 6000 seconds over 600 pixels is 10 seconds a
    // pixel.
    ASSERT_EQ(scale.zoom(), 2);
    EXPECT_EQ(scale.rightEdge().secondsBetween(scale.leftEdge()), 100 * 60);
    EXPECT_EQ(scale.leftEdge(), DateTime(2024, 3, 5, 9, 10, 0, 0));
    EXPECT_EQ(scale.firstTick(), DateTime(2024, 3, 5, 9, 30, 0, 0));
    // From 9:10 to 9:30 is 1200 seconds, or 120 pixels; the next tick is 1800 seconds on, or 180
    // pixels.
    const int32_t first = scale.pixelOfTime(scale.firstTick());
    EXPECT_EQ(first, 120);
    EXPECT_EQ(scale.pixelOfTime(scale.firstTick().addSeconds(scale.tickInterval())) - first, 180);
    // A time one second outside either edge gives -1, not the nearest pixel.
    EXPECT_EQ(scale.pixelOfTime(DateTime(2024, 3, 5, 9, 9, 59, 0)), -1);
    EXPECT_EQ(scale.pixelOfTime(DateTime(2024, 3, 5, 10, 50, 1, 0)), -1);
    EXPECT_EQ(scale.timeAtPixel(300), DateTime(2024, 3, 5, 10, 0, 0, 0));
}

TEST(TimelineScale, PixelsAndTicksAtEachZoom) {
    struct Case {
        int zoom;
        DateTime current;
        DateTime firstTick;
        DateTime pixelStart;
    };
    // Plot 600: the left edge is 300 pixels before the current time.
    const Case cases[] = {
        {0, DateTime(2024, 3, 5, 8, 0, 0, 0), DateTime(2024, 3, 5, 3, 0, 0, 0), DateTime(2024, 3, 5, 8, 0, 0, 0)},
        {0, DateTime(2024, 3, 5, 5, 7, 0, 0), DateTime(2024, 3, 5, 3, 0, 0, 0), DateTime(2024, 3, 5, 5, 7, 0, 0)},
        {0, DateTime(2024, 3, 6, 3, 30, 0, 0), DateTime(2024, 3, 6, 0, 0, 0, 0), DateTime(2024, 3, 6, 3, 30, 0, 0)},
        {1, DateTime(2024, 3, 5, 10, 30, 0, 0), DateTime(2024, 3, 5, 8, 0, 0, 0), DateTime(2024, 3, 5, 10, 30, 0, 0)},
        {3, DateTime(2024, 3, 5, 10, 25, 3, 0), DateTime(2024, 3, 5, 10, 10, 0, 0), DateTime(2024, 3, 5, 10, 25, 0, 0)},
        {4, DateTime(2024, 3, 5, 10, 5, 0, 0), DateTime(2024, 3, 5, 10, 0, 0, 0), DateTime(2024, 3, 5, 10, 5, 0, 0)},
    };
    for (const Case& c : cases) {
        TimelineScale scale;
        scale.setPlotWidth(600);
        scale.setZoom(c.zoom);
        scale.setCurrentTime(c.current);
        EXPECT_EQ(scale.firstTick(), c.firstTick) << "zoom " << c.zoom;
        // At zoom 3, 10:25:03 rounds down to 10:25:00; the pixel's end lies a full pixel's seconds
        // after that start.
        EXPECT_EQ(scale.pixelStart(c.current), c.pixelStart) << "zoom " << c.zoom;
        EXPECT_EQ(scale.pixelInterval(c.current).getEnd().secondsBetween(c.pixelStart),
                  TimelineScale::secondsPerPixel(c.zoom));
    }
}
