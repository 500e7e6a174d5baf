/*
 * Checks that Dm816XVideoDecoder decodes H.264 through the process-wide VemoVideoDecoder and gives
 * its handle back. The fixture makes a small test clip, and each test wraps its frames with a size
 * and sequence number and decodes them into a shared buffer. Pictures are compared with reference
 * pictures by PSNR, and handle counts show when the decoder is opened or closed.
 */
#include "codec/dm816X/Dm816XVideoDecoder.h"

#include <gtest/gtest.h>

#include "VideoTestStreams.h"
#include "basekit/Exception.h"
#include "codec/hr320/VemoVideoDecoder.h"
#include "support/TempDir.h"

namespace {

class Dm816XVideoDecoderTest : public ::testing::Test {
protected:
    // Six frames with a key frame every three, so frames 0 and 3 can each start a decoder.
    void SetUp() override { video = makeVideo(dir.path(), "clip", h264Recipe(64, 48, 6, 3)); }

    bool decode(const Bytes& payload, int width, int height, uint16_t sequence) {
        return decoder.decodeVideo(videoFrame(payload, width, height, sequence), true, planes,
                                   destination.data(), uint32_t(destination.size()));
    }

    TempDir dir;
    TestVideo video;
    Dm816XVideoDecoder decoder;
    // One 4:2:0 picture: 64 * 48 luma bytes plus half as many for chroma, 4608 in all.
    Bytes destination = Bytes(64 * 48 * 3 / 2);
    uint8_t* planes[3] = {};
};

TEST_F(Dm816XVideoDecoderTest, DecodesThroughTheSharedDecoderLikeFfmpeg) {
    // The instance is shared by the whole process, so only differences from this count mean
    // anything.
    const int32_t handles = VemoVideoDecoder::getInstance()->handleCount();
    for (size_t i = 0; i < video.frames.size(); ++i) {
        // The sequence number restarts at 0 with each key frame: 0, 1, 2, 0, 1, 2.
        ASSERT_TRUE(decode(video.frames[i], 64, 48, uint16_t(i % 3))) << "frame " << i;
        EXPECT_GT(picturePsnr(planes, video.referencePicture(i), 64, 48), 45.0) << "frame " << i;
    }
    // All six frames went through one handle, which close gives back.
    EXPECT_EQ(VemoVideoDecoder::getInstance()->handleCount(), handles + 1);
    decoder.close();
    EXPECT_EQ(VemoVideoDecoder::getInstance()->handleCount(), handles);
    EXPECT_TRUE(decoder.verifyWatermark(videoFrame(video.frames[0], 64, 48, 0), destination.data(),
                                        uint32_t(destination.size())));
}

TEST_F(Dm816XVideoDecoderTest, AFrameNotTakenWholeClosesTheDecoderUntilTheNextFrame) {
    ASSERT_TRUE(decode(video.frames[0], 64, 48, 0));
    // Taken after the first decode, so it already includes this decoder's handle; the refused
    // frame lowers it by one.
    const int32_t handles = VemoVideoDecoder::getInstance()->handleCount();
    EXPECT_FALSE(decode(Bytes(40, 0x00), 64, 48, 1));
    EXPECT_EQ(VemoVideoDecoder::getInstance()->handleCount(), handles - 1);
    // Opened again: the next key frame decodes.
    ASSERT_TRUE(decode(video.frames[3], 64, 48, 0));
    EXPECT_GT(picturePsnr(planes, video.referencePicture(3), 64, 48), 45.0);
}

TEST_F(Dm816XVideoDecoderTest, RefusesPicturesLargerThanTheBuffer) {
    // One byte short of a whole picture. The 0xAB fill shows that the refusal comes before
    // anything is written.
    Bytes small(64 * 48 * 3 / 2 - 1, 0xAB);
    EXPECT_FALSE(decoder.decodeVideo(videoFrame(video.frames[0], 64, 48, 0), true, planes, small.data(),
                                     uint32_t(small.size())));
    EXPECT_EQ(small, Bytes(small.size(), 0xAB));
    // The header claims less than the stream holds: the wider picture does not fit the line width.
    Bytes large(64 * 48 * 3 / 2, 0xAB);
    EXPECT_FALSE(decoder.decodeVideo(videoFrame(video.frames[0], 32, 24, 0), true, planes, large.data(),
                                     uint32_t(large.size())));
    // A width of 0 is refused even though the buffer is large enough.
    EXPECT_FALSE(decoder.decodeVideo(videoFrame(video.frames[0], 0, 48, 0), true, planes, large.data(),
                                     uint32_t(large.size())));
}

} // namespace
