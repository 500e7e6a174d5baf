/*
 * Drives a profiler with a hand-set tick clock, so its counts, intervals and rates are exact. The
 * clock is set up before the profiler, which takes its starting tick from it.
 */
#include "protocol/util/Profiler.h"

#include <gtest/gtest.h>

#include "support/TestTickClocks.h"

TEST(ProfilerTest, FreshProfilerReportsNothing) {
    ManualTickClock clock(1000);
    Profiler profiler;
    EXPECT_EQ(profiler.count(), 0u);
    EXPECT_EQ(profiler.total(), 0u);
    EXPECT_EQ(profiler.averageInterval(), 0.0);
    EXPECT_EQ(profiler.averageAmount(), 0.0);
    EXPECT_EQ(profiler.rate(), 0.0);
}

TEST(ProfilerTest, CountsAmountsAndIntervalsAcrossATickWrap) {
    const uint32_t start = 0xFFFFFF00u; // the tick counter wraps between the samples
    ManualTickClock clock(start);
    Profiler profiler("rx");
    // Still below the wrap: 0xFFFFFFFA. The next sample, at start + 500, wraps to 244, and
    // unsigned subtraction still gives 250.
    clock.set(start + 250);
    profiler.add(100);
    clock.set(start + 500);
    profiler.add(300);
    EXPECT_EQ(profiler.name(), "rx");
    EXPECT_EQ(profiler.count(), 2u);
    EXPECT_EQ(profiler.total(), 400u);
    EXPECT_EQ(profiler.minAmount(), 100u);
    EXPECT_EQ(profiler.maxAmount(), 300u);
    EXPECT_EQ(profiler.minInterval(), 250u);
    EXPECT_EQ(profiler.maxInterval(), 250u);
    EXPECT_EQ(profiler.elapsed(), 500u);
    // 400 in 500 ms makes 800 per second.
    EXPECT_DOUBLE_EQ(profiler.rate(), 800.0);
    EXPECT_DOUBLE_EQ(profiler.averageAmount(), 200.0);

    profiler.reset();
    EXPECT_EQ(profiler.count(), 0u);
    // The largest value, so the first interval measured after a reset becomes the minimum.
    EXPECT_EQ(profiler.minInterval(), 0xFFFFFFFFu);
}
