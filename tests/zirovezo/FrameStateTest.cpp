// A tile's frame state: the sequence check, the pacing hold and exact presentation times.
#include <gtest/gtest.h>

#include <vector>

#include "codec/MediaFrame.h"
#include "zirovezo/FrameState.h"

namespace {

using Check = FrameState::Check;

// Each row pairs sequences with the expected answers. In the first, 4 after 2 is the gap, 5 is
// then only waited through, and 0 starts again.
TEST(FrameState, SequenceCheck) {
    struct Case {
        const char* what;
        std::vector<uint16_t> sequences;
        std::vector<Check> checks;
    };
    const Case cases[] = {
        {"a gap waits for the next 0", {0, 1, 2, 4, 5, 0, 1},
         {Check::Accepted, Check::Accepted, Check::Accepted, Check::Gap, Check::Waiting, Check::Accepted,
          Check::Accepted}},
        {"a new state waits for 0", {3, 1, 0, 1}, {Check::Waiting, Check::Waiting, Check::Accepted, Check::Accepted}},
        {"65535 is followed only by 0", {0, 1, 0, 65535}, {Check::Accepted, Check::Accepted, Check::Accepted, Check::Gap}},
        {"a repeated frame is a gap", {0, 1, 1}, {Check::Accepted, Check::Accepted, Check::Gap}},
    };
    for (const Case& c : cases) {
        // A new state for each row, so every row begins by waiting for 0.
        FrameState state;
        for (size_t i = 0; i < c.sequences.size(); ++i) {
            EXPECT_EQ(state.check(c.sequences[i]), c.checks[i]) << c.what << " at " << i;
        }
    }
    FrameState state;
    state.check(0);
    state.reset();
    EXPECT_TRUE(state.waitsForKeyFrame());
    // After the accepted 0, a 1 would have been accepted; the reset makes it wait.
    EXPECT_EQ(state.check(1), Check::Waiting);
}

// Each call is measured from the one before, so the order matters. The third has 40 ms to wait,
// but 90 ms have passed since 5010, which leaves 0.
TEST(FrameState, HoldFollowsThePresentationTimes) {
    FrameState state;
    EXPECT_EQ(state.holdFor(1000000, 5000, -5), 0u);       // no earlier frame
    EXPECT_EQ(state.holdFor(1040000, 5010, -5), 25u);      // 40 ms later, 10 ms passed, 5 ms early
    EXPECT_EQ(state.holdFor(1080000, 5100, -5), 0u);       // late already
    EXPECT_EQ(state.holdFor(1080000 + 999000, 5100, -5), 994u);
    EXPECT_EQ(state.holdFor(1080000 + 999000 + 1001000, 5100, -5), 0u);  // more than a second apart
    // 40 ms less 1000 ms is below zero and must answer 0, not wrap round.
    EXPECT_EQ(state.holdFor(1080000 + 999000 + 1001000 + 40000, 5100, -1000), 0u);
}

TEST(FrameState, PresentationTimeIsExact) {
    MediaFrame frame;
    frame.setTimeScale(48000);
    // 504000 ticks at 48000 a second are 10.5 seconds.
    frame.setTimeStamp(48000 * 10 + 24000);
    // 1000000 / 48000 taken first would give 20 us per tick, 4 % short.
    EXPECT_EQ(presentationTime(frame), 10500000u);
    frame.setTimeScale(90000);
    frame.setTimeStamp(3003);
    // 3003 * 1000000 / 90000 is 33366.67, and the fraction is cut off.
    EXPECT_EQ(presentationTime(frame), 33366u);
    // A scale of 0 gives no time at all instead of a division by zero.
    frame.setTimeScale(0);
    EXPECT_FALSE(presentationTime(frame).has_value());
}

} // namespace
