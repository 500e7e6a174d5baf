/*
 * Feeds whole H.264 frames, without a slice list in front, to the decoder and compares the
 * pictures with reference pictures by PSNR. There are two kinds of failure: frames with an
 * unusable size or no payload return false, while a payload that yields no picture raises an
 * exception with the decoder's code.
 */
#include "codec/hi3531/Hi3531VideoDecoder.h"

#include <gtest/gtest.h>

#include "VideoTestStreams.h"
#include "codec/hi3531/Hi3531VideoDecoderException.h"
#include "support/TempDir.h"

namespace {

class Hi3531VideoDecoderTest : public ::testing::Test {
protected:
    bool decode(const Bytes& payload, int width, int height, uint16_t sequence) {
        return decoder.decodeVideo(videoFrame(payload, width, height, sequence), true, planes, nullptr, 0);
    }

    TempDir dir;
    Hi3531VideoDecoder decoder;
    uint8_t* planes[3] = {};
};

TEST_F(Hi3531VideoDecoderTest, DecodesWholeFramesLikeFfmpeg) {
    const TestVideo video = makeVideo(dir.path(), "clip", h264Recipe(176, 144, 5, 5));
    for (size_t i = 0; i < video.frames.size(); ++i) {
        // The clip is one group of five pictures, so the index is also the sequence number and
        // only frame 0 counts as a key frame.
        ASSERT_TRUE(decode(video.frames[i], 176, 144, uint16_t(i))) << "frame " << i;
        EXPECT_GT(picturePsnr(planes, video.referencePicture(i), 176, 144), 45.0) << "frame " << i;
    }
}

TEST_F(Hi3531VideoDecoderTest, AFrameWithoutPictureRaisesTheKitCode) {
    try {
        // The claimed size is acceptable, so the zeros get as far as the decoder, which finds no
        // picture in them.
        decode(Bytes(64, 0x00), 64, 48, 0);
        FAIL() << "no exception";
    } catch (const Hi3531VideoDecoderException& e) {
        EXPECT_EQ(e.getCode(), -2);
        EXPECT_STREQ(e.getMessage(), "All the remaining pictures in the decoder are output.");
        EXPECT_EQ(e.getLine(), 91);
        EXPECT_STREQ(e.getFile(), "codec\\hi3531\\Hi3531VideoDecoder");
        EXPECT_STREQ(e.getClassName(), "Hi3531VideoDecoderException");
    }
}

TEST_F(Hi3531VideoDecoderTest, RefusesFramesBeyondItsOpenSize) {
    const TestVideo video = makeVideo(dir.path(), "clip", h264Recipe(64, 48, 1));
    EXPECT_FALSE(decode(video.frames[0], 1936, 48, 0));
    EXPECT_FALSE(decode(video.frames[0], 64, 1096, 0));
    EXPECT_FALSE(decode(video.frames[0], 0, 48, 0));
    // The coded picture stays 64x48 in these calls and just the claimed size changes. Here 80 is
    // within the open size but does not match the stream.
    EXPECT_FALSE(decode(video.frames[0], 80, 48, 0));
    EXPECT_FALSE(decode(Bytes(), 64, 48, 0));
}

} // namespace
