#include <gtest/gtest.h>

#include "codec/MediaSyncher.h"
#include "platform/sys/TickClock.h"
#include "support/DebugCapture.h"

namespace {
constexpr int32_t Both = MediaSyncher::AudioClock | MediaSyncher::VideoClock;

// The syncher with a tick count the test sets.
class MediaSyncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::sys::setTickSource([this] { return _now; });
        syncher().reset(Both);
    }
    void TearDown() override {
        syncher().reset(Both);
        platform::sys::setTickSource(nullptr);
    }

    static MediaSyncher& syncher() { return *MediaSyncher::instance(); }

    // Feeds sound up to the tick: one 20 ms block per 20 ms, stamps 20000 us apart.
    void audio(uint32_t tick, uint64_t stamp) {
        _now = tick;
        syncher().setAudioClock(tick, stamp);
    }
    int32_t frame(uint32_t tick, uint64_t stamp, int32_t speed) {
        _now = tick;
        return syncher().delayFor(tick, stamp, speed);
    }
    // A frame asked for, then shown.
    int32_t show(uint32_t tick, uint64_t stamp, int32_t speed) {
        const int32_t delay = frame(tick, stamp, speed);
        syncher().setVideoClock(tick, stamp);
        return delay;
    }

    uint32_t _now = 1000000;
};
} // namespace

TEST_F(MediaSyncherTest, InstanceIsOne) {
    EXPECT_EQ(MediaSyncher::instance(), MediaSyncher::instance());
}

TEST_F(MediaSyncherTest, VideoFollowsTheSoundAtNormalSpeed) {
    DebugCapture debug;
    const uint32_t t0 = 100000;
    const uint64_t s0 = 1000000;
    for (uint32_t k = 0; k < 20; ++k) {
        audio(t0 + 20 * k, s0 + 20000 * k);
        if (k % 2 == 1) {
            // Frames 30 ms of media ahead of the sound's position, asked 5 ms after a block.
            const uint32_t tick = t0 + 20 * k + 5;
            EXPECT_EQ(show(tick, s0 + 1000 * (tick - t0) + 30000, 1), 30) << k;
        }
    }
    EXPECT_TRUE(debug.contains("MEDIA SYNC: INIT AUDIO SYNC."));
    EXPECT_FALSE(debug.contains("INIT VIDEO SYNC"));
}

TEST_F(MediaSyncherTest, SoundThatStaysAwayHalfASecondIsNotFollowed) {
    audio(100000, 1000000);
    // 499 ms later the sound is still fresh, 500 ms later it is not.
    EXPECT_EQ(frame(100499, 1000000 + 499000 + 7000, 1), 7);
    EXPECT_EQ(frame(100500, 5000000, 1), 0); // the video clock starts here
    EXPECT_EQ(frame(100540, 5040000, 1), 0);
}

TEST_F(MediaSyncherTest, FastForwardScalesMediaTime) {
    EXPECT_EQ(frame(200000, 5000000, 4), 0);
    EXPECT_EQ(frame(200100, 5400000, 4), 0);
    EXPECT_EQ(frame(200100, 5800000, 4), 100);
    syncher().reset(Both);
    EXPECT_EQ(frame(200000, 5000000, 2), 0);
    EXPECT_EQ(frame(200100, 5150000, 2), -25);
}

TEST_F(MediaSyncherTest, SpeedsWithoutAShiftRunUnscaled) {
    for (int32_t speed : {1, 3, 5, 128}) {
        syncher().reset(Both);
        EXPECT_EQ(frame(300000, 9000000, speed), 0) << speed;
        EXPECT_EQ(frame(300100, 9150000, speed), 50) << speed;
    }
}

TEST_F(MediaSyncherTest, Backward) {
    const uint64_t s0 = 100000000;
    EXPECT_EQ(show(400000, s0, -1), 0);
    EXPECT_EQ(frame(400100, s0 - 150000, -1), 50);
    syncher().reset(Both);
    EXPECT_EQ(frame(400000, s0, -2), 0);
    EXPECT_EQ(frame(400100, s0 - 150000, -2), -25);
}

TEST_F(MediaSyncherTest, LateFrameResetsTheVideoClockAndTheNextGetsTheGap) {
    DebugCapture debug;
    const uint32_t t0 = 500000;
    const uint64_t s0 = 10000000;
    EXPECT_EQ(show(t0, s0, 1), 0);
    EXPECT_EQ(show(t0 + 3000, s0 + 500000, 1), -2500);
    EXPECT_EQ(show(t0 + 3040, s0 + 540000, 1), 40);
    EXPECT_TRUE(debug.contains("MEDIA SYNC: INIT VIDEO SYNC.(40)"));
    // The clock runs from that frame on.
    EXPECT_EQ(show(t0 + 3080, s0 + 590000, 1), 10);
}

TEST_F(MediaSyncherTest, JumpBackOfTheStreamReReferences) {
    const uint32_t t0 = 600000;
    const uint64_t s0 = 50000000;
    EXPECT_EQ(show(t0, s0, 1), 0);
    EXPECT_EQ(show(t0 + 40, s0 + 40000, 1), 0);
    // 3 s back in media time: late by 3080 ms, taken as the new reference without a reset.
    EXPECT_EQ(show(t0 + 80, s0 - 3000000, 1), -3080);
    EXPECT_EQ(show(t0 + 120, s0 - 3000000 + 40000, 1), 0);
}

TEST_F(MediaSyncherTest, SpeedZeroClearsBothClocks) {
    audio(700000, 1000000);
    EXPECT_EQ(show(700010, 1010000, 1), 0);
    EXPECT_EQ(frame(700020, 99000000, 0), 0);
    // Neither clock is set now: the sound is not fresh and the video clock starts afresh.
    EXPECT_EQ(frame(700030, 99000000, 1), 0);
}

TEST_F(MediaSyncherTest, FrameFarBehindTheSoundResetsBothClocks) {
    audio(800000, 10000000);
    EXPECT_EQ(frame(800010, 10000000 + 10000 - 2001000, 1), -2001);
    // The sound no longer counts as fresh; the video clock starts with this frame.
    EXPECT_EQ(frame(800020, 10000000, 1), 0);
    EXPECT_EQ(frame(800060, 10040000, 1), 0);
}

TEST_F(MediaSyncherTest, SoundJumpingAheadRestartsTheAudioClock) {
    audio(900000, 1000000);
    audio(900020, 1000000 + 600000);
    EXPECT_EQ(frame(900020, 1600000, 1), 0);
    // A stamp that goes back keeps the reference.
    audio(900040, 1000000);
    EXPECT_EQ(frame(900040, 1620000, 1), 0);
}

TEST_F(MediaSyncherTest, AudioClockIsReBasedAfterSixMinutes) {
    audio(1000000, 1000000);
    audio(1000000 + 360001, 1000000 + 400000);
    EXPECT_EQ(frame(1000000 + 360001, 1400000, 1), 0);
}

TEST_F(MediaSyncherTest, VideoClockIsReBasedAfterOneMinute) {
    const uint32_t t0 = 2000000;
    const uint64_t s0 = 10000000;
    EXPECT_EQ(show(t0, s0, 2), 0);
    syncher().setVideoClock(t0 + 60001, s0 + 30000000);
    EXPECT_EQ(frame(t0 + 60041, s0 + 30040000, 1), 0);
}

TEST_F(MediaSyncherTest, TicksWrapAroundWithoutSound) {
    EXPECT_EQ(frame(0xFFFFFF00u, 7000000, 1), 0);
    EXPECT_EQ(frame(0x00000010u, 7000000 + 272000 + 5000, 1), 5);
}
