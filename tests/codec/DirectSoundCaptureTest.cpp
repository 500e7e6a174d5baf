/*
 * Drives DirectSoundCapture over a fake capture device and checks how pushed bytes reach the
 * listener. A test sets the format, opens, starts, pushes bytes into the fake and waits for the
 * listener to record the parts, which point straight into the engine's ring buffer. The ring holds
 * 16 notifications, so sizes, offsets and wrapping follow from the block length. Further tests
 * cover failures, the choice of device and repeated open or start calls, and the last one runs
 * over OpenAL itself.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <memory>

#include "support/audio/FakeCaptureDevice.h"
#include "codec/FourCC.h"
#include "codec/audio/AudioDevice.h"
#include "codec/audio/DirectSoundCapture.h"
#include "codec/audio/ICaptureSoundGrabListener.h"

namespace {
// Records each delivered part in GrabbedBlocks, so that a test can wait for a number of parts and
// then look at their pointer, counts and bytes.
class Listener : public ICaptureSoundGrabListener {
public:
    void soundGrabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                      const CodecInfo* info) override {
        // The part's own size is not passed; every part holds whole notifications of 320 bytes here.
        blocks.add(data, partBytes(blockLength, blockCount), blockLength, blockCount, info);
    }
    // For a block length that was rounded this is less than the part really holds: 322 * 2 = 644
    // of 960 bytes in the stereo test.
    static int32_t partBytes(int32_t blockLength, int32_t blockCount) { return blockLength * blockCount; }
    GrabbedBlocks blocks;
};

const CodecInfo Codes(fourCC("T.I."), fourCC("816x"), fourCC("g726"), 0, fourCC("32Kb"));

// The engine over a fake device; the chosen device is process-wide, so every test releases it.
class DirectSoundCaptureTest : public ::testing::Test {
protected:
    void TearDown() override { capture.release(); }

    // Declared before the engine, so it is destroyed after it and outlives the pointer the engine
    // was given.
    Listener listener;
    // Owned by the engine through the unique_ptr below; this raw pointer only steers and inspects
    // the fake. It must stay declared before capture, whose initializer reads it.
    FakeCaptureDevice* device = new FakeCaptureDevice;
    DirectSoundCapture capture{&listener, std::unique_ptr<CaptureDevice>(device)};
};
} // namespace

TEST_F(DirectSoundCaptureTest, MonoNotificationsAndReads) {
    capture.setFormat(8000, Codes, 1, 320);
    EXPECT_EQ(capture.waveFormat().channels, 1);
    EXPECT_EQ(capture.waveFormat().bitsPerSample, 16);
    EXPECT_EQ(capture.waveFormat().blockAlign, 2);
    EXPECT_EQ(capture.waveFormat().averageBytesPerSecond, 16000);
    ASSERT_EQ(capture.open(), 0);
    ASSERT_EQ(capture.start(true), 0);
    EXPECT_EQ(capture.notificationSize(), 320);
    // 16 notifications of 320 bytes. With 2 bytes per sample frame the device is asked for 5120 /
    // 2 = 2560 frames.
    EXPECT_EQ(capture.bufferSize(), 5120);
    ASSERT_EQ(device->openings().size(), 1u);
    EXPECT_EQ(device->openings()[0].name, "Fake Microphone");
    EXPECT_EQ(device->openings()[0].format, AL_FORMAT_MONO16);
    EXPECT_EQ(device->openings()[0].bufferFrames, 2560);

    const std::vector<uint8_t> first = countingBytes(960);
    device->push(first);
    std::vector<GrabbedBlocks::Block> blocks = listener.blocks.waitFor(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].blockLength, 320);
    EXPECT_EQ(blocks[0].blockCount, 3);
    EXPECT_EQ(blocks[0].bytes, first);
    EXPECT_TRUE(blocks[0].codecInfo == Codes);
    // The first part starts at offset 0 of the ring, so this pointer serves as the base for the
    // offsets checked below.
    const uint8_t* ringStart = blocks[0].data;

    // 3840 bytes are 12 notifications and move the ring offset from 960 to 4800, one notification
    // before the end.
    device->push(countingBytes(3840, 960));
    blocks = listener.blocks.waitFor(2);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].blockCount, 12);
    EXPECT_EQ(blocks[1].data, ringStart + 960);

    // Round the end of the buffer: two parts, the second from offset 0.
    const std::vector<uint8_t> wrapping = countingBytes(640, 77);
    device->push(wrapping);
    blocks = listener.blocks.waitFor(4);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[2].data, ringStart + 4800);
    EXPECT_EQ(blocks[2].blockCount, 1);
    // The first 320 bytes fill 4800 to 5119; the other 320 go on at offset 0, so no part ever
    // spans the end of the ring.
    EXPECT_EQ(blocks[2].bytes, std::vector<uint8_t>(wrapping.begin(), wrapping.begin() + 320));
    EXPECT_EQ(blocks[3].data, ringStart);
    EXPECT_EQ(blocks[3].blockCount, 1);
    EXPECT_EQ(blocks[3].bytes, std::vector<uint8_t>(wrapping.begin() + 320, wrapping.end()));

    EXPECT_EQ(capture.start(false), 0);
    EXPECT_EQ(device->stops(), 1);
    capture.release();
    EXPECT_EQ(device->closes(), 1);
}

TEST_F(DirectSoundCaptureTest, LessThanANotificationWaits) {
    capture.setFormat(8000, Codes, 1, 320);
    ASSERT_EQ(capture.open(), 0);
    ASSERT_EQ(capture.start(true), 0);
    device->push(countingBytes(319));
    // Nothing can be waited for when no delivery is expected, so the test gives the capture some
    // time and then checks that it stayed silent.
    Thread::sleep(40);
    EXPECT_EQ(listener.blocks.count(), 0u);
    // 319 + 400 = 719 bytes: two whole notifications are delivered and 79 bytes stay behind.
    device->push(countingBytes(400));
    const std::vector<GrabbedBlocks::Block> blocks = listener.blocks.waitFor(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].blockCount, 2);
    EXPECT_EQ(capture.start(false), 0);
}

TEST_F(DirectSoundCaptureTest, StereoBlockLengthIsRoundedToTheBlockAlign) {
    // The value 3 gives two channels, so a sample frame takes 4 bytes and 322 is rounded down to
    // 320.
    capture.setFormat(8000, Codes, 3, 322);
    ASSERT_EQ(capture.open(), 0);
    ASSERT_EQ(capture.start(true), 0);
    EXPECT_EQ(capture.waveFormat().blockAlign, 4);
    EXPECT_EQ(capture.notificationSize(), 320);
    EXPECT_EQ(capture.bufferSize(), 5120);
    for (int32_t i = 0; i < 16; ++i) {
        // Each position is the last byte of its notification: 319, 639 and so on up to 5119.
        EXPECT_EQ(capture.notificationPositions()[i], 320 * (i + 1) - 1);
    }
    EXPECT_EQ(device->openings()[0].format, AL_FORMAT_STEREO16);
    EXPECT_EQ(device->openings()[0].bufferFrames, 1280);
    device->push(countingBytes(960));
    const std::vector<GrabbedBlocks::Block> blocks = listener.blocks.waitFor(1);
    ASSERT_EQ(blocks.size(), 1u);
    // The listener is told the requested length, not the rounded one, and the count follows from
    // it: 960 / 322 gives 2, although three notifications arrived.
    EXPECT_EQ(blocks[0].blockLength, 322);
    EXPECT_EQ(blocks[0].blockCount, 2);
    EXPECT_EQ(capture.start(false), 0);
}

TEST_F(DirectSoundCaptureTest, NoCaptureDevice) {
    device->deviceNames.clear();
    capture.setFormat(8000, Codes, 1, 320);
    // With no device to choose, open fails, and both start calls then fail too without touching
    // the device.
    EXPECT_EQ(capture.open(), 1);
    EXPECT_EQ(capture.start(true), 1);
    EXPECT_EQ(capture.start(false), 1);
    EXPECT_TRUE(device->openings().empty());
}

TEST_F(DirectSoundCaptureTest, DeviceThatCannotBeOpened) {
    device->openSucceeds = false;
    capture.setFormat(8000, Codes, 1, 320);
    // open only chooses a device by name; the device itself is opened in start, which is where the
    // failure shows.
    ASSERT_EQ(capture.open(), 0);
    EXPECT_EQ(capture.start(true), 1);
    EXPECT_EQ(capture.start(false), 0);
}

TEST_F(DirectSoundCaptureTest, BlockShorterThanASampleFrame) {
    // 3 bytes are less than one 4-byte sample frame, so rounding down leaves a notification size
    // of 0 and start refuses it.
    capture.setFormat(8000, Codes, 3, 3);
    ASSERT_EQ(capture.open(), 0);
    EXPECT_EQ(capture.start(true), 1);
}

TEST_F(DirectSoundCaptureTest, FirstNamedDeviceIsChosenUntilReleased) {
    // The empty name is passed over, so Headset is chosen. The second open keeps it although
    // Webcam now comes first; only release makes the engine choose afresh.
    device->deviceNames = {"", "Headset", "Webcam"};
    capture.setFormat(8000, Codes, 1, 320);
    ASSERT_EQ(capture.open(), 0);
    device->deviceNames = {"Webcam", "Headset"};
    ASSERT_EQ(capture.open(), 0);
    ASSERT_EQ(capture.start(true), 0);
    EXPECT_EQ(device->openings().back().name, "Headset");
    EXPECT_EQ(capture.start(false), 0);
    capture.release();

    ASSERT_EQ(capture.open(), 0);
    ASSERT_EQ(capture.start(true), 0);
    EXPECT_EQ(device->openings().back().name, "Webcam");
    EXPECT_EQ(capture.start(false), 0);
}

TEST_F(DirectSoundCaptureTest, StartingAgainRestartsTheBuffer) {
    capture.setFormat(8000, Codes, 1, 320);
    ASSERT_EQ(capture.open(), 0);
    ASSERT_EQ(capture.start(true), 0);
    ASSERT_EQ(capture.start(true), 0);
    EXPECT_EQ(device->openings().size(), 2u);
    // The second start closes the first opening before it uses its own, hence two openings and one
    // close.
    EXPECT_EQ(device->closes(), 1);
    device->push(countingBytes(320));
    EXPECT_EQ(listener.blocks.waitFor(1).size(), 1u);
    EXPECT_EQ(capture.start(false), 0);
}

TEST_F(DirectSoundCaptureTest, OpeningAgainEndsTheRunningCapture) {
    capture.setFormat(8000, Codes, 1, 320);
    ASSERT_EQ(capture.open(), 0);
    ASSERT_EQ(capture.start(true), 0);
    ASSERT_EQ(capture.open(), 0);
    EXPECT_EQ(device->closes(), 1);
    // Opening again drops the buffer along with the running capture. Stopping is then still
    // accepted, and the next start builds a new buffer.
    EXPECT_EQ(capture.bufferSize(), 0);
    EXPECT_EQ(capture.start(false), 0);
    ASSERT_EQ(capture.start(true), 0);
    device->push(countingBytes(320));
    EXPECT_EQ(listener.blocks.waitFor(1).size(), 1u);
    EXPECT_EQ(capture.start(false), 0);
}

TEST(DirectSoundCaptureOverOpenAlTest, NoCaptureDeviceWithTheNullDriver) {
    bool captureAvailable = true;
    ASSERT_TRUE(openAudioDevice(captureAvailable));
    {
        // The inner scope destroys the engine before the audio device is closed.
        ICaptureSoundGrabListener* none = nullptr;
        DirectSoundCapture capture(none);
        capture.setFormat(8000, Codes, 1, 320);
        EXPECT_EQ(capture.open(), 1);
        EXPECT_EQ(capture.start(true), 1);
        capture.release();
    }
    closeAudioDevice();
}
