/*
 * Feeds blocks of known 16-bit samples to an AudioPlayer, renders the sound from a loopback device
 * and checks both what is heard and how many of the player's 80 buffers are free. The fixture
 * opens the loopback before a test body builds its player, so the player finds a device. Tests
 * then alternate play() with rendering, which moves the sound on. Played buffers are counted as
 * free again only after a later play(), so the order of playing, rendering and counting decides
 * the expected numbers. The last test has no fixture and therefore no device.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <cstdlib>
#include <vector>

#include "support/audio/LoopbackAudio.h"
#include "codec/audio/AudioPlayer.h"

namespace {
constexpr int32_t Frequency = 8000;
constexpr int32_t BlockSamples = 160; // 20 ms

// Block k holds the level 1000 x k throughout, so the mixed sound tells which block plays.
std::vector<uint8_t> block(int32_t k, int32_t samples = BlockSamples) {
    std::vector<uint8_t> pcm;
    // Fits 16 bits up to k = 32 (32000), the highest block number the tests use; 33 would
    // overflow.
    const int16_t level = static_cast<int16_t>(1000 * k);
    for (int32_t i = 0; i < samples; ++i) {
        // Low byte first: level 1000 is 0x03E8 and becomes E8, 03.
        pcm.push_back(static_cast<uint8_t>(level & 0xFF));
        pcm.push_back(static_cast<uint8_t>((level >> 8) & 0xFF));
    }
    return pcm;
}

// The block whose level the sample is nearest to; 0 for silence.
int32_t blockOf(int16_t sample) {
    // Adding half a step rounds to the nearest level, so small mixing errors do no harm: 6960
    // gives 7460 / 1000 = 7, and -300 gives 200 / 1000 = 0.
    return (sample + 500) / 1000;
}

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_audio.isOpen()); }

    void play(AudioPlayer& player, int32_t k, int32_t frequency = Frequency) {
        const std::vector<uint8_t> pcm = block(k);
        // The length goes over in bytes, 320 for a block of 160 samples. The vector dies on
        // return, so the player has to be done with it by then.
        player.play(pcm.data(), static_cast<int32_t>(pcm.size()), frequency);
    }
    // The blocks heard while rendering count blocks, one sample from the middle of each.
    std::vector<int32_t> heard(int32_t count) {
        const std::vector<int16_t> sound = _audio.render(count * BlockSamples);
        std::vector<int32_t> blocks;
        for (int32_t i = 0; i < count; ++i) {
            // Sample 80 of each 160 lies far from the block edges, where two levels might mix; for
            // i = 2 the index is 400.
            blocks.push_back(blockOf(sound[i * BlockSamples + BlockSamples / 2]));
        }
        return blocks;
    }
    bool silent(int32_t frames) {
        // The whole stretch is rendered before the first sample is looked at, so playback advances
        // by all the frames even when the answer is false.
        for (int16_t sample : _audio.render(frames)) {
            if (sample != 0) {
                return false;
            }
        }
        return true;
    }

    LoopbackAudio _audio;
};
} // namespace

TEST_F(AudioPlayerTest, StartsOnceAbout120MillisecondsAreQueued) {
    AudioPlayer player;
    ASSERT_TRUE(player.hasDevice());
    EXPECT_EQ(player.freeBufferCount(), 80);
    for (int32_t k = 1; k <= 6; ++k) {
        play(player, k);
    }
    // Six blocks are exactly 960 samples, 120 ms at 8000 Hz, and that is not yet enough: the
    // source starts only with the seventh.
    EXPECT_TRUE(silent(480));
    EXPECT_EQ(player.freeBufferCount(), 74);
    play(player, 7); // 960 / 160 + 1
    EXPECT_EQ(heard(7), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(AudioPlayerTest, RestartsAfterRunningDryOnlyWithEnoughQueued) {
    AudioPlayer player;
    for (int32_t k = 1; k <= 7; ++k) {
        play(player, k);
    }
    // Renders one block more than was queued, so the source runs out of data and stops.
    heard(8);
    for (int32_t k = 8; k <= 13; ++k) {
        play(player, k);
    }
    EXPECT_TRUE(silent(320));
    // The seven played buffers are back, and only blocks 8 to 13 hold one: 80 - 6.
    EXPECT_EQ(player.freeBufferCount(), 74);
    play(player, 14);
    EXPECT_EQ(heard(2), (std::vector<int32_t>{8, 9}));
}

TEST_F(AudioPlayerTest, BacklogKeepsTheNewest120Milliseconds) {
    AudioPlayer player;
    for (int32_t k = 1; k <= 7; ++k) {
        play(player, k);
    }
    EXPECT_EQ(heard(1), (std::vector<int32_t>{1}));
    // Nothing is known of the format until a buffer comes back.
    for (int32_t k = 8; k <= 30; ++k) {
        play(player, k);
    }
    // 29 blocks pending, more than 19 (360 ms): all but the newest 7 go back to the free list.
    player.dropBacklog();
    // Pending were blocks 2 to 30. Keeping the newest seven, 24 to 30, leaves 80 - 7 free and
    // makes 24 the next one heard.
    EXPECT_EQ(player.freeBufferCount(), 73);
    const std::vector<int32_t> next = heard(3);
    EXPECT_EQ(next[0], 24);
    EXPECT_EQ(next[1], 25);
    EXPECT_EQ(next[2], 26);
}

TEST_F(AudioPlayerTest, BacklogUpTo360MillisecondsStays) {
    AudioPlayer player;
    for (int32_t k = 1; k <= 7; ++k) {
        play(player, k);
    }
    heard(1);
    for (int32_t k = 8; k <= 20; ++k) {
        play(player, k);
    }
    // 19 pending: kept.
    player.dropBacklog();
    EXPECT_EQ(player.freeBufferCount(), 80 - 19);
    EXPECT_EQ(heard(2), (std::vector<int32_t>{2, 3}));
}

TEST_F(AudioPlayerTest, BacklogIsLeftAloneBeforeAnyBufferCameBack) {
    AudioPlayer player;
    for (int32_t k = 1; k <= 30; ++k) {
        play(player, k);
    }
    // Thirty blocks are well over the limit of 19, yet nothing was rendered and no buffer came
    // back, so all thirty stay queued.
    player.dropBacklog();
    EXPECT_EQ(player.freeBufferCount(), 50);
}

TEST_F(AudioPlayerTest, BlocksAreDroppedWhileEveryBufferIsQueued) {
    AudioPlayer player;
    for (int32_t k = 0; k < 80; ++k) {
        // Starts at level 1, as block 0 would be silence, and wraps after 30 to stay within 16
        // bits.
        play(player, 1 + k % 30);
    }
    EXPECT_EQ(player.freeBufferCount(), 0);
    play(player, 31);
    EXPECT_EQ(player.freeBufferCount(), 0);
    heard(2);
    play(player, 32);
    // Two came back, one was taken again.
    EXPECT_EQ(player.freeBufferCount(), 1);
}

TEST_F(AudioPlayerTest, MutedPlayerReturnsBuffersButQueuesNothing) {
    AudioPlayer player;
    for (int32_t k = 1; k <= 7; ++k) {
        play(player, k);
    }
    heard(2);
    player.setMuted(true);
    EXPECT_TRUE(player.isMuted());
    play(player, 8);
    // Even a muted play() collects what has been played: 80 - 7 + 2.
    EXPECT_EQ(player.freeBufferCount(), 75);
    // Stopped, every queued buffer counts as played and comes back.
    player.stop();
    play(player, 9);
    EXPECT_EQ(player.freeBufferCount(), 80);
    EXPECT_TRUE(silent(320));
    player.setMuted(false);
    for (int32_t k = 10; k <= 16; ++k) {
        play(player, k);
    }
    // Hearing block 10 first shows that 8 and 9, played while muted, were never queued.
    EXPECT_EQ(heard(1), (std::vector<int32_t>{10}));
}

TEST_F(AudioPlayerTest, StopKeepsTheQueuedBuffers) {
    AudioPlayer player;
    for (int32_t k = 1; k <= 7; ++k) {
        play(player, k);
    }
    player.stop();
    EXPECT_TRUE(silent(320));
    // Stopping alone hands nothing back; the seven buffers stay taken until a later play()
    // collects them.
    EXPECT_EQ(player.freeBufferCount(), 73);
}

TEST_F(AudioPlayerTest, FrequencyZeroNeverStartsTheSource) {
    AudioPlayer player;
    for (int32_t k = 1; k <= 10; ++k) {
        play(player, k, 0);
    }
    // Ten blocks would be enough to start at 8000 Hz. With frequency 0 they still take buffers,
    // but the source stays silent.
    EXPECT_EQ(player.freeBufferCount(), 70);
    EXPECT_TRUE(silent(320));
}

TEST_F(AudioPlayerTest, BlockShorterThanASampleIsDropped) {
    AudioPlayer player;
    const uint8_t byte = 0x10;
    player.play(&byte, 1, Frequency);
    player.play(nullptr, 320, Frequency);
    EXPECT_EQ(player.freeBufferCount(), 80);
}

TEST_F(AudioPlayerTest, VolumeSetsTheListenerGain) {
    // Values are clamped to 0 ... 100 and divided by 50, so 50 is gain 1.0 and 150 ends up as 100,
    // gain 2.0.
    const std::pair<int32_t, int32_t> cases[] = {{150, 100}, {-5, 0}, {50, 50}, {100, 100}, {25, 25}};
    for (const auto& [value, clamped] : cases) {
        EXPECT_EQ(AudioPlayer::setVolume(value), clamped);
        // No listener gain is negative, so a read that fails shows up as a mismatch.
        ALfloat gain = -1;
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(gain, clamped / 50.0f) << value;
    }
    AudioPlayer::setVolume(50);
}

TEST(AudioPlayerWithoutDeviceTest, DropsEverythingAndSaysSo) {
    AudioPlayer player;
    EXPECT_FALSE(player.hasDevice());
    const std::vector<uint8_t> pcm = block(1);
    player.play(pcm.data(), static_cast<int32_t>(pcm.size()), Frequency);
    player.dropBacklog();
    player.stop();
    EXPECT_EQ(player.freeBufferCount(), 80);
}
