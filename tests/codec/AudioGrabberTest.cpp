/*
 * Drives AudioGrabber between a fake capture device and a listener that stores what it is given.
 * Bytes pushed into the device after start come out as whole blocks, which the tests collect with
 * waitFor; stop ends the capture and drops what is left over. The last test goes through OpenAL
 * itself, where no capture is available.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <memory>

#include "support/audio/FakeCaptureDevice.h"
#include "basekit/thread/Thread.h"
#include "codec/FourCC.h"
#include "codec/audio/AudioDevice.h"
#include "codec/audio/AudioGrabber.h"
#include "codec/audio/IAudioGrabListener.h"

namespace {
class Listener : public IAudioGrabListener {
public:
    void audioGrabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                      const CodecInfo* info) override {
        // In these tests blockLength counts frames and blockCount is the bytes per frame, so the
        // product is the size in bytes.
        blocks.add(data, blockLength * blockCount, blockLength, blockCount, info);
    }
    GrabbedBlocks blocks;
};

const CodecInfo Codes(fourCC("HiSi"), fourCC("3511"), fourCC("g711"), fourCC("pcmu"), 0);

struct Grabber {
    Listener listener;
    // The grabber owns the device; this plain pointer is for pushing and inspecting, and is valid
    // while the grabber lives.
    FakeCaptureDevice* device = new FakeCaptureDevice;
    // Declared last, so it is destroyed before the listener it reports to.
    AudioGrabber grabber{&listener, std::unique_ptr<CaptureDevice>(device)};
};
} // namespace

TEST(AudioGrabberTest, DeliversWholeBlocksOfTheRequest) {
    Grabber g;
    ASSERT_TRUE(g.grabber.start(1, Codes, 8000, 320));
    const std::vector<FakeCaptureDevice::Opening> openings = g.device->openings();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].name, "Fake Microphone");
    EXPECT_EQ(openings[0].frequency, 8000u);
    EXPECT_EQ(openings[0].format, AL_FORMAT_MONO16);
    EXPECT_EQ(openings[0].bufferFrames, 640);

    const std::vector<uint8_t> captured = countingBytes(1280);
    // 1000 bytes are one block of 320 * 2 = 640 plus 360 that do not fill a second, so one
    // delivery is expected.
    g.device->push(std::vector<uint8_t>(captured.begin(), captured.begin() + 1000));
    std::vector<GrabbedBlocks::Block> blocks = g.listener.blocks.waitFor(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].blockLength, 320);
    EXPECT_EQ(blocks[0].blockCount, 2);
    EXPECT_EQ(blocks[0].bytes, std::vector<uint8_t>(captured.begin(), captured.begin() + 640));
    EXPECT_TRUE(blocks[0].codecInfo == Codes);
    // 180 frames wait: fewer than a block.
    Thread::sleep(30);
    EXPECT_EQ(g.listener.blocks.count(), 1u);
    EXPECT_EQ(g.device->pendingBytes(), 360);

    // The remaining 280 bytes join the 360 waiting and make 640, exactly the second block, with no
    // byte lost or repeated between pushes.
    g.device->push(std::vector<uint8_t>(captured.begin() + 1000, captured.end()));
    blocks = g.listener.blocks.waitFor(2);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].bytes, std::vector<uint8_t>(captured.begin() + 640, captured.end()));

    // Too little for a block, so stop discards it instead of delivering a short one.
    g.device->push(countingBytes(300));
    g.grabber.stop();
    EXPECT_EQ(g.device->starts(), 1);
    EXPECT_EQ(g.device->stops(), 1);
    EXPECT_EQ(g.device->closes(), 1);
    EXPECT_EQ(g.device->pendingBytes(), 0);
    EXPECT_EQ(g.listener.blocks.count(), 2u);
}

TEST(AudioGrabberTest, SampleTypes) {
    struct Case {
        int32_t sampleType;
        int32_t format;
        int32_t bytesPerFrame;
    };
    // Types 0 to 3 choose sample width and channels; the 9 is treated like 3, 16-bit stereo.
    const Case cases[] = {{0, AL_FORMAT_MONO8, 1},
                          {1, AL_FORMAT_MONO16, 2},
                          {2, AL_FORMAT_STEREO8, 2},
                          {3, AL_FORMAT_STEREO16, 4},
                          {9, AL_FORMAT_STEREO16, 4}};
    for (const Case& c : cases) {
        Grabber g;
        ASSERT_TRUE(g.grabber.start(c.sampleType, Codes, 16000, 100));
        EXPECT_EQ(g.device->openings()[0].format, c.format);
        EXPECT_EQ(g.device->openings()[0].bufferFrames, 100 * c.bytesPerFrame);
        g.device->push(countingBytes(100 * c.bytesPerFrame));
        const std::vector<GrabbedBlocks::Block> blocks = g.listener.blocks.waitFor(1);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].blockCount, c.bytesPerFrame);
        EXPECT_EQ(blocks[0].bytes.size(), static_cast<size_t>(100 * c.bytesPerFrame));
    }
}

TEST(AudioGrabberTest, RefusalsStartNothing) {
    {
        Grabber g;
        g.device->supported = false;
        EXPECT_FALSE(g.grabber.start(1, Codes, 8000, 320));
        EXPECT_TRUE(g.device->openings().empty());
    }
    {
        Grabber g;
        g.device->openSucceeds = false;
        EXPECT_FALSE(g.grabber.start(1, Codes, 8000, 320));
        // A failed open must not be followed by a start of the capture.
        EXPECT_EQ(g.device->starts(), 0);
    }
    {
        // A block must fit the 192000-byte work buffer.
        Grabber g;
        // 96001 frames of 2 bytes are 192002, just too many, while the 96000 below give exactly
        // 192000 and are accepted.
        EXPECT_FALSE(g.grabber.start(1, Codes, 8000, 96001));
        EXPECT_FALSE(g.grabber.start(1, Codes, 8000, 0));
        EXPECT_TRUE(g.device->openings().empty());
        EXPECT_TRUE(g.grabber.start(1, Codes, 8000, 96000));
    }
}

TEST(AudioGrabberTest, StartingAgainStopsTheRunningCapture) {
    Grabber g;
    ASSERT_TRUE(g.grabber.start(1, Codes, 8000, 160));
    // Needs no stop in between: the first capture is closed and the new block length applies.
    ASSERT_TRUE(g.grabber.start(1, Codes, 16000, 320));
    EXPECT_EQ(g.device->closes(), 1);
    EXPECT_EQ(g.device->openings().size(), 2u);
    g.device->push(countingBytes(640));
    EXPECT_EQ(g.listener.blocks.waitFor(1).at(0).blockLength, 320);
    g.grabber.stop();
    // A second stop does nothing, so the closes stay at 2, one for each start.
    g.grabber.stop();
    EXPECT_EQ(g.device->closes(), 2);
}

TEST(AudioGrabberTest, NoCaptureDeviceOverOpenAl) {
    Listener listener;
    AudioGrabber withoutContext(&listener);
    EXPECT_FALSE(withoutContext.start(1, Codes, 8000, 320));
    bool captureAvailable = true;
    ASSERT_TRUE(openAudioDevice(captureAvailable));
    EXPECT_FALSE(captureAvailable);
    {
        AudioGrabber grabber(&listener);
        EXPECT_FALSE(grabber.start(1, Codes, 8000, 320));
    }
    closeAudioDevice();
}
