#include "codec/H264Decoder.h"

#include <gtest/gtest.h>

#include "VideoTestStreams.h"
#include "support/TempDir.h"

namespace {

class H264DecoderTest : public ::testing::Test {
protected:
    void SetUp() override { video = makeVideo(dir.path(), "clip", h264Recipe(64, 48, 8, 4)); }

    // Frame i of the stream with its sequence number in the group of pictures.
    MediaFrame frame(size_t i, const DateTime& time = DateTime(2024, 1, 2, 3, 4, 5, 0)) const {
        return videoFrame(video.frames[i], video.width, video.height, uint16_t(i % 4), time);
    }
    bool decode(const MediaFrame& frame) {
        return decoder.decodeVideo(frame, false, planes, destination.data(), uint32_t(destination.size()));
    }

    TempDir dir;
    TestVideo video;
    H264Decoder decoder;
    Bytes destination = Bytes(64 * 48 * 3 / 2);
    uint8_t* planes[3] = {};
};

TEST_F(H264DecoderTest, DecodesIntoTheDestinationLikeFfmpeg) {
    for (size_t i = 0; i < video.frames.size(); ++i) {
        ASSERT_TRUE(decode(frame(i))) << "frame " << i;
        EXPECT_EQ(planes[0], destination.data());
        EXPECT_EQ(planes[2], destination.data() + 64 * 48);
        EXPECT_EQ(planes[1], destination.data() + 64 * 48 + 64 * 48 / 4);
        EXPECT_GT(picturePsnr(planes, video.referencePicture(i), 64, 48), 45.0) << "frame " << i;
    }
}

// A reopen shows when a frame that needs the pictures before it is marked as a key frame: a fresh decoder
// has neither the parameter sets nor the reference picture.
TEST_F(H264DecoderTest, ReopensOnAKeyFrameMoreThanAMinuteAfterThePreviousOne) {
    const DateTime start(2024, 1, 2, 3, 4, 5, 0);
    for (const auto& [seconds, reopens] :
         {std::pair{60, false}, std::pair{-60, false}, std::pair{61, true}, std::pair{-61, true}}) {
        H264Decoder fresh;
        ASSERT_TRUE(
            fresh.decodeVideo(frame(0, start), false, planes, destination.data(), destination.size()));
        ASSERT_TRUE(
            fresh.decodeVideo(frame(1, start), false, planes, destination.data(), destination.size()));
        MediaFrame late = videoFrame(video.frames[2], 64, 48, 0, start.addSeconds(seconds));
        EXPECT_EQ(fresh.decodeVideo(late, false, planes, destination.data(), destination.size()), !reopens)
            << seconds;
    }
}

TEST_F(H264DecoderTest, ReopensWhenTheStreamConfigurationChanges) {
    // Payload and an extension with tag 11 ("cfg"): order marker, one record.
    std::vector<Bytes> payloads;
    for (size_t i = 0; i < video.frames.size(); ++i) {
        Bytes payload = video.frames[i];
        payload.insert(payload.end(), {0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00, 0x04, 0x00, 'c', 'f', 'g', 0});
        payloads.push_back(payload);
    }
    auto configured = [&](size_t i, uint16_t sequence) {
        MediaFrame tagged = videoFrame(payloads[i], 64, 48, sequence);
        tagged.setPayloadLength(uint32_t(video.frames[i].size()));
        tagged.setExtensionLength(12);
        return tagged;
    };
    ASSERT_TRUE(decode(frame(0)));
    ASSERT_TRUE(decode(frame(1)));
    // A new configuration reopens: the P frame marked as key frame then has nothing to refer to.
    EXPECT_FALSE(decode(configured(2, 0)));
    ASSERT_TRUE(decode(configured(4, 0)));
    // The same configuration keeps the decoder.
    EXPECT_TRUE(decode(configured(5, 0)));
    // Losing it is a change as well.
    EXPECT_FALSE(decode(videoFrame(video.frames[6], 64, 48, 0)));
}

TEST_F(H264DecoderTest, RefusesFramesOfAnotherSizeAndBuffersTooSmall) {
    ASSERT_TRUE(decode(frame(0)));
    EXPECT_FALSE(decode(videoFrame(video.frames[1], 32, 48, 1)));
    Bytes small(64 * 48 * 3 / 2 - 1, 0xAB);
    EXPECT_FALSE(decoder.decodeVideo(frame(1), false, planes, small.data(), uint32_t(small.size())));
    EXPECT_EQ(small, Bytes(small.size(), 0xAB));
    EXPECT_FALSE(decoder.decodeVideo(frame(1), false, planes, nullptr, 0));
    // A short payload reaches the decoder as 20 bytes and gives no picture.
    const Bytes seven(7, 0x11);
    EXPECT_FALSE(decode(videoFrame(seven, 64, 48, 2)));
}

TEST_F(H264DecoderTest, CountsTheUsersOfTheInterface) {
    const int32_t before = H264Decoder::interfaceUsers();
    H264Decoder::startInterface();
    EXPECT_EQ(H264Decoder::interfaceUsers(), before + 1);
    H264Decoder::stopInterface();
    EXPECT_EQ(H264Decoder::interfaceUsers(), before);
    for (int32_t i = 0; i <= before; ++i) {
        H264Decoder::stopInterface();
    }
    EXPECT_EQ(H264Decoder::interfaceUsers(), 0);
}

} // namespace
